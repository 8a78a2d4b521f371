#pragma once
// The one lock of the hand-off between the command thread and the search
// thread: a mutex with a condition variable. What it guards lives with its
// user; every change of that state is made holding the guard and followed by
// notifyAll(), so a waiter never misses one.
#include <chrono>
#include <condition_variable>
#include <mutex>

class Monitor {
public:
    using Guard = std::unique_lock<std::mutex>;

    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    Guard lock() { return Guard(mutex_); }
    void notifyAll() { changed_.notify_all(); }
    // Waits, the guard released meanwhile, until ready() holds.
    template <typename Ready>
    void wait(Guard& guard, Ready ready) {
        changed_.wait(guard, ready);
    }
    // As wait(), for at most the given time; returns ready().
    template <typename Ready>
    bool waitFor(Guard& guard, int milliseconds, Ready ready) {
        return changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), ready);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The time-out the engine uses for every bounded wait on the search thread.
constexpr int EventWaitTimeoutMs = 1000;
