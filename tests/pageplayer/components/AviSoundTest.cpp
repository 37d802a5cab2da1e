// The AVI player control's sound track as the device really played it: SDL's disk driver writes
// the bytes to a file, which is compared with the film's own samples.

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/media/AviFile.h"
#include "tests/pageplayer/components/AviFilms.h"
#include "tests/pageplayer/media/DiskAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace disk_audio;
using namespace std::chrono_literals;

// The control with its periods in the test's hand.
class TSoundProbe : public TVelaAVIPlay {
public:
    using TVelaAVIPlay::FrameTimerStep;
    using TVelaAVIPlay::TVelaAVIPlay;

protected:
    bool StartFrameTimer(uint32_t) override { return true; }
    void KillFrameTimer() override {}
};

// 10 frames at 25 a second (40 ms each) over a 16-bit mono ramp at 11025 samples a second.
const films::fs::path& SoundFilm() {
    static const films::fs::path path = avifilms::Make("sound", {.Sound = true});
    return path;
}

// The 16-bit samples between the leading and the trailing silence.
std::string HeardSamples(const std::string& played) {
    size_t first = 0, end = played.size() / 2;
    while (first < end && played[2 * first] == 0 && played[2 * first + 1] == 0)
        ++first;
    while (end > first && played[2 * end - 2] == 0 && played[2 * end - 1] == 0)
        --end;
    return played.substr(2 * first, 2 * (end - first));
}

// Sizes and where two sounds part, rather than their bytes.
testing::AssertionResult SameSound(const std::string& heard, const std::string& track) {
    if (heard == track)
        return testing::AssertionSuccess();
    size_t at = 0;
    while (at < heard.size() && at < track.size() && heard[at] == track[at])
        ++at;
    return testing::AssertionFailure() << "heard " << heard.size() << " bytes, the track has " << track.size()
                                       << "; they part at byte " << at;
}

// The track's bytes of samples [first, end), read as the control reads them.
std::string TrackBytes(int32_t first, int32_t end) {
    auto film = TAviFile::Open(SoundFilm().string());
    std::string bytes(size_t(end - first) * 2, '\0');
    int32_t bytesRead = 0, samplesRead = 0;
    if (!film || !film->Audio() ||
        !film->Audio()->Read(first, end - first, bytes.data(), int32_t(bytes.size()), bytesRead, samplesRead))
        return {};
    bytes.resize(size_t(bytesRead));
    return bytes;
}

struct SoundTest : testing::Test {
    void SetUp() override {
        UseDiskDriver();
        ASSERT_FALSE(SoundFilm().empty()) << "ffmpeg could not make the film";
        Player.SetFileName(QByteArray::fromStdString(SoundFilm().string()));
        ASSERT_TRUE(Player.IsOpen());
    }
    // What a device has played once it has had time for the samples asked and some silence.
    static std::string PlayedAfter(const std::string& file, std::chrono::milliseconds time) {
        Spin(time);
        return ReadFile(file);
    }

    TComponent Owner{nullptr};
    TSoundProbe& Player = *new TSoundProbe(&Owner);
};

// A pass plays the samples from its first frame's time to its stop frame's time, nothing else;
// the stop silences the device at once.
TEST_F(SoundTest, APassPlaysItsFramesSamplesAndStopSilences) {
    const std::string file = NextDeviceFile("pass");
    Player.Play(2, 9, 0);
    // Frames 2..9: 80 ms to 360 ms, samples 882 to 3969.
    EXPECT_TRUE(SameSound(HeardSamples(PlayedAfter(file, 700ms)), TrackBytes(882, 3969)));
    Player.Stop();
    const size_t afterStop = ReadFile(file).size();
    Spin(150ms);
    EXPECT_EQ(ReadFile(file).size(), afterStop) << "the device went on after Stop";
}

// PlaySound off during playback silences at once; on again, the sound restarts from the frame
// shown to the stop frame.
TEST_F(SoundTest, PlaySoundOffSilencesAndOnRestartsFromTheCurrentFrame) {
    const std::string first = NextDeviceFile("before");
    Player.Play(0, 9, 0);
    Spin(60ms);
    Player.SetPlaySound(false);
    const size_t silenced = ReadFile(first).size();
    Spin(150ms);
    EXPECT_EQ(ReadFile(first).size(), silenced) << "the device went on after PlaySound off";
    EXPECT_TRUE(Player.GetActive());

    Player.FrameTimerStep(5);
    ASSERT_EQ(Player.CurrentFrame(), 5);
    const std::string second = NextDeviceFile("after");
    Player.SetPlaySound(true);
    // Frame 5 is at 200 ms, sample 2205; frame 9 at 360 ms, sample 3969.
    EXPECT_TRUE(SameSound(HeardSamples(PlayedAfter(second, 500ms)), TrackBytes(2205, 3969)));
    Player.Stop();
}

}  // namespace
