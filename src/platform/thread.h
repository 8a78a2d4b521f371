#pragma once
// The engine starts exactly one extra thread, once, and never joins it.
void startThread(void (*body)());

// The polling pause of the command thread.
constexpr int PollSleepMs = 50;
void sleepMs(int milliseconds);
