// Which coded frames stand alone, read from the bitstream of films ffmpeg made with a key frame
// every 10 frames.

#include "pageplayer/media/AviDemuxer.h"
#include "pageplayer/media/AviKeyFrame.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <gtest/gtest.h>

namespace {

// For each frame of the film: whether check says it stands alone, and what the index flags say.
template <typename Check>
void StandAlone(const std::filesystem::path& path, Check check, std::vector<int>& alone, std::vector<int>& flagged) {
    std::shared_ptr<TByteSource> source = OpenFileSource(path);
    ASSERT_TRUE(source);
    std::string why;
    auto demuxer = TAviDemuxer::Open(source, why);
    ASSERT_TRUE(demuxer) << why;
    for (const TIndexEntry& entry : demuxer->Index(0)) {
        std::string data;
        ASSERT_TRUE(ReadChunkData(*source, entry, data));
        if (check(reinterpret_cast<const uint8_t*>(data.data()), data.size())) alone.push_back(int(entry.Timestamp));
        if (entry.Key) flagged.push_back(int(entry.Timestamp));
    }
}

TEST(KeyFrames, CinepakKeyFramesStandAloneAndNoOthers) {
    const auto path = films::Film("Cinepak", {"-c:v", "cinepak", "-g", "10"});
    ASSERT_FALSE(path.empty());
    std::vector<int> alone, flagged;
    StandAlone(path, [](const uint8_t* d, size_t n) { return CinepakFrameStandsAlone(d, n, films::Height); }, alone, flagged);
    EXPECT_EQ(alone, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(alone, flagged);
}

TEST(KeyFrames, MsVideo1FramesWithoutSkipsStandAlone) {
    const auto path = films::Film("MsVideo1", {"-c:v", "msvideo1", "-g", "10"});
    ASSERT_FALSE(path.empty());
    std::vector<int> alone, flagged;
    StandAlone(path, [](const uint8_t* d, size_t n) { return MsVideo1FrameStandsAlone(d, n, films::Width, films::Height); },
               alone, flagged);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(alone.front(), 0);
    // Every frame the encoder marked key codes every block.
    for (int key : flagged) EXPECT_NE(std::find(alone.begin(), alone.end(), key), alone.end()) << key;
}

TEST(KeyFrames, CutOrEmptyFramesDoNotStandAlone) {
    const uint8_t empty[1] = {0};
    EXPECT_FALSE(CinepakFrameStandsAlone(empty, 0, 48));
    EXPECT_FALSE(MsVideo1FrameStandsAlone(empty, 0, 64, 48));
    // One colour for each block of a 4x4 frame but the last: the frame ends early.
    const uint8_t oneBlock[2] = {0x00, 0x80};
    EXPECT_TRUE(MsVideo1FrameStandsAlone(oneBlock, 2, 4, 4));
    EXPECT_FALSE(MsVideo1FrameStandsAlone(oneBlock, 2, 8, 4));
    const uint8_t skip[2] = {0x01, 0x84};
    EXPECT_FALSE(MsVideo1FrameStandsAlone(skip, 2, 4, 4));
}

}  // namespace
