// Frames decoded ahead on their own thread are the frames the stream gives, whatever the order of
// wishes and reads, and going away while a decode runs is safe.

#include "pageplayer/media/FrameAhead.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(FrameAhead, GivesTheStreamsFramesWhateverWasWished) {
    const films::fs::path path = films::Film("ahead", {"-c:v", "cinepak", "-g", "10"});
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the film";
    auto film = TAviFile::Open(path.string());
    ASSERT_TRUE(film);
    TFrameAhead frames(*film->Video());
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int32_t n = int32_t(random() % films::Frames);
        // Most wishes are the frame read next, as in playing; some are not, some are never read.
        if (random() % 4 != 0)
            frames.DecodeAhead(n);
        if (random() % 8 == 0)
            frames.DecodeAhead(int32_t(random() % films::Frames));
        const TFrameImage* frame = frames.Frame(n);
        ASSERT_NE(frame, nullptr) << n;
        ASSERT_EQ(frame->Width, films::Width);
        EXPECT_EQ(films::FrameCode(frame->Pixels.data(), frame->Width, frame->Height), n) << "round " << round;
    }
    EXPECT_EQ(frames.Frame(films::Frames), nullptr);
    frames.DecodeAhead(films::Frames + 5);  // no such frame: nothing comes of it
    EXPECT_NE(frames.Frame(3), nullptr);
    frames.DecodeAhead(29);  // still decoding, perhaps, when it goes
}

}  // namespace
