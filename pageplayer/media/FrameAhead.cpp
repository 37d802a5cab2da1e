#include "pageplayer/media/FrameAhead.h"

#include <utility>

namespace {

void CopyFrame(const TFrameImage& from, TFrameImage& to) {
    to.Width = from.Width;
    to.Height = from.Height;
    to.Pixels.assign(from.Pixels.begin(), from.Pixels.end());
}

}  // namespace

TFrameAhead::~TFrameAhead() {
    {
        std::lock_guard<std::mutex> hold(Lock);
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
        std::swap(Shown, Ready);
        std::swap(ShownNumber, ReadyNumber);
        return &Shown;
    }
    const TFrameImage* frame = Stream.Frame(n);
    if (!frame)
        return nullptr;
    CopyFrame(*frame, Shown);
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
        if (const TFrameImage* frame = Stream.Frame(int32_t(n))) {
            CopyFrame(*frame, Ready);
            ReadyNumber = n;
        }
    }
}
