#include <gtest/gtest.h>

#include "platform/clock.h"
#include "search/limits.h"
#include "search/search_state.h"
#include "search/timeman.h"

namespace {

struct BudgetCase {
    const char* name;
    int ply;
    float remainingSeconds;
    int movesPerPeriod;   // levelBudget; -1 selects movesToGoBudget
    int increment;        // levelBudget increment, or the moves to go
    float target;
    float reserve;
};

void runBudget(const BudgetCase& c) {
    if (c.movesPerPeriod < 0)
        movesToGoBudget(c.ply, c.remainingSeconds, c.increment);
    else
        levelBudget(c.ply, c.remainingSeconds, c.movesPerPeriod, c.increment);
}

}  // namespace

TEST(TimeBudget, WorkedFigures) {
    const BudgetCase cases[] = {
        // 5 minutes for the game: 299.5 s over 45 moves, reserve 3.1 × target.
        {"sudden death 5 min", 1, 300.0f, 0, 0, 6.6556f, 20.632f},
        // 40 moves in 5 minutes early on: averaged with 299.5 / 31.
        {"40 moves in 5 min", 1, 300.0f, 40, 0, 8.483f, 26.2976f},
        // Under 20 s without increment another half second is kept back; the reserve fits unhalved.
        {"15 s left at ply 30", 30, 15.0f, 0, 0, 0.34146f, 1.0585f},
        // The last move of a period may use half the clock, but the reserve is halved away.
        {"movestogo 1 with 10 s", 1, 10.0f, -1, 1, 5.0f, 0.0f},
        {"60 s whole game", 1, 60.0f, 0, 0, 1.3222f, 4.0989f},
        // Increment is added in full; the reserve is halved until it leaves 6 s on the clock.
        {"increment 12 s, 20 s left", 1, 20.0f, 0, 12, 12.4333f, 0.6022f},
        // Late in a 40-move period: 5 moves left, no early averaging.
        {"5 moves to the control", 71, 50.0f, 40, 0, 8.25f, 25.575f},
        // Nearly empty clocks end at the minimum target with no reserve.
        {"0.3 s left", 1, 0.3f, 0, 0, 0.01f, 0.0f},
        {"clock already negative", 1, -4.0f, 40, 0, 0.01f, 0.0f},
        {"movestogo negative", 1, 10.0f, -1, -3, 4.0f, 0.0f},
        // Far into the game the divisor is fixed at 35.
        {"ply 250", 250, 100.0f, 0, 0, 99.5f / 35.0f, 8.8128f},
    };
    for (const BudgetCase& c : cases) {
        runBudget(c);
        EXPECT_NEAR(moveTimeTarget.load(), c.target, 0.0005f) << c.name;
        EXPECT_NEAR(extraTime.load(), c.reserve, 0.0005f) << c.name;
    }
}

TEST(TimeBudget, HugePeriodDoesNotOverflow) {
    levelBudget(1, 100.0f, 2147483647, 0);
    EXPECT_FLOAT_EQ(moveTimeTarget.load(), 0.01f);
    EXPECT_FLOAT_EQ(extraTime.load(), 0.0f);
}

TEST(ClockCheck, ComparesElapsedTimeWithTheTarget) {
    struct Case {
        const char* name;
        int elapsedMs;
        float target;
        int extensionMode;
        float reserve;
        int ponder;
        int expected;
    } cases[] = {
        {"within the target", 1000, 3.0f, 0, 0.0f, PonderNone, 0},
        {"past the target", 4000, 3.0f, 0, 0.0f, PonderNone, 1},
        {"whole reserve added", 4000, 3.0f, 1, 2.0f, PonderNone, 0},
        {"fifth of the reserve is too little", 4000, 3.0f, 2, 2.0f, PonderNone, 1},
        {"fifth of the reserve is enough", 3300, 3.0f, 2, 2.0f, PonderNone, 0},
        {"pondering ignores the clock", 60000, 1.0f, 0, 0.0f, PonderRunning, 0},
        {"after a ponder hit the clock counts", 60000, 1.0f, 0, 0.0f, PonderHit, 1},
    };
    for (const Case& c : cases) {
        searchStartTicks = processClockMs() - c.elapsedMs;
        moveTimeTarget = c.target;
        timeExtensionMode = c.extensionMode;
        extraTime = c.reserve;
        ponderState = c.ponder;
        nodeCount = 123456;
        EXPECT_EQ(clockCheck(), c.expected) << c.name;
        EXPECT_EQ(nextClockCheck, 123456u + 25000u) << c.name;
    }
    timeExtensionMode = 0;
    ponderState = PonderNone;
}

TEST(PonderHitBonus, AddsAThirdOfThePonderTime) {
    searchStartTicks = processClockMs() - 9000;
    moveTimeTarget = 6.0f;
    ponderHitBonus();
    EXPECT_NEAR(moveTimeTarget.load(), 9.0f, 0.05f);
}

TEST(FixedTimeBudget, MostOfTheSecondsWithoutAReserve) {
    struct Case {
        float seconds;
        float target;
    } cases[] = {
        {1.0f, 0.78f},    // 0.2 s and a fiftieth kept back
        {3.0f, 2.74f},
        {60.0f, 58.6f},
        {0.3f, 0.15f},    // never less than half
        {0.01f, 0.01f},   // the minimum target
    };
    for (const Case& c : cases) {
        timeExtensionMode = 1;   // a reserve asked for adds nothing
        fixedTimeBudget(c.seconds);
        EXPECT_NEAR(moveTimeTarget.load(), c.target, 0.0005f) << c.seconds;
        EXPECT_FLOAT_EQ(extraTime.load(), 0.0f) << c.seconds;
        EXPECT_EQ(fixedMoveTime.load(), 1) << c.seconds;
        searchStartTicks = processClockMs() - static_cast<int>(1000.0f * c.target) - 20;
        nodeCount = 0;
        EXPECT_EQ(clockCheck(), 1) << c.seconds << ": past the target even with the reserve asked for";
    }
    timeExtensionMode = 0;
    levelBudget(1, 300.0f, 0, 0);
    EXPECT_EQ(fixedMoveTime.load(), 0) << "a level budget is not a fixed time";
}

TEST(FixedTimeBudget, APonderHitStartsTheMovesTime) {
    fixedTimeBudget(1.0f);
    searchStartTicks = processClockMs() - 2000;
    ponderHitBonus();
    EXPECT_NEAR(moveTimeTarget.load(), 2.78f, 0.05f);
    levelBudget(1, 300.0f, 0, 0);
}
