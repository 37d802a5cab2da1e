/*
 * Builds MIDI files byte by byte and checks which of them CheckMidiFile accepts and what reason it
 * gives for refusing the others. The builders nest: events go into a track chunk, tracks follow a
 * header chunk, and Single wraps a list of events into a complete one-track file. Two
 * parameterized suites run over tables of such files, one expecting a refusal that contains a
 * given phrase, the other expecting acceptance. Separate tests cover files wrapped in a RIFF
 * container and the limits on file size and event count.
 */
#include "pageplayer/media/MidiCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// Writes the low size bytes of value, most significant first, as MIDI stores lengths and header
// fields. Big(100, 4) gives 00 00 00 64.
std::string Big(uint32_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// The length field is taken from the body, so it is right by construction. Cases that need a wrong
// length spell the chunk out by hand with Big.
std::string Chunk(const std::string& id, const std::string& body) { return id + Big(uint32_t(body.size()), 4) + body; }
// The track count is just a number in the header and adds no track, which lets a case claim more
// or fewer tracks than follow.
std::string Header(int format, int tracks, int division = 96) {
    return Chunk("MThd", Big(format, 2) + Big(tracks, 2) + Big(division, 2));
}
std::string Track(const std::string& events) { return Chunk("MTrk", events); }

// The explicit length is needed because the first byte is zero, where a plain C string would end
// at once. The bytes are delta time 0, meta event FF, type 2F and data length 0.
const std::string EndOfTrack("\x00\xFF\x2F\x00", 4);
const std::string NoteOn("\x00\x90\x3C\x40", 4);
// A whole format 0 file around these events.
std::string Single(const std::string& events) { return Header(0, 1) + Track(events + EndOfTrack); }

struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Why;  // what the refusal says; empty for a file that is accepted
};

void PrintTo(const TCase& value, std::ostream* out) { *out << value.Name; }
std::string CaseName(const testing::TestParamInfo<TCase>& info) { return info.param.Name; }

class MidiRefused : public testing::TestWithParam<TCase> {};

TEST_P(MidiRefused, SaysWhy) {
    std::string why;
    EXPECT_FALSE(CheckMidiFile(GetParam().Bytes, why));
    // The table holds part of the message. An empty Why would be found in any message, so a row
    // here needs a real phrase.
    EXPECT_NE(why.find(GetParam().Why), std::string::npos) << why;
}

using namespace std::string_literals;

// The s suffix keeps zero bytes that a plain literal would end at. CutHeader keeps 11 of 14 bytes,
// so 3 of the 6 body bytes are left. Division E700 is the frame-based form with 0 ticks a frame,
// hence the same refusal as a plain 0. FiveByteDelta has four bytes with the continuation bit and
// so needs a fifth.
INSTANTIATE_TEST_SUITE_P(Malformed, MidiRefused, testing::Values(
    TCase{"Empty", "", "no MThd header"},
    TCase{"NotMidi", "RIFF\x10\0\0\0WAVEfmt "s, "no MThd header"},
    TCase{"CutHeader", Header(0, 1).substr(0, 11), "header runs past the end of the file"},
    TCase{"HeaderShorterThanSix", Chunk("MThd", "\0\0\0\1\0"s) + Track(EndOfTrack), "header shorter than 6"},
    TCase{"UnknownFormat", Header(3, 1) + Track(EndOfTrack), "unknown format 3"},
    TCase{"NoTracks", Header(1, 0), "no tracks"},
    TCase{"FormatZeroWithTwoTracks", Header(0, 2) + Track(EndOfTrack) + Track(EndOfTrack), "format 0 with 2 tracks"},
    TCase{"DivisionZero", Header(0, 1, 0) + Track(EndOfTrack), "division is 0"},
    TCase{"SmpteWithoutTicks", Header(0, 1, 0xE700) + Track(EndOfTrack), "division is 0"},
    TCase{"FewerTracksThanCounted", Header(1, 2) + Track(EndOfTrack), "1 of the header's 2 tracks"},
    TCase{"MoreTracksThanCounted", Header(1, 1) + Track(EndOfTrack) + Track(EndOfTrack), "more tracks than the header's 1"},
    TCase{"TrackPastTheEnd", Header(0, 1) + "MTrk"s + Big(100, 4) + EndOfTrack, "track runs past the end of the file"},
    TCase{"ChunkPastTheEnd", Header(0, 1) + Track(EndOfTrack) + "XFIH"s + Big(100, 4) + "abcd", "chunk runs past the end"},
    TCase{"FiveByteDelta", Single("\x81\x81\x81\x81\x00\x90\x3C\x40"s), "longer than 4 bytes"},
    TCase{"DeltaCutShort", Header(0, 1) + Track("\x81"), "variable-length number cut short"},
    TCase{"EventCutAfterDelta", Header(0, 1) + Track("\x00"s), "event cut short after its delta time"},
    TCase{"DataByteWithoutStatus", Single("\x00\x3C\x40"s), "data byte without a status"},
    TCase{"ChannelMessageCut", Header(0, 1) + Track("\x00\x90\x3C"s), "channel message cut short"},
    TCase{"ProgramChangeCut", Header(0, 1) + Track("\x00\xC0"s), "channel message cut short"},
    TCase{"StatusInsideData", Single("\x00\x90\x3C\x90\x40"s), "status byte where channel data belongs"},
    TCase{"MissingEndOfTrack", Header(0, 1) + Track(NoteOn), "track 1: track without End of Track"},
    TCase{"EventsAfterEndOfTrack", Header(0, 1) + Track(EndOfTrack + NoteOn), "events after End of Track"},
    TCase{"EndOfTrackWithLength", Header(0, 1) + Track("\x00\xFF\x2F\x01\x00"s), "End of Track with a length"},
    TCase{"SysexPastTheTrack", Header(0, 1) + Track("\x00\xF0\x7F\x7E\xF7"s + EndOfTrack), "sysex event runs past"},
    TCase{"MetaPastTheTrack", Header(0, 1) + Track("\x00\xFF\x01\x20hello"s + EndOfTrack), "meta event runs past"},
    TCase{"MetaLengthOfFiveBytes", Single("\x00\xFF\x01\x81\x81\x81\x81\x00"s), "longer than 4 bytes"},
    TCase{"MetaCutShort", Header(0, 1) + Track("\x00\xFF"s), "meta event cut short"},
    TCase{"MetaTypeOutOfRange", Single("\x00\xFF\x80\x00"s), "meta event type out of range"},
    TCase{"SystemRealTime", Single("\x00\xF8"s), "system message not allowed"},
    TCase{"SecondTrackBroken", Header(1, 2) + Track(EndOfTrack) + Track("\x00\x3C\x40"s + EndOfTrack),
          "track 2: data byte without a status"}),
    CaseName);

class MidiAccepted : public testing::TestWithParam<TCase> {};

TEST_P(MidiAccepted, Passes) {
    std::string why;
    EXPECT_TRUE(CheckMidiFile(GetParam().Bytes, why)) << why;
}

// The third and fourth events carry no status byte and reuse the 90 before them. Key 3C with
// velocity 0 ends the first note after 96 ticks, and an explicit 80 ends the second.
const std::string Notes = "\x00\xC0\x00"s + "\x00\x90\x3C\x40"s + "\x60\x3C\x00"s + "\x00\x40\x40"s + "\x60\x80\x40\x00"s;

// LongestDelta is the largest four-byte number, 0FFFFFFF. In RunningStatusAfterMeta the last event
// still relies on the 90 sent before the text event. The skipped XFIH chunk holds a cut-off event
// that would be refused in a track.
INSTANTIATE_TEST_SUITE_P(WellFormed, MidiAccepted, testing::Values(
    TCase{"FormatZero", Single(Notes), ""},
    TCase{"FormatOne", Header(1, 3) + Track("\x00\xFF\x51\x03\x07\xA1\x20"s + EndOfTrack) + Track(Notes + EndOfTrack) +
          Track("\x00\x91\x30\x50\x83\x60\x30\x00"s + EndOfTrack), ""},
    TCase{"FormatTwo", Header(2, 2) + Track(Notes + EndOfTrack) + Track(EndOfTrack), ""},
    TCase{"RunningStatusAfterMeta", Single("\x00\x90\x3C\x40\x00\xFF\x01\x02hi\x10\x3E\x40"s), ""},
    TCase{"SysexAndEscape", Single("\x00\xF0\x05\x7E\x7F\x09\x01\xF7\x00\xF7\x02\xF3\x01"s + NoteOn), ""},
    TCase{"MetaEvents", Single("\x00\xFF\x03\x05Piano\x00\xFF\x58\x04\x04\x02\x18\x08\x00\xFF\x7F\x00"s), ""},
    TCase{"LongestDelta", Single("\xFF\xFF\xFF\x7F\x90\x3C\x40"s), ""},
    TCase{"SmpteDivision", Header(0, 1, 0xE728) + Track(NoteOn + EndOfTrack), ""},
    TCase{"LongerHeader", Chunk("MThd", Big(0, 2) + Big(1, 2) + Big(96, 2) + "\0\0"s) + Track(EndOfTrack), ""},
    TCase{"UnknownChunkSkipped", Header(0, 1) + Chunk("XFIH", "\x00\x90\x3C"s) + Track(NoteOn + EndOfTrack), ""},
    TCase{"PaddingAfterLastChunk", Single(Notes) + "\0\0"s, ""}),
    CaseName);

// RIFF lengths are little-endian, the reverse of Big.
std::string Little(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// The RIFF size counts the four bytes of RMID as well as the chunks, hence the 4 added.
std::string Riff(const std::string& chunks) { return "RIFF" + Little(uint32_t(chunks.size() + 4)) + "RMID" + chunks; }

TEST(RiffMidi, DataChunkIsTheFile) {
    const std::string file = Single(Notes);
    // An odd-length chunk before the data is padded to an even length.
    const std::string wrapped = Riff("DISP" + Little(3) + "abc\0"s + "data" + Little(uint32_t(file.size())) + file);
    EXPECT_TRUE(LooksLikeMidi(wrapped));
    EXPECT_EQ(MidiFileData(wrapped), file);
    EXPECT_EQ(MidiFileData(file), file);
    EXPECT_TRUE(LooksLikeMidi(file));
    EXPECT_FALSE(LooksLikeMidi("RIFF\x10\0\0\0WAVEfmt "s));
}

TEST(RiffMidi, CutWrapperGivesNothing) {
    const std::string file = Single(Notes);
    // The file is 43 bytes long. The first wrapper claims one byte more than follows, the second a
    // chunk of 1000 bytes, and the third has no chunk at all.
    for (const std::string& wrapped : {Riff("data" + Little(uint32_t(file.size() + 1)) + file), Riff("DISP" + Little(1000) + file),
                                       Riff("")}) {
        EXPECT_TRUE(MidiFileData(wrapped).empty());
        std::string why;
        EXPECT_FALSE(CheckMidiFile(MidiFileData(wrapped), why));
    }
}

TEST(MidiLimits, HugeFileIsRefusedUnread) {
    std::string why;
    std::string bytes = Single(Notes);
    // Zeros after the last chunk are accepted, as PaddingAfterLastChunk shows, so what is left to
    // refuse here is the size.
    bytes.resize(MaxMidiFileSize + 1, '\0');
    EXPECT_FALSE(CheckMidiFile(bytes, why));
    EXPECT_EQ(why, "file too large");
}

TEST(MidiLimits, EventCountIsCapped) {
    // Three bytes an event with running status keep the file within the size cap.
    std::string events = "\x00\x90\x3C\x40"s;
    for (size_t i = 0; i < MaxMidiEvents; ++i)
        events += "\x00\x3C\x40"s;
    std::string why;
    // A file over the size limit would be refused for that, and the event count would go untested.
    ASSERT_LE(events.size(), MaxMidiFileSize);
    EXPECT_FALSE(CheckMidiFile(Single(events), why));
    EXPECT_NE(why.find("too many events"), std::string::npos) << why;
}

}  // namespace
