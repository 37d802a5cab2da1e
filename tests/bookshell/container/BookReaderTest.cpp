// The reader against hostile books, entry extraction, look-up rules and the home page.

#include "common/Errors.h"
#include "tests/bookshell/container/BookFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// Makes a complete zlib stream: two-byte header, deflate data and Adler-32. The buffer starts at
// the worst-case length and is cut to the length compress2 reports.
std::string Zlib(std::string_view content, int level = 9) {
    uLongf length = compressBound(uLong(content.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(content.data()),
              uLong(content.size()), level);
    out.resize(length);
    return out;
}

// The four-byte uncompressed size that a blob carries in front of its zlib stream.
std::string SizeWord(int32_t size) {
    std::string s;
    PutInteger(s, size);
    return s;
}

// A book with one entry whose blob holds exactly the given bytes after its StoredLength.
TLoadedBook BookWithRawBlob(std::string_view afterStoredLength) {
    // The raw blob is stored as given, so a test can hand the reader contents that MakeBlob would
    // not produce.
    TBookWriter writer;
    writer.AddEntry("/e", MakeRawBlob(afterStoredLength));
    return LoadBytes(writer.ToBytes());
}

// The running test program stands in for a viewer with no book attached. The path exists on Linux
// only.
TEST(BookReader, BareProgramWithoutContainerIsInvalid) {
    TFileStream self("/proc/self/exe");
    TBookReader reader;
    EXPECT_FALSE(reader.LoadFromStream(self));
    EXPECT_FALSE(reader.IsValid);
}

TEST(BookReader, MagicMustMatchExactly) {
    const std::string good = BookWith({{"/i", "x"}});
    using namespace std::string_literals;
    // Wrong case, wrong digit, one character short, one too long, and a trailing zero byte. The s
    // suffix keeps that zero byte in the string; as a plain C string the last magic would equal
    // the right one.
    for (const std::string& magic : {"qlr200"s, "QLR201"s, "QLR20"s, "QLR2000"s, "QLR200\0"s}) {
        std::string bytes = good;
        std::string header;
        PutString(header, magic);
        // Ten bytes are the length word and the six letters of the right magic. The book has no
        // image, so the header starts at byte 0.
        bytes.replace(0, 10, header);  // also shifts the rest: the magic alone must refuse it
        EXPECT_FALSE(LoadBytes(bytes).Valid) << magic;
    }
    // The unchanged bytes must load, or the refusals above would prove nothing.
    EXPECT_TRUE(LoadBytes(good).Valid);
}

// Tries each possible cut of a book that uses the note, the date, the entry extra byte and the
// extra block, so the end of the data falls inside each kind of field once.
TEST(BookReader, TruncatedAnywhereIsInvalidAndKeepsWhatWasRead) {
    TBookLayout layout;
    layout.Title = "Kept";
    layout.HasAboutNote = true;
    layout.AboutNote = "n";
    layout.HasBookDate = true;
    layout.EntryExtraSwitch = 1;
    layout.ExtraBlockKind = 2;
    const std::string full = BookWith({{"/a", "aaaa"}, {"/b", "bbbb"}}, layout);
    const std::string body = full.substr(0, full.size() - 4);
    // The last four bytes hold the header offset. Putting them back after a cut lets the reader
    // find the header and run out of data further on.
    const std::string trailer = full.substr(full.size() - 4);
    for (size_t cut = 0; cut < body.size(); ++cut) {
        // Cut with the trailer kept (the header offset still points in), and cut plainly.
        // A cut may leave a smaller well-formed book (the trailer read as an empty directory),
        // never the whole one, unless the trailer's own bytes stand in for the last entry's
        // offset and extra byte.
        TLoadedBook withTrailer = LoadBytes(body.substr(0, cut) + trailer);
        const bool whole = withTrailer.Valid && Extract(withTrailer, "/a") == "aaaa" &&
                           Extract(withTrailer, "/b") == "bbbb";
        // The last five bytes of the body are the final entry's offset (4) and its extra byte (1).
        // Only when the cut falls there can the trailer fill in for them.
        if (cut + 5 < body.size()) {
            EXPECT_FALSE(whole) << cut;
        }
        // Without the trailer, the last four bytes of whatever remains are taken as the header
        // offset.
        EXPECT_FALSE(LoadBytes(full.substr(0, cut)).Valid) << cut;
        // The title ends at byte 18: 10 for the magic, 4 for the length and 4 for the text. A
        // later failure must not clear it.
        if (cut > 14 + 4) {
            EXPECT_EQ(withTrailer.Reader->Title, "Kept") << cut;
        }
    }
    EXPECT_TRUE(LoadBytes(full).Valid);
}

TEST(BookReader, HostileOffsetsAndLengths) {
    // Overwrites four bytes of a copy, so each case starts from the same intact book and the
    // length stays the same.
    auto patched = [](std::string bytes, size_t at, int32_t value) {
        std::string word;
        PutInteger(word, value);
        bytes.replace(at, 4, word);
        return bytes;
    };
    const std::string book = BookWith({{"/i", "x"}});
    const size_t trailer = book.size() - 4;
    struct Case {
        const char* Label;
        std::string Bytes;
    } cases[] = {
        {"empty file", ""},
        {"three bytes", "abc"},
        {"header offset past end", patched(book, trailer, int32_t(book.size()))},
        {"header offset negative", patched(book, trailer, -8)},
        {"header offset at trailer", patched(book, trailer, int32_t(trailer))},
        {"magic length absurd", patched(book, 0, 0x7FFFFFFF)},
        {"title length absurd", patched(book, 10, 0x7FFFFFF0)},
        {"title length just past end", patched(book, 10, int32_t(book.size()) - 13)},
    };
    for (const Case& c : cases) EXPECT_FALSE(LoadBytes(c.Bytes).Valid) << c.Label;

    // A negative string length is the empty string and nothing more is read.
    TLoadedBook negativeTitle = LoadBytes(patched(BookWith({{"/i", "x"}}), 10, -5));
    EXPECT_TRUE(negativeTitle.Valid);
    EXPECT_EQ(negativeTitle.Reader->Title, "");
}

// A count of zero or less is a valid empty directory; one that is too large makes the book invalid
// without discarding the entries already read.
TEST(BookReader, DirectoryCountsAndPartialDirectories) {
    TBookWriter writer;
    writer.AddEntry("/one", MakeBlob("1"));
    writer.AddEntry("/two", MakeBlob("2"));
    const std::string bytes = writer.ToBytes();
    // Steps back over the trailer (4) and the directory (28): the count, then for each of the two
    // entries a name length, a four-letter name and a blob offset.
    const size_t directory = bytes.size() - 4 - (4 + 4 + 4 + 4 + 4 + 4 + 4);
    for (int32_t count : {0, -1, INT32_MIN}) {
        std::string b = bytes;
        std::string word;
        PutInteger(word, count);
        b.replace(directory, 4, word);
        TLoadedBook book = LoadBytes(b);
        EXPECT_TRUE(book.Valid) << count;
        EXPECT_TRUE(book.Reader->Entries.empty()) << count;
    }
    // A count larger than the directory: invalid, but the entries read so far stay usable.
    std::string b = bytes;
    std::string word;
    // After two entries only the four trailer bytes remain, too few for a third entry, so the
    // reader stops with two in the list.
    PutInteger(word, 1000000);
    b.replace(directory, 4, word);
    TLoadedBook book = LoadBytes(b);
    EXPECT_FALSE(book.Valid);
    ASSERT_EQ(book.Reader->Entries.size(), 2u);
    // Asking in capitals shows that look-up ignores case after a failed load too.
    EXPECT_EQ(Extract(book, "/TWO"), "2");
}

// A blob given byte by byte and the outcome expected of ExtractEntry. Content is compared only on
// success, so the failing cases say nothing about what was written to the output.
struct TBlobCase {
    const char* Label;
    std::string AfterStoredLength;
    bool Result;
    std::string Content;  // when Result is true
};

void PrintTo(const TBlobCase& c, std::ostream* out) { *out << c.Label; }

class BookBlobCases : public testing::TestWithParam<TBlobCase> {};

TEST_P(BookBlobCases, ExtractEntryResult) {
    const TBlobCase& c = GetParam();
    TLoadedBook book = BookWithRawBlob(c.AfterStoredLength);
    // The book loads whatever the blob holds: blobs are decoded at extraction, not while loading.
    ASSERT_TRUE(book.Valid);
    bool ok = false;
    const std::string content = Extract(book, "/e", &ok);
    EXPECT_EQ(ok, c.Result);
    if (c.Result) {
        EXPECT_EQ(content, c.Content);
    }
}

// The stream ends with its Adler-32, so flipping one bit there leaves the deflate data intact and
// only the checksum wrong.
std::string WithBadAdler(std::string stream) {
    stream.back() = char(stream.back() ^ 1);
    return stream;
}

// Makes a well-formed stream whose zlib header asks for a preset dictionary. Inflating it needs
// those same dictionary bytes, which the book does not carry, so extraction has to fail.
std::string WithPresetDictionary() {
    z_stream z{};
    deflateInit(&z, 9);
    // zlib accepts the dictionary for such a stream only before the first deflate call, since the
    // header records its checksum.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("dictionary"), 10);
    std::string out(256, '\0');
    std::string in = "dictionary text";
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // The 256-byte buffer has ample room for 15 bytes of input, so one call with Z_FINISH
    // completes the stream.
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

const std::string Page = "<html><body>" + std::string(3000, 'p') + "</body></html>";

// A blob is a four-byte size followed by a zlib stream, so one or three bytes are too few even for
// the size. A recorded size one below the 3026 bytes of Page fails, while 5 for "abc" succeeds and
// pads with two zero bytes. Size 0 still needs a stream. In the damaged case the byte 0xFF after
// the zlib header selects the reserved deflate block type 3. Dropping two bytes from "abc" removes
// the zlib header.
INSTANTIATE_TEST_SUITE_P(
    Blobs, BookBlobCases,
    testing::Values(
        TBlobCase{"exact", SizeWord(int32_t(Page.size())) + Zlib(Page), true, Page},
        TBlobCase{"any_level", SizeWord(int32_t(Page.size())) + Zlib(Page, 1), true, Page},
        TBlobCase{"stored_length_1", "\x01", false, ""},
        TBlobCase{"stored_length_3", std::string("\x01\0\0", 3), false, ""},
        TBlobCase{"size_only_no_stream", SizeWord(0), false, ""},
        TBlobCase{"empty_stream_size_0", SizeWord(0) + Zlib(""), true, ""},
        TBlobCase{"recorded_size_smaller", SizeWord(int32_t(Page.size()) - 1) + Zlib(Page), false, ""},
        TBlobCase{"recorded_size_larger_pads", SizeWord(5) + Zlib("abc"), true, std::string("abc\0\0", 5)},
        TBlobCase{"recorded_size_negative", SizeWord(-1) + Zlib("abc"), false, ""},
        TBlobCase{"recorded_size_beyond_any_stream", SizeWord(0x7FFFFFFF) + Zlib("abc"), false, ""},
        TBlobCase{"wrong_adler32", SizeWord(int32_t(Page.size())) + WithBadAdler(Zlib(Page)), false, ""},
        TBlobCase{"damaged_deflate", SizeWord(10) + std::string("\x78\xDA\xFF\xFF\xFF\xFF", 6), false, ""},
        TBlobCase{"truncated_stream", SizeWord(int32_t(Page.size())) + Zlib(Page).substr(0, 20), false, ""},
        TBlobCase{"raw_deflate_without_header", SizeWord(3) + Zlib("abc").substr(2), false, ""},
        TBlobCase{"preset_dictionary", SizeWord(15) + WithPresetDictionary(), false, ""}),
    [](const auto& info) { return std::string(info.param.Label); });

// A blob with no bytes after its StoredLength counts as success but writes nothing: neither the
// old content nor the position changes. This differs from an empty zlib stream, which is decoded.
TEST(BookReader, StoredLengthZeroLeavesOutputUntouched) {
    TLoadedBook book = BookWithRawBlob("");
    TMemoryStream out("previous");
    out.SetPosition(3);
    EXPECT_TRUE(book.Reader->ExtractEntry("/e", out));
    EXPECT_EQ(out.View(), "previous");
    EXPECT_EQ(out.GetPosition(), 3);
}

// Extraction replaces the whole content but does not move the position, unless the new content is
// shorter than that.
TEST(BookReader, OutputPositionStaysAndClampsToNewSize) {
    TLoadedBook book = LoadBytes(BookWith({{"/e", "abcdef"}}));
    TMemoryStream out;
    // Set while the stream is still empty; with six bytes written afterwards, position 2 is valid
    // and stays.
    out.SetPosition(2);
    ASSERT_TRUE(book.Reader->ExtractEntry("/e", out));
    EXPECT_EQ(out.GetPosition(), 2);
    TMemoryStream far(std::string(100, 'z'));
    // The content shrinks from 100 bytes to 6, so position 50 is pulled back to 6.
    far.SetPosition(50);
    ASSERT_TRUE(book.Reader->ExtractEntry("/e", far));
    EXPECT_EQ(far.View(), "abcdef");
    EXPECT_EQ(far.GetPosition(), 6);
}

TEST(BookReader, BlobOffsetsOutsideTheFileFail) {
    TBookWriter writer;
    writer.AddEntry("/e", MakeBlob("content"));
    std::string bytes = writer.ToBytes();
    // The blob offset is the last field of the only entry, directly in front of the four-byte
    // trailer.
    const size_t offsetField = bytes.size() - 4 - 4;
    // An offset two bytes before the end lies inside the file but leaves no room for the four
    // bytes of StoredLength. None of these values stops the load; they fail at extraction.
    for (int32_t offset : {-1, int32_t(bytes.size()), int32_t(bytes.size()) - 2, INT32_MAX}) {
        std::string b = bytes;
        std::string word;
        PutInteger(word, offset);
        b.replace(offsetField, 4, word);
        TLoadedBook book = LoadBytes(b);
        ASSERT_TRUE(book.Valid);
        bool ok = true;
        Extract(book, "/e", &ok);
        EXPECT_FALSE(ok) << offset;
    }
    // A StoredLength that reaches past the end of the file.
    TBookWriter w;
    // The blob is written without a helper so that its StoredLength can claim 1000 bytes while
    // only five follow, and the whole file is smaller than that.
    w.AddEntry("/e", SizeWord(1000) + "short");
    TLoadedBook book = LoadBytes(w.ToBytes());
    bool ok = true;
    Extract(book, "/e", &ok);
    EXPECT_FALSE(ok);
}

TEST(BookReader, LookupIsCaseBlindAndFirstMatch) {
    TLoadedBook book = LoadBytes(BookWith({{"/chapter1.htm", "lower"},
                                           {"/CHAPTER1.HTM", "upper"},
                                           {"/a b.html", "blank"},
                                           {"/dup", "first"},
                                           {"/dup", "second"}}));
    EXPECT_EQ(Extract(book, "/Chapter1.HTM"), "lower");
    // An exact match later in the list does not win over an earlier entry that differs only in
    // case.
    EXPECT_EQ(Extract(book, "/CHAPTER1.HTM"), "lower");
    EXPECT_EQ(Extract(book, "/A B.HTML"), "blank");
    EXPECT_EQ(Extract(book, "/dup"), "first");
    bool ok = true;
    // Names are not tidied up before the search: a trailing blank or a missing leading slash makes
    // a different name.
    Extract(book, "/chapter1.htm ", &ok);
    EXPECT_FALSE(ok);
    Extract(book, "chapter1.htm", &ok);
    EXPECT_FALSE(ok);
}

// Both names are raw bytes in the book's code page, so folding has to go by that page and not by a
// fixed distance. In 1252, \xFF and \x9F are a pair though they lie 0x60 apart, while \xD7 and
// \xF7 lie 0x20 apart, as many letter pairs do, and are not one.
TEST(BookReader, LettersBeyondAsciiFoldInTheBookCodePage) {
    struct Case {
        int CodePage;
        std::string Stored, Asked;
        bool Match;
    } cases[] = {
        {1251, "/\xC3\xEB\xE0\xE2\xE0.htm", "/\xE3\xCB\xC0\xC2\xC0.HTM", true},  // Глава / гЛАВА
        {1252, "/caf\xE9.htm", "/CAF\xC9.HTM", true},                           // café / CAFÉ
        {1252, "/\xFF", "/\x9F", true},                                        // ÿ / Ÿ
        {1250, "/\xB9", "/\xA5", true},                                        // ą / Ą
        {1252, "/\xC3", "/\xE3", true},                                        // Ã / ã in 1252
        {1251, "/\xE9", "/\xC9", true},                                        // й / Й
        {1252, "/\xDF", "/SS", false},                                         // ß has no one-byte capital
        {1252, "/\xD7", "/\xF7", false},                                       // × and ÷ are no letters
    };
    for (const Case& c : cases) {
        TLoadedBook book = LoadBytes(BookWith({{c.Stored, "hit"}}), c.CodePage);
        bool ok = false;
        Extract(book, c.Asked, &ok);
        EXPECT_EQ(ok, c.Match) << c.CodePage << " " << c.Asked;
    }
}

// Compares FindEntry with a plain scan that keeps the first match, or -1 when there is none. The
// fixed seed gives the same names in each run, so a failure can be repeated.
TEST(BookReader, IndexAgreesWithTheLinearScan) {
    std::mt19937 random(7);
    // Letters come as small and capital pairs in 1252, which makes many names equal after folding
    // and so tests that the first of them wins.
    const std::string letters = "aAbB\xE0\xC0\xE9\xC9/.";
    // Some names run past the 48 bytes an index slot holds, so their tails are compared too.
    const std::string longStem = "/a/very/long/folder/name/that/goes/on/and/on/and/on/";
    auto name = [&] {
        // The stem is 52 bytes long, so the long names agree in their first 48 bytes and differ
        // only behind them.
        std::string n = random() % 3 == 0 ? longStem : "/";
        for (int i = 0, n2 = int(random() % 4) + 1; i < n2; ++i) n += letters[random() % letters.size()];
        return n;
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 400; ++i) entries.push_back({name(), std::to_string(i)});
    TLoadedBook book = LoadBytes(BookWith(entries), 1252);
    const TCaseFold& fold = TCaseFold::ForCodePage(1252);
    for (int q = 0; q < 2000; ++q) {
        const std::string asked = name();
        int linear = -1;
        // Stops as soon as linear is set, so the lowest matching index is kept.
        for (size_t i = 0; i < book.Reader->Entries.size() && linear < 0; ++i)
            if (fold.Equal(book.Reader->Entries[i].Name, asked)) linear = int(i);
        ASSERT_EQ(book.Reader->FindEntry(asked), linear) << asked;
    }
}

// A wrong home page index does not make the book invalid; the error appears when HomePageName is
// called. The value -1 stands for the first entry, which is why an empty book reports index 0,
// while -2 has no such meaning and is reported as it is.
TEST(BookReader, HomePageNameAndItsIndexError) {
    struct Case {
        int32_t Index;
        size_t Entries;
        const char* Expected;  // entry name, or the error message
    } cases[] = {
        {-1, 2, "/e0"},
        {1, 2, "/e1"},
        {-1, 0, "List index out of bounds (0)"},
        {2, 2, "List index out of bounds (2)"},
        {-2, 2, "List index out of bounds (-2)"},
        {INT32_MIN, 1, "List index out of bounds (-2147483648)"},
    };
    for (const Case& c : cases) {
        TBookLayout layout;
        layout.HomePageIndex = c.Index;
        std::vector<std::pair<std::string, std::string>> entries;
        for (size_t i = 0; i < c.Entries; ++i) entries.push_back({"/e" + std::to_string(i), "x"});
        TLoadedBook book = LoadBytes(BookWith(entries, layout));
        ASSERT_TRUE(book.Valid);
        // Holds either the name or the error text, so one comparison covers both outcomes.
        std::string got;
        try {
            got = book.Reader->HomePageName();
        } catch (const EListError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.Expected) << c.Index;
    }
}

// Calls the decoder directly, without loading a book: it expects the size word first, so two bytes
// are too few and it returns false.
TEST(BookReader, DecompressEntryTakesTheBlobAfterItsStoredLength) {
    TBookReader reader;
    TMemoryStream packed(SizeWord(3) + Zlib("abc"));
    TMemoryStream out;
    EXPECT_TRUE(reader.DecompressEntry(packed, out));
    EXPECT_EQ(out.View(), "abc");
    TMemoryStream tooShort(std::string("\x03\0", 2));
    EXPECT_FALSE(reader.DecompressEntry(tooShort, out));
}

}  // namespace
