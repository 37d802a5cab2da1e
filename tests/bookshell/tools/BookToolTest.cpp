// booktool run as a process over books made on the spot.

#include "bookshell/container/BookWriter.h"
#include "bookshell/tools/BookExtract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind: its exit code and the full text of both output streams.
struct TResult {
    int Exit;
    std::string Out, Err;
};

// Wraps an argument in single quotes for the shell, so blanks and other special characters reach
// the tool unchanged. A quote inside closes the quoting, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives the raw bytes of a file. One that cannot be opened gives "", just as an empty file does,
// so a test that must tell them apart has to check existence itself.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test a fresh folder for its site, its books and the captured output, and removes the
// whole tree afterwards. Tests call MakeSite or MakeBook for input and then Run, which starts the
// real program and waits for it to end.
class BookTool : public testing::Test {
protected:
    fs::path Dir;

    void SetUp() override {
        // A writable array rather than a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/booktool-test-XXXXXX";
        Dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs the tool through the shell with both streams sent to files in Dir and nothing to read
    // on standard input. Each run overwrites "out" and "err", so their content is copied into the
    // result before returning. A command that does not end would block the test here.
    TResult Run(const std::vector<std::string>& args) {
        std::string command = Quote(BOOKTOOL);
        for (const auto& a : args) command += " " + Quote(a);
        command += " >" + Quote(Dir / "out") + " 2>" + Quote(Dir / "err") + " </dev/null";
        const int status = std::system(command.c_str());
        // The value from system() is a wait status, not an exit code, and has to be unpacked; -1
        // stands for a shell that did not exit normally.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Dir / "out"), ReadFile(Dir / "err")};
    }

    // Builds a small site with the cases that packing has to get right: an index page in mixed
    // case, a subfolder, a blank in a name, an empty file and binary content. Tests rely on these
    // five names and their sort order, so a file added here shifts the expected indexes and
    // counts.
    fs::path MakeSite() {
        const fs::path site = Dir / "site";
        WriteFile(site / "Index.HTML", "<html><title>Home</title></html>");
        WriteFile(site / "chapter1.htm", "chapter one");
        // The length 9 is given because the content holds a zero byte; without it the string would
        // end after the six characters of GIF89a.
        WriteFile(site / "chapter1.files" / "image001.gif", std::string("GIF89a\0\1\2", 9));
        WriteFile(site / "a b.html", "blank name");
        WriteFile(site / "empty.txt", "");
        return site;
    }

    // Stores the writer's bytes as they are, so a test can hold entries that pack would not make
    // from a folder, such as damaged blobs. A second call in the same test replaces the first
    // book.
    fs::path MakeBook(const TBookWriter& writer) {
        const fs::path book = Dir / "made.book";
        WriteFile(book, writer.ToBytes());
        return book;
    }
};

TEST_F(BookTool, PackListsSortedEntriesAndChoosesIndexHtml) {
    const fs::path site = MakeSite();
    const fs::path book = Dir / "site.book";
    ASSERT_EQ(Run({"pack", site, "-o", book, "--title", "Site"}).Exit, 0);

    TResult ls = Run({"ls", book});
    ASSERT_EQ(ls.Exit, 0) << ls.Err;
    std::vector<std::string> names;
    std::istringstream lines(ls.Out);
    // The name is what follows the last tab, so the blank in "/a b.html" stays part of it.
    for (std::string line; std::getline(lines, line);) names.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"/Index.HTML", "/a b.html", "/chapter1.files/image001.gif",
                                                "/chapter1.htm", "/empty.txt"}));
    EXPECT_NE(ls.Out.find("\t0\t0\t/empty.txt"), std::string::npos);

    TResult info = Run({"info", book});
    EXPECT_NE(info.Out.find("HomePageIndex: 0\nHomePageName: /Index.HTML\n"), std::string::npos) << info.Out;
    // The entry was stored as /chapter1.htm, so this shows that cat looks names up without regard
    // to case.
    EXPECT_EQ(Run({"cat", book, "/CHAPTER1.HTM"}).Out, "chapter one");
    EXPECT_EQ(Run({"cat", book, "/a b.html"}).Out, "blank name");
    EXPECT_EQ(Run({"cat", book, "/chapter1.files/image001.gif"}).Out, std::string("GIF89a\0\1\2", 9));
    TResult verify = Run({"verify", book});
    EXPECT_EQ(verify.Exit, 0);
    EXPECT_EQ(verify.Out, "5 entries, 0 damaged\n");

    ASSERT_EQ(Run({"extract", book, Dir / "x"}).Exit, 0);
    // Compares extracted files with the site byte for byte. Since ReadFile gives "" for a missing
    // file, the check of empty.txt alone would not notice that it was not written.
    for (const char* f : {"Index.HTML", "a b.html", "chapter1.files/image001.gif", "chapter1.htm", "empty.txt"})
        EXPECT_EQ(ReadFile(Dir / "x" / f), ReadFile(site / f)) << f;
}

// Packs the same site once per case and looks for the expected lines in what info prints. The
// first case has no options and so pins the defaults. The --home case expects index 3 because
// three names sort before /chapter1.htm: /Index.HTML, /a b.html and /chapter1.files/image001.gif.
TEST_F(BookTool, PackOptionsReachTheHeader) {
    const fs::path site = MakeSite();
    struct Case {
        std::vector<std::string> Options;
        std::vector<std::string> Lines;
    } cases[] = {
        {{}, {"WindowMode: 0 (Normal)", "WindowPosition: 1 (Desktop Center)", "WindowWidth: 800",
              "WindowHeight: 600", "ShowMenu: True", "ShowToolbar: True", "Resizable: True", "Printable: True",
              "ContextMenu: False", "HasAboutNote: False", "HasBookDate: False", "HeaderOffset: 0"}},
        {{"--mode", "fullscreen"}, {"WindowMode: 2 (Full Screen)", "WindowWidth: 0"}},
        {{"--mode", "adjusted", "--position", "screen"},
         {"WindowMode: 3 (Adjusted To Screen)", "WindowPosition: 2 (Screen Center)"}},
        {{"--mode", "7"}, {"WindowMode: 7 ()"}},
        {{"--at", "10,20", "--size", "640x480"},
         {"WindowPosition: 0 (Custom)", "WindowLeft: 10", "WindowTop: 20", "WindowWidth: 640", "WindowHeight: 480"}},
        {{"--no-menu", "--no-toolbar", "--fixed", "--no-print", "--context-menu"},
         {"ShowMenu: False", "ShowToolbar: False", "Resizable: False", "Printable: False", "ContextMenu: True"}},
        {{"--note", "A note", "--date", "2024-02-29", "--description", "two\nlines"},
         {"HasAboutNote: True", "AboutNote: A note", "HasBookDate: True", "BookDate: 2024-02-29 00:00:00",
          "Description: two\\nlines"}},
        {{"--home", "chapter1.htm"}, {"HomePageIndex: 3", "HomePageName: /chapter1.htm"}},
        {{"--title", "Книга", "--codepage", "1251"}, {"Title: Книга"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"pack", site, "-o", Dir / "o.book"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        ASSERT_EQ(Run(args).Exit, 0) << c.Options.size();
        std::vector<std::string> infoArgs = {"info", Dir / "o.book"};
        // Only the last case has --codepage as its third option. Its Cyrillic title was packed
        // with code page 1251, so info is given the same number to print it back.
        if (c.Options.size() > 2 && c.Options[2] == "--codepage") infoArgs = {"info", Dir / "o.book", "--codepage", "1251"};
        const TResult info = Run(infoArgs);
        // The added line end keeps a longer value from passing: "WindowLeft: 10" alone would also
        // be found in "WindowLeft: 100".
        for (const std::string& line : c.Lines)
            EXPECT_NE(info.Out.find(line + "\n"), std::string::npos) << line << "\n" << info.Out;
    }
    // The two failures have different codes: a home page that the folder does not hold gives 1,
    // while a date with month 13 is a wrong command line and gives 2.
    EXPECT_EQ(Run({"pack", site, "-o", Dir / "o.book", "--home", "missing.htm"}).Exit, 1);
    EXPECT_EQ(Run({"pack", site, "-o", Dir / "o.book", "--date", "2024-13-01"}).Exit, 2);
}

// With --viewer the output starts with the viewer's bytes and the book follows. The script here is
// 17 bytes long, so info has to report HeaderOffset: 17, and cat must still find its entry behind
// that prefix.
TEST_F(BookTool, PackWithViewerMakesAnExecutableProgramFile) {
    const fs::path site = MakeSite();
    const std::string viewer = "#!/bin/sh\nexit 0\n";
    WriteFile(Dir / "viewer", viewer);
    const fs::path program = Dir / "program";
    ASSERT_EQ(Run({"pack", site, "-o", program, "--viewer", Dir / "viewer", "--jobs", "3"}).Exit, 0);
    EXPECT_EQ(ReadFile(program).substr(0, viewer.size()), viewer);
    // The viewer was written as an ordinary file without execute permission, so pack has to set it
    // on the output itself.
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    EXPECT_NE(Run({"info", program}).Out.find("HeaderOffset: " + std::to_string(viewer.size()) + "\n"),
              std::string::npos);
    EXPECT_EQ(Run({"cat", program, "/chapter1.htm"}).Out, "chapter one");
}

// Commands that read a book must give the same message and exit code for a file that is none,
// whatever other options they get. For serve this also means ending at once, since Run waits for
// the process.
TEST_F(BookTool, EveryCommandRefusesAnInvalidBook) {
    WriteFile(Dir / "not-a-book", "just some bytes that hold no container at all");
    for (const std::vector<std::string>& args :
          {std::vector<std::string>{"info"}, {"ls"}, {"cat", "/x"}, {"extract", Dir / "x"}, {"verify"},
          {"info", "--codepage", "1251"}, {"serve", "--port", "0"}, {"serve", "--port", "1"}, {"serve", "--port", "65535"}}) {
        // The file goes right behind the command name and the remaining arguments follow, so
        // {"cat", "/x"} runs as cat, the file, /x.
        std::vector<std::string> full = {args[0], Dir / "not-a-book"};
        full.insert(full.end(), args.begin() + 1, args.end());
        const TResult r = Run(full);
        EXPECT_EQ(r.Exit, 1) << full.back();
        EXPECT_EQ(r.Err, "Invalid eBook\n") << full.back();
    }
    // A file that cannot be opened has its own message with the path, apart from the one for wrong
    // content.
    const TResult missing = Run({"info", Dir / "missing"});
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_EQ(missing.Err, "Cannot open file " + (Dir / "missing").string() + "\n");
}

// Puts one good and two damaged entries into a book. verify has to go through all three, name just
// the damaged ones and exit with 1; cat has to name the entry it was asked for, both when it is
// damaged and when it does not exist.
TEST_F(BookTool, DamagedAndMissingEntriesAreNamed) {
    TBookWriter writer;
    writer.AddEntry("/good.htm", MakeBlob("good"));
    std::string bad = MakeBlob("bad content");
    // Flipping the lowest bit changes the last byte whatever its value, and the blob keeps its
    // length.
    bad.back() = char(bad.back() ^ 1);
    writer.AddEntry("/bad-adler.htm", bad);
    writer.AddEntry("/short.htm", MakeRawBlob("\x01\x02"));
    const fs::path book = MakeBook(writer);

    const TResult verify = Run({"verify", book});
    EXPECT_EQ(verify.Exit, 1);
    EXPECT_NE(verify.Out.find("damaged: /bad-adler.htm: "), std::string::npos) << verify.Out;
    EXPECT_NE(verify.Out.find("damaged: /short.htm: "), std::string::npos);
    EXPECT_EQ(verify.Out.find("/good.htm"), std::string::npos);
    EXPECT_NE(verify.Out.find("3 entries, 2 damaged"), std::string::npos);

    const TResult damaged = Run({"cat", book, "/bad-adler.htm"});
    EXPECT_EQ(damaged.Exit, 1);
    EXPECT_NE(damaged.Err.find("/bad-adler.htm"), std::string::npos);
    const TResult missing = Run({"cat", book, "/nothing.htm"});
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_EQ(missing.Err, "no entry /nothing.htm\n");
}

// Extracts eleven entries, of which two may be written: /ok.txt and /sub/ok2.txt. Eight are
// reported as skipped, and /OK.TXT repeats /ok.txt in another case. Skipped entries make the exit
// code 1 but do not stop the others from being extracted.
TEST_F(BookTool, ExtractNeverWritesOutsideItsFolder) {
    TBookWriter writer;
    for (const char* name : {"/ok.txt", "/../evil1", "/a/../../evil2", "\\evil3", "/C:/evil4", "/dir/",
                             "/link/evil5", "/linkfile", "/sub/ok2.txt", "/OK.TXT"})
        writer.AddEntry(name, MakeBlob("payload"));
    // Kept out of the list above because a plain literal would end at the zero byte; the length 9
    // counts four characters on each side of it.
    writer.AddEntry(std::string("/nul\0name", 9), MakeBlob("payload"));
    const fs::path book = MakeBook(writer);
    const fs::path target = Dir / "target", outside = Dir / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    // Both links exist before the run. Writing through "link" would put evil5 into the outside
    // folder, and writing through "linkfile" would create victim there, so one check that the
    // folder is empty covers both.
    fs::create_directory_symlink(outside, target / "link");
    fs::create_symlink(outside / "victim", target / "linkfile");

    const TResult r = Run({"extract", book, target});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(ReadFile(target / "ok.txt"), "payload");
    EXPECT_EQ(ReadFile(target / "sub" / "ok2.txt"), "payload");
    EXPECT_FALSE(fs::exists(target / "OK.TXT"));  // a case-blind duplicate is never served
    EXPECT_TRUE(fs::is_empty(outside));
    // Followed literally from the target folder, /../evil1 and /a/../../evil2 would both land
    // directly in Dir, which is why they are looked for there.
    for (const char* e : {"evil1", "evil2"}) EXPECT_FALSE(fs::exists(Dir / e));
    // Names are shown on one line: a backslash doubled, control bytes as \xNN.
    for (const char* shown : {"/../evil1", "/a/../../evil2", "\\\\evil3", "/C:/evil4", "/dir/", "/link/evil5",
                              "/linkfile", "/nul\\x00name"})
        EXPECT_NE(r.Err.find(std::string("skipped ") + shown + ": "), std::string::npos) << shown << r.Err;
    EXPECT_NE(r.Out.find("extracted 2 entries"), std::string::npos) << r.Out;
}

// Asking for help has to win over everything else on the line: cat lacks its NAME, extract lacks a
// folder, and serve must not start. The text goes to standard output with exit code 0, and
// standard error stays empty.
TEST_F(BookTool, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<std::string> Args;
        std::string Start;
    } cases[] = {
        {{"--help"}, "usage: booktool COMMAND [ARGS]\n"},
        {{"-h"}, "usage: booktool COMMAND [ARGS]\n"},
        {{"--version"}, std::string("booktool ") + BOOKTOOL_VERSION + "\n"},
        {{"pack", "--help"}, "usage: booktool pack DIR -o OUT [options]\n"},
        {{"info", "--help"}, "usage: booktool info BOOK\n"},
        {{"ls", "-h"}, "usage: booktool ls BOOK\n"},
        {{"cat", "B", "--help"}, "usage: booktool cat BOOK NAME\n"},
        {{"extract", "--help", "B"}, "usage: booktool extract BOOK DIR\n"},
        {{"verify", "--help"}, "usage: booktool verify BOOK\n"},
        {{"serve", "B", "--port", "80", "--help"}, "usage: booktool serve BOOK [--port N]\n"},
    };
    for (const Case& c : cases) {
        const TResult r = Run(c.Args);
        EXPECT_EQ(r.Exit, 0) << c.Args.front() << " " << c.Args.back();
        // Compares just the beginning, so the option lists below the usage line can change without
        // touching this table.
        EXPECT_EQ(r.Out.substr(0, c.Start.size()), c.Start);
        EXPECT_EQ(r.Err, "");
    }
    EXPECT_NE(Run({"pack", "--help"}).Out.find("--jobs N"), std::string::npos);
    EXPECT_NE(Run({"serve", "--help"}).Out.find("--codepage N"), std::string::npos);
}

// A wrong command line: exit 2 before anything is read or written, and a message that names the
// option or argument. SITE, OUT and BOOK stand for a real folder, an output path and a real book.
struct TUsageCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* Name;
    std::vector<std::string> Args;
    std::string Message;  // a part of standard error
};

// GoogleTest finds this by argument type and prints the case name in its messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const TUsageCase& c, std::ostream* out) { *out << c.Name; }

// A plain "B" is not replaced by a real book, so those rows also show that the port is checked
// before the file is opened; otherwise the exit code would be 1. The mode 4294967296 is 2 to the
// power of 32, which would turn into the valid mode 0 if it were cut to 32 bits. PackTwoFolders
// stops its message at the quote because the temporary path that follows differs from run to run.
const TUsageCase UsageCases[] = {
    {"PortNotANumber", {"serve", "B", "--port", "abc"},
     "booktool serve: --port: 'abc' is not a number from 0 to 65535\n"},
    {"PortAboveRange", {"serve", "B", "--port", "70000"}, "--port: '70000' is not a number from 0 to 65535"},
    {"PortWithTrailingText", {"serve", "BOOK", "--port", "8080x"}, "--port: '8080x' is not a number"},
    {"PortNegative", {"serve", "BOOK", "--port", "-80"}, "--port: '-80' is not a number"},
    {"PortHuge", {"serve", "BOOK", "--port", "99999999999999999999999"}, "--port: '99999999999999999999999'"},
    {"PortWithoutValue", {"serve", "BOOK", "--port"}, "booktool serve: --port needs a value\n"},
    {"PortOnlyForServe", {"info", "BOOK", "--port", "80"}, "booktool info: unknown option --port\n"},
    {"InfoWithoutBook", {"info"}, "booktool info: BOOK is required\n"},
    {"CatWithoutName", {"cat", "BOOK"}, "booktool cat: NAME is required\n"},
    {"ExtractWithoutFolder", {"extract", "BOOK"}, "booktool extract: DIR is required\n"},
    {"PackWithoutFolder", {"pack"}, "booktool pack: DIR is required\n"},
    {"PackWithoutOutput", {"pack", "SITE"}, "booktool pack: --output is required\n"},
    {"PackOutputWithoutValue", {"pack", "SITE", "-o"}, "booktool pack: --output needs a value\n"},
    {"PackTwoFolders", {"pack", "SITE", "SITE", "-o", "OUT"}, "booktool pack: unexpected argument '"},
    {"VerifyExtraArgument", {"verify", "BOOK", "more"}, "booktool verify: unexpected argument 'more'\n"},
    {"InfoUnknownOption", {"info", "BOOK", "--bogus"}, "booktool info: unknown option --bogus\n"},
    {"PackUnknownOption", {"pack", "SITE", "-o", "OUT", "--titel", "T"}, "booktool pack: unknown option --titel\n"},
    {"FlagWithValue", {"pack", "SITE", "-o", "OUT", "--fixed=yes"}, "booktool pack: --fixed takes no value\n"},
    {"UnknownCommand", {"frobnicate", "BOOK"}, "booktool: unknown command 'frobnicate'\n"},
    {"UnknownCommandAskedForHelp", {"frobnicate", "--help"}, "booktool: unknown command 'frobnicate'\n"},
    {"UnknownToolOption", {"--bogus"}, "booktool: unknown option --bogus\n"},
    {"NoCommand", {}, "usage: booktool COMMAND [ARGS]\n"},
    {"VersionIsNoCommandOption", {"info", "BOOK", "--version"}, "booktool info: unknown option --version\n"},
    {"CodePageWord", {"info", "BOOK", "--codepage", "ru"},
     "booktool info: --codepage: 'ru' is not a code page number\n"},
    {"CodePageZero", {"pack", "SITE", "-o", "OUT", "--codepage", "0"}, "--codepage: '0' is not a code page number"},
    {"DateMonth13", {"pack", "SITE", "-o", "OUT", "--date", "2024-13-01"},
     "--date: '2024-13-01' is not a date YYYY-MM-DD"},
    {"ModeUnknown", {"pack", "SITE", "-o", "OUT", "--mode", "huge"}, "--mode: 'huge' is not normal, maximized"},
    {"ModeOutOfRange", {"pack", "SITE", "-o", "OUT", "--mode", "4294967296"}, "--mode: '4294967296' is not"},
    {"PositionUnknown", {"pack", "SITE", "-o", "OUT", "--position", "left"}, "--position: 'left' is not custom"},
    {"SizeWithoutHeight", {"pack", "SITE", "-o", "OUT", "--size", "640x"}, "--size: '640x' is not a size WxH"},
    {"AtWithoutComma", {"pack", "SITE", "-o", "OUT", "--at", "10"}, "--at: '10' is not a position X,Y"},
    {"JobsNegative", {"pack", "SITE", "-o", "OUT", "--jobs", "-1"}, "--jobs: '-1' is not a number from 0 to"},
    {"JobsWord", {"pack", "SITE", "-o", "OUT", "--jobs", "many"}, "--jobs: 'many' is not a number"},
};

// Adds the parameter to the existing fixture. WithParamInterface is used because TestWithParam
// would bring in testing::Test a second time.
class BookToolUsage : public BookTool, public testing::WithParamInterface<TUsageCase> {};

TEST_P(BookToolUsage, ExitsWithTwoAndNamesWhatIsWrong) {
    TBookWriter writer;
    writer.AddEntry("/index.html", MakeBlob("home"));
    const fs::path book = MakeBook(writer), site = MakeSite(), output = Dir / "out.book";
    std::vector<std::string> args = GetParam().Args;
    // Replaces whole arguments that equal a placeholder; all others, such as "more" or "8080x",
    // pass through unchanged.
    for (std::string& a : args)
        a = a == "BOOK" ? book.string() : a == "SITE" ? site.string() : a == "OUT" ? output.string() : a;

    const TResult r = Run(args);
    EXPECT_EQ(r.Exit, 2);
    EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    // The rows that name OUT must fail before pack creates its file.
    EXPECT_FALSE(fs::exists(output));
    // Names of conversion functions and exceptions must not show up in a message meant for the
    // user.
    for (const char* leak : {"stoi", "stol", "invalid_argument", "out_of_range", "Could not convert", "CLI"})
        EXPECT_EQ(r.Err.find(leak), std::string::npos) << r.Err;
}

// The generator uses the case name instead of a running number, so a single row can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, BookToolUsage, testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Checks how an entry name is split into path parts. Empty and "." parts are dropped, so
// "//a//./b" gives a and b, while ".." refuses the whole name even where it would stay inside, as
// in "/a/../b". Three dots are an ordinary name, and a slash at the end is refused.
TEST(EntryPath, Components) {
    struct Case {
        std::string Name;
        std::vector<std::string> Parts;
    } cases[] = {
        {"/index.html", {"index.html"}},
        {"/a/b/c.gif", {"a", "b", "c.gif"}},
        {"//a//./b", {"a", "b"}},
        {"/a b/c d.html", {"a b", "c d.html"}},
        {"/..", {}},
        {"/a/../b", {}},
        {"/a\\b", {}},
        {"C:x", {}},
        {"/", {}},
        {"/a/", {}},
        {std::string("/a\0b", 4), {}},
        {"/...", {"..."}},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(EntryPathComponents(c.Name, why), c.Parts) << c.Name;
        // A refusal gives no parts and a reason, and a success gives parts and no reason; the two
        // must not be mixed.
        EXPECT_EQ(why.empty(), !c.Parts.empty()) << c.Name;
    }
}

}  // namespace
