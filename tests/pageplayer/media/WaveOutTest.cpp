/*
 * Plays buffers through TWaveOut with the disk driver, so that the sound lands in a file the tests
 * can read back. Queue prepares and writes buffers of recognizable bytes, and a TReportSink
 * collects the notices that they came back. Those notices arrive through the Qt event loop, so a
 * test has to spin or process events before it looks at them. The fixture's tests follow the
 * buffers through pause, restart, reset, close and reopen, and a parameterized suite checks which
 * formats open.
 */
#include "pageplayer/media/WaveOut.h"

#include "tests/pageplayer/media/DiskAudio.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <array>
#include <memory>
#include <ostream>

using namespace disk_audio;
using namespace std::chrono_literals;

namespace {

const TWaveFormat Mono16 = Pcm(1, 22050, 16);
// 22050 samples a second, one channel, two bytes each.
constexpr size_t Mono16BytesPerSecond = 44100;

// Bytes that are never silence, different for every buffer.
std::string Pattern(int seed, size_t length) {
    std::string bytes(length, '\0');
    // The remainder lies in 0 to 254 and the added 1 moves it to 1 to 255, so a zero in the device
    // file is silence and not data. The 7 * i term repeats after 255 bytes, and i / 255 shifts it
    // at each repeat. Seed 1 starts with 32, seed 2 with 63.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = char(1 + (size_t(seed) * 31 + i * 7 + i / 255) % 255);
    return bytes;
}

// The header points into Bytes and back at the TBuffer, and the device works with the header's
// address. A buffer must therefore stay where it is, which is why Queue allocates them one by one
// and the vector moves just the pointers.
struct TBuffer {
    std::string Bytes;
    TWaveHeader Header;
};

// Buffers of these lengths, each prepared and queued on the device.
std::vector<std::unique_ptr<TBuffer>> Queue(TWaveOut& device, std::initializer_list<size_t> lengths) {
    std::vector<std::unique_ptr<TBuffer>> buffers;
    for (size_t length : lengths) {
        auto buffer = std::make_unique<TBuffer>();
        buffer->Bytes = Pattern(int(buffers.size()) + 1, length);
        buffer->Header.Data = buffer->Bytes.data();
        buffer->Header.Length = uint32_t(length);
        buffer->Header.User = buffer.get();
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(device.Prepare(buffer->Header));
        EXPECT_TRUE(device.Write(buffer->Header));
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

bool IsBack(const TWaveHeader& header) { return (header.Flags & whDone) && !(header.Flags & whInQueue); }

class WaveOutTest : public testing::Test {
protected:
    void SetUp() override { UseDiskDriver(); }

    // Every buffer came back once, in the order queued, reported on this thread by this device.
    void ExpectReportedInOrder(const std::vector<std::unique_ptr<TBuffer>>& buffers, uint64_t device) {
        // A wrong count ends this helper before Reports is read past its end. The calling test
        // goes on.
        ASSERT_EQ(Sink.Reports.size(), buffers.size());
        for (size_t i = 0; i < buffers.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Sink.Reports[i].Header, &buffers[i]->Header);
            EXPECT_EQ(Sink.Reports[i].Device, device);
            EXPECT_EQ(Sink.Reports[i].Thread, QThread::currentThread());
            EXPECT_TRUE(IsBack(buffers[i]->Header));
            EXPECT_EQ(buffers[i]->Header.Device, device);
        }
    }

    // Declared first, so that it outlives the device: reports still posted at the end are dropped.
    TReportSink Sink;
    TWaveOut Device;
};

TEST_F(WaveOutTest, PauseHoldsQueuedBuffersAndRestartPlaysThemBackToBackInOrder) {
    const std::string path = NextDeviceFile("order");
    ASSERT_TRUE(Device.Open(Mono16, &Sink));
    Device.Pause();
    // The buffers hold 8410 bytes together, so the wait below asks for more than 25230 bytes of
    // output. The empty second buffer has nothing to play but must still come back in its turn.
    const auto buffers = Queue(Device, {3000, 0, 1000, 4410});
    std::string all;
    for (const auto& buffer : buffers)
        all += buffer->Bytes;

    // Silence for longer than the buffers last, and none comes back.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(path).size() > 3 * all.size(); }));
    EXPECT_TRUE(Sink.Reports.empty());
    EXPECT_EQ(Heard(ReadFile(path), '\0'), "");
    for (const auto& buffer : buffers)
        EXPECT_TRUE(buffer->Header.Flags & whInQueue);

    Device.Restart();
    ASSERT_TRUE(WaitUntil([&] { return Sink.Reports.size() == buffers.size(); }));
    ExpectReportedInOrder(buffers, Device.Generation());
    for (const auto& buffer : buffers)
        EXPECT_TRUE(Device.Unprepare(buffer->Header));
    Device.Close();
    EXPECT_EQ(Heard(ReadFile(path), '\0'), all);
}

TEST_F(WaveOutTest, ResetStopsAtOnceAndGivesBackEveryQueuedBuffer) {
    const std::string path = NextDeviceFile("reset");
    ASSERT_TRUE(Device.Open(Mono16, &Sink));
    // 11025 bytes, a quarter of a second, so the four buffers last one second.
    const size_t quarterSecond = Mono16BytesPerSecond / 4;
    const auto buffers = Queue(Device, {quarterSecond, quarterSecond, quarterSecond, quarterSecond});
    Spin(100ms);  // the first is playing

    Device.Reset();
    // The flags are already settled when Reset returns, although the reports have yet to be
    // delivered.
    for (const auto& buffer : buffers)
        EXPECT_TRUE(IsBack(buffer->Header));
    EXPECT_TRUE(Sink.Reports.empty());  // reported later, never inside the call
    QCoreApplication::processEvents();
    ExpectReportedInOrder(buffers, Device.Generation());

    // Longer than the rest of the first and all of the second would take.
    Spin(600ms);
    Device.Close();
    const std::string heard = Heard(ReadFile(path), '\0');
    EXPECT_FALSE(heard.empty());
    EXPECT_LT(heard.size(), buffers[0]->Bytes.size());
    EXPECT_TRUE(buffers[0]->Bytes.starts_with(heard));
}

TEST_F(WaveOutTest, BufferBackAfterCloseIsKnownAsAClosedDevicesBuffer) {
    NextDeviceFile("closed");
    ASSERT_TRUE(Device.Open(Mono16, &Sink));
    // Kept because Close sets the generation to 0, and the late reports are told apart by this
    // number.
    const uint64_t closed = Device.Generation();
    const auto buffers = Queue(Device, {Mono16BytesPerSecond, Mono16BytesPerSecond});
    Device.Close();
    EXPECT_FALSE(Device.IsOpen());
    EXPECT_EQ(Device.Generation(), 0u);
    for (const auto& buffer : buffers)
        EXPECT_TRUE(IsBack(buffer->Header));

    NextDeviceFile("reopened");
    ASSERT_TRUE(Device.Open(Mono16, &Sink));
    EXPECT_NE(Device.Generation(), closed);
    // The event loop first runs here, with the device already open again, so the reports of the
    // closed device reach a sink that now serves a new one. They must still carry the old
    // generation.
    ASSERT_TRUE(WaitUntil([&] { return Sink.Reports.size() == buffers.size(); }));
    ExpectReportedInOrder(buffers, closed);
    for (const auto& buffer : buffers) {
        EXPECT_NE(buffer->Header.Device, Device.Generation());
        // The header still names the closed generation, so the reopened device refuses it and
        // leaves whPrepared set.
        EXPECT_FALSE(Device.Unprepare(buffer->Header));
        EXPECT_FALSE(Device.Write(buffer->Header));
        EXPECT_TRUE(buffer->Header.Flags & whPrepared);
    }
    // Prepared anew, it plays here.
    EXPECT_TRUE(Device.Prepare(buffers[0]->Header));
    EXPECT_TRUE(Device.Write(buffers[0]->Header));
    Device.Close();  // before the buffer goes
}

// A queued buffer is linked into the device's queue: queueing it twice would loop the queue, and
// unpreparing it would let the caller free what the audio thread still reads.
TEST_F(WaveOutTest, QueuedBufferIsNeitherQueuedAgainNorUnprepared) {
    NextDeviceFile("queued");
    ASSERT_TRUE(Device.Open(Mono16, &Sink));
    // Paused, so that the buffer is still in the queue while the refusals below are tried.
    Device.Pause();
    const auto buffers = Queue(Device, {100});
    TWaveHeader& header = buffers[0]->Header;
    EXPECT_FALSE(Device.Write(header));
    EXPECT_FALSE(Device.Unprepare(header));
    EXPECT_FALSE(Device.Prepare(header));
    // Sets just the data and the length, so whPrepared is missing.
    TWaveHeader unprepared{buffers[0]->Bytes.data(), 100};
    EXPECT_FALSE(Device.Write(unprepared));
    Device.Reset();
    QCoreApplication::processEvents();
    // One buffer and one report, so the refused Write did not queue it a second time.
    ExpectReportedInOrder(buffers, Device.Generation());
}

TEST_F(WaveOutTest, ReceiverGoneBeforeTheReportIsNotReached) {
    NextDeviceFile("gone");
    auto receiver = std::make_unique<TReportSink>();
    ASSERT_TRUE(Device.Open(Mono16, receiver.get()));
    const auto buffers = Queue(Device, {2000, 2000});
    // The receiver goes while the device is still open with its address, and reports may be under
    // way.
    receiver.reset();
    // The buffers still come back; only nobody hears of it.
    EXPECT_TRUE(WaitUntil([&] { return IsBack(buffers[1]->Header); }));
    EXPECT_TRUE(IsBack(buffers[0]->Header));
}

size_t OpenFiles() {
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // The count includes the two dot entries and the descriptor of the directory being read.
        // Both calls count them alike, so the comparison holds.
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

TEST_F(WaveOutTest, ManyDevicesOpenAndCloseInARow) {
    const size_t filesBefore = OpenFiles();
    std::vector<std::unique_ptr<TBuffer>> all;
    for (int i = 0; i < 20; ++i) {
        NextDeviceFile("many");
        ASSERT_TRUE(Device.Open(Mono16, &Sink));
        for (auto& buffer : Queue(Device, {4000, 4000}))
            all.push_back(std::move(buffer));
        // Every second device gets 10 ms to start playing, so Close meets running devices as well
        // as ones just opened.
        if (i % 2)
            Spin(10ms);
        Device.Close();
    }
    EXPECT_EQ(OpenFiles(), filesBefore);
    // All 40 buffers are kept until here, so no two share a header address and a report can be
    // matched to its buffer.
    ASSERT_TRUE(WaitUntil([&] { return Sink.Reports.size() == all.size(); }));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(Sink.Reports[i].Header, &all[i]->Header);
}

struct TFormatCase {
    const char* Name;
    TWaveFormat Format;
    bool Opens;
};

void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.Name; }

// The rates next to MinWaveRate and MaxWaveRate pin both limits from outside. 0x80000000 is
// negative as a signed 32-bit number, where a check against the maximum alone would let it
// through.
const TFormatCase FormatCases[] = {
    {"Mono8At11025", Pcm(1, 11025, 8), true},
    {"Stereo16At44100", Pcm(2, 44100, 16), true},
    {"Mono16AtAnOddRate", Pcm(1, 22254, 16), true},
    {"Stereo8At8000", Pcm(2, 8000, 8), true},
    {"NotPcm", Pcm(1, 22050, 16, 2), false},
    {"NoTag", Pcm(1, 22050, 16, 0), false},
    {"NoChannels", Pcm(0, 22050, 16), false},
    {"ThreeChannels", Pcm(3, 22050, 16), false},
    {"NoBits", Pcm(1, 22050, 0), false},
    {"TwelveBits", Pcm(1, 22050, 12), false},
    {"TwentyFourBits", Pcm(1, 22050, 24), false},
    {"NoRate", Pcm(1, 0, 16), false},
    {"RateBelowAnyPlayer", Pcm(1, MinWaveRate - 1, 16), false},
    {"RatePastAnyConverter", Pcm(1, MaxWaveRate + 1, 16), false},
    {"RatePastTheSignedRange", Pcm(1, 0x80000000u, 8), false},
};

class WaveFormatTest : public testing::TestWithParam<TFormatCase> {
protected:
    void SetUp() override { UseDiskDriver(); }
};

TEST_P(WaveFormatTest, OpensOnlyPlayablePcm) {
    NextDeviceFile("format");
    TReportSink sink;
    TWaveOut device;
    EXPECT_EQ(device.Open(GetParam().Format, &sink), GetParam().Opens);
    EXPECT_EQ(device.IsOpen(), GetParam().Opens);
    EXPECT_EQ(device.Generation() != 0, GetParam().Opens);
    TWaveHeader header;
    // An empty header is enough here, since the result depends on whether the device is open.
    EXPECT_EQ(device.Prepare(header), GetParam().Opens);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveFormatTest, testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
