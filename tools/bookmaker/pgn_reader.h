#pragma once
// Reads games from PGN text: tag pairs, SAN moves (with move numbers, check
// marks and ! ? suffixes), comments in braces and after semicolons, escape
// lines, NAGs, recursive variations and results. Variations are followed:
// each one is a line of its own that leaves the game at the move it replaces.
// Moves are read by the engine's own move reader, so only legal moves that
// name exactly one move are accepted.
#include <string>
#include <vector>

#include "board/position.h"

constexpr int ResultUnknown = 0, ResultWhiteWins = 1, ResultBlackWins = 2, ResultDraw = 3;
constexpr int MaxVariationNesting = 64;

// One move of a game: the positions before and after, its distance in plies
// from the game's start, and how the PGN judged it.
struct PgnStep {
    Position before;
    Position after;
    int depth;           // 1 for the first move of the game
    bool dubious;        // marked ?, ??, ?! or with NAG $2, $4, $6
    bool mainLine;       // false inside a variation
    std::string path;    // the moves leading to after, in SAN as written
};

struct PgnGame {
    int number = 0;       // 1 for the first game of the file
    int firstLine = 0;    // line of the file where the game starts
    int result = ResultUnknown;
    int lines = 1;        // the main line and its variations
    // A game from a set-up position ([FEN] other than the start position) is
    // a line written for the side to move there: the other side's moves in it
    // are answered, never chosen.
    bool setUp = false;
    int setUpSide = 0;    // with setUp: the side to move in that position
    std::vector<PgnStep> steps;
};

struct PgnReader {
    std::string fileName;
    std::string text;
    size_t offset = 0;
    int line = 1;
    int gamesStarted = 0;
};

// Reads the next game. Returns false when no further game is in the text.
// On a fault (an illegal, ambiguous or unreadable move, a broken variation or
// comment) error holds "file:line: game n: reason" and the rest of that game
// has been skipped; game must then be ignored.
bool readPgnGame(PgnReader& reader, PgnGame& game, std::string& error);
