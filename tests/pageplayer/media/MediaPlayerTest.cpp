/*
 * Plays sounds whose samples are known through TMediaPlayer and compares them with the bytes that
 * SDL's disk driver wrote for the device. A test usually opens a file, takes the device file's
 * length as a mark, calls Play, and then waits until the expected bytes turn up behind the mark.
 * The device also writes zeros while nothing plays, so the growing file serves as a clock for
 * checking silence. Files that cannot be played must raise EMediaError and leave the player
 * closed. DeviceFile has to run before the first player opens anything, since it chooses the
 * driver and the output file.
 */
#include "pageplayer/media/MediaPlayer.h"

#include "tests/pageplayer/media/DiskAudio.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <SDL_thread.h>

#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace disk_audio;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// 44100 frames of two 16-bit channels make 176400 bytes. Lengths of the device file are turned
// into time with it: a quarter of it is a quarter second of sound.
constexpr size_t BytesPerSecond = 44100 * 4;

// The mixer opens once per process, at the first file opened: every test of this process hears
// the same device file, each from the point where it starts.
const std::string& DeviceFile() {
    // Runs once, at the first call, and sets the environment that SDL reads when the mixer opens.
    // Later calls only return the path.
    static const std::string path = [] {
        UseDiskDriver();
        return NextDeviceFile("mixer");
    }();
    return path;
}

// Writes the lowest byte first, as RIFF files store numbers: 44100 is 0xAC44, so four bytes give
// 44 AC 00 00.
std::string Little(uint32_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// 44.1 kHz 16-bit stereo samples in which no byte is silence and no stretch repeats, so any part
// of a few bytes is found only where it was played.
std::string Samples(int seed, double seconds) {
    // The length is cut to whole frames of 4 bytes before it is scaled, so no frame is split: 0.25
    // seconds give 11025 frames, 44100 bytes.
    std::string bytes(size_t(seconds * 44100) * 4, '\0');
    // The state must not be zero, because the shifts and xors below would then give zero forever.
    // Different seeds start at different states, so that clips can be told apart in the device
    // file.
    uint32_t state = 2463534242u + uint32_t(seed) * 7919u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The remainder is 0 to 254, so the byte is 1 to 255. A zero at either end of a clip would
        // be trimmed by Heard as silence, and the lengths would not match.
        byte = char(1 + state % 255);
    }
    return bytes;
}

// Builds a PCM file with the rate, width and channels the expected device bytes have, so the
// samples can be looked for as they stand.
std::string Wave(const std::string& samples) {
    const std::string format = Little(1, 2) + Little(2, 2) + Little(44100, 4) + Little(BytesPerSecond, 4) +
                               Little(4, 2) + Little(16, 2);
    // The format part is 16 bytes, as its size field says. The outer size counts all that follows
    // it, from "WAVE" on: 36 bytes plus the samples.
    const std::string body = "WAVEfmt "s + Little(16, 4) + format + "data" + Little(uint32_t(samples.size()), 4) + samples;
    return "RIFF" + Little(uint32_t(body.size()), 4) + body;
}

// Writes the highest byte first, as MIDI files store numbers: 96 in two bytes is 00 60.
std::string Big(uint32_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// Three piano notes of a quarter second each, at 120 beats a minute and 96 ticks a beat.
std::string Tune() {
    // The tempo event holds 0x07A120 = 500000 microseconds a beat, and the program change picks
    // instrument 0. The s suffix matters: a plain literal would end at its first zero byte.
    std::string events = "\x00\xFF\x51\x03\x07\xA1\x20\x00\xC0\x00"s;
    // Each note is released 0x30 = 48 ticks after it starts. That is half a beat of 96 ticks, at
    // half a second a beat, so 0.25 seconds.
    for (char key : {'\x3C', '\x40', '\x43'})
        events += "\x00\x90"s + key + "\x64" + "\x30\x80"s + key + "\x40";
    // End of Track takes exactly four bytes, which the malformed tune leaves off.
    events += "\x00\xFF\x2F\x00"s;
    return "MThd"s + Big(6, 4) + Big(0, 2) + Big(1, 2) + Big(96, 2) + "MTrk" + Big(uint32_t(events.size()), 4) + events;
}

// Gives each test a folder of its own, so file names may repeat between tests, while the device
// file goes on growing from test to test.
class MediaPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        DeviceFile();
        ASSERT_TRUE(Folder.isValid());
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = Folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Also used on a player that already has a file open, with no Close in between. A failed
    // assertion leaves only this helper, not the test that called it.
    void OpenFile(TMediaPlayer& player, const std::string& path) {
        player.SetFileName(path);
        player.Open();
        ASSERT_TRUE(player.IsOpen());
    }

    // How much the device has played so far.
    size_t Mark() const {
        // Before the device has been opened there may be no file yet; that counts as nothing
        // played.
        struct stat info {};
        return ::stat(DeviceFile().c_str(), &info) == 0 ? size_t(info.st_size) : 0;
    }

    // What the device played since the mark.
    std::string Since(size_t mark) const {
        std::ifstream file(DeviceFile(), std::ios::binary);
        file.seekg(std::streamoff(mark));
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    static bool Contains(const std::string& played, const std::string& part) {
        return played.find(part) != std::string::npos;
    }

    // Waits until the device has played this part, and this much after it.
    bool WaitForPlayed(size_t mark, const std::string& part, size_t after = 0) {
        // Reads the device file again on each round, until the part is found or WaitUntil gives up
        // after its ten seconds. The extra length lets sound that should not follow show itself:
        // for a 44100-byte clip and the same amount after it, the file must reach a quarter second
        // past the clip's end.
        return WaitUntil([&] {
            const std::string played = Since(mark);
            const size_t at = played.find(part);
            return at != std::string::npos && played.size() >= at + part.size() + after;
        });
    }

    QTemporaryDir Folder;
};

TEST_F(MediaPlayerTest, ClipPlaysExactlyItsSamplesOnce) {
    const std::string samples = Samples(1, 0.25);
    TMediaPlayer player;
    OpenFile(player, WriteFile("clip.wav", Wave(samples)));
    EXPECT_EQ(player.FileName(), Folder.filePath("clip.wav").toStdString());
    const size_t mark = Mark();
    player.Play();
    // The wait after the clip is as long as the clip, so a second playing would make the heard
    // part longer than the samples.
    ASSERT_TRUE(WaitForPlayed(mark, samples, BytesPerSecond / 4));
    const std::string heard = Heard(Since(mark), '\0');
    EXPECT_EQ(heard.size(), samples.size());
    EXPECT_TRUE(heard == samples);
}

TEST_F(MediaPlayerTest, PlayReturnsAtOnceAndPlaysOn) {
    const std::string samples = Samples(2, 1.0);
    // The last 4096 bytes, about 23 ms, stand for the clip's end: finding them means that a
    // playing ran to its end.
    const std::string ending = samples.substr(samples.size() - 4096);
    TMediaPlayer player;
    OpenFile(player, WriteFile("long.wav", Wave(samples)));
    const size_t mark = Mark();
    player.Play();
    // The device plays in real time: a second of sound cannot have been played yet.
    EXPECT_FALSE(Contains(Since(mark), ending));
    EXPECT_TRUE(WaitForPlayed(mark, samples));
}

TEST_F(MediaPlayerTest, PlayAgainStartsOver) {
    const std::string samples = Samples(3, 0.5);
    const std::string opening = samples.substr(0, 8192);
    TMediaPlayer player;
    OpenFile(player, WriteFile("again.wav", Wave(samples)));
    const size_t mark = Mark();
    player.Play();
    // At least 16384 bytes, about 93 ms of the half second, are out before Play is called again,
    // so the first playing is cut in its middle.
    ASSERT_TRUE(WaitForPlayed(mark, opening, 8192));
    player.Play();
    ASSERT_TRUE(WaitForPlayed(mark, samples, 8192));
    const std::string heard = Heard(Since(mark), '\0');
    ASSERT_GT(heard.size(), samples.size());
    // The heard sound is the cut start followed by the whole clip, so the clip must fill its tail
    // exactly. The ending may be found only there; an earlier place would mean the first playing
    // reached its end.
    EXPECT_TRUE(heard.compare(heard.size() - samples.size(), samples.size(), samples) == 0);
    EXPECT_EQ(heard.find(samples.substr(samples.size() - 4096)), heard.size() - 4096) << "the first play ran on";
}

TEST_F(MediaPlayerTest, SecondOpenReplacesTheFirst) {
    const std::string first = Samples(4, 1.0);
    const std::string second = Samples(5, 0.25);
    TMediaPlayer player;
    OpenFile(player, WriteFile("first.wav", Wave(first)));
    const size_t mark = Mark();
    player.Play();
    ASSERT_TRUE(WaitForPlayed(mark, first.substr(0, 8192)));
    OpenFile(player, WriteFile("second.wav", Wave(second)));
    player.Play();
    ASSERT_TRUE(WaitForPlayed(mark, second, BytesPerSecond / 2));
    const std::string heard = Heard(Since(mark), '\0');
    // The size is checked first because the subtraction would wrap round on a shorter result. A
    // first clip still sounding underneath would change the mixed bytes, and the comparison would
    // fail.
    EXPECT_TRUE(heard.size() >= second.size() && heard.compare(heard.size() - second.size(), second.size(), second) == 0);
    EXPECT_FALSE(Contains(heard, first.substr(first.size() - 4096)));
}

// Closing the player and destroying it must have the same effect, so one body runs both ways, each
// with a new player and a mark of its own.
TEST_F(MediaPlayerTest, CloseAndDestructionSilence) {
    const std::string samples = Samples(6, 1.0);
    const std::string path = WriteFile("stopped.wav", Wave(samples));
    const std::string ending = samples.substr(samples.size() - 4096);
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto player = std::make_unique<TMediaPlayer>();
        OpenFile(*player, path);
        const size_t mark = Mark();
        player->Play();
        ASSERT_TRUE(WaitForPlayed(mark, samples.substr(0, 8192)));
        if (destroy) {
            player.reset();
        } else {
            player->Close();
            EXPECT_FALSE(player->IsOpen());
            player->Play();  // nothing open: nothing to play
        }
        // What the device had taken before the stop still comes out; then silence.
        Spin(150ms);
        const size_t quiet = Mark();
        // A whole second of the device's output is waited for, as long as the entire clip, so a
        // clip that was still running would be heard in it. The older mark then shows that the
        // clip's end never came out.
        ASSERT_TRUE(WaitUntil([&] { return Since(quiet).size() >= BytesPerSecond; }));
        EXPECT_TRUE(Heard(Since(quiet), '\0').empty());
        EXPECT_FALSE(Contains(Since(mark), ending));
    }
}

TEST_F(MediaPlayerTest, TwoPlayersPlayTogether) {
    const std::string longer = Samples(7, 1.0);
    // Kept short so that it is over well before the longer clip's last quarter second. While both
    // sound their samples are added, and the longer clip's bytes cannot be found.
    const std::string shorter = Samples(8, 0.1);
    TMediaPlayer first, second;
    OpenFile(first, WriteFile("longer.wav", Wave(longer)));
    OpenFile(second, WriteFile("shorter.wav", Wave(shorter)));
    const size_t mark = Mark();
    first.Play();
    ASSERT_TRUE(WaitForPlayed(mark, longer.substr(0, 8192)));
    second.Play();
    second.Close();
    // The other player's clip was neither stopped nor restarted: its end is heard untouched.
    ASSERT_TRUE(WaitForPlayed(mark, longer.substr(longer.size() - 44100), 8192));
}

// The same tune in a RIFF MIDI wrapper, as .rmi files hold it.
std::string Wrapped(const std::string& tune) {
    // The tune is 60 bytes, an even length, so the data chunk needs no padding byte. The outer
    // size covers "RMID", the chunk's 8-byte head and the tune.
    const std::string chunks = "RMIDdata"s + Little(uint32_t(tune.size()), 4) + tune;
    return "RIFF" + Little(uint32_t(chunks.size()), 4) + chunks;
}

TEST_F(MediaPlayerTest, MidiPlaysThroughTheSoundFont) {
    for (const auto& [name, bytes] : {std::pair("Page1.MID", Tune()), std::pair("Page2.rmi", Wrapped(Tune()))}) {
        SCOPED_TRACE(name);
        TMediaPlayer player;
        OpenFile(player, WriteFile(name, bytes));
        const size_t mark = Mark();
        player.Play();
        // The synthesizer's samples are not known here, so the test only tells sound from silence.
        // The player is closed at the first sound, while most of the 0.75-second tune is still to
        // come.
        EXPECT_TRUE(WaitUntil([&] { return !Heard(Since(mark), '\0').empty(); }));
        player.Close();
        Spin(150ms);
        const size_t quiet = Mark();
        ASSERT_TRUE(WaitUntil([&] { return Since(quiet).size() >= BytesPerSecond / 2; }));
        EXPECT_TRUE(Heard(Since(quiet), '\0').empty());
    }
}

TEST_F(MediaPlayerTest, MalformedMidiIsRefusedAndPlaysNothing) {
    std::string tune = Tune();
    tune.resize(tune.size() - 4);  // no End of Track, and the track's length runs past the file
    TMediaPlayer player;
    // A good tune is opened first, so that the failing Open has something to close.
    OpenFile(player, WriteFile("good.mid", Tune()));
    player.SetFileName(WriteFile("broken.mid", tune));
    try {
        player.Open();
        ADD_FAILURE() << "opened";
    } catch (const EMediaError& error) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves the rest free.
        EXPECT_EQ(error.Message().rfind("Invalid MIDI file: ", 0), 0u) << error.Message();
    }
    // The tune open before is closed, and Play has nothing to play.
    EXPECT_FALSE(player.IsOpen());
    const size_t mark = Mark();
    player.Play();
    // Asks the mixer directly, before a quarter second of output is checked for sound.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Since(mark).size() >= BytesPerSecond / 4; }));
    EXPECT_TRUE(Heard(Since(mark), '\0').empty());
}

// A case makes its file only when the test runs, because the folder belongs to the test's fixture.
// The path it returns need not exist.
struct TBadFile {
    const char* Name;
    std::function<std::string(const QTemporaryDir&)> Make;  // the path to open
};

void PrintTo(const TBadFile& value, std::ostream* out) { *out << value.Name; }

std::string Path(const QTemporaryDir& folder, const char* name) {
    return folder.filePath(name).toStdString();
}

std::string Written(const QTemporaryDir& folder, const char* name, const std::string& bytes) {
    const std::string path = Path(folder, name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Opening a FIFO to read normally waits until somebody opens it to write. No one does here, so a
// player that simply opened the path would hang.
std::string Fifo(const QTemporaryDir& folder, const char* name) {
    const std::string path = Path(folder, name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Adds the parameter to the plain fixture, so that the refusal cases share its folder and device
// set-up.
class MediaPlayerRefuses : public MediaPlayerTest, public testing::WithParamInterface<TBadFile> {};

TEST_P(MediaPlayerRefuses, WithAnErrorAndWithoutHanging) {
    const std::string path = GetParam().Make(Folder);
    TMediaPlayer player;
    player.SetFileName(path);
    // Open runs on another thread so that the test can stop waiting after five seconds. The
    // message stays empty when Open returns normally, which is reported below as a failure; other
    // exception types come out of get().
    auto opening = std::async(std::launch::async, [&] {
        std::string message;
        try {
            player.Open();
        } catch (const EMediaError& error) {
            message = error.Message();
        }
        // SDL keeps its error text per thread; this thread ends here.
        SDL_TLSCleanup();
        return message;
    });
    if (opening.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "Open hangs";
        // A writer that comes and goes lets a reader stuck on a FIFO go on.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    const std::string message = opening.get();
    EXPECT_FALSE(message.empty()) << "opened";
    EXPECT_FALSE(player.IsOpen());
}

// The cases range from paths with nothing behind them to content that does not fit its name.
// CutWave keeps 30 bytes: the 12-byte RIFF head, the 8-byte chunk head and only 10 of the 16
// format bytes.
INSTANTIATE_TEST_SUITE_P(BadFiles, MediaPlayerRefuses, testing::Values(
    TBadFile{"Missing", [](const QTemporaryDir& f) { return Path(f, "missing.wav"); }},
    TBadFile{"MissingMidi", [](const QTemporaryDir& f) { return Path(f, "missing.mid"); }},
    TBadFile{"NoName", [](const QTemporaryDir&) { return std::string(); }},
    TBadFile{"Folder", [](const QTemporaryDir& f) { return f.path().toStdString(); }},
    TBadFile{"FifoClip", [](const QTemporaryDir& f) { return Fifo(f, "pipe.wav"); }},
    TBadFile{"FifoMidi", [](const QTemporaryDir& f) { return Fifo(f, "pipe.mid"); }},
    TBadFile{"GarbageClip", [](const QTemporaryDir& f) { return Written(f, "garbage.wav", Samples(9, 0.1)); }},
    TBadFile{"EmptyClip", [](const QTemporaryDir& f) { return Written(f, "empty.wav", ""); }},
    TBadFile{"MidiUnderAClipsName", [](const QTemporaryDir& f) { return Written(f, "tune.wav", Tune()); }},
    TBadFile{"GarbageMidi", [](const QTemporaryDir& f) { return Written(f, "garbage.rmi", Samples(9, 0.1)); }},
    TBadFile{"CutWave", [](const QTemporaryDir& f) { return Written(f, "cut.wav", Wave(Samples(9, 0.1)).substr(0, 30)); }}),
    [](const testing::TestParamInfo<TBadFile>& info) { return std::string(info.param.Name); });

// Its own process under ctest: a mixer already open cannot show it.
TEST_F(MediaPlayerTest, AudioDeviceThatFailsRaisesSdlsError) {
    // The query gives zero only while the mixer is closed. Once it is open, a changed driver name
    // would have no effect.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr))
        GTEST_SKIP() << "the mixer of this process is open already";
    TMediaPlayer player;
    player.SetFileName(WriteFile("clip.wav", Wave(Samples(10, 0.1))));
    // Overrides the disk driver that SetUp chose; the output file's name stays set for the second
    // attempt.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    try {
        player.Open();
        ADD_FAILURE() << "opened";
    } catch (const EMediaError& error) {
        // The error text is kept per thread, so Open is called on this thread and the two texts
        // can be compared.
        EXPECT_EQ(error.Message(), SDL_GetError());
        EXPECT_FALSE(error.Message().empty());
    }
    EXPECT_FALSE(player.IsOpen());
    // The device is tried again at the next file opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The player still has its file name after the failure, so Open is enough, without another
    // SetFileName.
    player.Open();
    EXPECT_TRUE(player.IsOpen());
}

}  // namespace
