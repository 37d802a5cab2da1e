/*
 * Keeps two decoded pictures under one mutex: Run fills Ready on the worker thread, and Frame
 * swaps it into Shown when its number is asked for. Wanted holds a single pending request, with
 * INT64_MIN for none, a value no int32_t frame number can take. Decoding happens with the mutex
 * held, so Frame and DecodeAhead wait for a decode under way.
 */
#include "pageplayer/media/FrameAhead.h"

#include <utility>

TFrameAhead::~TFrameAhead() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        Stopping = true;
    }
    Wake.notify_one();
    if (Worker.joinable())
        Worker.join();
}

const TFrameImage* TFrameAhead::Frame(int32_t n) {
    std::lock_guard<std::mutex> hold(Lock);
    if (ShownNumber == n)
        return &Shown;
    if (ReadyNumber == n) {
        // The picture shown before stays at hand as Ready until the worker decodes over it.
        std::swap(Shown, Ready);
        std::swap(ShownNumber, ReadyNumber);
        return &Shown;
    }
    if (!Stream.TakeFrame(n, Shown))
        return nullptr;
    ShownNumber = n;
    return &Shown;
}

void TFrameAhead::DecodeAhead(int32_t n) {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (n == ShownNumber || n == ReadyNumber)
            return;
        Wanted = n;
        if (!Worker.joinable())
            Worker = std::thread([this] { Run(); });
    }
    Wake.notify_one();
}

void TFrameAhead::Run() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        Wake.wait(hold, [this] { return Stopping || Wanted != INT64_MIN; });
        if (Stopping)
            return;
        const int64_t n = std::exchange(Wanted, INT64_MIN);
        if (n == ShownNumber || n == ReadyNumber)
            continue;
        if (Stream.TakeFrame(int32_t(n), Ready))
            ReadyNumber = n;
    }
}
