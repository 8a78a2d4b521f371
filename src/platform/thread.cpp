/*
 * Wraps standard-library thread start and sleep.
 */
#include "platform/thread.h"

#include <chrono>
#include <thread>

void startThread(void (*body)()) {
    // Without detach, the temporary's destructor would terminate the program.
    std::thread(body).detach();
}

void sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
