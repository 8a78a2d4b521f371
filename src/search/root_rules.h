#pragma once
// The root driver's decisions between and after iterations: the time
// extension after a fail-low, the draw score of a search, the time bonuses,
// the early stops, and the resign / draw-offer / draw-acceptance rules that
// follow the engine's move. Search thread only, except where noted.
#include <atomic>

#include "board/position.h"

// The score of the last finished iteration (a book move: 10 × its weight).
extern int previousScore;
// The size of the drop that set timeExtensionMode.
extern int scoreDrop;

// The time-extension test before the second root move (iteration depth ≥ 6).
void checkFailLow(int firstMoveScore);
// The same test as a pure function: the extension mode (0 none, 1 large,
// 2 small) for first-move score a against previous score b, with the drop.
int failLowMode(int rootSide, int a, int b, int& drop);

// The draw score of a search, White's view: a small contempt early in a game
// from the initial position, a positive value in thin endings (the side to
// move values a draw above equality), flipped for Black to move.
int chooseDrawScore(const Position& game, bool fromInitialPosition);

// The seconds the root driver adds to moveTimeTarget after an iteration that
// took t seconds; 0 when no bonus applies.
float iterationTimeBonus(int extensionMode, int drop, int previous, int score, float t, float target,
                         float reserve);

struct IterationFacts {
    int depth;              // the iteration just finished
    int pondering;          // ponderState ≠ 0: no early stops
    int analysing;
    int legalMoveCount;
    float firstMoveSeconds;
    float elapsedSeconds;
    float target;           // moveTimeTarget
    int bestTo;             // destination of the best move
    int valueOnBestTo;      // material value of the piece standing there
    int tradeSquare;        // lastTradeSquare
    int stability;
    int extensionMode;      // timeExtensionMode
    int fixedTime;          // fixedMoveTime: time left over is lost, not saved
};
// True when the deepening should end after this iteration (mates aside).
bool stopAfterIteration(const IterationFacts& facts);

// What the engine says after its move.
constexpr int SayNothing = 0, SayResign = 1, SayOfferDraw = 2;

// Counters of the end-of-move rules; they persist across searches and games.
struct EndOfMoveCounters {
    int resign[3];          // by the engine's side (1 White, 2 Black)
    int drawOffer;
    int drawAcceptance;
};
extern EndOfMoveCounters endOfMoveCounters;

// 1 while the engine would take a draw (its own offer, or one it would
// accept); written by the rules below, cleared by a new game.
extern std::atomic<int> engineWantsDraw;

// What the game allows the engine after its own move: the resign and draw
// options and the side the human plays (1 White, 2 Black, 3 neither).
struct EndOfMovePolicy {
    int resignEnabled;
    int offerDrawEnabled;
    int humanSide;
};

// Applies the rules for score s (White's view) after the engine, playing
// engineSide, has moved to position after; updates engineWantsDraw and the
// counters and tells what to print. Reads DrawScore.
int endOfMoveRules(int s, int engineSide, const Position& after, const EndOfMovePolicy& policy);
