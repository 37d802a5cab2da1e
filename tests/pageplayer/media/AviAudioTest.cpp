// Audio by sample number: PCM as stored, ADPCM decoded to 16-bit PCM, ranges read in pieces.

#include "pageplayer/media/AviFile.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// One way to encode the sound, with the format the stream must then report.
struct TTrackCase {
    const char* Name;
    std::vector<std::string> Args;
    int Channels;
    int BlockAlign;  // of the samples delivered
    bool Decoded;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const TTrackCase& c, std::ostream* out) { *out << c.Name; }

// BlockAlign is channels times bytes per sample: 1 * 1 for 8-bit mono, 2 * 2 for 16-bit stereo.
// The ADPCM track also has 4, since it is delivered as 16-bit PCM.
const TTrackCase TrackCases[] = {
    {"PcmU8Mono", {"-c:a", "pcm_u8", "-ac", "1"}, 1, 1, false},
    {"PcmS16Stereo", {"-c:a", "pcm_s16le", "-ac", "2"}, 2, 4, false},
    {"ImaAdpcmStereo", {"-c:a", "adpcm_ima_wav", "-ac", "2"}, 2, 4, true},
};

class AudioTrack : public testing::TestWithParam<TTrackCase> {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use Audio without
    // checking it again.
    void SetUp() override {
        Path = films::Film(std::string("Mjpeg") + GetParam().Name, {"-c:v", "mjpeg", "-g", "10"}, GetParam().Args,
                           GetParam().Channels);
        ASSERT_FALSE(Path.empty()) << "ffmpeg made no film";
        std::string why;
        File = TAviFile::Open(Path, &why);
        ASSERT_TRUE(File) << why;
        Audio = File->Audio();
        ASSERT_TRUE(Audio);
    }
    // Reads exactly count samples into a buffer of just that size. The range must lie wholly
    // inside the track, since a shorter read counts as a failure.
    std::string ReadAll(int32_t first, int32_t count) {
        std::string bytes(size_t(count) * Audio->Format().BlockAlign, '\0');
        int32_t bytesRead = 0, samplesRead = 0;
        EXPECT_TRUE(Audio->Read(first, count, bytes.data(), int32_t(bytes.size()), bytesRead, samplesRead));
        EXPECT_EQ(samplesRead, count);
        EXPECT_EQ(bytesRead, count * Audio->Format().BlockAlign);
        return bytes;
    }
    std::filesystem::path Path;
    std::unique_ptr<TAviFile> File;
    // Obtained from File, which the fixture keeps open for as long as the test runs.
    TAviAudioStream* Audio = nullptr;
};

TEST_P(AudioTrack, DeliversTheFormatItSays) {
    const TWaveFormat& format = Audio->Format();
    EXPECT_EQ(Audio->Decoded(), GetParam().Decoded);
    EXPECT_EQ(format.Channels, GetParam().Channels);
    EXPECT_EQ(format.SamplesPerSec, uint32_t(films::SampleRate));
    EXPECT_EQ(format.BlockAlign, GetParam().BlockAlign);
    EXPECT_EQ(format.AvgBytesPerSec, uint32_t(films::SampleRate * GetParam().BlockAlign));
    EXPECT_EQ(Audio->SampleSize(), GetParam().BlockAlign);
    EXPECT_EQ(Audio->Start(), 0);
    if (GetParam().Decoded) {
        // Tag 1 is PCM and 0x11 is IMA ADPCM: Format describes what Read delivers, StoredFormat
        // what the file holds.
        EXPECT_EQ(format.FormatTag, 1);
        EXPECT_EQ(format.BitsPerSample, 16);
        EXPECT_EQ(Audio->StoredFormat().FormatTag, 0x11);
    }
    // The whole track reads, and not a sample more.
    EXPECT_GE(Audio->Length(), films::Samples);
    ReadAll(0, Audio->Length());
    // Room for one sample of the widest track, 4 bytes.
    char byte[4];
    int32_t bytesRead = 0, samplesRead = 0;
    EXPECT_FALSE(Audio->Read(Audio->Length() + 1, 1, byte, sizeof byte, bytesRead, samplesRead));
    EXPECT_FALSE(Audio->Read(-1, 1, byte, sizeof byte, bytesRead, samplesRead));
    EXPECT_EQ(samplesRead, 0);
}

TEST_P(AudioTrack, ARangeReadInPiecesInAnyOrderEqualsOneRead) {
    // For the ADPCM track, with 1017 frames to a block, both ends fall inside a block: 777 is in
    // the first, and 777 + 15000 = 15777 is 522 frames past the start of the sixteenth.
    const int32_t first = 777, count = 15000;
    const std::string whole = ReadAll(first, count);
    const int blockAlign = Audio->Format().BlockAlign;
    // The fixed seed gives the same pieces on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::vector<std::pair<int32_t, int32_t>> pieces;
    for (int32_t at = first; at < first + count;) {
        // Pieces hold 1 to 1500 samples, the last one cut to what is left, so together they cover
        // the range without gap or overlap.
        const int32_t n = std::min<int32_t>(first + count - at, 1 + int32_t(random() % 1500));
        pieces.emplace_back(at, n);
        at += n;
    }
    // Out of order, the reads must jump back and forth, so a decoder that just carries on from the
    // last read would give wrong samples.
    std::shuffle(pieces.begin(), pieces.end(), random);
    std::string assembled(whole.size(), '\0');
    for (auto [at, n] : pieces) {
        int32_t bytesRead = 0, samplesRead = 0;
        // Places the piece by its distance from first: with 4-byte samples, sample 1000 goes to
        // (1000 - 777) * 4 = 892.
        ASSERT_TRUE(Audio->Read(at, n, &assembled[size_t(at - first) * blockAlign], n * blockAlign, bytesRead, samplesRead));
        ASSERT_EQ(samplesRead, n);
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long byte strings.
    EXPECT_TRUE(assembled == whole);
}

TEST_P(AudioTrack, NearTheEndGivesFewerAndASmallBufferLimitsTheRead) {
    const int blockAlign = Audio->Format().BlockAlign;
    std::string bytes(size_t(100) * blockAlign, '\0');
    int32_t bytesRead = 0, samplesRead = 0;
    ASSERT_TRUE(Audio->Read(Audio->Length() - 10, 100, bytes.data(), int32_t(bytes.size()), bytesRead, samplesRead));
    EXPECT_EQ(samplesRead, 10);
    EXPECT_EQ(bytesRead, 10 * blockAlign);
    // The buffer has room for seven and a half samples when a sample takes 4 bytes (30 bytes), and
    // half a sample must not be delivered. With 1-byte samples the half rounds to nothing.
    ASSERT_TRUE(Audio->Read(0, 100, bytes.data(), 7 * blockAlign + blockAlign / 2, bytesRead, samplesRead));
    EXPECT_EQ(samplesRead, 7);
}

// PCM is the stored ramp: sample n of the left channel is (n mod 200) - 100, scaled, the right its
// negative. A decoded track is what ffmpeg itself decodes, sample for sample, its length in PCM frames.
TEST_P(AudioTrack, SamplesAreTheTrackMade) {
    if (GetParam().Decoded) {
        const auto raw = films::Folder() / (std::string(GetParam().Name) + ".s16");
        ASSERT_EQ(films::RunFfmpeg({"-i", Path.string(), "-map", "0:a", "-f", "s16le", raw.string()}), 0);
        const std::string reference = films::ReadBytes(raw);
        EXPECT_EQ(size_t(Audio->Length()) * 4, reference.size());
        EXPECT_TRUE(ReadAll(0, Audio->Length()) == reference);
        // In stereo, 8 of the 1024 bytes are headers that hold the first frame; the other 1016
        // bytes hold one frame each, two samples of 4 bits.
        EXPECT_EQ(Audio->Length() % 1017, 0);  // IMA ADPCM blocks of 1024 bytes hold 1017 frames a channel
        // ADPCM loses detail, so the exact ramp checked below holds for the PCM tracks alone.
        return;
    }
    EXPECT_EQ(Audio->Length(), films::Samples);
    const std::string bytes = ReadAll(0, films::Samples);
    for (int n = 0; n < films::Samples; ++n) {
        // Runs from -100 to 99, then starts again.
        const int step = n % 200 - 100;
        if (GetParam().Channels == 1) {
            // 8-bit PCM is unsigned with silence at 128, so the ramp goes from 28 to 227.
            ASSERT_EQ(uint8_t(bytes[size_t(n)]), 128 + step) << n;
        } else {
            // Left and right alternate, so sample n starts at the 16-bit value 2 * n.
            const auto* s = reinterpret_cast<const int16_t*>(bytes.data()) + 2 * size_t(n);
            ASSERT_EQ(s[0], step * 256) << n;
            ASSERT_EQ(s[1], -step * 256) << n;
        }
    }
}

// The name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tracks, AudioTrack, testing::ValuesIn(TrackCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
