#pragma once
// Frames of a playing film decoded one ahead, on a thread of their own: between two periods the
// frame due next is decoded, so that showing it when it falls due costs a copy at most, and the
// time a frame is shown does not wait for its decoder.

#include "pageplayer/media/AviFile.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TFrameAhead {
public:
    // The stream must outlive this; while this lives, only this reads the stream's frames.
    explicit TFrameAhead(TAviVideoStream& stream) : Stream(stream) {}
    ~TFrameAhead();
    TFrameAhead(const TFrameAhead&) = delete;
    TFrameAhead& operator=(const TFrameAhead&) = delete;

    // Frame n as the stream gives it, nullptr when it has none; valid until the next call. Takes
    // the frame decoded ahead when it is n (waiting for a decode of it under way), else decodes.
    const TFrameImage* Frame(int32_t n);
    // Has frame n decoded on the thread, unless it is at hand already. A later wish replaces one
    // not yet begun.
    void DecodeAhead(int32_t n);

private:
    void Run();

    TAviVideoStream& Stream;
    std::mutex Lock;  // the stream and both pictures
    std::condition_variable Wake;
    TFrameImage Shown, Ready;  // what Frame gave last; what the thread decoded
    int64_t ShownNumber = INT64_MIN, ReadyNumber = INT64_MIN, Wanted = INT64_MIN;
    bool Stopping = false;
    std::thread Worker;  // made with the first wish
};
