/*
 * Holds the state that the command and search threads share, and the functions that bring it back
 * to a known start. copySettings loads the built-in values once; resetGame builds on resetPosition
 * and adds the search limits and sides.
 */
#include "shell/engine_state.h"

#include <cstring>

#include "board/gamerecord.h"
#include "platform/clock.h"
#include "search/root_rules.h"
#include "shell/search_thread.h"

const EngineSettingsRecord EngineSettings = {
    "Human", 21, 5, 5, 0,
    {1, 1, 1, "TestBook.qcb"},
};
GameOptions activeGameOptions;

std::atomic<int> uciMode{0};
std::atomic<int> quitRequested{0};
std::atomic<int> engineRunning{1};
std::atomic<int> postThinking{1};
std::atomic<int> ponderEnabled{0};
std::atomic<int> humanSide{White};
std::atomic<int> playedHumanSide{0};
std::atomic<int> analyzeMode{0};
std::atomic<int> uciSearchPending{0};
char opponentName[OpponentNameSize];
std::atomic<int> opponentElo{0};
std::atomic<int> baseMinutes{5};
std::atomic<int> baseSeconds{0};
std::atomic<int> incrementSeconds{5};

Position currentPosition;
Position ponderPosition;
Position gameStartPosition;

void copySettings() {
    std::memcpy(opponentName, EngineSettings.opponentName, sizeof opponentName);
    baseMinutes = EngineSettings.baseMinutes;
    // The settings record has whole minutes only.
    baseSeconds = 0;
    incrementSeconds = EngineSettings.incrementSeconds;
    opponentElo = EngineSettings.opponentElo;
    activeGameOptions = EngineSettings.gameOptions;
    engineRunning = 1;
}

void resetPosition() {
    // The wait comes before any write, since a running search may still use this state.
    waitForSearchIdle();
    GameStateClaim claim;
    setStartPosition(currentPosition);
    clearPosition(ponderPosition);
    gameStartPosition = currentPosition;
    clearGameRecord(nullptr);
    playedHumanSide = 0;
    gameState = GameInProgress;
    whiteClockCs = 0;
    blackClockCs = 0;
    lastMoveTicks = processClockMs();
}

void resetGame() {
    resetPosition();
    maxDepth = 28;
    moveTimeTarget = 2.6f;
    extraTime = 2.0f;
    engineRunning = 1;
    humanSide = White;
    engineWantsDraw = 0;
}

int setFromFen(Position& destination, const char* text, int length) {
    // Parsing into a local keeps the current game intact when the text is rejected.
    Position read;
    if (!parseFen(read, text, length)) return 0;
    // The reset writes the standard start into currentPosition and gameStartPosition, so the
    // parsed position must be stored after it.
    resetPosition();
    gameStartPosition = read;
    destination = read;
    return 1;
}
