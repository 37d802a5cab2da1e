// booktool run as a process over books made on the spot.

#include "bookshell/tools/BookExtract.h"
#include "bookshell/container/BookWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TResult {
    int Exit;
    std::string Out, Err;
};

std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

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

class BookTool : public testing::Test {
protected:
    fs::path Dir;

    void SetUp() override {
        char pattern[] = "/tmp/booktool-test-XXXXXX";
        Dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(Dir); }

    TResult Run(const std::vector<std::string>& args) {
        std::string command = Quote(BOOKTOOL);
        for (const auto& a : args) command += " " + Quote(a);
        command += " >" + Quote(Dir / "out") + " 2>" + Quote(Dir / "err") + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Dir / "out"), ReadFile(Dir / "err")};
    }

    fs::path MakeSite() {
        const fs::path site = Dir / "site";
        WriteFile(site / "Index.HTML", "<html><title>Home</title></html>");
        WriteFile(site / "chapter1.htm", "chapter one");
        WriteFile(site / "chapter1.files" / "image001.gif", std::string("GIF89a\0\1\2", 9));
        WriteFile(site / "a b.html", "blank name");
        WriteFile(site / "empty.txt", "");
        return site;
    }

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
    for (std::string line; std::getline(lines, line);) names.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"/Index.HTML", "/a b.html", "/chapter1.files/image001.gif",
                                                "/chapter1.htm", "/empty.txt"}));
    EXPECT_NE(ls.Out.find("\t0\t0\t/empty.txt"), std::string::npos);

    TResult info = Run({"info", book});
    EXPECT_NE(info.Out.find("HomePageIndex: 0\nHomePageName: /Index.HTML\n"), std::string::npos) << info.Out;
    EXPECT_EQ(Run({"cat", book, "/CHAPTER1.HTM"}).Out, "chapter one");
    EXPECT_EQ(Run({"cat", book, "/a b.html"}).Out, "blank name");
    EXPECT_EQ(Run({"cat", book, "/chapter1.files/image001.gif"}).Out, std::string("GIF89a\0\1\2", 9));
    TResult verify = Run({"verify", book});
    EXPECT_EQ(verify.Exit, 0);
    EXPECT_EQ(verify.Out, "5 entries, 0 damaged\n");

    ASSERT_EQ(Run({"extract", book, Dir / "x"}).Exit, 0);
    for (const char* f : {"Index.HTML", "a b.html", "chapter1.files/image001.gif", "chapter1.htm", "empty.txt"})
        EXPECT_EQ(ReadFile(Dir / "x" / f), ReadFile(site / f)) << f;
}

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
        if (c.Options.size() > 2 && c.Options[2] == "--codepage") infoArgs = {"info", Dir / "o.book", "--codepage", "1251"};
        const TResult info = Run(infoArgs);
        for (const std::string& line : c.Lines)
            EXPECT_NE(info.Out.find(line + "\n"), std::string::npos) << line << "\n" << info.Out;
    }
    EXPECT_EQ(Run({"pack", site, "-o", Dir / "o.book", "--home", "missing.htm"}).Exit, 1);
    EXPECT_EQ(Run({"pack", site, "-o", Dir / "o.book", "--date", "2024-13-01"}).Exit, 2);
}

TEST_F(BookTool, PackWithViewerMakesAnExecutableProgramFile) {
    const fs::path site = MakeSite();
    const std::string viewer = "#!/bin/sh\nexit 0\n";
    WriteFile(Dir / "viewer", viewer);
    const fs::path program = Dir / "program";
    ASSERT_EQ(Run({"pack", site, "-o", program, "--viewer", Dir / "viewer", "--jobs", "3"}).Exit, 0);
    EXPECT_EQ(ReadFile(program).substr(0, viewer.size()), viewer);
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    EXPECT_NE(Run({"info", program}).Out.find("HeaderOffset: " + std::to_string(viewer.size()) + "\n"),
              std::string::npos);
    EXPECT_EQ(Run({"cat", program, "/chapter1.htm"}).Out, "chapter one");
}

TEST_F(BookTool, EveryCommandRefusesAnInvalidBook) {
    WriteFile(Dir / "not-a-book", "just some bytes that hold no container at all");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info"}, {"ls"}, {"cat", "/x"}, {"extract", Dir / "x"}, {"verify"}}) {
        std::vector<std::string> full = {args[0], Dir / "not-a-book"};
        full.insert(full.end(), args.begin() + 1, args.end());
        const TResult r = Run(full);
        EXPECT_EQ(r.Exit, 1) << args[0];
        EXPECT_EQ(r.Err, "Invalid eBook\n") << args[0];
    }
    const TResult missing = Run({"info", Dir / "missing"});
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_EQ(missing.Err, "Cannot open file " + (Dir / "missing").string() + "\n");
}

TEST_F(BookTool, DamagedAndMissingEntriesAreNamed) {
    TBookWriter writer;
    writer.AddEntry("/good.htm", MakeBlob("good"));
    std::string bad = MakeBlob("bad content");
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

TEST_F(BookTool, ExtractNeverWritesOutsideItsFolder) {
    TBookWriter writer;
    for (const char* name : {"/ok.txt", "/../evil1", "/a/../../evil2", "\\evil3", "/C:/evil4", "/dir/",
                             "/link/evil5", "/linkfile", "/sub/ok2.txt", "/OK.TXT"})
        writer.AddEntry(name, MakeBlob("payload"));
    writer.AddEntry(std::string("/nul\0name", 9), MakeBlob("payload"));
    const fs::path book = MakeBook(writer);
    const fs::path target = Dir / "target", outside = Dir / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, target / "link");
    fs::create_symlink(outside / "victim", target / "linkfile");

    const TResult r = Run({"extract", book, target});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(ReadFile(target / "ok.txt"), "payload");
    EXPECT_EQ(ReadFile(target / "sub" / "ok2.txt"), "payload");
    EXPECT_FALSE(fs::exists(target / "OK.TXT"));  // a case-blind duplicate is never served
    EXPECT_TRUE(fs::is_empty(outside));
    for (const char* e : {"evil1", "evil2"}) EXPECT_FALSE(fs::exists(Dir / e));
    // Names are shown on one line: a backslash doubled, control bytes as \xNN.
    for (const char* shown : {"/../evil1", "/a/../../evil2", "\\\\evil3", "/C:/evil4", "/dir/", "/link/evil5",
                              "/linkfile", "/nul\\x00name"})
        EXPECT_NE(r.Err.find(std::string("skipped ") + shown + ": "), std::string::npos) << shown << r.Err;
    EXPECT_NE(r.Out.find("extracted 2 entries"), std::string::npos) << r.Out;
}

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
        EXPECT_EQ(why.empty(), !c.Parts.empty()) << c.Name;
    }
}

}  // namespace
