#pragma once
// Built-in settings and the process-wide engine state shared by the command
// thread and the search thread. Every single value both threads touch is
// atomic; the positions and the game record are handed over under the rules
// of the search thread's hand-off (search_thread.cpp).
#include <atomic>

#include "board/gamerecord.h"
#include "board/position.h"
#include "search/limits.h"

constexpr const char EngineName[] = "Quillon 2.96 RV";
constexpr int OpponentNameSize = 132;
constexpr int BookFileNameSize = 4096;

struct GameOptions {
    int resignEnabled;
    int offerDrawEnabled;
    int logGames;
    char bookFileName[BookFileNameSize];
};

struct EngineSettingsRecord {
    char opponentName[OpponentNameSize];
    int hashSizeExponent;
    int baseMinutes;
    int incrementSeconds;
    int opponentElo;
    GameOptions gameOptions;
};

extern const EngineSettingsRecord EngineSettings;
extern GameOptions activeGameOptions;

// humanSide value for "the engine plays neither side".
constexpr int NeitherSide = 3;

extern std::atomic<int> uciMode;
extern std::atomic<int> quitRequested;
extern std::atomic<int> engineRunning;
extern std::atomic<int> postThinking;
extern std::atomic<int> ponderEnabled;
extern std::atomic<int> humanSide;
// humanSide as it was when the engine last took up its own move in this game
// (0: it has not played in it); the game log names the players by it, since
// a GUI may switch to force mode just before it sends the result.
extern std::atomic<int> playedHumanSide;
extern std::atomic<int> analyzeMode;
extern std::atomic<int> uciSearchPending;
extern char opponentName[OpponentNameSize];
extern std::atomic<int> opponentElo;
extern std::atomic<int> baseMinutes;
extern std::atomic<int> baseSeconds;   // the seconds of a minutes:seconds base
extern std::atomic<int> incrementSeconds;

extern Position currentPosition;
extern Position ponderPosition;
extern Position gameStartPosition;

// Copies the built-in settings into the globals (start-up steps 1–3).
void copySettings();
// Back to the start of a game, settings untouched (waits for the search to be idle).
void resetPosition();
// The full new-game reset.
void resetGame();
// A game from a set-up position: on success resets the game (resetPosition),
// stores the position as gameStartPosition and in destination. 1 on success,
// 0 (nothing changed) when the FEN text is rejected.
int setFromFen(Position& destination, const char* text, int length);
