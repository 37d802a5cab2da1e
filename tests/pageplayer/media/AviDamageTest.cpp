// Films that cannot be played say why, and damaged ones neither crash nor hang: each frame
// decodes or gives no frame.

#include "pageplayer/media/AviFile.h"
#include "pageplayer/media/AviTime.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include "common/LittleEndian.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;

// The sound film that most cases below damage: Cinepak with a key frame at least each 10 frames,
// and 16-bit stereo sound of 4 bytes a sample.
fs::path CinepakWithSound() {
    return films::Film("CinepakS16", {"-c:v", "cinepak", "-g", "10"}, {"-c:a", "pcm_s16le", "-ac", "2"}, 2);
}

// The film's bytes with a little-endian number put at offset from the first occurrence of tag.
std::string Patched(const std::string& tag, size_t offset, uint32_t value) {
    std::string bytes = films::ReadBytes(CinepakWithSound());
    // Offsets count from the tag itself: the chunk's size is at 4 and its data begins at 8.
    const size_t at = bytes.find(tag);
    if (at == std::string::npos) return {};
    std::string number;
    StoreLE(number, value);
    // Four bytes replace four, so everything behind them keeps its place.
    bytes.replace(at + offset, 4, number);
    return bytes;
}

// Make is a function so that the film is built when its test runs, not while the table is set up
// at program start.
struct TRefusedCase {
    const char* Name;
    std::function<fs::path()> Make;
    TAviOpenError Error;
};

void PrintTo(const TRefusedCase& c, std::ostream* out) { *out << c.Name; }

// The first "strh" and "strf" are patched, which are those of the video stream. In the format data
// the width is at 4 and the codec at 16; in the stream header the length is at 32. The value
// 0xFFFFFFC0 is a width of -64 when read as signed.
const TRefusedCase RefusedCases[] = {
    {"MissingFile", [] { return films::Folder() / "nowhere.avi"; }, TAviOpenError::CannotOpen},
    {"Folder", [] { return films::Folder(); }, TAviOpenError::CannotOpen},
    {"TextFile", [] { return films::WriteBytes("text.avi", "This is not a film.\n"); }, TAviOpenError::NotAvi},
    {"EmptyFile", [] { return films::WriteBytes("empty.avi", ""); }, TAviOpenError::NotAvi},
    {"WaveFile", [] { return films::WriteBytes("wave.avi", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)); },
     TAviOpenError::NotAvi},
    {"CutInTheHeaders", [] { return films::WriteBytes("cut100.avi", films::ReadBytes(CinepakWithSound()).substr(0, 100)); },
     TAviOpenError::NotAvi},
    {"SoundOnly",
     [] {
         const fs::path path = films::Folder() / "sound.avi";
         films::RunFfmpeg({"-f", "lavfi", "-i", films::Ramp(1), "-c:a", "pcm_u8", path.string()});
         return path;
     },
     TAviOpenError::NoVideo},
    {"UnknownCodec",
     [] {
         std::string bytes = Patched("strf", 8 + 16, FourCC("ZZZZ"));
         // The codec is named twice, in the format data and as the handler in the stream header (8
         // + 4 bytes from the tag). Both are changed, so neither leads to a decoder.
         bytes.replace(bytes.find("strh") + 12, 4, "ZZZZ");
         return films::WriteBytes("zzzz.avi", bytes);
     },
     TAviOpenError::NoDecoder},
    {"StreamHeaderSizeBeyondItsList", [] { return films::WriteBytes("strh.avi", Patched("strh", 4, 0x7FFFFFF0)); },
     TAviOpenError::NotAvi},
    {"StreamFormatSizeBeyondItsList", [] { return films::WriteBytes("strf.avi", Patched("strf", 4, 0xFFFFFFF0)); },
     TAviOpenError::NotAvi},
    {"HeaderListOfAGigabyte", [] { return films::WriteBytes("hdrl.avi", Patched("LIST", 4, 0x40000000)); },
     TAviOpenError::NotAvi},
    {"FrameWidthOfAMillion", [] { return films::WriteBytes("width.avi", Patched("strf", 8 + 4, 1000000)); },
     TAviOpenError::NotAvi},
    {"NegativeFrameWidth", [] { return films::WriteBytes("negative.avi", Patched("strf", 8 + 4, 0xFFFFFFC0)); },
     TAviOpenError::NotAvi},
    {"LengthBeyondInt32", [] { return films::WriteBytes("length.avi", Patched("strh", 8 + 32, 0xFFFFFFFF)); },
     TAviOpenError::NotAvi},
};

class RefusedFilm : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedFilm, SaysWhy) {
    std::string why;
    // Starts as None, so the comparison below fails unless Open sets the reason.
    TAviOpenError error = TAviOpenError::None;
    EXPECT_FALSE(TAviFile::Open(GetParam().Make(), &why, &error));
    EXPECT_EQ(int(error), int(GetParam().Error));
    EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(Films, RefusedFilm, testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TDamageCase {
    const char* Name;
    // Takes the film's bytes by value, so a case may change them freely and return them.
    std::function<std::string(std::string)> Damage;
    bool FirstFramesDecode;  // the damage lies past frame 5
};

void PrintTo(const TDamageCase& c, std::ostream* out) { *out << c.Name; }

// The size is rounded down to whole bytes.
std::string Cut(const std::string& bytes, double part) { return bytes.substr(0, size_t(double(bytes.size()) * part)); }

// The flag splits the table in two: where it is true, the film must still open and give its first
// six frames, even without a usable index. CutInTheIndex keeps 100 bytes from the tag on: 8 of
// chunk head, five entries of 16 and 12 bytes of a sixth. The last "idx1" is searched for, because
// the same four bytes might turn up earlier in the data.
const TDamageCase DamageCases[] = {
    {"CutAtAThird", [](std::string b) { return Cut(b, 1.0 / 3); }, true},
    {"CutAtTwoThirds", [](std::string b) { return Cut(b, 2.0 / 3); }, true},
    {"CutBeforeTheIndex", [](std::string b) { return b.substr(0, b.rfind("idx1")); }, true},
    {"CutInTheIndex", [](std::string b) { return b.substr(0, b.rfind("idx1") + 100); }, true},
    {"NoiseInTheMiddle",
     [](std::string b) {
         // A fixed seed makes the damage the same on each run.
         std::mt19937 random(11);
         for (size_t i = b.size() / 2; i < b.size() / 2 + 3000; ++i) b[i] = char(random());
         return b;
     },
     true},
    {"NoiseInEveryChunk",
     [](std::string b) {
         std::mt19937 random(5);
         // Changes one byte in each 997, starting past the head of the frame list and stopping
         // before the index, which stays whole.
         for (size_t at = b.find("movi") + 100; at + 64 < b.rfind("idx1"); at += 997) b[at] = char(random());
         return b;
     },
     false},
    {"IndexPointsAnywhere",
     [](std::string b) {
         std::mt19937 random(9);
         // Skips the tag and size of the index chunk, then goes entry by entry. An entry has 16
         // bytes, with the position of its chunk at 8 and the size at 12.
         for (size_t at = b.rfind("idx1") + 8; at + 16 <= b.size(); at += 16) {
             std::string n;
             StoreLE(n, uint32_t(random()));
             b.replace(at + 8, 4, n);
         }
         return b;
     },
     false},
    {"IndexSizesOfAGigabyte",
     [](std::string b) {
         // Little-endian 0x40000000. The length 4 must be given, because the literal begins with
         // zero bytes.
         for (size_t at = b.rfind("idx1") + 8; at + 16 <= b.size(); at += 16) b.replace(at + 12, 4, "\0\0\0\x40", 4);
         return b;
     },
     false},
};

class DamagedFilm : public testing::TestWithParam<TDamageCase> {};

// A film may be refused, or may open and lack frames, where the case allows it. Beyond the first
// frames the test is passed by getting through the calls.
TEST_P(DamagedFilm, GivesFramesOrNoFrameAndNeverCrashes) {
    const fs::path original = CinepakWithSound();
    ASSERT_FALSE(original.empty());
    const fs::path path = films::WriteBytes(std::string(GetParam().Name) + ".avi", GetParam().Damage(films::ReadBytes(original)));
    std::unique_ptr<TAviFile> file = TAviFile::Open(path);
    // Refusal is a fair answer to damage, but not where the first frames must still decode.
    if (!file) {
        EXPECT_FALSE(GetParam().FirstFramesDecode);
        return;
    }
    TAviVideoStream& video = *file->Video();
    for (int n : {0, 1, 2, 3, 4, 5}) {
        const TFrameImage* image = video.Frame(n);
        // In the other cases both a picture and no picture will do, so the content is not looked
        // at.
        if (GetParam().FirstFramesDecode) {
            ASSERT_TRUE(image) << n;
            // Reads the frame's number back from its pixels, which proves that the right frame
            // came and not just some frame.
            EXPECT_EQ(films::FrameCode(image->Pixels.data(), image->Width, image->Height), n);
        }
    }
    // Backwards from the last frame to 0, then forwards in steps of three, so that frames are
    // asked for out of their decoding order. The results don't matter here, and a length of 0
    // skips both loops.
    for (int n = video.Length(); n-- > 0;) video.Frame(n);
    for (int n = 0; n < video.Length(); n += 3) video.Frame(n);
    if (TAviAudioStream* audio = file->Audio()) {
        // Four bytes for each 16-bit stereo sample, plus spare room, so the buffer is not empty
        // even when the length is 0.
        std::vector<char> buffer(size_t(audio->Length() + 1) * 4 + 64);
        int32_t bytesRead = 0, samplesRead = 0;
        // Read may refuse a damaged track; if it succeeds, its two counts must agree with each
        // other and with the length.
        if (audio->Read(audio->Start(), audio->Length(), buffer.data(), int32_t(buffer.size()), bytesRead, samplesRead)) {
            EXPECT_LE(samplesRead, audio->Length());
            EXPECT_EQ(bytesRead, samplesRead * audio->Format().BlockAlign);
        }
        // Starts halfway and may ask for more than is left. The buffer size passed in bounds what
        // can be written.
        audio->Read(audio->Length() / 2, 999, buffer.data(), int32_t(buffer.size()), bytesRead, samplesRead);
    }
}

INSTANTIATE_TEST_SUITE_P(Films, DamagedFilm, testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A sample lasts Scale / Rate seconds. Each case checks both directions, with inputs that are
// independent of each other.
struct TTimeCase {
    const char* Name;
    uint32_t Scale, Rate;
    int64_t Sample;
    int32_t Time;    // SampleToTime(Sample)
    int64_t Ms;
    int32_t Sample2;  // TimeToSample(Ms)
};

void PrintTo(const TTimeCase& c, std::ostream* out) { *out << c.Name; }

// At 15 per second sample 1 is at 66.67 ms, so 67, and 67 ms is 1.005 samples, so 1. For
// 1001/30000, 1000 ms is 29.97 samples, so 30. At 44100 per second, 2000000000 ms would be over 88
// billion samples, so the result stops at INT32_MAX. A rate or scale of 0 gives 0 both ways
// instead of a division by zero.
const TTimeCase TimeCases[] = {
    {"FifteenPerSecondRoundsUp", 1, 15, 1, 67, 67, 1},
    {"FifteenPerSecondHalfway", 1, 15, 2, 133, 100, 2},  // 1.5 frames: halves go up
    {"NtscFrame", 1001, 30000, 1, 33, 1000, 30},
    {"SamplesAt11025", 1, 11025, 11025, 1000, 1, 11},
    {"BigSampleNumbers", 1, 44100, 2000000000, 45351474, 2000000000, INT32_MAX},
    {"HugeScaleClamps", 0xFFFFFFFF, 1, INT32_MAX, INT32_MAX, 1, 0},
    {"NegativeRoundsAwayFromZero", 1, 15, -1, -67, -67, -1},
    {"NoRate", 1, 0, 10, 0, 10, 0},
    {"NoScale", 0, 15, 10, 0, 10, 0},
};

class SampleTime : public testing::TestWithParam<TTimeCase> {};

TEST_P(SampleTime, RoundsToNearest) {
    const TTimeCase& c = GetParam();
    EXPECT_EQ(AviSampleToTime(c.Sample, c.Scale, c.Rate), c.Time);
    EXPECT_EQ(AviTimeToSample(c.Ms, c.Scale, c.Rate), c.Sample2);
}

INSTANTIATE_TEST_SUITE_P(Conversions, SampleTime, testing::ValuesIn(TimeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Whenever a sample lasts at least a millisecond, a sample's time gives that sample back.
TEST(SampleTime, TimeOfASampleGivesItBack) {
    // Rounding to whole milliseconds is off by at most half of one, which is at most half a sample
    // at these rates. At 24 per second, sample 7 is at 291.67 ms, so 292, and 292 * 24 / 1000 =
    // 7.008 gives 7 again. The pair 1/1000 is the limit, with one sample to the millisecond.
    for (auto [scale, rate] : {std::pair<uint32_t, uint32_t>{1, 15}, {1001, 30000}, {1, 1000}, {100, 2997}, {1, 24}})
        for (int s = 0; s < 5000; s += 7)
            ASSERT_EQ(AviTimeToSample(AviSampleToTime(s, scale, rate), scale, rate), s) << scale << "/" << rate << " " << s;
}

}  // namespace
