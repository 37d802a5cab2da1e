/*
 * Runs the pagetool program through the shell and checks its exit status, both output streams and
 * the files it leaves. Each fixture test works in a fresh temporary folder: it writes inputs
 * there, calls Tool, and compares the TRun that Tool fills from the redirected streams. The
 * statuses expected are 0 for success, 1 for a fault in the input and 2 for a wrong command line.
 * Compiled pages are also compared with CompilePageText called in the test process, which ties the
 * program to the library. The last test starts no program and checks the built sample project
 * against its sources.
 */
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/Settings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Status stays -1 when the program did not exit normally, for example when a signal ended it, so
// it matches none of the expected codes 0, 1 and 2.
struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, which the comparisons of compiled pages need.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PageToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two builds' tests may run side by side.
        std::string pattern = (fs::temp_directory_path() / "pagetool-XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX in place, so pattern must be a writable
        // string and holds the folder's real path only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs pagetool with arguments that are plain words or paths below Dir (no shell quoting needed).
    TRun Tool(const std::string& args) {
        // Each call overwrites the files out and err in Dir, so a test must not use these names
        // for its own files. Results of earlier calls survive because TRun holds copies.
        std::string command = std::string(PAGETOOL) + " " + args + " >" + (Dir / "out").string() + " 2>" +
                              (Dir / "err").string();
        TRun run;
        int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.Out = Slurp(Dir / "out");
        run.Err = Slurp(Dir / "err");
        return run;
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a following Tool call reads it.
    void Write(const std::string& name, const std::string& bytes) { std::ofstream(Dir / name, std::ios::binary) << bytes; }

    fs::path Dir;
};

const char* const Page =
    "object Page1: TOutputForm\n"
    "  Caption = 'Первая страница'\n"
    "  OnResize = FormResize\n"
    "  object Next: TFolioButton\n"
    "    NumPage = 2\n"
    "    Caption = 'Дальше'\n"
    "  end\n"
    "end\n";

// No code page is given to the tool or to CompilePageText, so the defaults of both must agree for
// the Cyrillic captions to give equal bytes.
TEST_F(PageToolTest, CompileThenDecompileThenCompileGivesTheSameBytes) {
    Write("page.txt", Page);
    ASSERT_EQ(Tool("compile " + Path("page.txt") + " -o " + Path("a.fpg")).Status, 0);
    std::string compiled = Slurp(Dir / "a.fpg");
    EXPECT_EQ(compiled, CompilePageText(Page));

    TRun text = Tool("decompile " + Path("a.fpg"));
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, Page);
    EXPECT_EQ(text.Err, "");
    Write("back.txt", text.Out);
    ASSERT_EQ(Tool("compile " + Path("back.txt") + " -o " + Path("b.fpg")).Status, 0);
    EXPECT_EQ(Slurp(Dir / "b.fpg"), compiled);
}

TEST_F(PageToolTest, NameAndCodePageOptionsRoundTripWhenGivenAgain) {
    Write("page.txt", "object P: TOutputForm\n  Caption = 'café'\nend\n");
    ASSERT_EQ(Tool("compile " + Path("page.txt") + " -o " + Path("a.fpg") + " --name Seite --codepage 1252").Status, 0);
    std::string compiled = Slurp(Dir / "a.fpg");
    // The resource name starts after 3 bytes and ends with a zero byte: 5 letters and the zero
    // make 6. The explicit length keeps that zero in the expected string.
    EXPECT_EQ(compiled.substr(3, 6), std::string("Seite\0", 6));
    // In code page 1252 the é is the single byte E9, while the UTF-8 source text holds it as two
    // bytes.
    EXPECT_NE(compiled.find("caf\xE9"), std::string::npos);

    TRun text = Tool("decompile " + Path("a.fpg") + " --codepage 1252");
    ASSERT_EQ(text.Status, 0);
    EXPECT_EQ(text.Out, "object P: TOutputForm\n  Caption = 'café'\nend\n");
    // The text has no place for the resource name: a note says how to keep it.
    EXPECT_NE(text.Err.find("compile with --name Seite"), std::string::npos) << text.Err;
    Write("back.txt", text.Out);
    ASSERT_EQ(Tool("compile " + Path("back.txt") + " -o " + Path("b.fpg") + " --name Seite --codepage 1252").Status, 0);
    EXPECT_EQ(Slurp(Dir / "b.fpg"), compiled);
}

TEST_F(PageToolTest, FaultsExitWithOneAndKeepTheOldOutput) {
    Write("bad.txt", "object P: TOutputForm\n  Caption 'x'\nend\n");
    // The output file exists beforehand, so the test can tell a compile that fails before
    // replacing it from one that truncates it first.
    Write("old.fpg", "old");
    TRun run = Tool("compile " + Path("bad.txt") + " -o " + Path("old.fpg"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "pagetool: " + Path("bad.txt") + ": line 2: '=' expected after the property name\n");
    EXPECT_EQ(Slurp(Dir / "old.fpg"), "old");
    EXPECT_FALSE(fs::exists(Dir / "old.fpg.part"));

    run = Tool("compile " + Path("missing.txt") + " -o " + Path("x.fpg"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "pagetool: Cannot open file " + Path("missing.txt") + "\n");

    // The length 11 is passed because the literal holds zero bytes, at which a plain C string
    // would end. The data stops after offset 10, so the error names offset 11, the first byte that
    // is not there.
    Write("short.fpg", std::string("\xFF\x0A\x00X\x00\x30\x10\x00\x00\x00\x00", 11));
    run = Tool("decompile " + Path("short.fpg"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "pagetool: " + Path("short.fpg") + ": Stream read error at offset 11\n");

    run = Tool("decompile " + Path("bad.txt"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "pagetool: " + Path("bad.txt") + ": Invalid stream format\n");
}

TEST_F(PageToolTest, UsageHelpAndVersion) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // expected start of standard output
        const char* err;  // expected start of standard error
    };
    // Help wins over other demands: the row with -h gives no -o and names an input that this test
    // does not write, yet expects status 0.
    const Case cases[] = {
        {"--version", 0, "pagetool ", ""},
        {"--help", 0, "usage: pagetool COMMAND [ARGS]", ""},
        {"compile --help", 0, "usage: pagetool compile IN.txt -o OUT.fpg [--name RESNAME] [--codepage N]", ""},
        {"decompile --help", 0, "usage: pagetool decompile IN.fpg [--codepage N]", ""},
        {"check --help", 0, "usage: pagetool check FILE.fpg | PROJECT_DIR", ""},
        {"compile in.txt --codepage 1252 -h", 0, "usage: pagetool compile ", ""},
        {"", 2, "", "usage: pagetool COMMAND [ARGS]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TRun run = Tool(c.args);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Out.substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(run.Err.substr(0, std::string(c.err).size()), c.err);
        // An empty expected start matches any text, so rows without an expected error need this
        // check that standard error is really empty.
        if (!*c.err) {
            EXPECT_EQ(run.Err, "");
        }
    }
    EXPECT_EQ(Tool("--version").Out, std::string("pagetool ") + PAGETOOL_VERSION + "\n");
}

// A wrong command line: exit 2 before anything is read or written, and a message that names the
// option or argument. IN stands for a page's text form, OUT for an output path.
struct TUsageCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* Name;
    const char* Args;
    const char* Message;  // a part of standard error
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TUsageCase.
// Failures then show the case name, not the bytes of the struct.
void PrintTo(const TUsageCase& c, std::ostream* out) { *out << c.Name; }

const TUsageCase UsageCases[] = {
    {"CompileWithoutInput", "compile", "pagetool compile: IN.txt is required\n"},
    {"CompileWithoutOutput", "compile IN", "pagetool compile: -o is required\n"},
    {"CompileOutputWithoutValue", "compile IN -o", "pagetool compile: -o needs a value\n"},
    {"CompileUnknownOption", "compile IN -o OUT --bogus", "pagetool compile: unknown option --bogus\n"},
    {"CompileTwoInputs", "compile IN IN -o OUT", "pagetool compile: unexpected argument '"},
    {"CompileCodePageTrailingText", "compile IN -o OUT --codepage 1251x",
     "pagetool compile: --codepage: '1251x' is not a code page number\n"},
    {"CompileNameWithoutValue", "compile IN -o OUT --name", "pagetool compile: --name needs a value\n"},
    {"DecompileWithoutInput", "decompile", "pagetool decompile: IN.fpg is required\n"},
    {"DecompileExtraArgument", "decompile a b", "pagetool decompile: unexpected argument 'b'\n"},
    {"DecompileCodePageWord", "decompile a --codepage ru",
     "pagetool decompile: --codepage: 'ru' is not a code page number\n"},
    {"DecompileCodePageNegative", "decompile a --codepage -1251", "--codepage: '-1251' is not a code page number"},
    {"DecompileOutputOption", "decompile a -o OUT", "pagetool decompile: unknown option -o\n"},
    {"CheckWithoutPath", "check", "pagetool check: FILE.fpg|PROJECT_DIR is required\n"},
    {"CheckTwoPaths", "check a b", "pagetool check: unexpected argument 'b'\n"},
    {"CheckUnknownOption", "check a --all", "pagetool check: unknown option --all\n"},
    {"UnknownCommand", "frobnicate", "pagetool: unknown command 'frobnicate'\n"},
    {"UnknownCommandAskedForHelp", "frobnicate --help", "pagetool: unknown command 'frobnicate'\n"},
    {"UnknownToolOption", "--bogus compile IN -o OUT", "unknown option --bogus\n"},
};

// Every case runs as a test of its own with a new folder, so an out.fpg found there can only come
// from that case.
class PageToolUsage : public PageToolTest, public testing::WithParamInterface<TUsageCase> {};

TEST_P(PageToolUsage, ExitsWithTwoAndNamesWhatIsWrong) {
    Write("in.txt", Page);
    std::string args;
    std::istringstream words(GetParam().Args);
    // Only whole words are replaced: "compile IN -o OUT" gets the two paths below Dir, while words
    // such as a and b reach the tool unchanged.
    for (std::string word; words >> word;)
        args += " " + (word == "IN" ? Path("in.txt") : word == "OUT" ? Path("out.fpg") : word);

    TRun run = Tool(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(fs::exists(Dir / "out.fpg"));
    // The messages must speak of the user's argument, so names of C++ conversion functions and
    // exceptions may not show up in them.
    for (const char* leak : {"stoi", "invalid_argument", "out_of_range", "Could not convert", "CLI"})
        EXPECT_EQ(run.Err.find(leak), std::string::npos) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, PageToolUsage, testing::ValuesIn(UsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The sample project of the build tree: settings as the controller reads them, and pages that
// hold what their sources say.
TEST(ExampleProjectTest, IsBuiltInThePlayersLayout) {
    const fs::path project = EXAMPLE_PROJECT;
    // Page0.fpg is read as INI text and not as a compiled page, which is why the loop below starts
    // at page 1.
    TProjectSettings settings = ReadProjectSettings(TIniFile((project / "Data" / "Page0.fpg").string()));
    EXPECT_EQ(settings.Title, "\xDD\xED\xF6\xE8\xEA\xEB\xEE\xEF\xE5\xE4\xE8\xFF");  // 1251
    EXPECT_EQ(settings.PageLeft, 160);
    EXPECT_EQ(settings.PageTop, 120);
    EXPECT_EQ(settings.MaxPage, 3);
    EXPECT_TRUE(fs::is_directory(project / "Sound"));
    for (int page = 1; page <= settings.MaxPage; ++page) {
        SCOPED_TRACE(page);
        std::string file = Slurp(project / "Data" / ("Page" + std::to_string(page) + ".fpg"));
        std::string source = Slurp(fs::path(EXAMPLE_SOURCE) / ("Page" + std::to_string(page) + ".txt"));
        // A sample page that was not rebuilt after a change to its source or to the compiler's
        // output fails here.
        EXPECT_EQ(file, CompilePageText(source));
        TDecompiled text = DecompilePageFile(file);
        EXPECT_EQ(text.RootClass, "TOutputForm");
        EXPECT_NE(text.Text.find("NumPage = "), std::string::npos);
    }
}

}  // namespace
