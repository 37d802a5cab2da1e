#include "pageplayer/core/PageText.h"
#include "tests/pageplayer/core/pagetext/PageTextFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string PageWith(const std::string& value) { return "object X: T\n  P = " + value + "\nend\n"; }

// The value bytes of a one-property page: "TPF0", class "T", name "X", name "P", value, 0, 0.
std::string ValueBytes(const std::string& stream) { return stream.substr(10, stream.size() - 12); }

TEST(PageTextTest, EveryValueTypeCompilesAndReadsBackByteForByte) {
    struct Case {
        const char* text;
        // In the notation of Bytes: hex pairs and quoted runs, beginning with the type byte.
        const char* bytes;
        const char* shown;  // how decompile spells it; nullptr: as written
    };
    // A plain integer takes the smallest width that holds it: 5 is type 02, 128 type 03 and 32768
    // type 04. A value stored wider than needed is shown as Int16(5) or Int32(-1), since a bare
    // number would shrink on the way back. $80000005 is a bit pattern and becomes 2147483653 -
    // 4294967296 = -2147483643. Currency is stored as the 64-bit whole number written before the
    // c, so 125000c is 48 E8 01 and 1.5c is rounded to 2. Ident('False') keeps an identifier apart
    // from the Boolean False.
    const Case cases[] = {
        {"Null", "00", nullptr},
        {"(1 'a')", "01 02 01 06 01 'a' 00", "(\n    1\n    'a')"},
        {"()", "01 00", nullptr},
        {"(\n(1))", "01 01 02 01 00 00", "(\n    (\n      1))"},
        {"5", "02 05", nullptr},
        {"-128", "02 80", nullptr},
        {"128", "03 80 00", nullptr},
        {"-32768", "03 00 80", nullptr},
        {"32768", "04 00 80 00 00", nullptr},
        {"-2147483648", "04 00 00 00 80", nullptr},
        {"$FF", "03 FF 00", "255"},
        {"$80000005", "04 05 00 00 80", "-2147483643"},
        {"+7", "02 07", "7"},
        {"Int16(5)", "03 05 00", nullptr},
        {"Int32(-1)", "04 FF FF FF FF", nullptr},
        {"int8(3)", "02 03", "3"},
        {"1.5", "05 00 00 00 00 00 00 00 C0 FF 3F", nullptr},
        {"1.0", "05 00 00 00 00 00 00 00 80 FF 3F", nullptr},
        {"1e0", "05 00 00 00 00 00 00 00 80 FF 3F", "1.0"},
        {"-0.0", "05 00 00 00 00 00 00 00 00 00 80", nullptr},
        {"Extended({0000000000000080FF7F})", "05 00 00 00 00 00 00 00 80 FF 7F", nullptr},  // infinity
        {"Extended({0000000000000000FF3F})", "05 00 00 00 00 00 00 00 00 FF 3F", nullptr},  // unnormal
        {"'abc'", "06 03 'abc'", nullptr},
        {"''", "06 00", nullptr},
        {"'it''s'", "06 04 'it' 27 's'", nullptr},
        {"'Ж'", "06 01 C6", nullptr},
        {"'a'#0'b'", "06 03 'a' 00 'b'", nullptr},
        {"#$41", "06 01 41", "'A'"},
        {"#152", "06 01 98", nullptr},  // a byte code page 1251 leaves undefined
        {"'x' + 'y'", "06 02 'xy'", "'xy'"},
        {"LString('x')", "0C 01 00 00 00 'x'", nullptr},
        // Wide strings: a code above 255 makes one; every unit but printable ASCII is its code.
        {"#1052#1080#1088", "12 03 00 00 00 1C 04 38 04 40 04", nullptr},
        {"'x'#1046", "12 02 00 00 00 78 00 16 04", nullptr},
        {"'abc'#1050'def'", "12 07 00 00 00 61 00 62 00 63 00 1A 04 64 00 65 00 66 00", nullptr},
        {"'it''s'#9#233#1046", "12 07 00 00 00 69 00 74 00 27 00 73 00 09 00 E9 00 16 04", nullptr},
        {"WString('Ж')", "12 01 00 00 00 16 04", "#1046"},
        {"'Ж'#1046", "12 02 00 00 00 16 04 16 04", "#1046#1046"},
        {"#55357#56832' ok'", "12 05 00 00 00 3D D8 00 DE 20 00 6F 00 6B 00", nullptr},  // a surrogate pair
        {"WString('😀')", "12 02 00 00 00 3D D8 00 DE", "#55357#56832"},
        // Those that the standard spelling would not give back: no unit above 255, or a lone
        // surrogate. Their codes are UTF-16 units too.
        {"WString('')", "12 00 00 00 00", nullptr},
        {"WString('abc')", "12 03 00 00 00 61 00 62 00 63 00", nullptr},
        {"WString('caf'#233)", "12 04 00 00 00 63 00 61 00 66 00 E9 00", nullptr},
        {"WString('café')", "12 04 00 00 00 63 00 61 00 66 00 E9 00", "WString('caf'#233)"},
        {"WString('😀'#55357)", "12 03 00 00 00 3D D8 00 DE 3D D8", "WString(#55357#56832#55357)"},
        {"WString(#56832#55357#1046)", "12 03 00 00 00 00 DE 3D D8 16 04", nullptr},
        {"WString(#56832)", "12 01 00 00 00 00 DE", nullptr},
        {"clRed", "07 05 'clRed'", nullptr},
        {"Form1.Button1", "07 0D 'Form1.Button1'", nullptr},
        {"Ident('False')", "07 05 'False'", nullptr},
        {"Ident('a b')", "07 03 'a b'", nullptr},
        {"Ident('')", "07 00", nullptr},
        {"False", "08", nullptr},
        {"TRUE", "09", "True"},
        {"{0102 FF}", "0A 03 00 00 00 01 02 FF", "{\n    0102FF}"},
        {"{}", "0A 00 00 00 00", nullptr},
        {"[fsBold, fsItalic]", "0B 06 'fsBold' 08 'fsItalic' 00", nullptr},
        {"[]", "0B 00", nullptr},
        {"[a, 'b c']", "0B 01 'a' 03 'b c' 00", nullptr},
        {"nil", "0D", nullptr},
        {"<item Tag = 1 end>", "0E 01 03 'Tag' 02 01 00 00", "<\n    item\n      Tag = 1\n    end>"},
        {"<item [Int16(2)] end item end>", "0E 03 02 00 01 00 01 00 00", "<\n    item [Int16(2)]\n    end\n    item\n    end>"},
        {"<>", "0E 00", nullptr},
        {"2.5s", "0F 00 00 20 40", nullptr},
        {"-0s", "0F 00 00 00 80", nullptr},
        {"Single({0000C07F})", "0F 00 00 C0 7F", nullptr},
        {"125000c", "10 48 E8 01 00 00 00 00 00", nullptr},
        {"-5c", "10 FB FF FF FF FF FF FF FF", nullptr},
        {"1.5c", "10 02 00 00 00 00 00 00 00", "2c"},
        {"45000.25d", "11 00 00 00 00 08 F9 E5 40", nullptr},
        {"Date({000000000000F87F})", "11 00 00 00 00 00 00 F8 7F", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string stream = CompileComponentText(PageWith(c.text));
        // Compared as hex, so a failure prints readable bytes; ValueBytes strips the fixed frame
        // of the page.
        EXPECT_EQ(Hex(ValueBytes(stream)), Hex(Bytes(c.bytes)));
        TDecompiled back = DecompileComponentStream(stream);
        EXPECT_EQ(back.Text, PageWith(c.shown ? c.shown : c.text));
        // For rows such as $FF the text changes to 255, and this proves that the change loses
        // nothing.
        EXPECT_EQ(Hex(CompileComponentText(back.Text)), Hex(stream));
    }
}

TEST(PageTextTest, LongTextsBecomeLongStringsAndWrapWithJoins) {
    std::string text(300, 'a');
    text[100] = '\n';
    // A line end cannot stand inside quotes, so position 100 is written as #10 between two quoted
    // pieces of 100 and 199 letters.
    std::string stream = CompileComponentText(PageWith("'" + text.substr(0, 100) + "'#10'" + text.substr(101) + "'"));
    // Type 0C has a four-byte length, and 2C 01 00 00 is 300. The short type 06 has one length
    // byte and ends at 255, the border tested last.
    EXPECT_EQ(Hex(ValueBytes(stream).substr(0, 5)), "0C 2C 01 00 00");
    TDecompiled back = DecompileComponentStream(stream);
    EXPECT_NE(back.Text.find("#10 +\n"), std::string::npos);  // a piece ends after each line end
    EXPECT_EQ(CompileComponentText(back.Text), stream);
    // 255 bytes still take the short form.
    EXPECT_EQ(ValueBytes(CompileComponentText(PageWith("'" + std::string(255, 'b') + "'")))[0], 6);
}

TEST(PageTextTest, LongWideStringsWrapWithJoinsAndReadBack) {
    struct Case {
        const char* what;
        std::u16string units;
        // True when the text needs no WString(...) around it, that is when some unit is above 255
        // and no surrogate stands alone.
        bool standard;
    };
    std::u16string cyrillic, mixed;
    // Runs through the 64 letters from U+0410 to U+044F, so every unit is above 255 and is written
    // as a code.
    for (int i = 0; i < 200; ++i) cyrillic += char16_t(0x410 + i % 64);
    cyrillic[120] = u'\n';
    // Nine UTF-16 units a round, mixing quoted ASCII with codes, so breaks can fall in either kind
    // of run.
    for (int i = 0; i < 40; ++i) mixed += u"word \u0436\U0001F600 ";
    const Case cases[] = {
        {"Cyrillic with a line end", cyrillic, true},
        {"ASCII, Cyrillic and pairs", mixed, true},
        {"Latin-1 only", std::u16string(300, u'\u00e9'), false},
        {"a pair at every break", [] {
             std::u16string s = u"x";
             for (int i = 0; i < 100; ++i) s += u"\U0001F600";
             return s;
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string value;
        // Each UTF-16 unit is stored low byte first: U+0436 becomes 36 04.
        for (char16_t u : c.units) value += char(u & 0xFF), value += char(u >> 8);
        std::string length;
        // The length counts units, not bytes, in four bytes with the lowest first; 300 units give
        // 2C 01 00 00 although the data takes 600 bytes.
        for (int i = 0; i < 4; ++i) length += char(c.units.size() >> (8 * i));
        std::string stream = Bytes("'TPF0' 01 'T' 01 'X' 01 'P' 12") + length + value + std::string(2, '\0');
        std::string text = DecompileComponentStream(stream).Text;
        EXPECT_EQ(Hex(CompileComponentText(text)), Hex(stream)) << text;
        EXPECT_EQ(text.find("WString(") == std::string::npos, c.standard) << text;
        // Every case is long enough to need more than one line.
        EXPECT_NE(text.find(" +\n"), std::string::npos) << text;
        // Lines stay short, and no surrogate pair is split between two.
        size_t lineStart = 0;
        for (size_t end; (end = text.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
            std::string line = text.substr(lineStart, end - lineStart);
            EXPECT_LE(line.size(), 90u) << line;
            // 55357 is D83D, the first half of the pair for U+1F600, the only pair used here. A
            // line ending with it would have its second half, #56832, on the next line.
            EXPECT_FALSE(line.ends_with("#55357 +")) << line;
        }
    }
}

TEST(PageTextTest, HeadersCarryPrefixFlagsPositionsAndOddNames) {
    struct Case {
        const char* header;
        // The class comes before the name in the stream, while the text puts the name first.
        const char* bytes;  // of the record up to the property list
        const char* shown;
    };
    // The low bits of a prefix F0 to FF are flags: 1 for inherited, 2 for a position and 4 for
    // inline, so F3 is inherited with a position. A plain object has no prefix byte. Where the
    // words of the header do not account for the byte, as with a bare F0, with F5 or with the 8 in
    // FA, the text spells it out with "prefix". Names that are not plain identifiers are quoted,
    // and 'Класс' is stored as five bytes of code page 1251.
    const Case cases[] = {
        {"object X: T", "01 'T' 01 'X'", nullptr},
        {"object T", "01 'T' 00", nullptr},
        {"inherited X: T", "F1 01 'T' 01 'X'", nullptr},
        {"inline X: T", "F4 01 'T' 01 'X'", nullptr},
        {"object X: T [3]", "F2 02 03 01 'T' 01 'X'", nullptr},
        {"inherited X: T [Int16(1)]", "F3 03 01 00 01 'T' 01 'X'", nullptr},
        {"object X: T prefix $F0", "F0 01 'T' 01 'X'", nullptr},
        {"inherited X: T prefix $F5", "F5 01 'T' 01 'X'", nullptr},
        {"object X: T [0] prefix $FA", "FA 02 00 01 'T' 01 'X'", nullptr},
        {"OBJECT x: t", "01 't' 01 'x'", "object x: t"},
        {"object 'a b': 'Класс'", "05 CA EB E0 F1 F1 03 'a b'", nullptr},
        {"object '': ''", "00 00", "object ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = std::string(c.header) + "\nend\n";
        std::string stream = CompileComponentText(text);
        // The two zeros stand for the empty property list and the empty child list.
        EXPECT_EQ(Hex(stream), Hex("TPF0" + Bytes(c.bytes) + std::string(2, '\0')));
        TDecompiled back = DecompileComponentStream(stream);
        EXPECT_EQ(back.Text, std::string(c.shown ? c.shown : c.header) + "\nend\n");
        EXPECT_EQ(CompileComponentText(back.Text), stream);
    }
}

// Holds nested objects, a position, an object without a name, an empty caption, bytes, a list and
// a collection in one page.
const char* const SamplePage =
    "object Page1: TOutputForm\n"
    "  Left = 167\n"
    "  Caption = 'Энциклопедия'\n"
    "  Font.Style = [fsBold]\n"
    "  OnResize = FormResize\n"
    "  object Panel1: TPanel\n"
    "    Caption = ''\n"
    "    object Go: TFolioButton [1]\n"
    "      NumPage = 2\n"
    "      Glyph.Data = {0400000001020304}\n"
    "      Lines.Strings = ('a' 'b')\n"
    "    end\n"
    "  end\n"
    "  object TFolioLabel\n"
    "    Items = <item [1] Caption = 'x' end>\n"
    "  end\n"
    "end\n";

TEST(PageTextTest, PageFileHasTheResourceHeaderAndReadsBack) {
    std::string page = CompilePageText(SamplePage);
    std::string stream = CompileComponentText(SamplePage);
    // The resource name is the root class in capitals. The last four bytes are the stream size,
    // low byte first; the two upper ones are written as zeros, so this expectation holds only
    // while the sample stays below 65536 bytes.
    std::string header = Bytes("FF 0A 00 'TOUTPUTFORM' 00 30 10") + std::string(1, char(stream.size())) +
                         std::string(1, char(stream.size() >> 8)) + std::string(2, '\0');
    EXPECT_EQ(Hex(page.substr(0, header.size())), Hex(header));
    EXPECT_EQ(page.substr(header.size()), stream);

    TDecompiled back = DecompilePageFile(page);
    EXPECT_EQ(back.Header.ResourceName, "TOUTPUTFORM");
    EXPECT_EQ(back.RootClass, "TOutputForm");
    EXPECT_EQ(back.StreamSize, stream.size());
    EXPECT_EQ(back.TrailingBytes, 0u);
    // Without options the resource name is derived again from the root class, so the whole file
    // comes back and not just its stream.
    EXPECT_EQ(CompilePageText(back.Text), page);

    TCompileOptions named;
    named.ResourceName = "PAGE1";
    std::string renamed = CompilePageText(SamplePage, named);
    // Six bytes from offset 3, behind FF 0A 00: the name and the zero that ends it. The explicit
    // length keeps that zero in the expected string.
    EXPECT_EQ(renamed.substr(3, 6), std::string("PAGE1\0", 6));
    EXPECT_EQ(DecompilePageFile(renamed).Header.ResourceName, "PAGE1");
    // One character more than the 76 a header name may have.
    named.ResourceName = std::string(77, 'N');
    EXPECT_THROW(CompilePageText(SamplePage, named), Exception);
}

TEST(PageTextTest, TextsMeetTheChosenCodePage) {
    // 1251 by default; another page stores other bytes, and a character it lacks is refused.
    EXPECT_THROW(CompileComponentText(PageWith("'Жé'"), 1252), EPageTextError);
    // In code page 1252 é is the byte E9; the text itself is UTF-8, where it takes two bytes.
    EXPECT_EQ(Hex(ValueBytes(CompileComponentText(PageWith("'café'"), 1252))), Hex(Bytes("06 04 'caf' E9")));
    EXPECT_EQ(DecompileComponentStream(CompileComponentText(PageWith("'café'"), 1252), 1252).Text, PageWith("'café'"));
    // Bytes of another page survive a round trip through 1251 unchanged.
    std::string stream = CompileComponentText(PageWith("'café'"), 1252);
    // Read as 1251, the byte E9 appears as й, so the text shows another letter, but compiling it
    // with the same page gives E9 again. What counts is that both directions use one code page.
    EXPECT_EQ(CompileComponentText(DecompileComponentStream(stream).Text), stream);
    // Every byte value comes back through the text.
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    // A long string, because 256 bytes do not fit the short form: 00 01 00 00 is the length 256.
    // It includes quotes, line ends, zero and the bytes a code page leaves undefined.
    std::string raw = Bytes("'TPF0' 01 'T' 01 'X' 01 'P' 0C 00 01 00 00") + all + std::string(2, '\0');
    for (int codePage : {1251, 1252, 1250, 866}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(CompileComponentText(DecompileComponentStream(raw, codePage).Text, codePage), raw);
    }
    // A code page number that is not known is refused, even though the text is plain ASCII.
    EXPECT_THROW(CompileComponentText(PageWith("'x'"), 99999), Exception);
}

TEST(PageTextTest, FaultsInTheTextNameTheirLine) {
    struct Case {
        std::string text;
        // Counted from 1, with the "object" line as the first.
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, "'object', 'inherited' or 'inline' expected"},
        {"object X: T\n  Left 5\nend\n", 2, "'=' expected after the property name"},
        {"object X: T\n  Caption = 'abc\nend\n", 2, "unterminated string"},
        {"object X: T\n  A = 1\n  B = 2147483648\nend\n", 3, "integer 2147483648 is outside the 32-bit range"},
        {"object X: T\n  A = Int8(200)\nend\n", 2, "200 does not fit 8 bits"},
        {"object X: T\n  A = $123456789\nend\n", 2, "more than eight hexadecimal digits"},
        {"object X: T\n  A = {\n  123}\nend\n", 3, "odd number of hexadecimal digits"},
        {"object X: T\n  A = {12 zz}\nend\n", 2, "hexadecimal digits expected between '{' and '}'"},
        {"object X: T\n  A = {12\n", 2, "'}' missing after the bytes"},
        {"object X: T\n  A = 'Ω'\nend\n", 2, "character U+03A9 is not in code page 1251 (a WString holds it)"},
        {"object X: T\n  A = WString(#70000)\nend\n", 2, "code #70000 does not fit 16 bits"},
        {"object X: T\n  A = LString(#300)\nend\n", 2, "code #300 does not fit a byte here"},
        {"object X: T\n  A = (1\n  Null)\nend\n", 3, "Null cannot stand in a list"},
        {"object X: T\n  A = (1\n", 3, "')' missing at the end of the list"},
        {"object X: T\n  A = 1\n", 3, "'end' expected"},
        {"object X: T\nend\nobject Y: T\nend\n", 3, "text after the end of the root object"},
        {"object X: T\n  A = [a,]\nend\n", 2, "a set element expected"},
        {"object X: T\n  A = [a b]\nend\n", 2, "',' or ']' expected in the set"},
        {"object X: T\n  A = 5px\nend\n", 2, "malformed number '5p'"},
        {"object X: T\n  A = 1.\nend\n", 2, "digits expected after the decimal point"},
        {"object X: T\n  A = 'x' +\n  5\nend\n", 3, "a string expected after '+'"},
        {"object X: T\n  A = <item\n  X = 1>\nend\n", 3, "a property name expected"},
        {"object X: T\n  A = )\nend\n", 2, "a value expected"},
        {"object X: T\n  A = <thing end>\nend\n", 2, "'item' or '>' expected in the collection"},
        {"object X: T [1] prefix $F0\nend\n", 1, "prefix $F0 does not agree with the header"},
        {"object X: T\n  '' = 1\nend\n", 2, "a property name cannot be empty"},
        {"object X: T\n  A = @\nend\n", 2, "unexpected character '@'"},
        {"object X: T\n  A = '\xff'\nend\n", 2, "the string is not valid UTF-8"},
        {"object X: T\n  A = 1e99999\nend\n", 2, "the number 1e99999 is out of range for its type"},
        {"object X: T\n  A = 1e99s\nend\n", 2, "the number 1e99 is out of range for its type"},
        {"object X: T\n  " + std::string(256, 'n') + " = 1\nend\n", 2, "the property name longer than 255 bytes"},
        {"object X: " + std::string(240, 'C') + "\nend\n", 1, "a class name of 240 bytes or more needs a prefix"},
        {"object X: T\n  A =" + std::string(200, '(') + "\n", 2, "nesting deeper than 100 levels"},
    };
    for (const Case& c : cases) {
        // Shortened because some texts carry names or brackets of 200 bytes and more.
        SCOPED_TRACE(c.text.substr(0, 60));
        try {
            CompileComponentText(c.text);
            // Reached only when the text was accepted, which is a failure for every row.
            ADD_FAILURE() << "compiled";
        } catch (const EPageTextError& e) {
            // Catches just the type that carries a line; a fault of another type escapes and fails
            // the test.
            EXPECT_EQ(e.Line, c.line);
            EXPECT_EQ(std::string(e.what()), "line " + std::to_string(c.line) + ": " + c.message);
        }
    }
}

}  // namespace
