/*
 * Supplies elapsed time from a steady clock, which changes to the system time cannot disturb, and
 * separately the local calendar time.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

int processClockMs() {
    using Clock = std::chrono::steady_clock;
    // Set once, by whichever call comes first, so that call returns about 0.
    static const Clock::time_point start = Clock::now();
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

LocalDateTime localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);   // the C11 Annex K order: result first
#else
    localtime_r(&now, &local);
#endif
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour, local.tm_min, local.tm_sec};
}
