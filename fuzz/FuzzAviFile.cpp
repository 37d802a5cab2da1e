// Arbitrary bytes as a film, read from memory: open it, read its first frames in order and some
// backwards, and a few ranges of its sound.

#include "pageplayer/media/AviFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Input that does not open as a film ends the run early; an opened one is taken to have a video
// stream, while sound is optional. A broken promise of the reader ends in abort.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = TAviFile::OpenSource(MakeMemorySource(std::string(reinterpret_cast<const char*>(data), size)));
    if (!file) return 0;
    TAviVideoStream& video = *file->Video();
    const int32_t last = std::min(video.Start() + 64, video.Start() + video.Length());
    for (int32_t n = video.Start(); n < last; ++n)
        if (const TFrameImage* image = video.Frame(n))
            if (image->Pixels.size() != size_t(image->Width) * size_t(image->Height) * 4) std::abort();
    // The condition takes one off and the step seven, so every eighth frame is read: from 64 down
    // to 0 that is 63, 55 and so on to 7.
    for (int32_t n = last; n-- > video.Start(); n -= 7) video.Frame(n);
    video.SampleToTime(last);
    video.TimeToSample(1000);
    if (TAviAudioStream* audio = file->Audio()) {
        std::vector<char> buffer(64 * 1024);
        int32_t bytesRead = 0, samplesRead = 0;
        for (int32_t first : {audio->Start(), audio->Start() + audio->Length() / 2, audio->Start() + 1}) {
            // A successful read must stay within the samples asked for and the buffer, and give
            // whole samples.
            if (audio->Read(first, 4096, buffer.data(), int32_t(buffer.size()), bytesRead, samplesRead) &&
                (samplesRead > 4096 || bytesRead > int32_t(buffer.size()) || bytesRead != samplesRead * audio->Format().BlockAlign))
                std::abort();
        }
    }
    return 0;
}
