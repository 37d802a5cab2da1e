#pragma once
// What the sound track player reads of a film's audio stream: the header numbers, the wave format
// of the samples as they are played, and ranges of samples by sample number.

#include <cstdint>

// The wave format of the samples a stream delivers (the layout of the stored format record).
struct TWaveFormat {
    uint16_t FormatTag = 0;        // 1: PCM
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;       // bytes per sample (all channels)
    uint16_t BitsPerSample = 0;
};

class TAudioStream {
public:
    virtual ~TAudioStream() = default;

    // Bytes per sample as the stream header gives it; 0 for streams of variable-size samples.
    virtual int32_t SampleSize() const = 0;
    virtual const TWaveFormat& Format() const = 0;
    // The first sample and the number of samples.
    virtual int32_t Start() const = 0;
    virtual int32_t Length() const = 0;
    // Reads count samples from first into buffer, which holds capacity bytes. True when the read
    // succeeded; bytesRead and samplesRead tell how much it gave (fewer near the end).
    virtual bool Read(int32_t first, int32_t count, void* buffer, int32_t capacity, int32_t& bytesRead,
                      int32_t& samplesRead) = 0;
};
