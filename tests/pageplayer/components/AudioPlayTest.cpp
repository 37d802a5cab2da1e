/*
 * Plays ranges of an in-memory sound with TAudioPlay on a wave device that writes to a file, then
 * checks both the reads the player asked for and the bytes heard. TRampStream logs each read and
 * makes bytes that depend on their position, so a lost or repeated buffer changes the result.
 * Buffers the device has finished with come back as reports to Owner, which passes them to the
 * player's BufferDone, and that triggers the next read. A test therefore names the device file
 * first, then calls Play, waits for reports, calls Stop and reads the file.
 */
#include "pageplayer/components/AudioPlay.h"

#include "tests/pageplayer/media/DiskAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

using namespace disk_audio;
using namespace std::chrono_literals;

namespace {

// Two bytes a sample: a 2048-byte buffer holds 1024 samples and lasts about 46 ms. At 8 bits the
// same buffer holds 2048 samples, about 93 ms.
const TWaveFormat Mono16 = Pcm(1, 22050, 16);
const TWaveFormat Mono8 = Pcm(1, 22050, 8);

using TRead = std::pair<int32_t, int32_t>;  // first sample, count

// Short succeeds with one sample less than asked, Failed returns false with both counts 0, and
// TooManyBytes delivers every sample but claims one byte more than the buffer's capacity.
enum class TFault { None, Short, Failed, TooManyBytes };

// The sound track of a film, in memory: every byte differs from silence (0 and 0x80) and from its
// neighbours, so the bytes played tell which samples they were.
class TRampStream : public TAudioStream {
public:
    TRampStream(const TWaveFormat& format, int32_t sampleSize, int32_t start, int32_t length)
        : FFormat(format), FSampleSize(sampleSize), FStart(start), FLength(length) {}

    int32_t SampleSize() const override { return FSampleSize; }
    const TWaveFormat& Format() const override { return FFormat; }
    int32_t Start() const override { return FStart; }
    int32_t Length() const override { return FLength; }

    bool Read(int32_t first, int32_t count, void* buffer, int32_t capacity, int32_t& bytesRead,
              int32_t& samplesRead) override {
        // Logged before anything can refuse the read, so failed reads count too. The size after
        // this line is the read's number from 1, which is why a FaultyRead of 0 matches none.
        Reads.emplace_back(first, count);
        if (ReadTime > 0ms)
            QThread::msleep(ReadTime.count());
        bytesRead = samplesRead = 0;
        const TFault fault = Reads.size() == FaultyRead ? Fault : TFault::None;
        if (fault == TFault::Failed || first < FStart || count <= 0)
            return false;
        // Clipped to what the stream has left: with start 50 and length 3000, a read from 2098
        // gets at most 952 samples. A first sample past the end makes this negative, and the next
        // check refuses it.
        const int32_t given = std::min(count - (fault == TFault::Short ? 1 : 0), FStart + FLength - first);
        if (given < 0 || given * FSampleSize > capacity)
            return false;
        const std::string bytes = Bytes(first, first + given);
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer));
        samplesRead = given;
        // Only the reported number is wrong here; the copy above stayed within capacity.
        bytesRead = fault == TFault::TooManyBytes ? capacity + 1 : int32_t(bytes.size());
        return true;
    }

    // Sample numbers are absolute, not counted from FStart, so a test can ask for the expected
    // bytes of a range directly.
    std::string Bytes(int32_t from, int32_t to) const {
        std::string bytes;
        for (int64_t j = int64_t(from) * FSampleSize; j < int64_t(to) * FSampleSize; ++j) {
            // The remainder plus 1 lies in 1 to 254, and values from 0x80 up move one higher, so
            // neither 0 nor 0x80 can come out. Byte 0 is 1, byte 1 is 14, and byte 10 is 131 moved
            // to 132. The j / 256 term shifts the pattern, which would otherwise repeat every 254
            // bytes.
            auto value = uint8_t(1 + (j * 13 + j / 256) % 254);
            bytes += char(value >= 0x80 ? value + 1 : value);
        }
        return bytes;
    }

    std::vector<TRead> Reads;
    size_t FaultyRead = 0;  // the read, counted from 1, that goes wrong so
    TFault Fault = TFault::None;
    std::chrono::milliseconds ReadTime{0};

private:
    TWaveFormat FFormat;
    int32_t FSampleSize;
    int32_t FStart;
    int32_t FLength;
};

// 8-bit PCM is unsigned with its middle at 0x80, while 16-bit samples are signed and rest at 0.
char Silence(const TWaveFormat& format) { return format.BitsPerSample == 8 ? char(0x80) : '\0'; }

// Reads of count samples from first on, the last one shorter.
std::vector<TRead> Chunks(int32_t first, int32_t end, int32_t count) {
    std::vector<TRead> reads;
    // Chunks(10, 12010, 1024) gives eleven reads of 1024 and a last one of 736 from 11274. An
    // empty range gives no reads.
    for (; first < end; first += count)
        reads.emplace_back(first, std::min(count, end - first));
    return reads;
}

// The player's owner: the receiver of its device, handing every report to it.
class AudioPlayTest : public testing::Test {
protected:
    void SetUp() override {
        UseDiskDriver();
        // Player is looked up when the report arrives, so a late report of a replaced player goes
        // to its successor, together with the old device's number.
        Owner.OnDone = [this](TWaveHeader* header, uint64_t device) {
            if (Player)
                Player->BufferDone(header, device);
        };
    }

    // Plays the range until the device has given back every buffer written, then stops; returns
    // what the device played.
    std::string PlayThrough(TRampStream& stream, int32_t from, int32_t to) {
        // Taken before Play, because the name applies to the device opened next.
        const std::string path = NextDeviceFile("range");
        EXPECT_TRUE(Player->Play(&Owner, &stream, from, to));
        EXPECT_TRUE(WaitUntil([&] { return Drained(stream); })) << "reports " << Owner.Reports.size();
        // Drained: open, silent, and nothing more is read.
        const size_t reads = stream.Reads.size();
        // Gives a read too many the time to show itself. Running out of samples does not end
        // playback: the device stays open until Stop.
        Spin(100ms);
        EXPECT_TRUE(Player->Playing);
        EXPECT_NE(Player->WaveOut, nullptr);
        EXPECT_EQ(stream.Reads.size(), reads);
        Player->Stop();
        return ReadFile(path);
    }

    // A buffer dropped for a faulty read is never written, so it brings no report: six reads with
    // one fault need five reports. Reads and reports both add up over a whole test, so after a
    // second Play on the same stream this also waits for the first range's buffers.
    bool Drained(const TRampStream& stream) const {
        size_t written = stream.Reads.size();
        if (stream.FaultyRead > 0 && stream.FaultyRead <= written)
            --written;
        return Player->NextSample == Player->EndSample && Owner.Reports.size() >= written;
    }

    // Declared first: the player goes first, and the reports it leaves are dropped with the owner.
    TReportSink Owner;
    std::unique_ptr<TAudioPlay> Player = std::make_unique<TAudioPlay>();
};

TEST_F(AudioPlayTest, StartsEmpty) {
    EXPECT_EQ(Player->BufferSize, 0);
    EXPECT_EQ(Player->Stream, nullptr);
    EXPECT_EQ(Player->SampleSize, 0);
    EXPECT_EQ(Player->EndSample, 0);
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->WaveOut, nullptr);
    EXPECT_EQ(Player->StartSample, 0);
    EXPECT_EQ(Player->NextSample, 0);
}

// Ranges include First and exclude End: 1000 to 6000 is 5000 samples, read as four times 1024 and
// then 904.
struct TRangeCase {
    const char* Name;
    TWaveFormat Format;
    int32_t SampleSize;
    int32_t Start, Length;  // of the stream
    int32_t From, To;       // as asked
    int32_t First, End;     // as played
    std::vector<TRead> Reads;
};

// gtest finds this by the argument's type and prints the name instead of the struct's raw bytes.
void PrintTo(const TRangeCase& c, std::ostream* out) { *out << c.Name; }

// A buffer holds 2048 divided by the sample size, or one sample when that is larger. Negative
// bounds become the stream's own: -1 and -1 on start 50 and length 3000 play 50 to 3050. The last
// case needs twelve reads, four more than there are buffers, so it passes only if returned buffers
// are filled again.
const TRangeCase RangeCases[] = {
    {"Mono16BuffersOf1024Samples", Mono16, 2, 0, 20000, 1000, 6000, 1000, 6000,
     {{1000, 1024}, {2024, 1024}, {3048, 1024}, {4072, 1024}, {5096, 904}}},
    {"Mono8BuffersOf2048Samples", Mono8, 1, 0, 10000, 100, 5000, 100, 5000, {{100, 2048}, {2148, 2048}, {4196, 804}}},
    {"SamplesPast2048BytesOnePerBuffer", Mono8, 3000, 0, 20, 2, 5, 2, 5, {{2, 1}, {3, 1}, {4, 1}}},
    {"NegativeBoundsAreTheWholeStream", Mono16, 2, 50, 3000, -1, -1, 50, 3050, {{50, 1024}, {1074, 1024}, {2098, 952}}},
    {"NegativeEndIsTheStreamsEnd", Mono16, 2, 0, 1500, 500, -1, 500, 1500, {{500, 1000}}},
    {"MoreThanEightBuffersAreRefilled", Mono16, 2, 0, 20000, 10, 12010, 10, 12010, Chunks(10, 12010, 1024)},
};

class AudioRangeTest : public AudioPlayTest, public testing::WithParamInterface<TRangeCase> {};

TEST_P(AudioRangeTest, DevicePlaysExactlyTheRangeReadBufferByBuffer) {
    const TRangeCase& c = GetParam();
    TRampStream stream(c.Format, c.SampleSize, c.Start, c.Length);
    const std::string played = PlayThrough(stream, c.From, c.To);
    EXPECT_EQ(stream.Reads, c.Reads);
    EXPECT_EQ(Player->StartSample, c.First);
    EXPECT_EQ(Player->EndSample, c.End);
    EXPECT_EQ(Player->BufferSize, std::max(c.SampleSize, 2048));
    // The silent byte depends on the format, and the stream never makes it, so whatever is silent
    // cannot be mistaken for a sample.
    const std::string heard = Heard(played, Silence(c.Format));
    EXPECT_EQ(heard.size(), size_t(c.End - c.First) * size_t(c.SampleSize));
    // Compared inside EXPECT_TRUE, so that a failure prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(heard == stream.Bytes(c.First, c.End)) << "the device played other bytes";
}

// The Name becomes part of the test's name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Ranges, AudioRangeTest, testing::ValuesIn(RangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TFaultCase {
    const char* Name;
    TFault Fault;
};

void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.Name; }

const TFaultCase FaultCases[] = {
    {"ShortRead", TFault::Short},
    {"FailedRead", TFault::Failed},
    {"MoreBytesThanTheBufferHolds", TFault::TooManyBytes},
};

class AudioReadFaultTest : public AudioPlayTest, public testing::WithParamInterface<TFaultCase> {};

// The faulty read does not move the position on: samples from 1024 are asked for twice, and the
// six reads still deliver 5000 samples with no gap or repeat.
TEST_P(AudioReadFaultTest, DropsThatBufferAndTheNextReadsTheSameSamples) {
    TRampStream stream(Mono16, 2, 0, 20000);
    stream.FaultyRead = 2;
    stream.Fault = GetParam().Fault;
    const std::string played = PlayThrough(stream, 0, 5000);
    EXPECT_EQ(stream.Reads,
              (std::vector<TRead>{{0, 1024}, {1024, 1024}, {1024, 1024}, {2048, 1024}, {3072, 1024}, {4096, 904}}));
    EXPECT_TRUE(Heard(played, '\0') == stream.Bytes(0, 5000)) << "the device played other bytes";
}

INSTANTIATE_TEST_SUITE_P(Faults, AudioReadFaultTest, testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Reading may take longer than a buffer plays: the device holds the first ones until all are in.
TEST_F(AudioPlayTest, FirstBuffersStartTogetherHoweverSlowTheReader) {
    // 5000 samples fit in five buffers, so everything is read before the first buffer comes back.
    // At 70 ms each the reads take 350 ms, far longer than one buffer plays.
    TRampStream stream(Mono16, 2, 0, 20000);
    stream.ReadTime = 70ms;  // 1024 samples last 46 ms
    const std::string played = PlayThrough(stream, 0, 5000);
    EXPECT_EQ(stream.Reads, Chunks(0, 5000, 1024));
    EXPECT_TRUE(Heard(played, '\0') == stream.Bytes(0, 5000)) << "the device played other bytes";
}

TEST_F(AudioPlayTest, StopSilencesAtOnceAndTwiceDoesNothing) {
    // Two seconds of sound, so playback is still well under way when the second report arrives.
    TRampStream stream(Mono16, 2, 0, 44100);
    const std::string path = NextDeviceFile("stop");
    ASSERT_TRUE(Player->Play(&Owner, &stream, 0, 44100));
    ASSERT_TRUE(WaitUntil([&] { return Owner.Reports.size() >= 2; }));
    Player->Stop();
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->WaveOut, nullptr);
    // Every buffer read was also written, so the reports must catch up with this number once the
    // reset has returned the rest.
    const size_t reads = stream.Reads.size();
    // The buffers the reset gave back are released, and ask for no more.
    ASSERT_TRUE(WaitUntil([&] { return Owner.Reports.size() == reads; }));
    Spin(100ms);
    EXPECT_EQ(stream.Reads.size(), reads);
    const std::string heard = Heard(ReadFile(path), '\0');
    // At least the two reported buffers were heard, but not all that were read: the reset cut off
    // those still waiting. What was heard must also be an unbroken beginning of the stream.
    EXPECT_GE(heard.size(), 2u * 2048u);
    EXPECT_LT(heard.size(), reads * 2048u);
    EXPECT_TRUE(stream.Bytes(0, 44100).starts_with(heard));

    Player->Stop();
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->WaveOut, nullptr);
    EXPECT_EQ(stream.Reads.size(), reads);
}

TEST_F(AudioPlayTest, PlayWhilePlayingStopsTheOldRangeFirst) {
    TRampStream stream(Mono16, 2, 0, 44100);
    const std::string first = NextDeviceFile("first");
    ASSERT_TRUE(Player->Play(&Owner, &stream, 0, 22050));
    ASSERT_TRUE(WaitUntil([&] { return Owner.Reports.size() >= 2; }));
    // Noted now, because the next Play closes this device and opens another.
    const uint64_t oldDevice = Player->WaveOut->Generation();
    const size_t oldReads = stream.Reads.size();

    // The old device's buffers come back after it closed: released there, each asking for one
    // more of the new range.
    const std::string played = PlayThrough(stream, 30000, 35000);
    EXPECT_TRUE(std::any_of(Owner.Reports.begin(), Owner.Reports.end(),
                            [&](const TReport& r) { return r.Device == oldDevice; }));
    // Both ranges read from one stream, so the reads of the first are skipped by count.
    const std::vector<TRead> newReads(stream.Reads.begin() + std::ptrdiff_t(oldReads), stream.Reads.end());
    EXPECT_EQ(newReads, Chunks(30000, 35000, 1024));
    EXPECT_TRUE(Heard(played, '\0') == stream.Bytes(30000, 35000)) << "the new device played other bytes";
    const std::string heardFirst = Heard(ReadFile(first), '\0');
    EXPECT_LT(heardFirst.size(), stream.Bytes(0, 22050).size());
    EXPECT_TRUE(stream.Bytes(0, 22050).starts_with(heardFirst));
}

struct TRefusalCase {
    const char* Name;
    TWaveFormat Format;
    int32_t SampleSize;
    int32_t From, To;
};

void PrintTo(const TRefusalCase& c, std::ostream* out) { *out << c.Name; }

// Each case fails for one reason only, since the stream runs from 0 to 1000. In EmptyStreamWholly
// the -1 becomes the start, 0, which leaves the range 0 to 0.
const TRefusalCase RefusalCases[] = {
    {"EmptyRange", Mono16, 2, 300, 300},
    {"BackwardRange", Mono16, 2, 300, 299},
    {"EmptyStreamWholly", Mono16, 2, -1, 0},
    {"SampleSizeZero", Mono16, 0, 0, 1000},
    {"SampleSizeNegative", Mono16, -4, 0, 1000},
    {"SampleSizePastAnyFormat", Mono16, MaxAudioSampleSize + 1, 0, 1000},
    {"FormatTheDeviceCannotPlay", Pcm(1, 22050, 12), 2, 0, 1000},
};

class AudioRefusalTest : public AudioPlayTest, public testing::WithParamInterface<TRefusalCase> {};

// Refused after stopping what played: no device is opened, nothing is read, nothing sounds.
TEST_P(AudioRefusalTest, StopsAndOpensNoDevice) {
    TRampStream playing(Mono16, 2, 0, 44100);
    // Uses up a name for the first device, so that the file named below can exist only if the
    // refused Play opened a device.
    NextDeviceFile("before");
    ASSERT_TRUE(Player->Play(&Owner, &playing, 0, 44100));

    TRampStream stream(GetParam().Format, GetParam().SampleSize, 0, 1000);
    const std::string path = NextDeviceFile("refused");
    EXPECT_FALSE(Player->Play(&Owner, &stream, GetParam().From, GetParam().To));
    EXPECT_FALSE(Player->Playing);
    EXPECT_EQ(Player->WaveOut, nullptr);
    EXPECT_TRUE(stream.Reads.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Refusals, AudioRefusalTest, testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AudioPlayTest, ReportsNotOfItsOwnBuffersAreIgnored) {
    TRampStream stream(Mono16, 2, 0, 44100);
    NextDeviceFile("foreign");
    ASSERT_TRUE(Player->Play(&Owner, &stream, 0, 20000));
    // It carries the flags of a finished buffer and the right device number; only its address
    // tells that it is not the player's.
    TWaveHeader stranger;
    stranger.Flags = whDone | whPrepared;
    stranger.Device = Player->WaveOut->Generation();
    Player->BufferDone(&stranger, stranger.Device);
    // Play filled all eight buffers, and no report has been handled yet.
    EXPECT_EQ(stream.Reads.size(), 8u);
    EXPECT_EQ(stranger.Flags, whDone | whPrepared);

    // Its own buffer, but named with another device than the one it was prepared on.
    bool misdirected = false;
    Owner.OnDone = [&](TWaveHeader* header, uint64_t device) {
        if (!misdirected) {
            misdirected = true;
            // The wrong device number must leave the count at 8. The correct report that follows
            // then brings the ninth read, as 20000 samples need twenty.
            Player->BufferDone(header, device + 1);
            EXPECT_EQ(stream.Reads.size(), 8u);
        }
        Player->BufferDone(header, device);
    };
    ASSERT_TRUE(WaitUntil([&] { return misdirected; }));
    EXPECT_EQ(stream.Reads.size(), 9u);
}

// The owner made a new player while the reports of the old one's buffers were still on their way:
// blocks the old one freed may be the new one's now, at the same addresses.
TEST_F(AudioPlayTest, ReportsOfAPlayerGoneDoNotReachItsSuccessorsBuffers) {
    TRampStream stream(Mono16, 2, 0, 44100);
    NextDeviceFile("gone");
    ASSERT_TRUE(Player->Play(&Owner, &stream, 0, 44100));
    ASSERT_TRUE(WaitUntil([&] { return Owner.Reports.size() >= 1; }));
    // The old player goes while most of its buffers are still unreported. Their reports now reach
    // the new player through the handler from SetUp, and taking one for its own would upset the
    // reads checked below.
    Player = std::make_unique<TAudioPlay>();
    const size_t oldReads = stream.Reads.size();

    const std::string played = PlayThrough(stream, 1000, 5000);
    const std::vector<TRead> newReads(stream.Reads.begin() + std::ptrdiff_t(oldReads), stream.Reads.end());
    EXPECT_EQ(newReads, Chunks(1000, 5000, 1024));
    EXPECT_TRUE(Heard(played, '\0') == stream.Bytes(1000, 5000)) << "the new player played other bytes";
}

}  // namespace
