// The film reader over films that ffmpeg makes here: frames by number for each codec, the stream
// headers as stored, audio ranges by sample number, and damaged films.

#include "pageplayer/media/AviFile.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include "common/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace {

using films::FrameCode;

// The index of the film marks every frame key, as some writers do.
std::string MarkEveryFrameKey(std::string bytes) {
    // The search starts from the end because the index follows the frame data, whose own bytes
    // might spell idx1 as well. A film without an index comes back unchanged.
    const size_t idx1 = bytes.rfind("idx1");
    if (idx1 == std::string::npos) return bytes;
    // The chunk opens with 8 bytes, its id and its little-endian size, so the entries start at
    // idx1 + 8. The smaller of the two ends keeps the loop inside the string when the stored size
    // runs past it.
    const size_t end = std::min(bytes.size(), idx1 + 8 + LoadLE32(bytes.data() + idx1 + 4));
    // An entry is 16 bytes: chunk id, flags, offset, size. The third letter of the id tells video
    // from sound: 00dc and 00db match 'd', 01wb does not. The key flag 0x10 sits in the lowest
    // flag byte, at + 4.
    for (size_t at = idx1 + 8; at + 16 <= end; at += 16)
        if (bytes[at + 2] == 'd') bytes[at + 4] = char(uint8_t(bytes[at + 4]) | 0x10);
    return bytes;
}

// One row of the codec table. Rows may leave off the trailing flags, which are then false.
struct TCodecCase {
    const char* Name;
    std::vector<std::string> Args;
    bool EveryFrameMarkedKey = false;
    bool Lossless = false;  // colours come out exactly
};

// gtest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const TCodecCase& c, std::ostream* out) { *out << c.Name; }

// The palette is computed from each single picture and applied anew to each one, so it changes in
// the middle of the stream.
const std::vector<std::string> Pal8 = {"-filter_complex",
                                       "[0]split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1",
                                       "-c:v", "rawvideo", "-pix_fmt", "pal8"};

// A name serves as film name and as test name suffix, so it holds letters and digits only. A case
// marked as every frame key must start with the name of its plain case, with the same arguments,
// because FilmOf cuts the name at "Every".
const TCodecCase CodecCases[] = {
    {"Cinepak", {"-c:v", "cinepak", "-g", "10"}},
    {"CinepakEveryFrameMarkedKey", {"-c:v", "cinepak", "-g", "10"}, true},
    {"MsVideo1", {"-c:v", "msvideo1", "-g", "10"}},
    {"MsVideo1EveryFrameMarkedKey", {"-c:v", "msvideo1", "-g", "10"}, true},
    {"Mjpeg", {"-c:v", "mjpeg", "-q:v", "3", "-g", "10"}},
    {"RawBgr24", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, false, true},
    {"RawPal8PaletteEveryFrame", Pal8, false, true},
};

// Gives the path of the case's film, empty when ffmpeg failed. CinepakEveryFrameMarkedKey is cut
// to Cinepak, so both cases share one coded film and differ only in the index flags of the patched
// copy.
std::filesystem::path FilmOf(const TCodecCase& c) {
    const std::string base = c.EveryFrameMarkedKey ? std::string(c.Name).substr(0, std::string(c.Name).find("Every")) : c.Name;
    std::filesystem::path path = films::Film(base, c.Args);
    if (path.empty() || !c.EveryFrameMarkedKey) return path;
    return films::WriteBytes(std::string(c.Name) + ".avi", MarkEveryFrameKey(films::ReadBytes(path)));
}

class FrameByNumber : public testing::TestWithParam<TCodecCase> {
protected:
    void SetUp() override {
        const auto path = FilmOf(GetParam());
        ASSERT_FALSE(path.empty()) << "ffmpeg made no film";
        std::string why;
        File = TAviFile::Open(path, &why);
        ASSERT_TRUE(File) << why;
        ASSERT_TRUE(File->Video());
    }
    // Copies the pixels, so the comparison does not depend on how long a picture from Frame stays
    // unchanged. A missing frame empties the whole result, which the caller's size check catches.
    std::vector<std::vector<uint8_t>> InSequence() {
        std::vector<std::vector<uint8_t>> frames;
        for (int n = 0; n < films::Frames; ++n) {
            const TFrameImage* image = File->Video()->Frame(n);
            if (!image) return {};
            frames.push_back(image->Pixels);
        }
        return frames;
    }
    std::unique_ptr<TAviFile> File;
};

TEST_P(FrameByNumber, ShowsItsNumber) {
    for (int n = 0; n < films::Frames; ++n) {
        const TFrameImage* image = File->Video()->Frame(n);
        ASSERT_TRUE(image) << "frame " << n;
        ASSERT_EQ(image->Width, films::Width);
        ASSERT_EQ(image->Height, films::Height);
        ASSERT_EQ(image->Pixels.size(), size_t(films::Width * films::Height * 4));
        // Thirty frames need only bits 0 to 4, so the sixth block stays blue throughout. Blurred
        // colours give -1 and fail here too.
        EXPECT_EQ(FrameCode(image->Pixels.data(), image->Width, image->Height), n);
    }
}

// Compares whole pictures byte for byte, which also shows small differences that the six-block
// number would let through. The second reader has not decoded anything before the shuffled reads
// start.
TEST_P(FrameByNumber, InRandomOrderEqualsInSequence) {
    const auto sequence = InSequence();
    ASSERT_EQ(sequence.size(), size_t(films::Frames));
    std::string why;
    auto fresh = TAviFile::Open(FilmOf(GetParam()), &why);
    ASSERT_TRUE(fresh) << why;
    std::vector<int> order(films::Frames);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed repeats the same orders on each run, so a failure can be reproduced. The
    // reader is kept across the three rounds, and each jump starts from whatever the last read
    // left.
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (int n : order) {
            const TFrameImage* image = fresh->Video()->Frame(n);
            ASSERT_TRUE(image) << "frame " << n;
            EXPECT_TRUE(image->Pixels == sequence[size_t(n)]) << "frame " << n << " differs from the one read in sequence";
        }
    }
}

TEST_P(FrameByNumber, PixelsAreTopDownBgraWithFullAlpha) {
    const TFrameImage* image = File->Video()->Frame(21);  // 21 = bits 0, 2, 4: red at top left
    ASSERT_TRUE(image);
    // Blocks are about 21 pixels wide and 24 high, so column 10 of row 12 lies in block 0 and
    // column 10 of row 36 in block 3. A picture stored bottom-up would swap the two and show blue
    // at the top.
    const uint8_t* topLeft = &image->Pixels[(12 * size_t(image->Width) + 10) * 4];
    const uint8_t* bottomLeft = &image->Pixels[(36 * size_t(image->Width) + 10) * 4];
    EXPECT_GT(topLeft[2], 160);    // red: bit 0
    EXPECT_GT(bottomLeft[0], 160); // blue: bit 3 clear
    for (size_t i = 3; i < image->Pixels.size(); i += 4) ASSERT_EQ(image->Pixels[i], 255);
    // Lossy codecs only have to pass the thresholds above. Exact colours are known from the film's
    // source: the first block of frame 21 has green 21 * 8 = 168.
    if (GetParam().Lossless) {
        EXPECT_EQ(topLeft[0], 0);
        EXPECT_EQ(topLeft[1], 21 * 8);
        EXPECT_EQ(topLeft[2], 255);
        EXPECT_EQ(bottomLeft[0], 255);
        EXPECT_EQ(bottomLeft[1], 0);
        EXPECT_EQ(bottomLeft[2], 0);
    }
}

TEST_P(FrameByNumber, AskingAgainGivesTheSamePicture) {
    const TFrameImage* first = File->Video()->Frame(13);
    ASSERT_TRUE(first);
    // A copy is needed: both calls are expected to return the same object, which would otherwise
    // be compared with itself.
    const std::vector<uint8_t> pixels = first->Pixels;
    const TFrameImage* again = File->Video()->Frame(13);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->Pixels == pixels);
    EXPECT_FALSE(File->Video()->Frame(-1));
    EXPECT_FALSE(File->Video()->Frame(films::Frames));
    // The last frame is still given after two numbers out of range were refused.
    EXPECT_TRUE(File->Video()->Frame(films::Frames - 1));
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameByNumber, testing::ValuesIn(CodecCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The stream header numbers are the file's, for the values ffmpeg was told to write.
TEST(StreamHeaders, AreTheNumbersTheFileStores) {
    const auto path = films::Film("CinepakU8", {"-c:v", "cinepak", "-g", "10"}, {"-c:a", "pcm_u8", "-ac", "1"});
    ASSERT_FALSE(path.empty());
    auto file = TAviFile::Open(path);
    ASSERT_TRUE(file && file->Video() && file->Audio());
    const TAviStreamInfo& video = file->Video()->Info();
    EXPECT_EQ(video.FccType, FourCC("vids"));
    EXPECT_EQ(video.FccHandler, FourCC("cvid"));
    EXPECT_EQ(video.Scale, 1u);
    EXPECT_EQ(video.Rate, 15u);
    EXPECT_EQ(video.Start, 0u);
    EXPECT_EQ(video.Length, 30u);
    EXPECT_EQ(video.SampleSize, 0u);
    EXPECT_EQ(video.Frame.Left, 0);
    EXPECT_EQ(video.Frame.Top, 0);
    EXPECT_EQ(video.Frame.Right, films::Width);
    EXPECT_EQ(video.Frame.Bottom, films::Height);
    EXPECT_EQ(file->Video()->Format().Width, films::Width);
    EXPECT_EQ(file->Video()->Format().Height, films::Height);
    EXPECT_EQ(file->Video()->Format().Compression, FourCC("cvid"));
    EXPECT_EQ(file->Video()->Format().BitCount, 24);
    EXPECT_EQ(file->Video()->CodecName(), "cinepak");
    // Frame 1 starts at 1000 / 15 = 66.67 ms, which is rounded to 67, not cut to 66.
    EXPECT_EQ(file->Video()->SampleToTime(1), 67);

    const TAviStreamInfo& audio = file->Audio()->Info();
    EXPECT_EQ(audio.FccType, FourCC("auds"));
    EXPECT_EQ(audio.Scale, 1u);
    EXPECT_EQ(audio.Rate, uint32_t(films::SampleRate));
    // PCM sound counts in samples: 11025 a second for two seconds make 22050. With one channel of
    // 8 bits a sample is one byte, so the block size is 1 and the byte rate equals the sample
    // rate.
    EXPECT_EQ(audio.Length, uint32_t(films::Samples));
    EXPECT_EQ(audio.SampleSize, 1u);
    const TWaveFormat& wave = file->Audio()->StoredFormat();
    EXPECT_EQ(wave.FormatTag, 1);
    EXPECT_EQ(wave.Channels, 1);
    EXPECT_EQ(wave.SamplesPerSec, uint32_t(films::SampleRate));
    EXPECT_EQ(wave.AvgBytesPerSec, uint32_t(films::SampleRate));
    EXPECT_EQ(wave.BlockAlign, 1);
    EXPECT_EQ(wave.BitsPerSample, 8);
}

// A stream that starts later counts its frames from its Start.
TEST(StreamHeaders, FramesCountFromTheStreamStart) {
    // films::Film remembers films by name alone, so these arguments must stay the same as those of
    // the Mjpeg codec case.
    const auto path = films::Film("Mjpeg", {"-c:v", "mjpeg", "-q:v", "3", "-g", "10"});
    ASSERT_FALSE(path.empty());
    std::string bytes = films::ReadBytes(path);
    const size_t strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    std::string start;
    StoreLE<uint32_t>(start, 5);
    // Start lies 28 bytes into the stream header, after the 8 bytes of chunk id and size. Four
    // bytes replace four, so nothing behind them moves.
    bytes.replace(strh + 8 + 28, 4, start);
    auto file = TAviFile::Open(films::WriteBytes("Start5.avi", bytes));
    ASSERT_TRUE(file);
    TAviVideoStream& video = *file->Video();
    EXPECT_EQ(video.Start(), 5);
    EXPECT_EQ(video.Length(), 30);
    EXPECT_FALSE(video.Frame(4));
    // The valid numbers are 5 to 34, while the pictures still show 0 to 29: frame 20 shows 15.
    // Going from 34 to 12 also makes the reader step back.
    for (int n : {5, 20, 34, 12}) {
        const TFrameImage* image = video.Frame(n);
        ASSERT_TRUE(image) << n;
        EXPECT_EQ(FrameCode(image->Pixels.data(), image->Width, image->Height), n - 5);
    }
    EXPECT_FALSE(video.Frame(35));
}

}  // namespace
