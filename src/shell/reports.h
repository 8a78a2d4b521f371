#pragma once
// What the engine tells the front end while it searches: WinBoard thinking
// lines, UCI "info" lines, "info currmove" and the analysis line "stat01:".
// Every line is one formatted write followed by a flush.
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "search/search_state.h"

// Writes one whole line to standard output and flushes it; both threads print
// through it. When the write fails the front end has gone: the engine ends at
// once with exit status 0 instead of searching on for nobody.
void writeOutputLine(const char* text);

// The thinking line for the root principal variation (lowerBound 0) or for the
// root move that just failed high (lowerBound 1); withProgress adds the
// analysis line with the next depth.
void reportLine(int depth, int score, int timeCs, uint32_t nodes, int lowerBound, int withProgress);
// Called as the search starts root move index (from 0).
void reportRootMove(int index, int move, int score, int bestMove);
// The WinBoard analysis line ("." and after every iteration of an analysis).
void reportProgress(int extraDepth);

// The pieces of the lines, for the reports above and for tests.
constexpr int ReportPvMoves = 50;
constexpr size_t ReportTextSize = 1024;
// How many entries of pv, from the first, form a legal line from root (an end
// marker right after them counts); the rest is not shown.
int trustedPvLength(const PvRecord& pv, const Position& root);
// Principal-variation text in the protocol's move form (uci 1: coordinate).
int formatPvText(char* out, const PvRecord& pv, int uci);
// The UCI score of a White's-view score: kind "cp" or "mate" and its value,
// from the root side's view; drawish scores late in a game read 0.
struct UciScore {
    const char* kind;
    int value;
};
UciScore uciScore(int score, int depth, int gamePly, int drawScore, int side);
uint32_t ratePerSecond(uint32_t nodes, uint32_t units, uint32_t unitsPerSecond);
int formatThinkingLine(char* out, size_t size, int depth, int score, int timeCs, uint32_t nodes,
                       const char* text);
int formatInfoLine(char* out, size_t size, int depth, UciScore score, int lowerBound, int timeCs,
                   uint32_t nodes, const char* text);
