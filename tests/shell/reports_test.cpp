/*
 * Checks how search results become output lines, in the plain thinking form and in the UCI info
 * form. The ReportFormat tests call the formatting functions directly with hand-built lines and
 * compare exact strings. The ReportLineTest cases go through reportLine, which takes the line, the
 * protocol and the side from globals, so the fixture sets those up and captures standard output.
 * Both groups share two moves that are legal in sequence from the starting position, which matters
 * once reportLine cuts a line at its first illegal move.
 */
#include "shell/reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/position.h"
#include "search/root.h"
#include "search/search_stack.h"
#include "shell/engine_state.h"

namespace {

constexpr Move E2E4 = makeMoveCode(E2, E4, 4, 3);
constexpr Move E7E5 = makeMoveCode(E7, E5, 4, 3);

// The braces zero the length, so the moves go in from index 0; the list must fit into pv.moves.
PvRecord line(std::initializer_list<Move> moves) {
    PvRecord pv{};
    for (Move m : moves) pv.moves[pv.length++] = m;
    return pv;
}

std::string pvText(const PvRecord& pv, int uci) {
    char out[ReportTextSize];
    formatPvText(out, pv, uci);
    return out;
}

TEST(ReportFormat, ThinkingLineCarriesDepthScoreTimeNodesAndPv) {
    char out[ReportTextSize + 128];
    std::string text = pvText(line({E2E4, E7E5}), 0);
    formatThinkingLine(out, sizeof out, 12, 31, 250, 1234567, text.c_str());
    EXPECT_STREQ(out, "12 31 250 1234567 e2e4  e7e5  \n");
}

TEST(ReportFormat, InfoLineIsFromTheRootSidesViewInMilliseconds) {
    char out[ReportTextSize + 128];
    std::string text = pvText(line({E2E4, E7E5}), 1);
    // The score of 31 is given from White's side, so with Black at the root it must come out as
    // -31. The time of 250 is in hundredths of a second, hence 2500 milliseconds, and 1234567 *
    // 100 / 250 = 493826.8 is cut to 493826.
    UciScore score = uciScore(31, 12, 20, 0, Black);
    formatInfoLine(out, sizeof out, 12, score, 0, 250, 1234567, text.c_str());
    EXPECT_STREQ(out, "info depth 12 score cp -31 time 2500 nodes 1234567 nps 493826 pv e2e4 e7e5 \n");
    // With no time elapsed the rate must read 0 instead of dividing by zero.
    formatInfoLine(out, sizeof out, 7, uciScore(40, 7, 20, 0, White), 1, 0, 99, "e2e4 ");
    EXPECT_STREQ(out, "info depth 7 score cp 40 lowerbound time 0 nodes 99 nps 0 pv e2e4 \n");
}

TEST(ReportFormat, UciScoreKindsAndConversions) {
    // Mates count in full moves, with the sign seen from the given side: 9997 is mate 1 and 9995
    // mate 2. Late in the game, scores next to the draw score read 0, and that draw score is
    // negated for White, so drawScore 28 matches -28. At depth 0 a score of 0 must show as 1.
    struct Case {
        const char* name;
        int score, depth, ply, drawScore, side;
        const char* kind;
        int value;
    } cases[] = {
        {"mate in one for White", 9997, 5, 10, 0, White, "mate", 1},
        {"mated in one, White to move", -9997, 5, 10, 0, White, "mate", -1},
        {"White's mate seen by Black", 9997, 5, 10, 0, Black, "mate", -1},
        {"mate in two for Black", -9995, 5, 10, 0, Black, "mate", 2},
        {"9000 is still centipawns", 9000, 5, 10, 0, White, "cp", 9000},
        {"late drawish score reads 0", 1, 5, 85, 0, White, "cp", 0},
        {"not late enough at ply 80", 1, 5, 80, 0, White, "cp", 1},
        {"the draw score itself, late", -28, 5, 85, 28, White, "cp", 0},
        {"a real score late stays", 35, 5, 85, 28, White, "cp", 35},
        {"depth 0 never shows 0", 0, 0, 10, 0, White, "cp", 1},
        {"depth 1 shows 0", 0, 1, 10, 0, White, "cp", 0},
    };
    for (const Case& c : cases) {
        UciScore s = uciScore(c.score, c.depth, c.ply, c.drawScore, c.side);
        EXPECT_STREQ(s.kind, c.kind) << c.name;
        EXPECT_EQ(s.value, c.value) << c.name;
    }
}

TEST(ReportFormat, MarkersPrintInThinkingLinesOnlyAndPvIsCutAtFifty) {
    EXPECT_EQ(pvText(line({E2E4, PvMarkerDraw}), 0), "e2e4  <draw>");
    EXPECT_EQ(pvText(line({E2E4, PvMarkerDraw}), 1), "e2e4 ");
    EXPECT_EQ(pvText(line({PvMarkerMate}), 1), "");
    PvRecord full{};
    full.length = PvCapacity;
    // The line is longer than the limit; fifty moves of four letters and a space make 250
    // characters.
    for (int i = 0; i < PvCapacity; ++i) full.moves[i] = i % 2 ? E7E5 : E2E4;
    std::string text = pvText(full, 1);
    EXPECT_EQ(text.size(), 50u * 5u);
}

TEST(ReportFormat, RatesAreTruncatedAndNeverOverflow) {
    EXPECT_EQ(ratePerSecond(1234567, 250, 100), 493826u);
    EXPECT_EQ(ratePerSecond(1000, 0, 100), 0u);
    // 4000000000 * 1000 does not fit in 32 bits, so the result must stop at the largest 32-bit
    // value and not wrap.
    EXPECT_EQ(ratePerSecond(4000000000u, 1, 1000), 4294967295u);
}

class ReportLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPost = postThinking;
        savedUci = uciMode;
        // The moves in PvTable[1] are played out from the root position, so both have to be set
        // for a line to print whole.
        PvTable[1] = line({E2E4, E7E5});
        Position start;
        setStartPosition(start);
        setRootPosition(start);
        rootSide = White;
        rootGamePly = 1;
        DrawScore = 0;
        analysisSearch = 0;
    }
    void TearDown() override {
        postThinking = savedPost;
        uciMode = savedUci;
        // Only the fail-high test fills these two; clearing them keeps it from affecting later
        // tests.
        rootFailHighMove = NoMove;
        PvTable[50].length = 0;
    }
    // Time and nodes are fixed here, which is why the same 250 and 1234567 recur in the expected
    // strings.
    static std::string printed(int depth, int score, int lowerBound) {
        testing::internal::CaptureStdout();
        reportLine(depth, score, 250, 1234567, lowerBound, 0);
        return testing::internal::GetCapturedStdout();
    }
    int savedPost = 0, savedUci = 0;
};

TEST_F(ReportLineTest, NothingWithoutPostThinking) {
    postThinking = 0;
    uciMode = 0;
    EXPECT_EQ(printed(12, 31, 0), "");
    uciMode = 1;
    EXPECT_EQ(printed(12, 31, 0), "");
}

TEST_F(ReportLineTest, EachProtocolPrintsItsForm) {
    postThinking = 1;
    uciMode = 0;
    EXPECT_EQ(printed(12, 31, 0), "12 31 250 1234567 e2e4  e7e5  \n");
    uciMode = 1;
    EXPECT_EQ(printed(12, 31, 0), "info depth 12 score cp 31 time 2500 nodes 1234567 nps 493826 pv e2e4 e7e5 \n");
}

TEST_F(ReportLineTest, LinesStopBeforeTheirFirstIllegalMove) {
    postThinking = 1;
    constexpr Move G1F3 = makeMoveCode(G1, F3, 9, 0);
    constexpr Move E5E4 = makeMoveCode(E5, E4, 4, 3);   // blocked by the pawn on e4
    constexpr Move H6G5 = makeMoveCode(H6, G5, 4, 3);   // nothing stands on h6
    struct Case {
        const char* name;
        PvRecord pv;
        const char* winboard;
        const char* uci;
    } cases[] = {
        {"a legal line is shown whole", line({E2E4, E7E5, G1F3}), "e2e4  e7e5  g1f3  ", "e2e4 e7e5 g1f3 "},
        {"a marker after legal moves stays", line({E2E4, E7E5, PvMarkerDraw}), "e2e4  e7e5  <draw>", "e2e4 e7e5 "},
        {"cut before a blocked move", line({E2E4, E7E5, G1F3, E5E4, E2E4}), "e2e4  e7e5  g1f3  ", "e2e4 e7e5 g1f3 "},
        {"cut before a move from an empty square", line({E2E4, H6G5, E7E5}), "e2e4  ", "e2e4 "},
        {"a move of the wrong side", line({E7E5, E2E4}), "", ""},
        {"the same move twice", line({E2E4, E2E4}), "e2e4  ", "e2e4 "},
    };
    // Each line is printed in both forms, since the cut must fall at the same move while spacing
    // and markers differ. Everything after the first illegal move goes too, even a move that would
    // be legal by itself.
    for (const Case& c : cases) {
        PvTable[1] = c.pv;
        uciMode = 0;
        EXPECT_EQ(printed(12, 31, 0), std::string("12 31 250 1234567 ") + c.winboard + "\n") << c.name;
        uciMode = 1;
        EXPECT_EQ(printed(12, 31, 0),
                  std::string("info depth 12 score cp 31 time 2500 nodes 1234567 nps 493826 pv ") + c.uci + "\n")
            << c.name;
    }
}

TEST_F(ReportLineTest, FailHighShowsOnlyTheTentativeMove) {
    postThinking = 1;
    // PvTable[1] still holds e2e4 e7e5 from SetUp, so the expected text proves that a lower bound
    // takes its line from PvTable[50].
    rootFailHighMove = E7E5;
    PvTable[50] = line({E7E5, PvMarkerTable});
    uciMode = 0;
    EXPECT_EQ(printed(9, -12, 1), "9 -12 250 1234567 e7e5  {++}\n");
    uciMode = 1;
    // Only the UCI form turns the score to the root side's view: -12 becomes 12 for Black, while
    // the thinking line above keeps -12.
    rootSide = Black;
    EXPECT_EQ(printed(9, -12, 1), "info depth 9 score cp 12 lowerbound time 2500 nodes 1234567 nps 493826 pv e7e5 \n");
}

}  // namespace
