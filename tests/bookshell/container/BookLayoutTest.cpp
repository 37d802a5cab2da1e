// The container bytes: the worked header example, every optional field, and the reader's view
// of each layout.

#include "tests/bookshell/container/BookFixtures.h"

#include <gtest/gtest.h>

namespace {

// Checks the writer against bytes spelled out by hand, then gives the same bytes to the reader, so
// that a mistake shared by both sides cannot hide. Integers are little-endian int32s, and strings
// carry their length in front.
TEST(BookLayout, WorkedExampleHeaderByteForByte) {
    std::string expected;
    expected += std::string("\x06\0\0\0", 4) + "QLR200";
    expected += std::string("\x0B\0\0\0", 4) + "Sample Book";
    expected += std::string("\0\0\0\0", 4);                     // Description
    expected += std::string("\0\0", 2);                         // no note, no date
    expected += std::string("\0\0\0\0\x01\0\0\0", 8);           // mode 0, position 1
    // 0x0320 is 800 and 0x0258 is 600. The size is stored because the mode is 0; left and top are
    // left out because the position is not 0.
    expected += std::string("\x20\x03\0\0\x58\x02\0\0", 8);     // 800 x 600
    expected += std::string(8, '\0');                           // EntryExtraSwitch, ExtraBlockKind
    // Four flags are set; the last one, ContextMenu, is clear.
    expected += std::string("\x01\x01\x01\x01\x00", 5);
    expected += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    // 0x48 is 72, the length of this header: 53 fixed bytes, 8 for the window size and 11 for the
    // title.
    expected += std::string("\x48\0\0\0", 4);  // DirectoryOffset: no blobs, directory right after

    TBookLayout layout;
    layout.Title = "Sample Book";
    layout.WindowPosition = bwpDesktopCenter;
    const std::string bytes = BookWith({}, layout);
    ASSERT_EQ(bytes.substr(0, 72), expected);
    EXPECT_EQ(bytes.size(), 72u + 4 + 4);  // empty directory and trailer

    // The first four zero bytes are a directory count of 0, the last four a trailer that puts the
    // header at offset 0.
    TLoadedBook book = LoadBytes(expected + std::string(4, '\0') + std::string(4, '\0'));
    ASSERT_TRUE(book.Valid);
    const TBookReader& r = *book.Reader;
    EXPECT_EQ(r.Title, "Sample Book");
    EXPECT_EQ(r.Description, "");
    EXPECT_EQ(r.WindowMode, bwmNormal);
    EXPECT_EQ(r.WindowPosition, bwpDesktopCenter);
    EXPECT_EQ(r.WindowWidth, 800);
    EXPECT_EQ(r.WindowHeight, 600);
    EXPECT_EQ(r.WindowLeft, 0);
    EXPECT_TRUE(r.ShowMenu && r.ShowToolbar && r.Resizable && r.Printable);
    EXPECT_FALSE(r.ContextMenu);
    EXPECT_EQ(r.HomePageIndex, -1);
    EXPECT_TRUE(r.Entries.empty());
}

// One header layout: the values given to the writer, the header length they must produce and what
// the reader must report. ReadMode and ReadPosition are single bytes, since only the low byte of
// the stored number counts.
struct TLayoutCase {
    const char* Label;
    int32_t Mode, Position, ExtraSwitch, ExtraKind;
    size_t ExpectedHeaderLength;  // without title and description texts
    uint8_t ReadMode, ReadPosition;
    bool HasLeftTop, HasSize;
};

void PrintTo(const TLayoutCase& c, std::ostream* out) { *out << c.Label; }

class BookLayoutCases : public testing::TestWithParam<TLayoutCase> {};

// Every field gets a distinct value, whether or not the layout stores it. Fields that are not
// stored must read as 0, and a reader that misjudged the length of an optional field would take
// the directory offset from the wrong place and lose the entries.
TEST_P(BookLayoutCases, ReaderFollowsTheOptionalFields) {
    const TLayoutCase& c = GetParam();
    TBookLayout layout;
    layout.WindowMode = c.Mode;
    layout.WindowPosition = c.Position;
    layout.WindowLeft = 11;
    layout.WindowTop = 22;
    layout.WindowWidth = 333;
    layout.WindowHeight = 444;
    layout.EntryExtraSwitch = c.ExtraSwitch;
    layout.EntryExtraByte = 0x5A;
    layout.ExtraBlockKind = c.ExtraKind;
    // Eight bytes, enough for the longer kind; the header lengths in the table show that kind 1
    // stores only four.
    layout.ExtraBlock = "ABCDEFGH";
    layout.HomePageIndex = 1;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"/a.htm", "first page"}, {"/b.htm", "second page"}, {"/empty.txt", ""}};
    const std::string bytes = BookWith(entries, layout);
    // A second writer without entries measures the header alone.
    TBookWriter probe;
    probe.Header = layout;
    EXPECT_EQ(probe.HeaderBytes(0).size(), c.ExpectedHeaderLength);

    TLoadedBook book = LoadBytes(bytes);
    ASSERT_TRUE(book.Valid);
    const TBookReader& r = *book.Reader;
    EXPECT_EQ(r.WindowMode, c.ReadMode);
    EXPECT_EQ(r.WindowPosition, c.ReadPosition);
    EXPECT_EQ(r.WindowLeft, c.HasLeftTop ? 11 : 0);
    EXPECT_EQ(r.WindowTop, c.HasLeftTop ? 22 : 0);
    EXPECT_EQ(r.WindowWidth, c.HasSize ? 333 : 0);
    EXPECT_EQ(r.WindowHeight, c.HasSize ? 444 : 0);
    ASSERT_EQ(r.Entries.size(), 3u);
    // HomePageIndex 1 counts from zero and so names the second entry.
    EXPECT_EQ(r.HomePageName(), "/b.htm");
    for (const auto& [name, content] : entries) EXPECT_EQ(Extract(book, name), content) << name;
}

// The 53 bytes are the magic (10), two empty strings (8), the note and date flags (2), mode and
// position (8), the two extra selectors (8), five flags (5) and three int32s (12). Mode 0 adds 8
// for the size, and position 0 adds another 8 for left and top. Only low bytes matter: 256 and 512
// act as 0, and 258 acts as 2. The entry switch adds nothing to the header.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BookLayoutCases,
    testing::Values(
        TLayoutCase{"normal_custom", 0, 0, 0, 0, 53 + 16, 0, 0, true, true},
        TLayoutCase{"normal_desktop", 0, 1, 0, 0, 53 + 8, 0, 1, false, true},
        TLayoutCase{"normal_screen", 0, 2, 0, 0, 53 + 8, 0, 2, false, true},
        TLayoutCase{"normal_other_position", 0, 7, 0, 0, 53 + 8, 0, 7, false, true},
        TLayoutCase{"maximized", 1, 0, 0, 0, 53, 1, 0, false, false},
        TLayoutCase{"fullscreen", 2, 1, 0, 0, 53, 2, 1, false, false},
        TLayoutCase{"adjusted", 3, 2, 0, 0, 53, 3, 2, false, false},
        TLayoutCase{"mode_256_is_normal", 256, 0, 0, 0, 53 + 16, 0, 0, true, true},
        TLayoutCase{"position_512_is_custom", 0, 512, 0, 0, 53 + 16, 0, 0, true, true},
        TLayoutCase{"entry_extra_byte", 1, 0, 1, 0, 53, 1, 0, false, false},
        TLayoutCase{"entry_extra_switch_256_is_off", 1, 0, 256, 0, 53, 1, 0, false, false},
        TLayoutCase{"extra_block_4", 1, 0, 0, 1, 53 + 4, 1, 0, false, false},
        TLayoutCase{"extra_block_8", 1, 0, 0, 2, 53 + 8, 1, 0, false, false},
        TLayoutCase{"extra_block_258_is_8", 1, 0, 0, 258, 53 + 8, 1, 0, false, false},
        TLayoutCase{"extra_block_3_is_none", 1, 0, 0, 3, 53, 1, 0, false, false}),
    [](const auto& info) { return std::string(info.param.Label); });

// Title bytes come back as stored, without conversion: \xC8 stays one byte. The date has an exact
// binary form.
TEST(BookLayout, NoteDateAndTextsRoundTrip) {
    TBookLayout layout;
    layout.Title = "T\xC8tre";
    layout.Description = "line one\r\nline two";
    layout.HasAboutNote = true;
    layout.AboutNote = "note";
    layout.HasBookDate = true;
    layout.BookDate = 45000.5;
    layout.ContextMenu = true;
    layout.Printable = false;
    TLoadedBook book = LoadBytes(BookWith({{"/index.html", "x"}}, layout, "MZ fake viewer image"));
    ASSERT_TRUE(book.Valid);
    const TBookReader& r = *book.Reader;
    // The image in front is 20 characters long, and the header follows it directly.
    EXPECT_EQ(r.HeaderOffset, 20);
    EXPECT_EQ(r.Title, "T\xC8tre");
    EXPECT_EQ(r.Description, "line one\r\nline two");
    EXPECT_TRUE(r.HasAboutNote);
    EXPECT_EQ(r.AboutNote, "note");
    EXPECT_TRUE(r.HasBookDate);
    EXPECT_DOUBLE_EQ(r.BookDate, 45000.5);
    EXPECT_TRUE(r.ContextMenu);
    EXPECT_FALSE(r.Printable);
}

TEST(BookLayout, FlagBytesOtherThanOneAreTrue) {
    std::string bytes = BookWith({{"/i.htm", "i"}});
    // The five flag bytes lie just before the header's last three int32s.
    TBookWriter writer;
    // Counted back from the end, because the optional fields before the flags change the header's
    // length: 12 bytes for the three int32s, then 5 for the flags.
    const size_t flags = writer.HeaderBytes(0).size() - 12 - 5;
    bytes[flags] = 2;
    // ContextMenu is off by default, so it can read as true only because of this byte.
    bytes[flags + 4] = char(0xFF);
    TLoadedBook book = LoadBytes(bytes);
    ASSERT_TRUE(book.Valid);
    EXPECT_TRUE(book.Reader->ShowMenu);
    EXPECT_TRUE(book.Reader->ContextMenu);
}

}  // namespace
