/*
 * Runs CheckProject and CheckPageFile over small projects built on disk and compares the return
 * value and the report text. ProjectFolder holds a project's files in a temporary folder, and Page
 * makes the bytes of a page whose children a lambda writes through TStreamWriter. A test has to
 * write its files before it runs the check, because the check is given only a path. Two reports
 * are compared in full, line order included, while others are searched for the parts that matter.
 */
#include "pageplayer/tools/PageCheck.h"

#include "tests/pageplayer/core/reader/StreamWriter.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Owns a fresh folder under /tmp and deletes it with all its content when the test leaves scope,
// also after a failed ASSERT. A copy would delete the same folder a second time, so keep it as a
// local variable.
class ProjectFolder {
public:
    ProjectFolder() {
        char pattern[] = "/tmp/pagecheck-XXXXXX";
        Root = ::mkdtemp(pattern);
        // The closing slash lets callers join a relative path straight onto Root, as Write and the
        // expected reports do.
        Root += '/';
    }
    ~ProjectFolder() { std::system(("rm -rf '" + Root + "'").c_str()); }

    void Write(const std::string& path, const std::string& bytes) const {
        std::string full = Root + path;
        // Makes the parent folders from the top down, starting the search behind Root. For
        // "Data/Page1.fpg" the one slash found is the one after Data, so only that folder is made.
        // The result of mkdir is ignored because a second file in Data finds the folder already
        // there.
        for (size_t at = full.find('/', Root.size()); at != std::string::npos; at = full.find('/', at + 1))
            ::mkdir(full.substr(0, at).c_str(), 0755);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a check can read it.
        std::ofstream(full, std::ios::binary) << bytes;
    }

    std::string Root;
};

std::string Page(const std::function<void(TStreamWriter&)>& children) {
    TStreamWriter w;
    // An object holds two lists, properties and then children. This End closes the form's property
    // list, so what the lambda writes lands in the child list, which the End after it closes.
    w.Object("TOutputForm", "Page").End();
    children(w);
    w.End();
    return w.File();
}

// The pages come out in number order, -3 first, and a page that is only linked to, 7, is listed
// after them. The settings file names just Title and Lf, so the other values shown are the
// defaults, and $40 is read as hexadecimal 64.
TEST(PageCheck, ProjectListsWhatFailsAndWhatIsMissing) {
    ProjectFolder project;
    project.Write("Data/PAGE0.FPG", "[main]\r\nTitle=\xdd\xed\xf6\xe8\xea\xeb\xee\xef\xe5\xe4\xe8\xff\r\nLf=$40\r\n");
    project.Write("Data/Page1.fpg", Page([](TStreamWriter& w) {
        // The clip is found by its last name alone: the folder C:\x is dropped, and the code page
        // 1251 name with a capital first letter matches the lower-case UTF-8 file in "sound".
        w.Object("TFolioButton", "Next").Prop("NumPage").Int8(2).Prop("MusicName").Str("C:\\x\\\xc7\xe2\xf3\xea.wav").End().End();
        w.Object("TFolioButton", "Far").Prop("NumPage").Int8(7).End().End();
        // Page -1 has no file, yet the expected report has no missing page for it; the absent clip
        // is the only complaint about this button.
        w.Object("TFolioButton", "Quit").Prop("NumPage").Int8(-1).Prop("MusicName").Str("gone.wav").End().End();
        w.Object("TFolioLabel", "L").Prop("NumPage").Int8(9).End().End();  // labels change no page
    }));
    project.Write("Data/Page2.fpg", Page([](TStreamWriter& w) { w.Object("TNoSuch", "X").End().End(); }));
    project.Write("Data/Page-3.fpg", Page([](TStreamWriter& w) {
        w.Object("TFolioVideo", "V").Prop("PictPath").Str("/nonexistent/film.avi").End().End();
    }));
    project.Write("Data/page1.GIF", "GIF89a");
    project.Write("sound/\xd0\xb7\xd0\xb2\xd1\x83\xd0\xba.WAV", "RIFF");

    std::ostringstream out;
    EXPECT_EQ(CheckProject(project.Root, out), 1);
    EXPECT_EQ(out.str(),
              "settings Data\\Page0.fpg: Title \"\xd0\xad\xd0\xbd\xd1\x86\xd0\xb8\xd0\xba\xd0\xbb\xd0\xbe\xd0\xbf\xd0\xb5"
              "\xd0\xb4\xd0\xb8\xd1\x8f\", MaxPage 1, Wd 300, Hg 250, Lf 64, Tp 350, Color 12568251\n"
              "page -3 Data\\Page-3.fpg: ok\n"
              "  no background Data\\Page-3.gif (optional)\n"
              "  no music Data\\Page-3.mid (optional)\n"
              "  missing film /nonexistent/film.avi (video panel V on page -3)\n"
              "page 1 Data\\Page1.fpg: ok\n"
              "  no music Data\\Page1.mid (optional)\n"
              "  missing sound clip Sound\\gone.wav (button Quit on page 1)\n"
              "page 2 Data\\Page2.fpg: Class TNoSuch not found\n"
              "  no background Data\\Page2.gif (optional)\n"
              "  no music Data\\Page2.mid (optional)\n"
              "missing page 7 Data\\Page7.fpg (button Far on page 1)\n");
}

TEST(PageCheck, CleanProjectAndSingleFiles) {
    ProjectFolder project;
    project.Write("Data/Page1.fpg", Page([](TStreamWriter& w) { w.Object("TFolioButton", "B").End().End(); }));
    project.Write("Data/Page1.gif", "GIF89a");
    project.Write("Data/Page1.mid", "MThd");
    std::ostringstream out;
    EXPECT_EQ(CheckProject(project.Root, out), 0);
    EXPECT_EQ(out.str(),
              "settings Data\\Page0.fpg (absent: defaults): Title \"\xd0\x91\xd0\xb5\xd0\xb7\xd0\xb8\xd0\xbc\xd0\xb5"
              "\xd0\xbd\xd0\xb8\", MaxPage 1, Wd 300, Hg 250, Lf 600, Tp 350, Color 12568251\n"
              "page 1 Data\\Page1.fpg: ok\n");

    std::ostringstream file;
    // A single file is reported under the path it was given, without the settings line or the
    // optional files of a project.
    EXPECT_EQ(CheckPageFile(project.Root + "Data/Page1.fpg", file), 0);
    EXPECT_EQ(file.str(), project.Root + "Data/Page1.fpg: ok\n");
    // These are only the first two bytes of a page header, so reading runs out of data.
    project.Write("bad.fpg", "\xFF\x0A");
    std::ostringstream bad;
    EXPECT_EQ(CheckPageFile(project.Root + "bad.fpg", bad), 1);
    EXPECT_EQ(bad.str(), project.Root + "bad.fpg: Stream read error\n");

    ProjectFolder empty;
    std::ostringstream none;
    CheckProject(empty.Root, none);
    // Page 1 is looked for even in a project with no files at all.
    EXPECT_NE(none.str().find("page 1 Data\\Page1.fpg: missing"), std::string::npos);
}

} // namespace

namespace {

// Films are found as the player finds them (letter case and '\' of a project path, the project
// folder when the current one has no such file), and a file that is there but does not play is
// reported too.
TEST(PageCheck, FilmsAreFoundAsThePlayerFindsThemAndMustPlay) {
    const films::fs::path film = films::Film("check", {"-c:v", "mjpeg", "-frames:v", "3"});
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    ProjectFolder project;
    project.Write("Films/Intro.AVI", films::ReadBytes(film));
    // The length 24 is passed because the bytes contain zeros, at which a plain literal would end.
    // The file has a RIFF start and an empty header list but no stream to play.
    project.Write("Films/Broken.avi", std::string("RIFF\x10\0\0\0AVI LIST\x04\0\0\0hdrl", 24));
    project.Write("Data/Page1.fpg", Page([](TStreamWriter& w) {
        w.Object("TFolioVideo", "Good").Prop("PictPath").Str("FILMS\\intro.avi").End().End();
        w.Object("TFolioVideo", "Bad").Prop("PictPath").Str("Films\\Broken.avi").End().End();
        w.Object("TFolioVideo", "Gone").Prop("PictPath").Str("Films\\Gone.avi").End().End();
    }));
    project.Write("Data/Page1.gif", "GIF89a");
    project.Write("Data/Page1.mid", "MThd");
    std::ostringstream out;
    EXPECT_EQ(CheckProject(project.Root, out), 1);
    const std::string report = out.str();
    // A film that is found and plays leaves no line, so its name must not occur anywhere in the
    // report.
    EXPECT_EQ(report.find("intro.avi"), std::string::npos) << report;
    // The text after the colon is not compared; only the film's name before it and the panel and
    // page after it are fixed.
    EXPECT_NE(report.find("  film Films\\Broken.avi cannot be played: "), std::string::npos) << report;
    EXPECT_NE(report.find("(video panel Bad on page 1)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  missing film Films\\Gone.avi (video panel Gone on page 1)\n"), std::string::npos) << report;
}

} // namespace
