#include "common/WinPath.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A program folder as a project on a case-blind disk would leave it.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two builds' tests may run side by side.
        std::string pattern = (fs::temp_directory_path() / "winpath-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        fs::create_directories(Root / "Data");
        fs::create_directories(Root / "Sound");
        fs::create_directories(Root / "звук");
        Touch("Data/Page1.fpg");
        Touch("Data/pl.bmp");
        Touch("Sound/click.WAV");
        Touch("звук/Клик.wav");
    }
    void TearDown() override { fs::remove_all(Root); }

    void Touch(const std::string& relative) { std::ofstream(Root / relative) << "x"; }
    std::string Folder() const { return Root.string() + "/"; }

    fs::path Root;
};

TEST_F(ProgramFolderTest, ResolvesWindowsPathsWithoutRegardToCase) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;  // below the folder; nullopt: refused
    };
    const Case cases[] = {
        {"Data\\Page1.fpg", "Data/Page1.fpg"},
        {"DATA\\PAGE1.FPG", "Data/Page1.fpg"},
        {"DATA\\pl.bmp", "Data/pl.bmp"},
        {"\\Data\\Page1.fpg", "Data/Page1.fpg"},      // the leading-separator join
        {"\\\\Data\\\\Page1.fpg", "Data/Page1.fpg"},  // doubled separators count as one
        {"Data/Page1.fpg", "Data/Page1.fpg"},
        {"Sound\\Click.wav", "Sound/click.WAV"},
        {"ЗВУК\\клик.WAV", "звук/Клик.wav"},  // Cyrillic folds too
        {"Data\\.\\Page1.fpg", "Data/Page1.fpg"},
        {"Sound\\..\\data\\page1.fpg", "Data/Page1.fpg"},
        // Missing parts are kept as given, so opening the result fails as it should.
        {"Data\\Page-3.fpg", "Data/Page-3.fpg"},
        {"data\\Missing\\x.gif", "Data/Missing/x.gif"},
        {"Data\\Page1.fpg\\x", "Data/Page1.fpg/x"},
        {"Nowhere\\..\\Data\\Page1.fpg", "Data/Page1.fpg"},
        {"", ""},
        // Page data must not lead out of the program folder.
        {"..\\outside.exe", std::nullopt},
        {"Data\\..\\..\\outside.exe", std::nullopt},
        {"Sound\\..\\..\\..\\etc\\passwd", std::nullopt},
        {"/..", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto resolved = ResolveWinPath(Folder(), c.path);
        if (!c.expected) {
            EXPECT_FALSE(resolved);
        } else {
            ASSERT_TRUE(resolved);
            EXPECT_EQ(*resolved, Folder() + *c.expected);
        }
    }
}

// Film names are only read, so they may lead out of the folder they are resolved in.
TEST_F(ProgramFolderTest, ParentPartsMayLeaveTheFolderWhenAllowed) {
    fs::create_directories(Root / "Films");
    Touch("Films/Intro.AVI");
    const std::string films = Folder() + "Films/";
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"..\\DATA\\page1.fpg", Folder() + "Data/Page1.fpg"},
        {"intro.avi", films + "Intro.AVI"},
        {"..\\Films\\..\\..\\" + Root.filename().string() + "\\Sound\\CLICK.wav", Folder() + "Sound/click.WAV"},
        {"..\\Missing\\x.avi", Folder() + "Missing/x.avi"},
        {"Nowhere\\..\\..\\data", Folder() + "Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResolveWinPath(films, c.path, TParentParts::Allow), c.expected);
        if (c.path.starts_with("..")) {
            EXPECT_FALSE(ResolveWinPath(films, c.path));
        }
    }
    // The root is its own parent, as the kernel has it; a relative folder climbs by "..".
    EXPECT_EQ(ResolveWinPath("/", "..\\..\\tmp", TParentParts::Allow), "/tmp");
    EXPECT_EQ(ResolveWinPath("rel", "..\\..\\x", TParentParts::Allow), "rel/../../x");
}

TEST_F(ProgramFolderTest, EmbeddedZeroEndsThePath) {
    std::string path("Data\\Page1.fpg\0\\..\\..\\x", 24);
    EXPECT_EQ(ResolveWinPath(Folder(), path), Folder() + "Data/Page1.fpg");
}

TEST_F(ProgramFolderTest, PrefersTheExactNameThenTheSmallestCaseBlindOne) {
    fs::create_directories(Root / "DATA");
    fs::create_directories(Root / "data");
    Touch("DATA/Page2.fpg");
    EXPECT_EQ(ResolveWinPath(Folder(), "Data\\Page1.fpg"), Folder() + "Data/Page1.fpg");
    EXPECT_EQ(ResolveWinPath(Folder(), "data\\x"), Folder() + "data/x");
    // No exact "dATA": of DATA, Data and data the byte-wise smallest wins, whatever readdir says.
    EXPECT_EQ(ResolveWinPath(Folder(), "dATA\\Page2.fpg"), Folder() + "DATA/Page2.fpg");
}

TEST_F(ProgramFolderTest, ProgramFolderJoinsAndTellsExistence) {
    TProgramFolder folder(Root.string());
    EXPECT_EQ(folder.Path(), Folder());
    EXPECT_TRUE(folder.Exists("Data\\Page1.fpg"));
    EXPECT_TRUE(folder.Exists("\\DATA\\page1.FPG"));
    EXPECT_TRUE(folder.Exists("Sound\\"));
    EXPECT_FALSE(folder.Exists("Data\\Page2.fpg"));
    EXPECT_FALSE(folder.Exists("..\\" + Root.filename().string() + "\\Data\\Page1.fpg"));
}

TEST(WinPathTest, SplitsAndTakesTheFileNamePart) {
    EXPECT_EQ(SplitWinPath("\\\\a\\/b//c\\"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitWinPath(""), std::vector<std::string>{});
    EXPECT_EQ(ExtractWinFileName("Sounds\\Old\\click.wav"), "click.wav");
    EXPECT_EQ(ExtractWinFileName("C:click.wav"), "click.wav");
    EXPECT_EQ(ExtractWinFileName("click.wav"), "click.wav");
    EXPECT_EQ(ExtractWinFileName("a/b.wav"), "a/b.wav");  // only '\' and ':' end a folder part
    EXPECT_EQ(ExtractWinFileName("Sounds\\"), "");
}

TEST(WinPathTest, ComparesNamesWithoutRegardToCase) {
    EXPECT_TRUE(SameNameIgnoringCase("Data", "DATA"));
    EXPECT_TRUE(SameNameIgnoringCase("Музыка.MID", "мУЗЫКА.mid"));
    EXPECT_FALSE(SameNameIgnoringCase("Data", "Dat"));
    EXPECT_FALSE(SameNameIgnoringCase("Data", "Date"));
    EXPECT_TRUE(SameNameIgnoringCase("\xff", "\xff"));  // invalid UTF-8 still equals itself
    EXPECT_FALSE(SameNameIgnoringCase("\xd0", "\xd0\x90"));
}

TEST(WinPathTest, ExecutableFolderHoldsThisTest) {
    std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(folder + "test_common"));
}

}  // namespace
