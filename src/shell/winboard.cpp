// The WinBoard/XBoard command set. A line is tested against every command in
// a fixed order by substring, and every test that matches fires, so one line
// may run several handlers ("nopost" runs "post" first).
#include "shell/winboard.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eval/evaluate.h"
#include "search/root_rules.h"
#include "search/timeman.h"
#include "shell/command_loop.h"
#include "shell/engine_state.h"
#include "shell/protocol_numbers.h"
#include "shell/reports.h"
#include "shell/search_thread.h"
#include "shell/winboard_game.h"

namespace {

constexpr int NameTextOffset = 5;   // "name " and then the name
constexpr int EvaluationBound = 30000;

bool contains(const char* line, const char* word) { return std::strstr(line, word) != nullptr; }

bool beginsWith(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

// The whole line is the single character, with or without its line end.
bool isSingleCharacterLine(const char* line, char c) {
    if (line[0] != c) return false;
    const char* rest = line + 1;
    return *rest == '\0' || std::strcmp(rest, "\n") == 0 || std::strcmp(rest, "\r\n") == 0;
}

// e2e4, e7e8q: the second and fourth characters are digits. The earlier
// characters are checked first so that a short line is never read past.
bool looksLikeMove(const char* line) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return line[0] != '\0' && digit(line[1]) && line[2] != '\0' && digit(line[3]);
}

void printLine(const char* text) { writeOutputLine(text); }

void setOpponentName(const char* line) {
    const std::size_t length = std::strlen(line);
    const char* name = length > NameTextOffset ? line + NameTextOffset : "";
    std::size_t nameLength = std::strlen(name);
    if (nameLength > 0 && name[nameLength - 1] == '\n') --nameLength;
    if (nameLength > 0 && name[nameLength - 1] == '\r') --nameLength;
    if (nameLength > OpponentNameSize - 1) {
        nameLength = OpponentNameSize - 1;
        // Cut before a character, not inside one (UTF-8 continuation bytes are 10xxxxxx).
        while (nameLength > 0 && (static_cast<unsigned char>(name[nameLength]) & 0xC0) == 0x80) --nameLength;
    }
    std::memcpy(opponentName, name, nameLength);
    opponentName[nameLength] = '\0';
}

void sendFeatures() {
    char line[128];
    std::snprintf(line, sizeof line, "feature myname=\"%s\" name=1 setboard=1 ping=1 analyze=1 \n", EngineName);
    printLine(line);
    printLine("feature sigint=0\n");
    printLine("feature sigterm=0\n");
    printLine("feature reuse=0\n");
    printLine("feature done=1\n");
}

// "time" and "otim" lines: a value that is not a finite number is refused,
// any other is brought within the range the budget arithmetic can take.
void readClock(const char* line, const char* word, std::atomic<float>& clock) {
    float value = 0.0f;
    if (beginsWith(line, word) && readFiniteNumber(line + std::strlen(word), value))
        clock = clampMagnitude(value, MaxClockCentiseconds);
}

void forceCommand() {
    humanSide = NeitherSide;
    analyzeMode = 0;
    stopSearchAndWait();
}

void setBoardCommand(const char* line) {
    const char* fen = std::strstr(line, "setboard") + std::strlen("setboard");
    if (analyzeMode == 1) abortSearch();
    GameStateClaim claim;
    setFromFen(currentPosition, fen, static_cast<int>(std::strlen(fen)));
    if (analyzeMode == 1) startAnalysis();
}

// "analyze" ends with "exit", which leaves the engine playing neither side,
// as "force" does.
void exitCommand() {
    if (analyzeMode == 1) forceCommand();
}

// "level MOVES BASE INCREMENT", the base in minutes or as minutes:seconds
// (the base is what the game log names; the budget works from the clock).
// Returns how many of the three numbers were read.
int readLevel(const char* line, int& moves, int& minutes, int& seconds, int& increment) {
    if (!beginsWith(line, "level")) return 0;
    const char* at = line + std::strlen("level");
    if (!readIntNumber(at, moves, &at)) return 0;
    if (!readIntNumber(at, minutes, &at)) return 1;
    if (*at == ':') {
        ++at;
        readIntNumber(at, seconds, &at);
    }
    return readIntNumber(at, increment, &at) ? 3 : 2;
}

// Negative counts are refused; the base reads as 0 when it cannot be read.
// A "level" of its own ends a fixed time per move.
void levelCommand(const char* line) {
    if (beginsWith(line, "level")) secondsPerMove = 0.0f;
    int moves = 0, minutes = 0, seconds = 0, increment = 0;
    const int read = readLevel(line, moves, minutes, seconds, increment);
    if (read >= 1 && moves >= 0) levelMoves = moves;
    if (read < 2) {
        baseMinutes = 0;
        baseSeconds = 0;
    } else if (minutes >= 0 && seconds >= 0) {
        baseMinutes = minutes;
        baseSeconds = seconds;
    }
    if (read >= 3 && increment >= 0) levelIncrement = increment;
    incrementSeconds = levelIncrement.load();
}

// "st SECONDS": a fixed time per move. Only a line that is this command
// counts: "st", a blank, then a positive number; "post", "stop" or "test"
// never set it. It lasts until the next "level", across "new" (front ends
// send the time control again after it, or not at all).
void fixedTimeCommand(const char* line) {
    if (!beginsWith(line, "st") || (line[2] != ' ' && line[2] != '\t')) return;
    float seconds = 0.0f;
    if (readFiniteNumber(line + 2, seconds) && seconds > 0.0f)
        secondsPerMove = clampMagnitude(seconds, MaxClockCentiseconds * 0.01f);
}

void evaluateCommand() {
    GameStateClaim claim;
    const int score = static_cast<int16_t>(evaluatePosition(currentPosition, -EvaluationBound, EvaluationBound));
    char line[32];
    std::snprintf(line, sizeof line, "Evaluation: %d\n", score);
    printLine(line);
}

void drawCommand() {
    if (engineWantsDraw == 1 && activeGameOptions.offerDrawEnabled == 1) printLine("offer draw\n");
}

void analyzeCommand() {
    humanSide = NeitherSide;
    analyzeMode = 1;
    startAnalysis();
}

void depthCommand(const char* line) {
    int depth = 0;
    if (beginsWith(line, "sd") && readIntNumber(line + 2, depth) && depth > 0) maxDepth = depth;
}

// "ping" while the engine thinks on its own move hurries that search: it still
// plays its best move so far, and the pong comes after that move. A think
// counts from the moment it was requested: a "ping" right behind the move that
// started it must still come after the engine's reply. A ponder search or an
// analysis plays no move while it runs; it goes on and the pong comes at once.
void pingCommand(const char* line) {
    int number = 0;
    if (beginsWith(line, "ping")) readIntNumber(line + std::strlen("ping"), number);
    hurryOwnSearchUntilDone();
    char reply[32];
    std::snprintf(reply, sizeof reply, "pong %d\n", number);
    printLine(reply);
}

}  // namespace

void handleWinboardLine(const char* line) {
    if (contains(line, "accepted")) return;
    if (beginsWith(line, "name")) {
        setOpponentName(line);
        return;
    }
    if (contains(line, "protover")) sendFeatures();
    if (beginsWith(line, "time")) readClock(line, "time", engineClockCs);
    if (contains(line, "otim")) readClock(line, "otim", opponentClockCs);
    if (contains(line, "force")) forceCommand();
    if (beginsWith(line, "exit")) exitCommand();
    if (looksLikeMove(line)) playUserMove(line);
    if (beginsWith(line, "go")) goCommand();
    if (contains(line, "setboard")) setBoardCommand(line);
    if (contains(line, "level")) levelCommand(line);
    if (beginsWith(line, "st")) fixedTimeCommand(line);
    if (contains(line, "post")) postThinking = 1;
    if (contains(line, "nopost")) postThinking = 0;
    if (contains(line, "hard")) ponderEnabled = 1;
    if (contains(line, "easy")) ponderEnabled = 0;
    if (contains(line, "new")) resetGame();
    if (contains(line, "quit")) quitEngine();
    if (contains(line, "undo")) takeBack(1);
    if (contains(line, "evaluate")) evaluateCommand();
    if (contains(line, "remove")) takeBack(2);
    if (contains(line, "result")) resultCommand(line);
    if (contains(line, "draw")) drawCommand();
    if (contains(line, "analyze")) analyzeCommand();
    if (isSingleCharacterLine(line, '.')) {
        GameStateClaim claim;
        reportProgress(0);   // prints only while an analysis runs
    }
    if (contains(line, "sd ")) depthCommand(line);
    if (isSingleCharacterLine(line, '?')) hurrySearch();
    if (contains(line, "ping")) pingCommand(line);
    if (contains(line, "xboard")) printLine("feature done=0\n");
}
