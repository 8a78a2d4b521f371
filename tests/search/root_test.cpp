/*
 * Checks the decisions taken around the root search: when a falling score asks for more time, what
 * a draw is worth, when to stop after an iteration, when to resign or to offer or accept a draw,
 * and how the best move gets to the front of the root list. Most cases are pairs of values on
 * either side of a threshold. Scores are seen from White's side, so Black's cases have the signs
 * reversed. Several rules keep their state in globals, which the tests set before the calls and
 * which later calls in the same test build on.
 */
#include "search/root_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/position.h"
#include "search/root.h"
#include "search/search_state.h"
#include "shell/engine_state.h"

namespace {

TEST(FailLow, ExtensionModeAndDrop) {
    struct Case {
        const char* name;
        // a is the new score and b the earlier one. Mode 0 asks for nothing, 2 marks a small drop
        // and 1 a large one, so a higher number is not a stronger mode. From 100, a loss of 25 is
        // tolerated, 26 to 50 gives mode 2 and 51 gives mode 1; from 400, a loss of 39 is still
        // tolerated.
        int side, a, b, mode, drop;
    } cases[] = {
        {"no score yet", White, -19999, 100, 0, 0},
        {"already lost", White, -900, -800, 0, 0},
        {"still winning", White, 550, 900, 0, 0},
        {"within the margin", White, 75, 100, 0, 0},
        {"small drop", White, 74, 100, 2, 26},
        {"small drop at twice the margin", White, 50, 100, 2, 50},
        {"large drop", White, 49, 100, 1, 51},
        {"wider margin from 300", White, 361, 400, 0, 0},
        {"wider margin drop", White, 359, 400, 2, 41},
        {"Black: within the margin", Black, -75, -100, 0, 0},
        {"Black: small drop", Black, -74, -100, 2, 26},
        {"Black: large drop", Black, -49, -100, 1, 51},
        {"Black: already lost", Black, 900, 800, 0, 0},
        {"Black: still winning", Black, -550, -900, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at 0 because the rows with mode 0 also expect 0, even where the score did fall.
        int drop = 0;
        EXPECT_EQ(failLowMode(c.side, c.a, c.b, drop), c.mode) << c.name;
        EXPECT_EQ(drop, c.drop) << c.name;
    }
}

TEST(FailLow, CheckFailLowSetsTheModeOnlyOnADrop) {
    rootSide = White;
    previousScore = 100;
    timeExtensionMode = 0;
    // A fall of 10 from previousScore leaves the mode alone; the next call, with a fall of 80,
    // sets the mode for a large drop.
    checkFailLow(90);
    EXPECT_EQ(timeExtensionMode, 0);
    checkFailLow(20);
    EXPECT_EQ(timeExtensionMode, 1);
    EXPECT_EQ(scoreDrop, 80);
    // The mode is global, so it is cleared for whatever runs next.
    timeExtensionMode = 0;
}

// Fills only the ply, the side to move and the piece counts; everything else stays zero, including
// board and material.
Position counts(int ply, int side, int whitePieces, int blackPieces) {
    Position p{};
    p.ply = static_cast<uint16_t>(ply);
    p.sideToMove = static_cast<uint8_t>(side);
    p.whitePieceCount = static_cast<uint8_t>(whitePieces);
    p.blackPieceCount = static_cast<uint8_t>(blackPieces);
    return p;
}

TEST(DrawScore, ContemptThinEndingsAndSide) {
    struct Case {
        const char* name;
        Position game;
        bool fromStart;
        // From White's side: -20 with White to move and 20 with Black to move both make a draw
        // slightly bad for the side to move, while 28 for White and -28 for Black make it welcome
        // in thin endings. Only the opening rows depend on fromStart.
        int expected;
    } cases[] = {
        {"opening from the initial position", counts(1, White, 7, 7), true, -20},
        {"same, Black to move", counts(2, Black, 7, 7), true, 20},
        {"opening from a set-up position", counts(1, White, 7, 7), false, 0},
        {"contempt ends at ply 60", counts(60, White, 7, 7), true, 0},
        {"one piece each", counts(40, White, 1, 1), true, 28},
        {"one piece each, Black to move", counts(41, Black, 1, 0), false, -28},
        {"two pieces before ply 121", counts(120, White, 2, 1), false, 0},
        {"two pieces after ply 120", counts(121, White, 2, 2), false, 28},
        {"three pieces after ply 120", counts(130, White, 3, 2), false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseDrawScore(c.game, c.fromStart), c.expected) << c.name;
}

TEST(TimeBonus, OnlyAfterALargeDropOrASwing) {
    // Most of the zero rows move one value of a passing row just below its limit: 85 to 84, 3.4 to
    // 3.3, 2.8 to 2.7. Scores of 50 and -45 lie 95 apart and pass, 94 does not; 400 and 200 lie
    // further apart and still give nothing, so the distance alone does not decide.
    EXPECT_FLOAT_EQ(iterationTimeBonus(1, 85, 0, 0, 3.4f, 10.0f, 5.0f), 3.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(1, 84, 0, 0, 3.4f, 10.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(1, 85, 0, 0, 3.3f, 10.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(0, 0, 50, -45, 2.8f, 10.0f, 5.0f), 2.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(0, 0, 50, -44, 2.8f, 10.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(0, 0, 400, 200, 2.8f, 10.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(iterationTimeBonus(0, 0, 50, -45, 2.7f, 10.0f, 5.0f), 0.0f);
}

// A baseline that meets none of the stopping rules. bestTo and valueOnBestTo already suit a
// recapture, so a test only adds the trade square, the stability and the elapsed time.
IterationFacts facts() {
    IterationFacts f{};
    f.depth = 6;
    f.legalMoveCount = 20;
    f.target = 10.0f;
    f.elapsedSeconds = 1.0f;
    f.bestTo = E4;
    f.valueOnBestTo = 315;
    return f;
}

// Changes to f carry over from one check to the next until facts() resets it, so the order of the
// lines matters: the checks on depth, analysis and pondering still have the single legal move set
// above them.
TEST(EarlyStop, Rules) {
    IterationFacts f = facts();
    EXPECT_FALSE(stopAfterIteration(f));

    f = facts();
    f.legalMoveCount = 1;
    EXPECT_TRUE(stopAfterIteration(f)) << "single legal move";
    f.depth = 3;
    EXPECT_FALSE(stopAfterIteration(f)) << "not before iteration 4";
    f.depth = 4;
    f.analysing = 1;
    EXPECT_FALSE(stopAfterIteration(f)) << "analysis goes on";
    f.analysing = 0;
    f.pondering = 1;
    EXPECT_FALSE(stopAfterIteration(f)) << "pondering goes on";

    f = facts();
    // With 1.0 second used and a target of 10, 7.4 stops and 7.3 does not. The plain sum of 8.4 is
    // still below the target, so the rule leaves a margin for a slower next move.
    f.firstMoveSeconds = 7.4f;
    EXPECT_TRUE(stopAfterIteration(f)) << "next first move would not finish";
    f.firstMoveSeconds = 7.3f;
    EXPECT_FALSE(stopAfterIteration(f));

    f = facts();
    // All conditions of the recapture rule hold here. Each following check breaks one of them and
    // restores it before the next, so a failure points to a single condition.
    f.tradeSquare = E4;
    f.stability = 4;
    f.elapsedSeconds = 2.1f;
    EXPECT_TRUE(stopAfterIteration(f)) << "stable recapture";
    f.valueOnBestTo = 100;
    EXPECT_FALSE(stopAfterIteration(f)) << "a pawn recapture is no reason";
    f.valueOnBestTo = 315;
    f.stability = 3;
    EXPECT_FALSE(stopAfterIteration(f)) << "not stable yet";
    f.stability = 4;
    f.extensionMode = 1;
    EXPECT_FALSE(stopAfterIteration(f)) << "a fail-low wants more time";
    f.extensionMode = 0;
    f.elapsedSeconds = 2.0f;
    EXPECT_FALSE(stopAfterIteration(f)) << "too early";

    // A fixed time per move: nothing is saved by stopping, except with one move.
    f = facts();
    // The same values that stopped the search above must not stop it now.
    f.fixedTime = 1;
    f.firstMoveSeconds = 7.4f;
    EXPECT_FALSE(stopAfterIteration(f)) << "a fixed time is used to the end";
    f = facts();
    f.fixedTime = 1;
    f.tradeSquare = E4;
    f.stability = 4;
    f.elapsedSeconds = 2.1f;
    EXPECT_FALSE(stopAfterIteration(f)) << "no early recapture under a fixed time";
    f.legalMoveCount = 1;
    EXPECT_TRUE(stopAfterIteration(f)) << "a single legal move still goes at once";
}

class EndOfMove : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters live in a global and grow from call to call, so each test has to begin with
        // them at zero.
        endOfMoveCounters = {{0, 0, 0}, 0, 0};
        engineWantsDraw = 0;
        DrawScore = 0;
    }
    void TearDown() override {
        endOfMoveCounters = {{0, 0, 0}, 0, 0};
        engineWantsDraw = 0;
    }
    // Resigning and draw offers allowed; the human plays Black.
    EndOfMovePolicy policy{1, 1, Black};
    // s is the score from White's side and after is the position once the engine has moved. Each
    // call stands for one search, so repeated calls build up the counters.
    int rules(int s, int engineSide, const Position& after) { return endOfMoveRules(s, engineSide, after, policy); }
    // White (the engine) has a rook, Black a queen and a rook and two pawns.
    static Position lostForWhite() {
        Position p{};
        p.ply = 60;
        p.whiteMaterial = 510;
        p.blackMaterial = 1670;
        p.whitePieceCount = 1;
        p.blackPieceCount = 2;
        p.blackPawnCount = 2;
        return p;
    }
    static Position bareEnding(int ply, int material) {
        Position p{};
        p.ply = static_cast<uint16_t>(ply);
        p.whiteMaterial = p.blackMaterial = static_cast<int16_t>(material);
        p.whitePieceCount = p.blackPieceCount = 2;
        return p;
    }
};

TEST_F(EndOfMove, ResignsAfterMoreThanThreeLosingSearches) {
    Position p = lostForWhite();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rules(-700, White, p), SayNothing) << i;
    // The fourth losing search in a row resigns. The counter then drops to -2, below its usual
    // start, which puts off a repeat.
    EXPECT_EQ(rules(-700, White, p), SayResign);
    EXPECT_EQ(endOfMoveCounters.resign[White], -2);
    EXPECT_EQ(rules(-680, White, p), SayNothing);
    EXPECT_EQ(endOfMoveCounters.resign[White], 0) << "-680 is not losing";
}

TEST_F(EndOfMove, ResignNeedsTheMaterialAndTheOption) {
    Position p = lostForWhite();
    // 960 - 510 = 450, which is not enough however low the score is. Six searches are run because
    // four would do if the other conditions held.
    p.blackMaterial = 960;   // only 450 ahead
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rules(-900, White, p), SayNothing);
    p = lostForWhite();
    p.blackPieceCount = 3;   // minor pieces only, no pawns
    p.blackMinorCount = 3;
    p.blackPawnCount = 0;
    // Sets the count back, so that this part does not depend on the searches before it.
    endOfMoveCounters = {{0, 0, 0}, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rules(-900, White, p), SayNothing);
    p = lostForWhite();
    policy.resignEnabled = 0;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rules(-900, White, p), SayNothing);
}

TEST_F(EndOfMove, BlackResignsOnPositiveScores) {
    Position p{};
    p.ply = 60;
    p.whiteMaterial = 1670;
    p.blackMaterial = 510;
    p.whitePieceCount = 2;
    p.blackPieceCount = 1;
    p.whitePawnCount = 2;
    // The engine plays Black here, so the human side changes along with the material and the sign
    // of the score.
    policy.humanSide = White;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rules(700, Black, p), SayNothing);
    EXPECT_EQ(rules(700, Black, p), SayResign);
}

TEST_F(EndOfMove, OffersADrawOnceAfterFiveDrawishSearchesLateInTheGame) {
    Position p = bareEnding(90, 2000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rules(1, White, p), SayNothing) << i;
    // The fifth search close to the draw score makes the offer; 1 and -2 both count as close to 0.
    EXPECT_EQ(rules(-2, White, p), SayOfferDraw);
    EXPECT_EQ(engineWantsDraw, 1);
    EXPECT_EQ(endOfMoveCounters.drawOffer, -3);
    // From -3 it takes eight more searches to reach 5 again: seven stay silent and the eighth
    // repeats the offer.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rules(0, White, p), SayNothing) << "again " << i;
    EXPECT_EQ(rules(0, White, p), SayOfferDraw);
}

TEST_F(EndOfMove, DrawOfferNeedsALateOrThinPosition) {
    Position early = bareEnding(84, 2000);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rules(0, White, early), SayNothing);
    Position thin = bareEnding(30, 1400);
    // The eight early searches left no count behind, since the thin position again needs its full
    // five. It qualifies at ply 30 by its material of 1400, where 2000 at ply 84 did not.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rules(0, White, thin), SayNothing);
    EXPECT_EQ(rules(0, White, thin), SayOfferDraw);
    Position p = bareEnding(90, 2000);
    // Set by hand to one search short of an offer, so a single call shows whether the score
    // counts.
    endOfMoveCounters.drawOffer = 4;
    EXPECT_EQ(rules(3, White, p), SayNothing) << "3 is not drawish";
    EXPECT_EQ(endOfMoveCounters.drawOffer, 0);
    // Closeness is measured from DrawScore, not from zero.
    DrawScore = -20;
    endOfMoveCounters.drawOffer = 4;
    EXPECT_EQ(rules(-20, White, p), SayOfferDraw) << "the draw score is drawish";
}

TEST_F(EndOfMove, AcceptsDrawsOnlyAfterSixSearchesAtOrBelowTheDrawScore) {
    Position p = bareEnding(90, 2000);
    // -50 is worse for White than the draw score of 0 but too far from it for an offer, so these
    // searches count towards acceptance only.
    for (int i = 0; i < 5; ++i) {
        rules(-50, White, p);
        EXPECT_EQ(engineWantsDraw, 0) << i;
    }
    rules(-50, White, p);
    EXPECT_EQ(engineWantsDraw, 1);
    rules(10, White, p);
    EXPECT_EQ(engineWantsDraw, 0) << "a better score withdraws the acceptance";
    EXPECT_EQ(endOfMoveCounters.drawAcceptance, 0);

    Position busy = bareEnding(90, 2000);
    busy.whitePieceCount = 3;
    for (int i = 0; i < 7; ++i) rules(-50, White, busy);
    EXPECT_EQ(engineWantsDraw, 0) << "too many pieces left";
}

TEST_F(EndOfMove, AcceptanceAsBlackAndWithNoOpponent) {
    Position p = bareEnding(90, 2000);
    policy.humanSide = White;
    // For Black a score of 50 is the worse side of the draw score, so it counts like -50 for
    // White.
    for (int i = 0; i < 6; ++i) rules(50, Black, p);
    EXPECT_EQ(engineWantsDraw, 1);
    // The option acts at once: the next search withdraws the acceptance although the score has not
    // changed.
    policy.offerDrawEnabled = 0;
    rules(50, Black, p);
    EXPECT_EQ(engineWantsDraw, 0);
    policy.offerDrawEnabled = 1;
    // With no human side there is nobody to agree a draw with, so eight searches, more than the
    // six needed, change nothing.
    policy.humanSide = NeitherSide;
    for (int i = 0; i < 8; ++i) rules(50, Black, p);
    EXPECT_EQ(engineWantsDraw, 0);
}

}  // namespace

namespace {

// Captures land on occupied squares; quiet moves on empty ones.
constexpr Move C1 = makeMoveCode(E4, D5, 0, 3), C2 = makeMoveCode(F3, E5, 9, 0);
// The last field is 3 for pawn moves and 0 for the others, also for the plain step a2a3.
constexpr Move Q1 = makeMoveCode(G1, F3, 9, 0), Q2 = makeMoveCode(B1, C3, 8, 0), Q3 = makeMoveCode(A2, A3, 0, 3);

struct OrderedCase {
    const char* name;
    std::vector<Move> moves;
    int front;
    Move best;
    std::vector<Move> expected;
    // The front grows by one when the best move comes from behind it and stays the same when it
    // was already inside.
    int expectedFront;
};

TEST(RootOrder, BestMoveGoesFirst) {
    Position board{};
    // The list does not say which moves are captures; the pieces on d5 and e5 do, as the targets
    // of C1 and C2. This decides how far an old first move sinks: Q1 drops behind C1 once C2 has
    // taken its place.
    board.board[D5] = BlackPawn;
    board.board[E5] = BlackPawn;
    const OrderedCase cases[] = {
        {"a quiet move from behind the front", {C1, C2, Q1, Q2, Q3}, 2, Q2, {Q2, C1, C2, Q1, Q3}, 3},
        {"a front capture", {C1, C2, Q1, Q2}, 2, C2, {C2, C1, Q1, Q2}, 2},
        {"the old first move sinks behind captures", {Q1, C1, C2, Q2}, 3, C2, {C2, C1, Q1, Q2}, 3},
        {"already first", {C1, Q1, Q2}, 1, C1, {C1, Q1, Q2}, 1},
        {"not in the list", {Q1, Q2}, 0, Q3, {Q1, Q2}, 1},
        {"none yet", {Q1, Q2}, 0, NoMove, {Q1, Q2}, 1},
        {"two moves never sink", {C1, Q1}, 1, Q1, {Q1, C1}, 2},
        {"matched by from, to and promotion only", {C1, Q1, Q2}, 1, Q2 | PvCheckFlag, {Q2, C1, Q1}, 2},
    };
    for (const OrderedCase& c : cases) {
        MoveList list{};
        // Entry 0 holds the number of moves, entry 1 the front count, and the moves start at entry
        // 2.
        list.entry[0] = static_cast<int32_t>(c.moves.size());
        list.entry[1] = c.front;
        for (size_t i = 0; i < c.moves.size(); ++i) list.entry[2 + i] = c.moves[i];
        bestMoveToFront(list, c.best, board);
        // The row with PvCheckFlag expects Q2 without the flag: the word from the list is moved,
        // not the one passed in.
        std::vector<Move> order(list.entry + 2, list.entry + 2 + c.moves.size());
        EXPECT_EQ(order, c.expected) << c.name;
        EXPECT_EQ(list.entry[1], c.expectedFront) << c.name;
    }
}

}  // namespace
