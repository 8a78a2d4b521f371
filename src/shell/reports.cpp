/*
 * Turns the state of the search into lines for the front end, in WinBoard or UCI form by uciMode.
 * reportRootMove records the root move being searched in shared counters and calls reportLine when
 * the score or best move deserves a full line. reportLine formats either the failing-high move or
 * the main line, and in WinBoard mode adds a progress line built from those counters. The text
 * leaves through writeOutputLine, where a failed write ends the process.
 */
#include "shell/reports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/search_stack.h"
#include "shell/command_loop.h"
#include "shell/engine_state.h"

namespace {

constexpr int MateReportLimit = 9000;    // above it a score is a mate distance
constexpr int MateBase = 9999;
constexpr int DrawReportPly = 80;        // from here a drawish score is shown as 0
constexpr int DrawishMargin = 2;
constexpr int FirstMoveTimingDepth = 5;
constexpr int ReportDepth = 3;           // lines from deeper iterations only
constexpr int ChangedBestDepth = 5;
constexpr int CurrmoveAfterMs = 1000;
constexpr int MoveTextBufferSize = 24;

bool printableSquares(Move move) {
    // Castling passes before the range test, so its square fields are not looked at.
    int from = moveFrom(move);
    return isCastling(move) || (from >= A8 && from <= H1 && moveTo(move) >= A8 && moveTo(move) <= H1);
}

void printProgress(int extraDepth, const Position& board);

void writeLine(const char* text) { writeOutputLine(text); }

bool isEndMarker(Move entry) { return (entry & MoveKeyMask) < 256; }

// Plays move on position when it is one of its legal moves (from and
// destination decide; the promotion field chooses the piece).
bool playIfLegal(Position& position, Move move) {
    Move legal[256];
    const int count = generateLegalMoves(position, legal);
    for (int k = 0; k < count; ++k) {
        // The first match is enough, because the promotion piece is taken from move and not from
        // the list entry.
        if ((legal[k] & 0x3fff) != (move & 0x3fff)) continue;
        uint32_t changed, prior;
        makeMove(position, legal[k], changed, prior, movePromotion(move));
        return true;
    }
    return false;
}

bool isLegalIn(const Position& position, Move move) {
    // Testing plays the move, so it works on a copy.
    Position after = position;
    return playIfLegal(after, move);
}

// Returns the number of characters written, which callers use as the offset for the next piece of
// text.
int formatEntry(char* out, Move entry, int uci) {
    if (!uci) return formatMove(out, entry, MoveTextStyleCompact);
    if ((entry & MoveKeyMask) < 256) {   // end markers print nothing in UCI
        out[0] = '\0';
        return 0;
    }
    return formatUciMove(out, entry);
}

}  // namespace

// Counts the entries that can be shown by playing them one after another from root, since each is
// legal or not only after those before it. With five entries, an illegal third gives 2, while an
// end marker in third place gives 3, because the marker itself is kept for the WinBoard text.
int trustedPvLength(const PvRecord& pv, const Position& root) {
    const int length = pv.length < ReportPvMoves ? pv.length : ReportPvMoves;
    Position position = root;
    for (int i = 0; i < length; ++i) {
        const Move entry = pv.moves[i];
        if (isEndMarker(entry)) return i + 1;   // a marker ends the line
        if (!playIfLegal(position, entry)) return i;
    }
    return length;
}

void writeOutputLine(const char* text) {
    if (!writeAndFlush(text)) quitEngine();
}

// There is no size argument: out must have room for ReportPvMoves entries. An empty line yields an
// empty string.
int formatPvText(char* out, const PvRecord& pv, int uci) {
    int length = pv.length < ReportPvMoves ? pv.length : ReportPvMoves;
    int written = 0;
    out[0] = '\0';
    for (int i = 0; i < length; ++i) written += formatEntry(out + written, pv.moves[i], uci);
    return written;
}

// Scores come in from White's side and go out from the side to move, so Black's are negated. The
// draw test compares magnitudes and runs before that. Example: -9990 with Black to move becomes
// 9990, and (9999 - 9990) / 2 gives "mate 4"; with White to move it is "mate -4".
UciScore uciScore(int score, int depth, int gamePly, int drawScore, int side) {
    if ((std::abs(score) == std::abs(drawScore) || std::abs(score) <= DrawishMargin) && gamePly > DrawReportPly)
        score = 0;
    if (side == Black) score = -score;
    UciScore result = {"cp", score};
    if (std::abs(score) > MateReportLimit) {
        int distance = (MateBase - std::abs(score)) / 2;
        result = {"mate", score < 0 ? -distance : distance};
    }
    // A zero value at depth 0 is sent as 1, for centipawns and mate distances alike.
    if (result.value == 0 && depth == 0) result.value = 1;
    return result;
}

uint32_t ratePerSecond(uint32_t nodes, uint32_t units, uint32_t unitsPerSecond) {
    if (units == 0) return 0;
    // The product is formed as a double because 5,000,000 nodes times 1000 already exceeds 32
    // bits. The cap below matters too: converting a double beyond the range of uint32_t is
    // undefined.
    double rate = static_cast<double>(nodes) * unitsPerSecond / units;
    return rate >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(rate);
}

int formatThinkingLine(char* out, size_t size, int depth, int score, int timeCs, uint32_t nodes,
                       const char* text) {
    return std::snprintf(out, size, "%d %d %u %u %s\n", depth, score, static_cast<unsigned>(timeCs),
                         static_cast<unsigned>(nodes), text);
}

int formatInfoLine(char* out, size_t size, int depth, UciScore score, int lowerBound, int timeCs,
                   uint32_t nodes, const char* text) {
    // Centiseconds become milliseconds: 123 gives 1230.
    uint32_t timeMs = static_cast<uint32_t>(timeCs) * 10;
    return std::snprintf(out, size, "info depth %d score %s %d %stime %u nodes %u nps %u pv %s\n", depth,
                         score.kind, score.value, lowerBound ? "lowerbound " : "", static_cast<unsigned>(timeMs),
                         static_cast<unsigned>(nodes), static_cast<unsigned>(ratePerSecond(nodes, timeCs, 100)),
                         text);
}

int elapsedCentiseconds() { return (processClockMs() - searchStartTicks) / 10; }

void reportLine(int depth, int score, int timeCs, uint32_t nodes, int lowerBound, int withProgress) {
    // Bench mode clears postThinking, which silences these lines during its searches.
    if (postThinking != 1 || engineRunning != 1) return;
    const int uci = uciMode == 1;
    char text[ReportTextSize];
    if (lowerBound == 1) {
        // The scratch line carries the capture and check flags of the move.
        Move tentative = rootFailHighMove;
        const PvRecord& scratch = PvTable[RootFailHighRecord];
        if (scratch.length > 0 && (scratch.moves[0] & MoveKeyMask) == (tentative & MoveKeyMask))
            tentative = scratch.moves[0];
        int written = formatEntry(text, tentative, uci);
        // WinBoard sees the bound as a suffix on the move; UCI gets the word "lowerbound" from
        // formatInfoLine instead.
        if (!uci) std::snprintf(text + written, sizeof text - written, "{++}");
    } else {
        // A front end replays the line: only its legal beginning is shown.
        PvRecord shown = PvTable[1];
        // Only the local copy is shortened; the search's own table stays as it is.
        shown.length = trustedPvLength(shown, rootPosition());
        formatPvText(text, shown, uci);
    }
    char line[ReportTextSize + 128];
    if (!uci) {
        formatThinkingLine(line, sizeof line, depth, score, timeCs, nodes, text);
        writeLine(line);
        // On the search thread: the game position may be changing under it.
        printProgress(withProgress, rootPosition());
        return;
    }
    UciScore shown = uciScore(score, depth, rootGamePly, DrawScore, rootSide);
    formatInfoLine(line, sizeof line, depth, shown, lowerBound, timeCs, nodes, text);
    writeLine(line);
}

void reportRootMove(int index, int move, int score, int bestMove) {
    // index counts from 0, the reported number from 1.
    currentMoveNumber = index + 1;
    currentRootMove = move;
    const int depth = iterationDepth;
    // The time the first root move took: the root driver stops before an
    // iteration whose first move would not finish in time.
    if (index >= 1 && depth >= FirstMoveTimingDepth && firstMoveStartTicks != NotTimed) {
        // Reaching index 1 means the first move is finished. Clearing the start mark afterwards
        // keeps later moves of the iteration from overwriting the time.
        firstMoveSeconds = static_cast<float>(processClockMs() - firstMoveStartTicks) * 0.001f;
        firstMoveStartTicks = NotTimed;
    }
    // At depths 4 and 5 a new best move alone prints nothing; from depth 6 it does. A previous
    // score beyond 19000 lets a line through from depth 4.
    if (depth > ReportDepth && std::abs(score) < 19000 &&
        (std::abs(lastRootScore) > 19000 || (depth > ChangedBestDepth && bestMove != lastReportedBest)))
        reportLine(depth, score, elapsedCentiseconds(), nodeCount, 0, 0);
    if (uciMode == 1) {
        int elapsed = processClockMs() - searchStartTicks;
        if (elapsed > CurrmoveAfterMs && isLegalIn(rootPosition(), move)) {
            char text[MoveTextBufferSize];
            formatEntry(text, move, 1);
            char line[160];
            // Read once, so that the node count and the rate in the line agree.
            uint32_t nodes = nodeCount;
            std::snprintf(line, sizeof line, "info currmove %s currmovenumber %d depth %d nodes %u time %d nps %u \n",
                          text, index + 1, depth, static_cast<unsigned>(nodes), elapsed,
                          static_cast<unsigned>(ratePerSecond(nodes, elapsed, 1000)));
            writeLine(line);
        }
    }
    // Stored after the test above, which needs the previous call's values. NoMove leaves the last
    // reported best in place.
    lastRootScore = score;
    if (bestMove != NoMove) lastReportedBest = bestMove;
}

namespace {

// board: the root position as the calling thread may read it.
void printProgress(int extraDepth, const Position& board) {
    if (analysisSearch != 1 || searching == 0) return;
    char text[MoveTextBufferSize];
    Move move = currentRootMove;
    text[0] = '\0';
    // A move that does not fit board leaves the text empty, and the line is still sent with its
    // numbers.
    if (printableSquares(move) && isLegalIn(board, move)) formatLongMove(text, moveFrom(move), moveTo(move), board);
    int total = rootMoveCount;
    int number = currentMoveNumber;
    char line[160];
    // The fourth number is the count of root moves still to come: 30 in total with number 12 in
    // progress gives 18.
    std::snprintf(line, sizeof line, "stat01: %d %u %d %d %d %s\n", elapsedCentiseconds(),
                  static_cast<unsigned>(nodeCount.load()), iterationDepth + (extraDepth == 1 ? 1 : 0), total - number,
                  total, text);
    writeLine(line);
}

}  // namespace

// The "." command, on the command thread, which owns the game position.
void reportProgress(int extraDepth) { printProgress(extraDepth, currentPosition); }
