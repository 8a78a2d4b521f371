/*
 * Checks the text of the PGN log, first the escaping of tag values and then whole game entries.
 * The entry test fills the engine's global game state, lets appendPgn write into an empty
 * temporary directory, and compares the file with the expected text after the date and time are
 * masked.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "board/gamerecord.h"
#include "shell/engine_state.h"
#include "shell/logs.h"
#include "shell/pgn_log.h"

// outSize includes the terminator: a, b and an escaped quote need 4 + 1 = 5 bytes, so size 4 stops
// at "ab". The array is larger than any outSize used, which keeps the '#' just past the limit
// readable.
TEST(PgnTagValue, EscapesQuotesAndBackslashesWithinTheBuffer) {
    struct Case {
        const char* name;
        const char* value;
        int outSize;
        const char* expected;
    } cases[] = {
        {"plain", "Human", 64, "Human"},
        {"quote", "Dr \"Q\"", 64, "Dr \\\"Q\\\""},
        {"backslash", "C:\\x", 64, "C:\\\\x"},
        {"empty", "", 64, ""},
        {"cut before the byte that does not fit", "abcdef", 4, "abc"},
        // An escape pair is never split: a lone backslash would escape the closing quote.
        {"escape pair that does not fit", "ab\"", 4, "ab"},
        {"escape pair that just fits", "ab\"", 5, "ab\\\""},
        {"one byte of room", "x", 1, ""},
    };
    for (const Case& c : cases) {
        char out[72];
        std::memset(out, '#', sizeof out);
        escapePgnTagValue(out, c.outSize, c.value);
        EXPECT_STREQ(out, c.expected) << c.name;
        EXPECT_EQ(out[c.outSize], '#') << c.name << ": wrote past the buffer";
    }
}

namespace {

// Runs appendPgn in a fresh directory and returns the file.
std::string appendPgnInTemporaryDirectory(int resultCode) {
    // A writable array, because mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/quillon-pgn-XXXXXX";
    const char* directory = mkdtemp(pattern);
    EXPECT_NE(directory, nullptr);
    char previous[4096];
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(directory), 0);
    appendPgn(resultCode);
    std::ifstream file(PgnLogFileName, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    // Removed before changing back, as the name is resolved in the working directory, and before
    // rmdir, which needs the directory empty.
    std::remove(PgnLogFileName);
    EXPECT_EQ(chdir(previous), 0);
    rmdir(directory);
    return contents.str();
}

// Values that do not fit the patterns stay in the text and fail the comparison, so the format of
// both tags is still tested.
std::string withoutDateAndTime(const std::string& text) {
    static const std::regex date(R"(\[Date "\d{1,2}/\d{1,2}/\d{4}"\]\n)");
    static const std::regex time(R"(\[Time "\d\d:\d\d:\d\d"\]\n)");
    return std::regex_replace(std::regex_replace(text, date, "[Date]\n"), time, "[Time]\n");
}

void recordTexts(std::initializer_list<const char*> texts) {
    clearGameRecord(nullptr);
    int i = 0;
    // Padding to seven characters shows up in the expected text: "e2-e4" gets two spaces here and
    // one more as separator in the log.
    for (const char* text : texts) std::snprintf(currentGame.moveText[i++], MoveTextSize, "%-7s", text);
    currentGame.moveCount = i;
}

}  // namespace

// The engine's name goes to the side that humanSide leaves free. An Elo tag appears for the
// opponent's colour when the rating is not 0, and result 7, none of the known codes, gives "*".
// The time control is 2 * 60 = 120 seconds plus 12, and the ply tag follows currentPosition.ply,
// not the three recorded moves.
TEST(PgnLog, TagsFollowTheEngineSideAndRatings) {
    setStartPosition(currentPosition);
    gameStartPosition = currentPosition;
    currentPosition.ply = 4;
    recordTexts({"e2-e4", "e7-e5", "Ng1-f3"});
    std::snprintf(opponentName, OpponentNameSize, "%s", "Ann \"The\" \\Rook");
    baseMinutes = 2;
    incrementSeconds = 12;
    const std::string moves = "\n1. e2-e4   e7-e5   \n2. Ng1-f3  \n\n";
    struct Case {
        const char* name;
        int human;
        int elo;
        int result;
        const char* players;
    } cases[] = {
        {"opponent has White, no rating", White, 0, WhiteWon,
         "[White \"Ann \\\"The\\\" \\\\Rook\"]\n[Black \"Quillon 2.96 RV\"]\n[Result \"1-0\"]\n"},
        {"opponent has White, rated", White, 2100, BlackWon,
         "[White \"Ann \\\"The\\\" \\\\Rook\"]\n[Black \"Quillon 2.96 RV\"]\n[WhiteElo \"2100\"]\n"
         "[Result \"0-1\"]\n"},
        {"opponent has Black, rated", Black, 1850, GameDrawn,
         "[White \"Quillon 2.96 RV\"]\n[Black \"Ann \\\"The\\\" \\\\Rook\"]\n[BlackElo \"1850\"]\n"
         "[Result \"1/2-1/2\"]\n"},
        {"engine played neither side", NeitherSide, 1850, 7,
         "[White \"Ann \\\"The\\\" \\\\Rook\"]\n[Black \"Ann \\\"The\\\" \\\\Rook\"]\n[Result \"*\"]\n"},
    };
    for (const Case& c : cases) {
        humanSide = c.human;
        opponentElo = c.elo;
        const std::string expected = std::string("[Event \"Quillon Game\"]\n[Date]\n[Time]\n") +
                                     "[TimeControl \"120+12\"]\n[Current Ply \"4\"]\n" + c.players + moves;
        EXPECT_EQ(withoutDateAndTime(appendPgnInTemporaryDirectory(c.result)), expected) << c.name;
    }
    // These are globals, so the opponent's details are put back for later tests.
    opponentElo = 0;
    humanSide = White;
    std::snprintf(opponentName, OpponentNameSize, "%s", "Human");
}
