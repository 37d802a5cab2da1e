#pragma once
// A periodic timer on a thread of its own. Ticks fall due at absolute times (start + n periods on
// the steady clock), so a late tick never moves the ones after it. The tick runs on the timer's
// thread and must only hand work on; Stop joins the thread, so no tick runs once Stop returns.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TFrameTimer {
public:
    using TTick = std::function<void()>;

    TFrameTimer() = default;
    ~TFrameTimer() { Stop(); }
    TFrameTimer(const TFrameTimer&) = delete;
    TFrameTimer& operator=(const TFrameTimer&) = delete;

    // Starts ticking every period milliseconds (a running timer is stopped first). False for a
    // period of 0 or when no thread can be made.
    bool Start(uint32_t periodMs, TTick tick);
    void Stop();
    bool Running() const { return FThread.joinable(); }

private:
    void Run(std::chrono::steady_clock::duration period, TTick tick);

    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStopping = false;
};
