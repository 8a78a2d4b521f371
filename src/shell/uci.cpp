#include "shell/uci.h"

#include <cstdio>
#include <cstring>

#include "board/movegen.h"
#include "board/notation.h"
#include "search/search_state.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine_state.h"
#include "shell/protocol_numbers.h"
#include "shell/reports.h"
#include "shell/search_link.h"
#include "shell/search_thread.h"

constexpr const char EngineAuthor[] = "the Quillon developers";
constexpr int DefaultSearchDepth = 28;

void answerUciHandshake() {
    uciMode = 1;
    postThinking = 1;
    char line[128];
    std::snprintf(line, sizeof line, "id name %s\n", EngineName);
    writeOutputLine(line);
    std::snprintf(line, sizeof line, "id author %s\n", EngineAuthor);
    writeOutputLine(line);
    writeOutputLine("option name Hash type spin default 24 min 2 max 196\n");
    writeOutputLine("option name Clear Hash type button\n");
    writeOutputLine("uciok\n");
}

// Reads the number that follows a parameter word ("wtime 1000"); false when
// the word is absent or no number follows. Times read as decimal numbers,
// everything else as integers (a fraction is cut off).
static bool readNumberAfter(const char* line, const char* word, float& value) {
    const char* at = std::strstr(line, word);
    return at && readFiniteNumber(at + std::strlen(word), value);
}

static bool readNumberAfter(const char* line, const char* word, int& value) {
    const char* at = std::strstr(line, word);
    return at && readIntNumber(at + std::strlen(word), value);
}

// A clock or time in milliseconds, within the bounds every budget can take.
static bool readMillisecondsAfter(const char* line, const char* word, int& value) {
    if (!readNumberAfter(line, word, value)) return false;
    value = clampMagnitude(value, MaxClockMillisecondsInt);
    return true;
}

static bool readClockAfter(const char* line, const char* word, int& centiseconds) {
    float milliseconds = 0;
    if (!readNumberAfter(line, word, milliseconds)) return false;
    centiseconds = static_cast<int>(clampMagnitude(milliseconds, MaxClockMilliseconds) * 0.1f);
    return true;
}

// A "go ponder" that neither "ponderhit" nor "stop" has answered yet: only
// then does a "ponderhit" mean anything. Command thread only.
static bool ponderOutstanding = false;

static void goInfinite() {
    ponderOutstanding = false;
    humanSide = NeitherSide;
    uciSearchPending = 1;
    startAnalysis();
}

static void setClocks(const char* line) {
    int centiseconds = 0;
    if (readClockAfter(line, "wtime", centiseconds)) whiteClockCs = centiseconds;
    if (readClockAfter(line, "btime", centiseconds)) blackClockCs = centiseconds;
    bool whiteToMove = currentPosition.sideToMove == White;
    int incrementMs = 0;
    incrementSeconds = 0;
    if (readMillisecondsAfter(line, whiteToMove ? "winc" : "binc", incrementMs)) incrementSeconds = incrementMs / 1000;
}

static void setLimits(const char* line) {
    int depth = DefaultSearchDepth;
    readNumberAfter(line, "depth", depth);
    maxDepth = depth;
    int nodes = 0;
    readNumberAfter(line, "nodes", nodes);
    nodeLimit = nodes;
}

static void setBudget(const char* line) {
    int clock = currentPosition.sideToMove == Black ? blackClockCs : whiteClockCs;
    int moves = 0;
    if (readNumberAfter(line, "movestogo", moves))
        movesToGoBudget(currentPosition.ply, clock * 0.01f, moves);
    else
        levelBudget(currentPosition.ply, clock * 0.01f, 0, incrementSeconds);
    // A fixed time per move is the whole budget, with no reserve.
    int moveTime = 0;
    if (readMillisecondsAfter(line, "movetime", moveTime) && moveTime > 0) {
        moveTimeTarget = moveTime * 0.001f;
        extraTime = 0.0f;
    }
}

static void handleGo(const char* line) {
    if (std::strstr(line, "infinite")) {
        goInfinite();
        return;
    }
    // The clocks, the budget and the engine's side are read off the game.
    GameStateClaim claim;
    // A search already runs: it goes on and answers; nothing new starts.
    if (ordinarySearchRuns()) return;
    setClocks(line);
    setLimits(line);
    setBudget(line);
    uciSearchPending = 0;
    humanSide = otherSide(currentPosition.sideToMove);
    if (std::strstr(line, "ponder")) {
        uciSearchPending = 1;
        ponderOutstanding = true;
        startSearch(RequestPonder);
        return;
    }
    ponderOutstanding = false;
    endPonderOrAnalysis();
    startSearch(RequestThink);
}

// The ponder search runs on the position the front end gave with "go ponder",
// which is still currentPosition. From the hit on it is an ordinary search
// that announces its own move, so "stop" must not announce another one. When
// it has already ended by itself, a think on that position owes the move. A
// "ponderhit" with no "go ponder" outstanding (during "go infinite", say)
// changes nothing: the search that runs, or the "bestmove" that "stop" owes,
// stays as it was.
static void handlePonderhit() {
    if (!ponderOutstanding) return;
    ponderOutstanding = false;
    uciSearchPending = 0;
    if (!takePonderHit()) startSearch(RequestThink);
}

static bool isLegalIn(const Position& position, Move move) {
    Move legal[256];
    int count = generateLegalMoves(position, legal);
    for (int i = 0; i < count; ++i)
        if ((legal[i] & MoveKeyMask) == (move & MoveKeyMask)) return true;
    return false;
}

// The move "stop" announces: the principal variation's first move, or, when
// the search was stopped before it had one for this position, the first legal
// move, so that a stop never answers with a stale or illegal move.
static Move bestMoveToAnnounce() {
    const PvRecord& pv = PvTable[1];
    if (pv.length >= 1 && isLegalIn(currentPosition, pv.moves[0])) return pv.moves[0];
    Move legal[256];
    return generateLegalMoves(currentPosition, legal) > 0 ? legal[0] : NoMove;
}

static Move ponderMoveAfter(Move best) {
    Position after = currentPosition;
    if (!probeMove(after, best)) return NoMove;
    Move reply = lookupTableMove(after);
    if (reply == NoMove || !isLegalIn(after, reply)) return NoMove;
    return reply;
}

static void announceStoppedSearch() {
    Move best = bestMoveToAnnounce();
    if (best == NoMove) {
        writeOutputLine("bestmove 0000\n");
        return;
    }
    char bestText[16];
    char ponderText[24] = "";
    formatUciMove(bestText, best);
    Move reply = ponderMoveAfter(best);
    if (reply != NoMove) {
        char replyText[16];
        formatUciMove(replyText, reply);
        std::snprintf(ponderText, sizeof ponderText, "ponder %s", replyText);
    }
    char line[64];
    std::snprintf(line, sizeof line, "bestmove %s %s\n", bestText, ponderText);
    writeOutputLine(line);
}

static void handleStop() {
    // A request the thread has not taken up yet counts as a running search:
    // the front end waits for its move. The engine's side is given up only
    // after the stop, or a request taken up in between would find no side to
    // play and end without a move.
    ponderOutstanding = false;
    const StoppedSearch stopped = stopSearchForAnswer();
    humanSide = NeitherSide;
    if ((stopped.wasRunning || uciSearchPending == 1) && !stopped.moveAnnounced) {
        GameStateClaim claim;
        announceStoppedSearch();
    }
    uciSearchPending = 0;
}

static void playMoveList(const char* line) {
    const char* moves = std::strstr(line, "moves ");
    if (!moves) return;
    const char* cursor = moves + std::strlen("moves");
    while (*cursor) {
        while (*cursor == ' ') ++cursor;
        if (!*cursor) break;
        const char* end = std::strchr(cursor, ' ');
        size_t length = end ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        char token[64];
        if (length < sizeof token) {
            std::memcpy(token, cursor, length);
            token[length] = 0;
            readMove(token, currentPosition, 1, nullptr);
        }
        cursor += length;
    }
}

static void handlePosition(const char* line) {
    // A new position ends whatever the search thread is doing with the old one.
    waitForSearchIdle();
    GameStateClaim claim;
    if (std::strstr(line, "position startpos")) resetPosition();
    if (const char* fen = std::strstr(line, "position fen")) {
        const char* text = fen + std::strlen("position fen");
        setFromFen(currentPosition, text, static_cast<int>(std::strlen(text)));
    }
    playMoveList(line);
}

static void handleSetoption(const char* line) {
    if (std::strstr(line, "setoption name Clear Hash")) clearHashWhenIdle();
    if (std::strstr(line, "setoption name Hash")) {
        int megabytes = 0;
        std::sscanf(line, "setoption name Hash value %d", &megabytes);
        changeHashSize(megabytes);
    }
}

void handleUciLine(const char* line) {
    if (std::strstr(line, "isready")) {
        // At once while a search runs, but not inside the commit of one.
        waitOutCommit();
        writeOutputLine("readyok\n");
    }
    if (std::strstr(line, "go")) handleGo(line);
    if (std::strstr(line, "ponderhit")) handlePonderhit();
    if (std::strstr(line, "stop")) handleStop();
    if (std::strstr(line, "quit")) quitRequested = 1;
    if (std::strstr(line, "position")) handlePosition(line);
    if (std::strncmp(line, "setoption name", 14) == 0) handleSetoption(line);
}
