/*
 * Runs a callback at fixed intervals on one worker thread, which sleeps on a condition variable so
 * that a stop can wake it early.
 */
#include "pageplayer/components/AviTimer.h"

#include <system_error>

bool TFrameTimer::Start(uint32_t periodMs, TTick tick) {
    Stop();
    if (periodMs == 0 || !tick)
        return false;
    FStopping = false;
    try {
        FThread = std::thread(&TFrameTimer::Run, this, std::chrono::milliseconds(periodMs), std::move(tick));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TFrameTimer::Stop() {
    if (!FThread.joinable())
        return;
    {
        std::lock_guard guard(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TFrameTimer::Run(std::chrono::steady_clock::duration period, TTick tick) {
    auto due = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(FLock);
    for (;;) {
        if (FWake.wait_until(lock, due, [this] { return FStopping; }))
            return;
        // Unlocked during the tick, so that Stop can set the flag while a slow tick runs.
        lock.unlock();
        tick();
        lock.lock();
        // Counted from the last due time, not from now: with 40 ms, a tick ending at 55 is
        // followed by one due at 80.
        due += period;
    }
}
