#include "pageplayer/core/PageText.h"
#include "tests/pageplayer/core/pagetext/PageTextFixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The marker FF, the type 10, the name 'X' with its zero, two bytes of flags and four of size: 11
// bytes, so the component stream of a file built on it starts at offset 11. The size is left 0,
// and the faults below show that reading still goes on past the header.
const std::string Header = Bytes("FF 0A 00 'X' 00 30 10 00 00 00 00");

std::string DecompileFault(const std::string& file) {
    try {
        DecompilePageFile(file);
    } catch (const Exception& e) {
        return e.what();
    }
    return "decompiled";
}

TEST(PageDecompileTest, HostileBytesGiveAClearFault) {
    struct Case {
        const char* what;
        // A std::string, since these files contain zero bytes.
        std::string file;
        const char* fault;
    };
    // Signature, class T and name X take eight bytes. After Header they end at offset 19, where
    // the property list begins.
    const std::string root = "TPF0" + Bytes("01 'T' 01 'X'");
    // Offsets count from the start of the file. With a property 'P' at 19 and 20, its type byte is
    // at 21; a block's four length bytes follow at 22, so a length larger than the file is
    // reported at 26, where the data should begin. In the list case the bytes from 21 on each open
    // a list: a hundred are allowed, and the next one is at 121.
    const Case cases[] = {
        {"empty file", "", "Invalid stream format"},
        {"first byte not 255", Bytes("FE 0A 00 'X' 00 30 10 00 00 00 00 'TPF0'"), "Invalid stream format"},
        {"type not 10", Bytes("FF 0B 00 'X' 00 30 10 00 00 00 00 'TPF0'"), "Invalid stream format"},
        {"ends right after the header", Header, "Stream read error at offset 11"},
        {"no signature", Header + "TPF1", "Invalid stream format"},
        {"half a signature", Header + "TP", "Stream read error at offset 11"},
        {"ends in the class name", Header + "TPF0" + Bytes("05 'TO'"), "Stream read error at offset 16"},
        {"ends before the property list", Header + root, "Stream read error at offset 19"},
        {"ends before the child list", Header + root + Bytes("00"), "Stream read error at offset 20"},
        {"unknown value type", Header + root + Bytes("01 'P' 13"), "unknown value type 19 at offset 21"},
        {"type 255", Header + root + Bytes("01 'P' FF"), "unknown value type 255 at offset 21"},
        {"byte block longer than the file", Header + root + Bytes("01 'P' 0A FF FF FF FF 00"), "Stream read error at offset 26"},
        {"long string longer than the file", Header + root + Bytes("01 'P' 0C 00 00 00 80 'ab'"), "Stream read error at offset 26"},
        {"wide string longer than the file", Header + root + Bytes("01 'P' 12 00 00 00 80 41 00"), "Stream read error at offset 26"},
        {"set without its end", Header + root + Bytes("01 'P' 0B 01 'a'"), "Stream read error at offset 24"},
        {"item without its list byte", Header + root + Bytes("01 'P' 0E 02 01 05"), "a collection item lacks its list byte at offset 24"},
        {"position that is no integer", Header + "TPF0" + Bytes("F2 06 01 'x' 01 'T' 00 00 00"), "the position is not an integer at offset 16"},
        {"lists too deep", Header + root + Bytes("01 'P'") + std::string(200, '\x01'), "nesting deeper than 100 levels at offset 121"},
        {"objects too deep", Header + "TPF0" + [] {
             std::string s;
             // Four bytes per object: class T, an empty name and the end of the property list. The
             // child list stays open, so the next object is nested inside this one. The first
             // begins at 15, and the 101st at 15 + 4 * 100 = 415.
             for (int i = 0; i < 200; ++i) s += Bytes("01 'T' 00 00");
             return s;
         }(), "nesting deeper than 100 levels at offset 415"},
    };
    for (const Case& c : cases) {
        // Several cases share the same fault text, so the trace is needed to tell which one
        // failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecompileFault(c.file), c.fault);
    }
}

TEST(PageDecompileTest, ReadsTheHeaderAsThePlayerDoes) {
    // A 76-character name is the longest; a longer one runs into the stream and spoils it.
    std::string page = CompilePageText("object X: T\nend\n", {1251, std::string(76, 'N')});
    EXPECT_EQ(DecompilePageFile(page).Header.ResourceName, std::string(76, 'N'));
    // Built by hand, because CompilePageText refuses a resource name this long.
    std::string longer = Bytes("FF 0A 00") + std::string(80, 'N') + Bytes("00 30 10 00 00 00 00") + "TPF0" +
                         Bytes("01 'T' 01 'X' 00 00");
    EXPECT_EQ(DecompileFault(longer), "Invalid stream format");
    // Header fields the text does not carry, and bytes after the page, are reported, not shown.
    std::string odd = Bytes("FF 0A 00 'page' 00 00 00 07 00 00 00") + "TPF0" + Bytes("01 'T' 01 'X' 00 00 AA BB");
    TDecompiled back = DecompilePageFile(odd);
    EXPECT_EQ(back.Text, "object X: T\nend\n");
    EXPECT_EQ(back.Header.ResourceName, "page");
    EXPECT_EQ(back.Header.MemoryFlags, 0);
    EXPECT_EQ(back.Header.DataSize, 7u);
    EXPECT_EQ(back.StreamSize, 10u);
    EXPECT_EQ(back.TrailingBytes, 2u);
}

// Every cut and every single-byte change of a rich page either decompiles to text that compiles
// back to the same stream, or fails cleanly.
TEST(PageDecompileTest, DamagedPagesFailCleanlyOrReadBackExactly) {
    // Mixes many kinds of value, nested lists, a collection, positions and a child object, so that
    // the damage below meets many branches of the reader. The lone surrogate in U must also
    // survive the trip through text.
    const char* text =
        "object Page1: TOutputForm\n"
        "  Caption = 'Страница'#13#10\n"
        "  Font.Style = [fsBold]\n"
        "  Scale = 1.25\n"
        "  S = 1.5s\n"
        "  C = 10000c\n"
        "  D = 2.5d\n"
        "  W = WString('Ж')\n"
        "  V = 'ab'#1046#55357#56832\n"
        "  U = WString('é'#56832)\n"
        "  L = LString('l')\n"
        "  object B: TFolioButton [1]\n"
        "    Glyph.Data = {01020304}\n"
        "    Lines.Strings = ('a' ('b' Int16(3)))\n"
        "    Items = <item [2] Tag = 1 end>\n"
        "    OnClick = nil\n"
        "  end\n"
        "end\n";
    std::string page = CompilePageText(text);
    // The first byte of the component stream. Here the header is 21 bytes, as the resource name is
    // the 11 letters of TOUTPUTFORM.
    size_t start = DecompilePageFile(page).Header.StreamOffset;
    auto check = [&](const std::string& file) {
        TDecompiled back;
        try {
            back = DecompilePageFile(file);
        } catch (const Exception&) {
            return;
        }
        // Only the bytes the reader used are compared; a changed byte can end the page early and
        // leave the rest as trailing bytes.
        std::string stream = file.substr(back.Header.StreamOffset, back.StreamSize);
        ASSERT_EQ(Hex(CompileComponentText(back.Text)), Hex(stream)) << back.Text;
    };
    for (size_t cut = 0; cut < page.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The last byte of the page is the end of the root's child list, so a stream with anything
        // cut off is incomplete and has to throw. Cuts inside the header are only required to pass
        // the general check.
        if (cut >= start) {
            EXPECT_THROW(DecompilePageFile(page.substr(0, cut)), Exception);
        }
        check(page.substr(0, cut));
    }
    // Changes bytes of the stream, not of the header. Most of the values mean something to the
    // reader: 00 ends a list, 01 to 12 are type codes such as list, set or wide string, and F0 and
    // F2 are object prefixes. 7F, 80 and FF probe lengths and signs.
    for (size_t at = start; at < page.size(); ++at)
        for (int value : {0x00, 0x01, 0x02, 0x05, 0x07, 0x0B, 0x0E, 0x12, 0x7F, 0x80, 0xF0, 0xF2, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " = " << value);
            std::string damaged = page;
            damaged[at] = char(value);
            check(damaged);
        }
}

// The text of a page as a process of that locale decompiles it, and whether that text compiles
// back there to the same page; nullopt when the system lacks the locale. Each runs in a child of
// its own, so that the code page tables too are made under that locale.
struct TLocaleRun {
    std::string Text;
    bool ReadsBack = false;
};

// The child sends one character, '1' or '0' for the trip back, followed by the text, and the
// parent splits them again. An empty answer stands for a locale that could not be set. The child
// leaves through _exit, so it does not run the exit handlers it inherited from the test process.
std::optional<TLocaleRun> DecompileUnderLocale(const char* locale, const std::string& page) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::setenv("LC_ALL", locale, 1);
        std::string out;
        // setlocale returns null for a locale the system lacks; out then stays empty and nothing
        // is sent.
        if (std::setlocale(LC_ALL, locale)) {
            try {
                std::string text = DecompilePageFile(page).Text;
                out = (CompilePageText(text) == page ? "1" : "0") + text;
            } catch (const Exception& e) {
                out = std::string("0") + e.what();
            }
        }
        // A pipe may take only part of a long text at once, so the rest is sent again from where
        // the last write stopped.
        for (size_t done = 0; done < out.size();) {
            ssize_t n = ::write(pipeEnds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string got;
    char buffer[4096];
    // Ends when the child's write end is closed, which is why the parent closes its own copy
    // first. Reading comes before waitpid because a child with more text than the pipe holds would
    // block and never exit.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got.empty()) return std::nullopt;
    return TLocaleRun{got.substr(1), got[0] == '1'};
}

TEST(PageDecompileTest, TheTextIsTheSameInEveryLocale) {
    // Fractions, large numbers and an exponent would show a locale's decimal comma or digit
    // grouping, and the Cyrillic strings and names would show a change in character conversion.
    const char* text =
        "object Page1: TOutputForm\n"
        "  Caption = 'Страница'#13#10'два'\n"
        "  Left = -1234567\n"
        "  Scale = 1234.5\n"
        "  Tiny = 1.5e-300\n"
        "  S = -0.125s\n"
        "  C = -12345678c\n"
        "  D = 45000.25d\n"
        "  W = 'Мир'#1046'abc'\n"
        "  L = WString('caf'#233)\n"
        "  Set = [fsBold, 'Жирный']\n"
        "  object 'Кнопка': TFolioButton [1]\n"
        "    Data = {0102}\n"
        "  end\n"
        "end\n";
    std::string page = CompilePageText(text);
    // The "C" locale exists everywhere, so this run must succeed; it is the measure for the others
    // and must itself agree with the test process.
    std::optional<TLocaleRun> plain = DecompileUnderLocale("C", page);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->ReadsBack);
    EXPECT_EQ(plain->Text, DecompilePageFile(page).Text);
    std::string checked = "C";
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.CP1251"}) {
        SCOPED_TRACE(locale);
        std::optional<TLocaleRun> run = DecompileUnderLocale(locale, page);
        // A locale that is not installed is skipped, so the test can pass with fewer locales than
        // are listed; checked records which ones really ran.
        if (!run) continue;
        checked += std::string(" ") + locale;
        EXPECT_EQ(run->Text, plain->Text);
        EXPECT_TRUE(run->ReadsBack);
    }
    RecordProperty("locales", checked);
    std::printf("locales checked: %s\n", checked.c_str());
}

}  // namespace
