// pagetool film and frame over films that ffmpeg makes here.

#include "pageplayer/tools/FilmTool.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using films::fs::path;

// The film has 12 frames at 15 per second, which is 0.8 seconds, and the sound is cut to the same
// 0.8 seconds.
TEST(FilmTool, ListsTheStreamNumbersThePlayerUses) {
    const path film = films::Film("info", {"-c:v", "mjpeg", "-r", "15", "-frames:v", "12"},
                                  {"-c:a", "adpcm_ima_wav", "-ar", "11025", "-t", "0.8"}, 2);
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    std::ostringstream out, err;
    // Everything before AudioLength is compared as one text, so the order and spelling of the
    // fields count. FramePeriod 67 is 1000 / 15 = 66.67 rounded to whole milliseconds, and
    // SampleSize 4 is 2 channels of 16 bits in bytes.
    EXPECT_EQ(RunFilmInfo(film.string(), out, err), 0) << err.str();
    // IMA ADPCM plays as 16-bit PCM: the fields after the stored format tag (17) describe that.
    EXPECT_EQ(out.str().substr(0, out.str().find("AudioLength")),
              "FrameCount: 12\nFrameWidth: 64\nFrameHeight: 48\nScale: 1\nRate: 15\nStart: 0\nFramePeriod: 67\n"
              "Codec: mjpeg\nAudioFormat: 17\nChannels: 2\nSamplesPerSec: 11025\nBitsPerSample: 16\n"
              "SampleSize: 4\nAudioStart: 0\n");
    EXPECT_NE(out.str().find("AudioLength: "), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

TEST(FilmTool, WritesTheFrameAsShownAndRefusesWhatCannotBeShown) {
    // The key frame interval of 10 asked for with -g puts frame 17 between key frames, so its
    // picture builds on frames before it.
    const path film = films::Film("frames", {"-c:v", "cinepak", "-g", "10", "-frames:v", "30"});
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    const path png = films::Folder() / "frame17.png";
    std::ostringstream err;
    ASSERT_EQ(RunFilmFrame(film.string(), 17, png.string(), err), 0) << err.str();
    // Read back by ffmpeg's own PNG decoder: the picture shows frame 17.
    const path raw = films::Folder() / "frame17.bgra";
    ASSERT_EQ(films::RunFfmpeg({"-i", png.string(), "-f", "rawvideo", "-pix_fmt", "bgra", raw.string()}), 0);
    const std::string pixels = films::ReadBytes(raw);
    // FrameCode gets a bare pointer, so the size, at 4 bytes a pixel, has to be right before it
    // reads.
    ASSERT_EQ(pixels.size(), size_t(films::Width * films::Height * 4));
    EXPECT_EQ(films::FrameCode(reinterpret_cast<const uint8_t*>(pixels.data()), films::Width, films::Height), 17);

    const path garbage = films::WriteBytes("garbage.avi", "RIFF and then nothing of a film");
    // Says follows the file name directly in the message. The film has 30 frames counted from 0,
    // so 30 is the first number past the end. The text for the absent file stops before the
    // system's reason.
    struct {
        std::string File;
        int64_t Frame;
        std::string Says;
    } const refusals[] = {
        {film.string(), 30, ": no frame 30; the frames are 0 to 29\n"},
        {garbage.string(), 0, ": not an AVI file\n"},
        {(films::Folder() / "absent.avi").string(), 0, ": cannot open the file: "},
    };
    for (const auto& r : refusals) {
        std::ostringstream why;
        const path out = films::Folder() / "refused.png";
        EXPECT_EQ(RunFilmFrame(r.File, r.Frame, out.string(), why), 1) << r.File;
        EXPECT_NE(why.str().find(r.File + r.Says), std::string::npos) << why.str();
        EXPECT_FALSE(films::fs::exists(out));
        std::ostringstream info, infoWhy;
        // Frame 0 marks the rows where the file itself is at fault. The row with frame 30 names a
        // good film, which RunFilmInfo would accept.
        if (r.Frame == 0) {
            EXPECT_EQ(RunFilmInfo(r.File, info, infoWhy), 1);
            EXPECT_EQ(info.str(), "");
            EXPECT_NE(infoWhy.str().find(r.File + r.Says), std::string::npos) << infoWhy.str();
        }
    }
}

}  // namespace
