#pragma once
// Films: an AVI file opened read-only, its first video stream (frames by number, as 32-bit
// pictures) and its first audio stream (samples by number). The stream numbers are those the
// file's own headers store. Frame and sample numbers count as the stream header does: the first
// stored frame or sample is Start(), the last Start() + Length() - 1.
//
// Each stream reads on its own, so the video and the audio stream may be used from two threads;
// one stream is not for two threads at once.

#include "pageplayer/media/AudioStream.h"
#include "pageplayer/media/AviSource.h"
#include "pageplayer/media/RiffReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded frame: top-down rows of Width * 4 bytes, each pixel B, G, R, A with A = 255.
struct TFrameImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// Limits on what a film may make us hold or do; beyond them a film or frame is refused.
constexpr int MaxFrameDimension = 8192;
constexpr int64_t MaxFramePixels = int64_t(1) << 25;
constexpr int MaxPacketsPerFrame = 3000;  // packets decoded to reach one frame
constexpr uint32_t MaxChunkBytes = 64u << 20;  // of a video frame checked for standing alone

class TAviVideoStream {
public:
    ~TAviVideoStream();
    const TAviStreamInfo& Info() const;
    const TBitmapInfo& Format() const;  // the 'strf' record
    int32_t Start() const;
    int32_t Length() const;
    // Milliseconds and frame numbers through Scale/Rate; rounding as in AviTime.h.
    int32_t SampleToTime(int32_t frame) const;
    int32_t TimeToSample(int32_t ms) const;
    // Frame n exactly, whatever the codec; nullptr when it is out of range or cannot be decoded.
    // Valid until the next call. Reading forward decodes each frame once; asking again is free.
    const TFrameImage* Frame(int32_t n);
    // The same, moved into picture (whose memory the stream takes in exchange), for a reader that
    // keeps frames of its own; false, picture unchanged, when there is no frame n.
    bool TakeFrame(int32_t n, TFrameImage& picture);
    std::string CodecName() const;

    // Made by TAviFile.
    struct TImpl;
    explicit TAviVideoStream(std::unique_ptr<TImpl> impl);

private:
    std::unique_ptr<TImpl> Impl;
};

// PCM tracks are delivered as stored (a sample is a block of BlockAlign bytes). Other tracks are
// decoded to 16-bit PCM, and SampleSize, Start, Length and Format then describe that PCM: format
// tag 1, 16 bits, block align channels * 2, sample numbers in PCM frames. A range reads the same
// bytes in one go or in pieces, in any order.
class TAviAudioStream : public TAudioStream {
public:
    ~TAviAudioStream() override;
    const TAviStreamInfo& Info() const;
    const TWaveFormat& StoredFormat() const;  // the 'strf' record
    bool Decoded() const;                     // not PCM as stored
    int32_t SampleSize() const override;
    const TWaveFormat& Format() const override;
    int32_t Start() const override;
    int32_t Length() const override;
    // Fails when it gives no sample: first outside the stream, a buffer too small for one sample.
    // A chunk of PCM or of fixed-length packets that cannot be read gives silence, so that later
    // samples keep their places.
    bool Read(int32_t first, int32_t count, void* buffer, int32_t capacity, int32_t& bytesRead,
              int32_t& samplesRead) override;
    // Milliseconds and sample numbers of the samples Read delivers.
    int32_t SampleToTime(int32_t sample) const;
    int32_t TimeToSample(int32_t ms) const;

    // Made by TAviFile.
    struct TImpl;
    explicit TAviAudioStream(std::unique_ptr<TImpl> impl);

private:
    std::unique_ptr<TImpl> Impl;
};

enum class TAviOpenError { None, CannotOpen, NotAvi, NoVideo, NoDecoder };

class TAviFile {
public:
    // nullptr when the film cannot be played; why says why in a few words and error which of the
    // four cases it is. A film that opens has a video stream whose decoder is open.
    static std::unique_ptr<TAviFile> Open(const std::string& path, std::string* why = nullptr,
                                          TAviOpenError* error = nullptr);
    static std::unique_ptr<TAviFile> OpenSource(std::shared_ptr<TByteSource> source, std::string* why = nullptr,
                                                TAviOpenError* error = nullptr);
    ~TAviFile();

    const TAviHeaders& Headers() const { return FileHeaders; }
    TAviVideoStream* Video() const { return VideoStream.get(); }
    TAviAudioStream* Audio() const { return AudioStream.get(); }  // nullptr: none, or none we can decode

private:
    TAviFile() = default;
    TAviHeaders FileHeaders;
    std::unique_ptr<TAviVideoStream> VideoStream;
    std::unique_ptr<TAviAudioStream> AudioStream;
};
