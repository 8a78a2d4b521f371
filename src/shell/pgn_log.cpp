// The PGN game log: every finished WinBoard game is appended to the file in
// the working directory.
#include "shell/pgn_log.h"

#include <cstdio>
#include <cstring>

#include "board/gamerecord.h"
#include "platform/clock.h"
#include "platform/log_file.h"
#include "shell/engine_state.h"
#include "shell/logs.h"

namespace {

// Room for every byte of a name escaped, and the zero.
constexpr int EscapedNameSize = 2 * OpponentNameSize + 1;

const char* resultText(int resultCode) {
    switch (resultCode) {
        case WhiteWon: return "1-0";
        case BlackWon: return "0-1";
        case GameDrawn: return "1/2-1/2";
        default: return "*";
    }
}

struct Players {
    char white[EscapedNameSize];
    char black[EscapedNameSize];
    int whiteElo;
    int blackElo;
};

Players choosePlayers() {
    Players players{};
    char name[OpponentNameSize];
    std::memcpy(name, opponentName, sizeof name);
    name[OpponentNameSize - 1] = '\0';
    char opponent[EscapedNameSize];
    escapePgnTagValue(opponent, sizeof opponent, name);
    // The sides of the game as played: a GUI may have put the engine in
    // force mode since its last move.
    int human = playedHumanSide;
    if (human != White && human != Black) human = humanSide;
    const int elo = opponentElo;
    const char* white = opponent;
    const char* black = opponent;
    if (human == White) {
        black = EngineName;
        players.whiteElo = elo;
    } else if (human == Black) {
        white = EngineName;
        players.blackElo = elo;
    }
    std::snprintf(players.white, sizeof players.white, "%s", white);
    std::snprintf(players.black, sizeof players.black, "%s", black);
    return players;
}

bool startedFromSetUp() {
    Position fresh;
    setStartPosition(fresh);
    return !samePosition(gameStartPosition, fresh);
}

void writeTags(std::FILE* file, int resultCode) {
    const LocalDateTime now = localDateTime();
    const Players players = choosePlayers();
    std::fprintf(file, "[Event \"Quillon Game\"]\n");
    std::fprintf(file, "[Date \"%d/%d/%d\"]\n", now.month, now.day, now.year);
    std::fprintf(file, "[Time \"%.2d:%.2d:%.2d\"]\n", now.hour, now.minute, now.second);
    // Wide enough for any base a "level" line can give.
    const long long base = 60LL * baseMinutes.load() + baseSeconds.load();
    std::fprintf(file, "[TimeControl \"%lld+%d\"]\n", base, incrementSeconds.load());
    std::fprintf(file, "[Current Ply \"%d\"]\n", static_cast<int>(currentPosition.ply));
    std::fprintf(file, "[White \"%s\"]\n", players.white);
    std::fprintf(file, "[Black \"%s\"]\n", players.black);
    if (players.blackElo != 0) std::fprintf(file, "[BlackElo \"%d\"]\n", players.blackElo);
    if (players.whiteElo != 0) std::fprintf(file, "[WhiteElo \"%d\"]\n", players.whiteElo);
    std::fprintf(file, "[Result \"%s\"]\n", resultText(resultCode));
    if (startedFromSetUp()) {
        char fen[FenBufferSize];
        writeFen(fen, gameStartPosition);
        std::fprintf(file, "[FEN \"%s\"]\n", fen);
        std::fprintf(file, "[SetUp \"1\"]\n");
    }
}

// One line per full move: number, White's text, Black's text, each followed
// by a blank. A game set up with Black to move starts with an empty entry.
void writeMoves(std::FILE* file) {
    int count = currentGame.moveCount;
    if (count < 0) count = 0;
    if (count > GameRecordCapacity) count = GameRecordCapacity;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) std::fprintf(file, "%d. ", i / 2 + 1);
        std::fprintf(file, "%.*s ", MoveTextSize - 1, currentGame.moveText[i]);
        if (i % 2 == 1) std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n\n");
}

}  // namespace

void escapePgnTagValue(char* out, int outSize, const char* value) {
    int length = 0;
    for (const char* c = value; *c; ++c) {
        const bool special = *c == '"' || *c == '\\';
        if (length + (special ? 2 : 1) >= outSize) break;
        if (special) out[length++] = '\\';
        out[length++] = *c;
    }
    out[length] = '\0';
}

void appendPgn(int resultCode) {
    std::FILE* file = openLogForAppend(PgnLogFileName);
    if (!file) return;
    writeTags(file, resultCode);
    std::fprintf(file, "\n");
    writeMoves(file);
    std::fclose(file);
}
