// How long the engine thinks: the budget before each search and the clock
// check during it. All budget arithmetic is single-precision on seconds, so
// both builds (which keep floats in SSE registers) compute the same figures.
#include "search/timeman.h"

#include "platform/clock.h"
#include "search/limits.h"
#include "search/search_state.h"

namespace {

constexpr float ClockSafetySeconds = 0.5f;      // kept back from every clock
constexpr float ShortClockSeconds = 20.0f;      // sudden death below this keeps back another 0.5 s
constexpr float MinimumTargetSeconds = 0.01f;
constexpr float ReserveFactor = 3.1f;           // extraTime starts at 3.1 × the target
constexpr float ReserveMargin = 6.0f;           // seconds the reserve must leave on the clock
constexpr float MinimumReserveSeconds = 0.5f;
constexpr float PartialExtensionShare = 0.2f;   // timeExtensionMode 2 adds a fifth of the reserve
constexpr int EarlyGamePly = 44;                // before it, long periods spend a little more
constexpr int LongPeriodMoves = 18;
constexpr int LongPeriodOffset = 9;
// A fixed time per move keeps back 0.2 s and a fiftieth of the time: the
// clock is read only every ClockCheckInterval nodes, the search must unwind
// and the move be printed and read, all on a machine that may be busy. It
// never keeps back more than half.
constexpr float FixedTimeMarginSeconds = 0.2f;
constexpr float FixedTimeMarginShare = 0.02f;
constexpr float FixedTimeMinimumShare = 0.5f;

// Sudden-death divisor: how many moves the remaining time is spread over, by game phase.
int suddenDeathDivisor(int ply, int movesPlayed) {
    if (ply < 24) return 45 - movesPlayed;
    if (ply < 60) return 56 - movesPlayed;
    if (ply < 132) return 88 - movesPlayed;
    if (ply < 200) return 118 - movesPlayed;
    return 35;
}

// A period with many moves left early in the game: average with a budget
// over nine fewer moves.
float earlyLongPeriodBudget(float budget, float remaining, int movesLeft, int ply) {
    if (ply < EarlyGamePly && movesLeft > LongPeriodMoves)
        return 0.5f * (budget + remaining / static_cast<float>(movesLeft - LongPeriodOffset));
    return budget;
}

// The steps every rule ends with: cap, floor, and the halved reserve.
void finishBudget(float budget, float remaining) {
    if (1.0f + budget > remaining) budget = 0.4f * remaining;
    if (!(budget > MinimumTargetSeconds)) budget = MinimumTargetSeconds;
    moveTimeTarget = budget;
    float reserve = ReserveFactor * budget;
    while (budget + ReserveMargin + reserve > remaining && reserve > MinimumReserveSeconds) reserve *= 0.5f;
    extraTime = reserve > MinimumReserveSeconds ? reserve : 0.0f;
    fixedMoveTime = 0;
}

}  // namespace

void levelBudget(int gamePly, float remainingSeconds, int movesPerPeriod, int incrementPerMove) {
    const int ply = gamePly;
    const int movesPlayed = ply / 2;
    float remaining = remainingSeconds - ClockSafetySeconds;
    float budget;
    if (movesPerPeriod > 0) {
        const int movesLeft = movesPerPeriod - movesPlayed % movesPerPeriod;
        // In float: a huge period must not overflow the divisor.
        budget = remaining / (1.0f + static_cast<float>(movesLeft));
        budget = earlyLongPeriodBudget(budget, remaining, movesLeft, ply);
    } else {
        if (incrementPerMove == 0 && remaining < ShortClockSeconds) remaining -= ClockSafetySeconds;
        budget = static_cast<float>(incrementPerMove) +
                 remaining / static_cast<float>(suddenDeathDivisor(ply, movesPlayed));
    }
    finishBudget(budget, remaining);
}

void movesToGoBudget(int gamePly, float remainingSeconds, int movesLeft) {
    // A negative count would divide by zero or below; treat it as the last move.
    if (movesLeft < 0) movesLeft = 0;
    const int ply = gamePly;
    float budget = remainingSeconds / (1.0f + static_cast<float>(movesLeft));
    budget = earlyLongPeriodBudget(budget, remainingSeconds, movesLeft, ply);
    finishBudget(budget, remainingSeconds);
}

void fixedTimeBudget(float secondsPerMoveLimit) {
    const float seconds = secondsPerMoveLimit;
    float budget = seconds - FixedTimeMarginSeconds - FixedTimeMarginShare * seconds;
    if (budget < FixedTimeMinimumShare * seconds) budget = FixedTimeMinimumShare * seconds;
    if (!(budget > MinimumTargetSeconds)) budget = MinimumTargetSeconds;
    moveTimeTarget = budget;
    // No reserve: the time cannot be stretched, so neither a score drop nor
    // an iteration's bonus can carry the search past it.
    extraTime = 0.0f;
    fixedMoveTime = 1;
}

int clockCheck() {
    int now = processClockMs();
    nextClockCheck = nodeCount.load(std::memory_order_relaxed) + ClockCheckInterval;
    const int mode = timeExtensionMode;
    if (mode == 1)
        now -= static_cast<int>(1000.0f * extraTime.load());
    else if (mode == 2)
        now -= static_cast<int>(PartialExtensionShare * extraTime.load() * 1000.0f);
    // Pondering and analysis run until they are told to stop.
    if (ponderState == PonderRunning) return 0;
    return static_cast<float>(now - searchStartTicks) > 1000.0f * moveTimeTarget.load() ? 1 : 0;
}

void ponderHitBonus() {
    const int pondered = processClockMs() - searchStartTicks;
    // The ponder search keeps its start time. Under a fixed time per move the
    // move's own time starts at the hit: all of the pondered time is added.
    const float bonus = fixedMoveTime != 0 ? static_cast<float>(pondered) * 0.001f
                                           : static_cast<float>(pondered) / 3000.0f;
    moveTimeTarget = moveTimeTarget.load() + bonus;
}
