#pragma once
// Events for the hand-off between the command thread and the search thread.
// An auto-reset event releases one waiter per signal and clears itself; a
// manual-reset event stays signalled until it is reset.
#include <condition_variable>
#include <mutex>

class Event {
public:
    explicit Event(bool manualReset);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    void wait();
    // Returns true when the event was signalled within the time-out.
    bool waitFor(int milliseconds);
    // Looks at the state without waiting and without taking a signal.
    bool isSet();
    // Resets the event; returns whether it was signalled.
    bool resetIfSet();

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool manualReset_;
    bool state_ = false;
};

// The time-out the engine uses for every bounded wait on an event.
constexpr int EventWaitTimeoutMs = 1000;
