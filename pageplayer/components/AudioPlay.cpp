#include "pageplayer/components/AudioPlay.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {
constexpr int BuffersAhead = 8;
constexpr int32_t MinBufferSize = 2048;
}  // namespace

TAudioPlay::~TAudioPlay() {
    Stop();
    // Their reports, if any still come, find them gone from FBuffers and touch nothing.
    for (TWaveHeader* header : FBuffers) {
        header->~TWaveHeader();
        ::operator delete(header);
    }
}

bool TAudioPlay::Play(QObject* wnd, TAudioStream* stream, int32_t fromSample, int32_t toSample) {
    if (Playing)
        Stop();
    if (!stream)
        return false;
    // In 64 bits: a stream's start plus its length may pass the largest sample number.
    const int64_t first = fromSample < 0 ? stream->Start() : fromSample;
    const int64_t last = toSample < 0 ? int64_t(stream->Start()) + stream->Length() : toSample;
    if (last <= first)
        return false;
    if (!OpenDevice(wnd, stream))
        return false;
    WaveOut->Pause();  // so the first buffers start together, not one by one
    StartSample = NextSample = int32_t(first);
    EndSample = int32_t(std::min<int64_t>(last, std::numeric_limits<int32_t>::max()));
    Playing = true;
    for (int i = 0; i < BuffersAhead; ++i)
        QueueBuffer();
    WaveOut->Restart();
    return true;
}

bool TAudioPlay::OpenDevice(QObject* wnd, TAudioStream* stream) {
    Stream = stream;
    SampleSize = stream->SampleSize();
    if (SampleSize <= 0 || SampleSize > MaxAudioSampleSize)
        return false;
    BufferSize = std::max(SampleSize, MinBufferSize);
    auto device = std::make_unique<TWaveOut>();
    if (!device->Open(stream->Format(), wnd))
        return false;
    WaveOut = std::move(device);
    return true;
}

TWaveHeader* TAudioPlay::NewBuffer() {
    void* block = ::operator new(sizeof(TWaveHeader) + size_t(BufferSize));
    auto* header = new (block) TWaveHeader;
    header->Data = header + 1;
    header->Length = uint32_t(BufferSize);
    header->User = this;
    FBuffers.insert(header);
    return header;
}

void TAudioPlay::FreeBuffer(TWaveHeader* header) {
    FBuffers.erase(header);
    header->~TWaveHeader();
    ::operator delete(header);
}

bool TAudioPlay::QueueBuffer() {
    TWaveHeader* header = NewBuffer();
    if (!WaveOut || !WaveOut->Prepare(*header)) {
        FreeBuffer(header);
        return false;
    }
    bool written = false;
    const int64_t count = std::min<int64_t>(int64_t(EndSample) - NextSample, BufferSize / SampleSize);
    if (count > 0) {
        int32_t bytesRead = 0;
        int32_t samplesRead = 0;
        const bool read = Stream->Read(NextSample, int32_t(count), header->Data, BufferSize, bytesRead, samplesRead);
        // A reader that claims more bytes than the buffer holds would have the device play past it.
        if (read && samplesRead == count && bytesRead >= 0 && bytesRead <= BufferSize) {
            header->Length = uint32_t(bytesRead);
            NextSample += int32_t(count);
            written = WaveOut->Write(*header);
        }
    }
    if (!written) {
        WaveOut->Unprepare(*header);
        FreeBuffer(header);
    }
    Playing = true;
    return true;
}

void TAudioPlay::BufferDone(TWaveHeader* header, uint64_t device) {
    // Only a live block of ours, given back by the device it was prepared on: a report left by a
    // player gone since may name an address that is one of our blocks now, maybe still queued.
    if (!FBuffers.contains(header) || header->Device != device || !(header->Flags & whDone) ||
        (header->Flags & whInQueue))
        return;
    // One from a device closed meanwhile is not unprepared on the open one.
    if (WaveOut && header->Device == WaveOut->Generation())
        WaveOut->Unprepare(*header);
    FreeBuffer(header);
    if (Playing)
        QueueBuffer();
}

void TAudioPlay::Stop() {
    if (!WaveOut)
        return;
    Playing = false;
    WaveOut->Reset();  // every queued buffer comes back, each with its own report
    WaveOut->Close();
    WaveOut.reset();
}
