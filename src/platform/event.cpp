/*
 * A flag that threads can wait for, guarded by a mutex. With manual reset it stays set and
 * releases all waiters; otherwise one successful wait consumes it.
 */
#include "platform/event.h"

#include <chrono>

Event::Event(bool manualReset) : manualReset_(manualReset) {}

void Event::set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = true;
    }
    if (manualReset_)
        signalled_.notify_all();
    else
        signalled_.notify_one();
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = false;
}

void Event::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and a set() made before the wait began.
    signalled_.wait(lock, [this] { return state_; });
    if (!manualReset_)
        state_ = false;
}

bool Event::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // On a time-out the flag is still false, so there is nothing to consume.
    if (!signalled_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return state_; }))
        return false;
    if (!manualReset_)
        state_ = false;
    return true;
}

bool Event::isSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool Event::resetIfSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reading and clearing under one lock means no set() can fall between them and be lost.
    bool wasSet = state_;
    state_ = false;
    return wasSet;
}
