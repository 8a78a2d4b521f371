#pragma once
// Monotonic process clock in milliseconds, counted from the first call
// (which start-up makes before anything is timed).
int processClockMs();

struct LocalDateTime {
    int year;    // four digits
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;
    int second;
};
LocalDateTime localDateTime();
