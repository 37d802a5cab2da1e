#pragma once
// The sound track player: plays a range of samples of an audio stream on the default wave-out
// device, eight buffers ahead, reading one more each time the device gives one back. The device
// reports to a window (the owner control), which hands each TWaveDoneEvent to BufferDone; make the
// player's owner that window, so reports still queued when both are gone are dropped with it.

#include "pageplayer/media/AudioStream.h"
#include "pageplayer/media/WaveOut.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

class QObject;

// Samples larger than this are refused: a sample's bytes are the unit of every buffer, and a
// stream header's word is no licence to take gigabytes. Real samples are a few bytes.
constexpr int32_t MaxAudioSampleSize = 65535;

class TAudioPlay {
public:
    TAudioPlay() = default;
    ~TAudioPlay();
    TAudioPlay(const TAudioPlay&) = delete;
    TAudioPlay& operator=(const TAudioPlay&) = delete;

    // Plays samples [fromSample, toSample); a negative bound is the stream's first sample or its
    // end. False when the range is empty or no device opens (then nothing sounds).
    bool Play(QObject* wnd, TAudioStream* stream, int32_t fromSample, int32_t toSample);
    void Stop();
    // A TWaveDoneEvent's Header and Device. Reports of buffers that are not this player's, that
    // name another device than the one the buffer was prepared on, or of buffers a device still
    // holds, are ignored.
    void BufferDone(TWaveHeader* header, uint64_t device);

    int32_t BufferSize = 0;         // bytes of sample data per buffer
    TAudioStream* Stream = nullptr; // not owned
    int32_t SampleSize = 0;
    int32_t EndSample = 0;
    bool Playing = false;
    std::unique_ptr<TWaveOut> WaveOut;  // the open device, or none
    int32_t StartSample = 0;
    int32_t NextSample = 0;

private:
    bool OpenDevice(QObject* wnd, TAudioStream* stream);
    bool QueueBuffer();
    // A buffer is one block: the header, then BufferSize bytes of samples.
    TWaveHeader* NewBuffer();
    void FreeBuffer(TWaveHeader* header);

    // Every block not yet freed, in a device's queue or on its way back.
    std::unordered_set<TWaveHeader*> FBuffers;
};
