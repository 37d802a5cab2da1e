/*
 * Feeds byte streams, written in a small notation of hex pairs and quoted text, to TStreamDecoder
 * and compares the results from memory and from a file. One table of values drives two checks: a
 * whole stream must be used up exactly, and a stream cut at any byte must end in EReadError.
 * Further tests claim lengths the stream cannot hold, walk the resource header through its faults,
 * and place values over the edge of the file buffer. The last test loads ten-byte floats without a
 * stream.
 */
#include "pageplayer/core/ComponentStream.h"

#include "tests/pageplayer/core/pagetext/PageTextFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

enum class TSource { Memory, File };

void PrintTo(TSource source, std::ostream* out) { *out << (source == TSource::Memory ? "Memory" : "File"); }

// The same bytes as the player meets them: in memory, or in a file read through the buffer.
class StreamSources : public testing::TestWithParam<TSource> {
protected:
    void TearDown() override {
        if (!FileName.empty())
            ::unlink(FileName.c_str());
    }

    // Makes an input over the given bytes. File runs reuse one path per process, so each call
    // overwrites the previous content: callers finish with one input before opening the next, and
    // keep the bytes alive meanwhile.
    std::unique_ptr<TPageInput> Open(std::string_view bytes) {
        if (GetParam() == TSource::Memory)
            return std::make_unique<TPageInput>(bytes);
        // ctest runs the cases side by side: each process has a file of its own.
        FileName = testing::TempDir() + "ComponentStreamTest." + std::to_string(::getpid()) + ".bin";
        // Mode wb truncates, so a short cut leaves no tail of a longer earlier stream behind.
        FILE* f = std::fopen(FileName.c_str(), "wb");
        if (!f)
            throw std::runtime_error("cannot write " + FileName);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the stdio buffer; opened any earlier, the input could find the file too
        // short.
        std::fclose(f);
        auto input = TPageInput::OpenFile(FileName);
        if (!input)
            throw std::runtime_error("cannot open " + FileName);
        return input;
    }

    std::string FileName;
};

// Prints 21 significant digits, enough to tell neighbouring 80-bit values apart, so a last-bit
// error shows. The g format drops trailing zeros, which lets plain values compare as 1.5 or
// 45000.25.
std::string Text(long double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", v);
    return text;
}

// Shows UTF-16 units rather than characters: a surrogate pair stays two groups, as in D83D DE00.
std::string UnitsHex(const std::u16string& units) {
    std::string out;
    for (char16_t u : units) {
        char text[8];
        std::snprintf(text, sizeof text, "%s%04X", out.empty() ? "" : " ", unsigned(u));
        out += text;
    }
    return out;
}

using TRead = std::function<std::string(TStreamDecoder&)>;

// A value's payload, after its type byte.
TRead Payload(TRead read) {
    // The reader is captured by copy because the returned function outlives this call.
    return [read](TStreamDecoder& in) {
        in.Byte();
        return read(in);
    };
}

struct TValueCase {
    const char* What;
    const char* Bytes;
    TRead Read;
    const char* Shown;
};

// Each reads one value, type byte first, as its stream holds it.
const TValueCase ValueCases[] = {
    {"type bytes without payload", "00 01 08 09 0D 0E",
     [](TStreamDecoder& in) {
         std::string out;
         for (int i = 0; i < 6; ++i) out += std::to_string(in.Byte()) + " ";
         return out;
     },
     "0 1 8 9 13 14 "},
    {"int8", "02 FB", [](TStreamDecoder& in) { return std::to_string(in.Integer(in.Byte())); }, "-5"},
    {"int16", "03 00 80", [](TStreamDecoder& in) { return std::to_string(in.Integer(in.Byte())); }, "-32768"},
    {"int32", "04 05 00 00 80", [](TStreamDecoder& in) { return std::to_string(in.Integer(in.Byte())); }, "-2147483643"},
    {"extended", "05 00 00 00 00 00 00 00 C0 FF 3F",
     Payload([](TStreamDecoder& in) {
         TExtended e = in.Extended();
         return Text(e.ToDouble()) + " " + Text(*e.Exact());
     }),
     "1.5 1.5"},
    {"short string", "06 03 'abc'", Payload([](TStreamDecoder& in) { return in.ShortString<std::string>(); }), "abc"},
    {"identifier", "07 05 'clRed'", Payload([](TStreamDecoder& in) { return in.ShortString<std::string>(); }), "clRed"},
    {"byte block", "0A 03 00 00 00 01 02 FF",
     Payload([](TStreamDecoder& in) { return Hex(in.LongString<std::string>()); }), "01 02 FF"},
    {"set", "0B 01 'a' 02 'bc' 00",
     Payload([](TStreamDecoder& in) {
         std::string out;
         // A set has no count: its elements are short strings and an empty one ends it. A stream
         // cut before the final 00 must throw, not pass for the end of the set.
         for (std::string s; !(s = in.ShortString<std::string>()).empty();) out += s + ",";
         return out;
     }),
     "a,bc,"},
    {"long string", "0C 02 00 00 00 'xy'", Payload([](TStreamDecoder& in) { return in.LongString<std::string>(); }), "xy"},
    {"single", "0F 00 00 20 C0", Payload([](TStreamDecoder& in) { return Text(in.Single()); }), "-2.5"},
    {"currency", "10 FB FF FF FF FF FF FF FF", Payload([](TStreamDecoder& in) { return std::to_string(in.Int64()); }), "-5"},
    {"date", "11 00 00 00 00 08 F9 E5 40", Payload([](TStreamDecoder& in) { return Text(in.Double()); }), "45000.25"},
    {"wide string", "12 03 00 00 00 16 04 3D D8 00 DE",
     Payload([](TStreamDecoder& in) { return UnitsHex(in.WideString()); }), "0416 D83D DE00"},
    {"empty strings", "06 00 0C 00 00 00 00 12 00 00 00 00",
     [](TStreamDecoder& in) {
         // Empty strings still consume their length field, one byte for the short form and four
         // for the long and wide ones. A field left unread would shift the next type byte.
         in.Byte();
         std::string a = in.ShortString<std::string>();
         in.Byte();
         std::string b = in.LongString<std::string>();
         in.Byte();
         return a + b + UnitsHex(in.WideString()) + "none";
     },
     "none"},
    {"record with prefix and position", "F2 02 03 01 'T' 00",
     [](TStreamDecoder& in) {
         uint8_t prefix = *in.Prefix();
         int32_t position = in.Integer(in.Byte());
         return std::to_string(prefix) + " " + std::to_string(position) + " " + in.ShortString<std::string>() +
                in.ShortString<std::string>();
     },
     "242 3 T"},
    {"record without prefix", "01 'T' 00",
     [](TStreamDecoder& in) {
         // A byte that is no prefix must stay in the stream: 01 is the length of 'T', and losing
         // it would make the letter's code the length.
         bool none = !in.Prefix();
         return std::to_string(none) + " " + in.ShortString<std::string>() + in.ShortString<std::string>();
     },
     "1 T"},
};

TEST_P(StreamSources, EachValueReadsWholeAndEveryCutIsAStreamReadError) {
    for (const TValueCase& c : ValueCases) {
        SCOPED_TRACE(c.What);
        const std::string bytes = Bytes(c.Bytes);
        {
            auto input = Open(bytes);
            TStreamDecoder in(*input);
            EXPECT_EQ(c.Read(in), c.Shown);
            EXPECT_EQ(in.Remaining(), 0u);
        }
        // A cut view of the whole bytes: a read past its end would find them and succeed.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            auto input = Open(std::string_view(bytes).substr(0, cut));
            TStreamDecoder in(*input);
            try {
                c.Read(in);
                ADD_FAILURE() << "read";
            } catch (const EReadError& e) {
                EXPECT_STREQ(e.what(), "Stream read error");
            }
            // A failed read may have consumed part of the value but must not move past the end.
            EXPECT_LE(in.Position(), cut);
        }
    }
}

// A container that notes being asked to hold anything, and refuses.
template <class TUnit>
struct TRefusing {
    using value_type = TUnit;
    static inline size_t Asked = 0;
    size_t size() const { return 0; }
    void resize(size_t count) {
        // Counted before the throw, so the request is on record even if the exception were
        // swallowed on the way.
        Asked += count;
        throw std::length_error("allocated");
    }
    // resize always throws, so these pointers are not used; they let the decoder's templates
    // compile.
    TUnit* data() { return nullptr; }
    TUnit* begin() { return nullptr; }
    TUnit* end() { return nullptr; }
};

TEST_P(StreamSources, AbsurdLengthsFailBeforeAnythingIsAllocated) {
    struct Case {
        const char* What;
        const char* Bytes;
        std::function<void(TStreamDecoder&)> Read;
        uint64_t FailsAt;
    };
    // Lengths count units, and a wide unit takes two bytes. For 80000000 hex units the byte count
    // is 2^32, which 32-bit arithmetic would turn into 0 and let pass. Two cases miss by a single
    // byte: three claimed with two present, and one wide unit with half of it there.
    const Case cases[] = {
        {"long string", "FF FF FF FF 'ab'", [](TStreamDecoder& in) { in.LongString<TRefusing<char>>(); }, 4},
        {"short string", "C8 'abc'", [](TStreamDecoder& in) { in.ShortString<TRefusing<char>>(); }, 1},
        {"one byte too many", "03 00 00 00 'ab'", [](TStreamDecoder& in) { in.LongString<TRefusing<char>>(); }, 4},
        {"wide string", "00 00 00 80 41 00", [](TStreamDecoder& in) { in.WideString<TRefusing<char16_t>>(); }, 4},
        {"wide string of 2^32 bytes", "FF FF FF FF 41 00", [](TStreamDecoder& in) { in.WideString<TRefusing<char16_t>>(); }, 4},
        {"half a unit", "01 00 00 00 41", [](TStreamDecoder& in) { in.WideString<TRefusing<char16_t>>(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string bytes = Bytes(c.Bytes);
        auto input = Open(bytes);
        TStreamDecoder in(*input);
        TRefusing<char>::Asked = TRefusing<char16_t>::Asked = 0;
        EXPECT_THROW(c.Read(in), EReadError);
        EXPECT_EQ(TRefusing<char>::Asked + TRefusing<char16_t>::Asked, 0u);
        EXPECT_EQ(in.Position(), c.FailsAt);
    }
}

TEST_P(StreamSources, HeaderAsThePlayerReadsIt) {
    struct Case {
        const char* What;
        std::string File;
        std::string Shown;  // name, flags, size, stream offset, signature; or the fault
    };
    // Offsets add up as 3 lead bytes, name with terminator, 2 for flags and 4 for size: 3+3+2+4 is
    // 12 for 'AB'. Missing field bytes read as zero, so 30 alone gives flags 48 and the fault
    // waits for the signature. At most 76 name bytes are kept and the next is skipped as
    // terminator. With 77 the fields slip by one: flags become 3000 hex, or 12288, size 16, and
    // the signature starts a byte early.
    const Case cases[] = {
        {"whole", Bytes("FF 0A 00 'AB' 00 30 10 07 00 00 00 'TPF0'"), "AB 4144 7 12 TPF0"},
        {"other signature", Bytes("FF 0A 00 'AB' 00 30 10 07 00 00 00 'TPF1'"), "AB 4144 7 12 other"},
        {"cut in the fields", Bytes("FF 0A 00 'AB' 00 30"), "AB 48 0 12 Stream read error"},
        {"no name", Bytes("FF 0A 00 00 00 00 01 00 00 00 'TPF0'"), " 0 1 10 TPF0"},
        {"longest name", Bytes("FF 0A 00") + std::string(76, 'N') + Bytes("00 30 10 00 00 00 00 'TPF0'"),
         std::string(76, 'N') + " 4144 0 86 TPF0"},
        {"name too long", Bytes("FF 0A 00") + std::string(77, 'N') + Bytes("00 30 10 00 00 00 00 'TPF0'"),
         std::string(76, 'N') + " 12288 16 86 other"},
        {"empty", "", "Invalid stream format"},
        {"not 255", Bytes("FE 0A 00 'AB' 00"), "Invalid stream format"},
        {"not raw data", Bytes("FF 0A 01 'AB' 00"), "Invalid stream format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto input = Open(c.File);
        TStreamDecoder in(*input);
        std::string shown;
        try {
            TPageFileHeader h = in.Header();
            shown = h.ResourceName + " " + std::to_string(h.MemoryFlags) + " " + std::to_string(h.DataSize) + " " +
                    std::to_string(h.StreamOffset) + " ";
            EXPECT_EQ(in.Position(), h.StreamOffset);
            shown += in.Signature() ? "TPF0" : "other";
        } catch (const EReadError& e) {
            shown += e.what();
        }
        EXPECT_EQ(shown, c.Shown);
    }
}

// Values that straddle the end of the file buffer read as they do from memory.
TEST_P(StreamSources, ValuesAcrossTheBufferEdgeReadWhole) {
    // With an edge at 65536, the ten-byte float is split after five payload bytes at 65530 and
    // after two at 65533; at 65535 just its type byte lies before the edge, and at 65536 it starts
    // behind it.
    for (size_t before : {65530u, 65533u, 65535u, 65536u}) {
        SCOPED_TRACE(before);
        std::string bytes = std::string(before, 'x') + Bytes("05 00 00 00 00 00 00 00 C0 FF 3F 04 05 00 00 80 12 02 00 00 00 16 04 1E 04");
        // The long string is itself 65536 bytes, and the integer after it shows that reading
        // resumes at the right byte.
        bytes += Bytes("0C 00 00 01 00") + std::string(65536, 'y') + Bytes("03 34 12");
        auto input = Open(bytes);
        TStreamDecoder in(*input);
        EXPECT_EQ(in.Bytes<std::string>(before), std::string(before, 'x'));
        in.Byte();
        EXPECT_EQ(in.Extended().ToDouble(), 1.5);
        EXPECT_EQ(in.Integer(in.Byte()), -2147483643);
        in.Byte();
        EXPECT_EQ(in.WideString(), u"\u0416\u041e");
        in.Byte();
        EXPECT_EQ(in.LongString<std::string>(), std::string(65536, 'y'));
        EXPECT_EQ(in.Integer(in.Byte()), 0x1234);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, StreamSources, testing::Values(TSource::Memory, TSource::File),
                         [](const testing::TestParamInfo<TSource>& info) {
                             return std::string(info.param == TSource::Memory ? "Memory" : "File");
                         });

// One bit layout, two readings: the player's nearest double, the decompiler's exact value.
TEST(ExtendedTest, ThePlayersDoubleAndTheExactValue) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* What;
        const char* Bytes;
        double Player;
        // Empty for infinities and for encodings whose top significand bit contradicts the
        // exponent.
        std::optional<long double> Exact;
    };
    // Eight significand bytes with an explicit top bit come first, then sign and exponent with a
    // bias of 16383. Minus 2.5 is A0 for 1.25 and C000 for the sign and 2^1. The exact column
    // needs a long double of this 80-bit format.
    const Case cases[] = {
        {"one", "00 00 00 00 00 00 00 80 FF 3F", 1.0, 1.0L},
        {"minus 2.5", "00 00 00 00 00 00 00 A0 00 C0", -2.5, -2.5L},
        {"zero", "00 00 00 00 00 00 00 00 00 00", 0.0, 0.0L},
        {"64 bits round to the nearest double", "FF FF FF FF FF FF FF FF FF 3F", 2.0, 2.0L - std::ldexp(1.0L, -63)},
        {"beyond a double", "00 00 00 00 00 00 00 80 FF 43", inf, std::ldexp(1.0L, 1024)},
        {"largest", "FF FF FF FF FF FF FF FF FE 7F", inf, std::numeric_limits<long double>::max()},
        {"below a double", "00 00 00 00 00 00 00 80 01 00", 0.0, std::numeric_limits<long double>::min()},
        {"smallest denormal", "01 00 00 00 00 00 00 00 00 00", 0.0, std::numeric_limits<long double>::denorm_min()},
        {"infinity", "00 00 00 00 00 00 00 80 FF FF", -inf, std::nullopt},
        {"pseudo-infinity", "00 00 00 00 00 00 00 00 FF 7F", inf, std::nullopt},
        {"unnormal", "00 00 00 00 00 00 00 40 FF 3F", 0.5, std::nullopt},
        {"pseudo-denormal", "00 00 00 00 00 00 00 80 00 00", 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string bytes = Bytes(c.Bytes);
        TExtended e = TExtended::Load(reinterpret_cast<const uint8_t*>(bytes.data()));
        EXPECT_EQ(e.ToDouble(), c.Player);
        // 0.0 equals -0.0, so the sign needs a comparison of its own.
        EXPECT_EQ(std::signbit(e.ToDouble()), std::signbit(c.Player));
        std::optional<long double> exact = e.Exact();
        // Ends the test on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(exact.has_value(), c.Exact.has_value());
        if (!exact)
            continue;
        EXPECT_EQ(*exact, *c.Exact);
        std::string again;
        TExtended::FromValue(*exact).AppendTo(again);
        EXPECT_EQ(Hex(again), Hex(bytes));
    }
    std::string negativeZero;
    // Checked by its bytes: the sign is the top bit of the last one, and comparing values could
    // not see it.
    TExtended::FromValue(-0.0L).AppendTo(negativeZero);
    EXPECT_EQ(Hex(negativeZero), "00 00 00 00 00 00 00 00 00 80");
    std::string nan = Bytes("00 00 00 00 00 00 00 C0 FF 7F");
    // A NaN is unequal to itself, so it cannot sit in the table, whose check is equality.
    TExtended quiet = TExtended::Load(reinterpret_cast<const uint8_t*>(nan.data()));
    EXPECT_TRUE(std::isnan(quiet.ToDouble()));
    EXPECT_FALSE(quiet.Exact());
}

}  // namespace
