// The video panel over films that ffmpeg makes here, with glyph files written in a program folder
// of the test's own.

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/FolioVideo.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ComCtrls.h"
#include "tests/pageplayer/media/FilmFixtures.h"
#include "tests/pageplayer/toolkit/BitmapFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// QCoreApplication keeps references to argc and argv for its whole life, so they are static like
// the application itself. The function-local static also means that repeated calls share the one
// application a Qt process may have.
void NeedApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

using films::Folder;

// Creates missing parent folders, so a name such as DATA/pl.bmp works in an empty program folder.
// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before the caller goes on to read it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A silent MJPEG film of frames × rate, made once per process; empty when ffmpeg fails.
QByteArray Film(int width, int height, int frames, int rate = 15) {
    // Keyed by all four numbers, which also appear in the file name, so different films never
    // overwrite one another: 120 by 90 with 30 frames at the default rate becomes
    // film-120x90-30-15.avi.
    static std::map<std::vector<int>, QByteArray> made;
    std::vector<int> key = {width, height, frames, rate};
    if (auto known = made.find(key); known != made.end())
        return known->second;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    fs::path path = Folder() / ("film-" + size + "-" + std::to_string(frames) + "-" + std::to_string(rate) + ".avi");
    int status = films::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=" + std::to_string(rate),
                            "-frames:v", std::to_string(frames), "-c:v", "mjpeg", path.string()});
    // A failure is remembered too, as an empty name, so ffmpeg is not run again for the same film.
    return made[key] = status == 0 ? QByteArray::fromStdString(path.string()) : QByteArray();
}

// The two glyphs differ in their bytes.
const std::string PlayGlyphFile = WindowsBitmapFile(15, 15, 24);
const std::string StopGlyphFile = WindowsBitmapFile(15, 15, 8);

// A panel on a program folder of its own; glyphs are written there by the case.
struct TPanelFixture {
    // Runs after the members are initialised in the order they are declared: the application
    // first, then the folder path, then the panel, so the panel never exists without an
    // application. The static counter gives program1, program2 and so on, which keeps one case's
    // glyph files out of the next case's panel. The folder has to be set before LoadVideo, which
    // already shows a glyph.
    TPanelFixture() {
        static int count = 0;
        Program = Folder() / ("program" + std::to_string(++count));
        fs::create_directories(Program);
        Panel->SetProgramFolder(TProgramFolder(Program.string()));
    }
    void Glyph(const char* name, const std::string& bytes) const { WriteFile(Program / name, bytes); }
    // LoadVideo's error, empty when it raised none.
    std::string Load(const QByteArray& film) const {
        // Only the toolkit's Exception is turned into text; anything else thrown goes on to
        // GoogleTest and fails the test.
        try {
            Panel->LoadVideo(film);
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    }
    // What a press of the button runs: its OnClick, with the button as sender.
    void Click() const {
        // The event is a method and an object to call it on. A direct connection runs the handler
        // before Click returns, so a test can check the panel on its next line without running the
        // event loop. Click must return void because ASSERT_TRUE leaves by a plain return, which
        // ends this helper but not the calling test.
        TNotifyEvent click = Panel->PlayButton->GetOnClick();
        ASSERT_TRUE(click.Assigned());
        click.Code.invoke(click.Data.data(), Qt::DirectConnection, Q_ARG(QObject*, Panel->PlayButton));
    }
    QByteArray Glyph() const { return Panel->PlayButton->GetGlyph()->Data(); }
    QByteArray Caption() const { return Panel->PlayButton->GetCaption(); }

    // Players time their frames on the event loop.
    bool Application = (NeedApplication(), true);
    fs::path Program;
    std::unique_ptr<TFolioVideo> Panel = std::make_unique<TFolioVideo>(nullptr);
};

// Lets a control's four numbers be compared in one check, and printed together by the operator
// below when they differ.
struct TBounds {
    int Left, Top, Width, Height;
    bool operator==(const TBounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TBounds& b) {
    return out << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

TBounds Bounds(const TControl* c) { return {c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight()}; }

// The layout follows from the film's size. The panel is 10 wider and 40 higher than the film, so
// 120 by 90 gives 130 by 130. The button's top is the film's height plus 17, here 107, and the bar
// starts at 25 and is 20 narrower than the film, so its right edge, 125, meets the player's.
TEST(FolioVideo, FilmOf120By90LaysOutPlayerButtonAndBar) {
    TPanelFixture f;
    QByteArray film = Film(120, 90, 30);
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    // A size the film does not need, set first to show that loading replaces the size but leaves
    // the position at 40, 60.
    f.Panel->SetBounds(40, 60, 300, 200);
    ASSERT_EQ(f.Load(film), "");
    TFolioVideo& panel = *f.Panel;
    EXPECT_EQ(Bounds(&panel), (TBounds{40, 60, 130, 130}));
    ASSERT_TRUE(panel.Player && panel.PlayButton && panel.ProgressBar);
    EXPECT_EQ(Bounds(panel.Player), (TBounds{5, 5, 120, 90}));
    EXPECT_EQ(Bounds(panel.PlayButton), (TBounds{5, 107, 15, 15}));
    EXPECT_EQ(Bounds(panel.ProgressBar), (TBounds{25, 107, 100, 10}));
    EXPECT_EQ(panel.Player->FrameCount(), 30);
    EXPECT_EQ(panel.ProgressBar->GetMin(), 1);
    // The bar runs from 1 to the frame count while the player numbers frames from 0, so the last
    // frame, 29, stands one short of the bar's maximum.
    EXPECT_EQ(panel.ProgressBar->GetMax(), 30);
    EXPECT_TRUE(panel.PlayButton->GetVisible());
    EXPECT_TRUE(panel.ProgressBar->GetVisible());
    EXPECT_FALSE(panel.Player->GetTransparent());
    EXPECT_FALSE(panel.Player->GetActive());
    EXPECT_FALSE(panel.Playing);
    // Loading makes no timer; the first play does.
    EXPECT_EQ(panel.ProgressTimer, nullptr);
    for (TControl* control : {static_cast<TControl*>(panel.Player), static_cast<TControl*>(panel.PlayButton),
                              static_cast<TControl*>(panel.ProgressBar)}) {
        EXPECT_EQ(control->Owner(), &panel);
        EXPECT_EQ(control->Parent(), &panel);
    }
}

TEST(FolioVideo, ButtonPlaysStopsOnFrameOneAndPlaysAgain) {
    TPanelFixture f;
    QByteArray film = Film(120, 90, 30);
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    ASSERT_EQ(f.Load(film), "");
    TFolioVideo& panel = *f.Panel;

    f.Click();
    EXPECT_TRUE(panel.Playing);
    EXPECT_TRUE(panel.Player->GetActive());
    ASSERT_TRUE(panel.ProgressTimer);
    // A QPointer turns null when its object is destroyed, which is how the check after the third
    // click can tell that the old timer is gone.
    QPointer<TTimer> first = panel.ProgressTimer;
    EXPECT_EQ(first->Owner(), &panel);
    EXPECT_EQ(first->GetInterval(), 100u);
    EXPECT_TRUE(first->Running());

    f.Click();
    EXPECT_FALSE(panel.Playing);
    EXPECT_FALSE(panel.Player->GetActive());
    EXPECT_EQ(panel.Player->CurrentFrame(), 1);  // the still picture is the second frame
    EXPECT_EQ(panel.ProgressBar->GetPosition(), 1);
    EXPECT_FALSE(first->GetEnabled());
    EXPECT_FALSE(first->Running());

    f.Click();
    EXPECT_TRUE(panel.Playing);
    EXPECT_TRUE(panel.Player->GetActive());
    // No events are processed between the clicks, so the old timer must be deleted within the
    // click itself and not by a deferred deletion.
    EXPECT_FALSE(first);  // freed for the new one
    ASSERT_TRUE(panel.ProgressTimer);
    EXPECT_TRUE(panel.ProgressTimer->Running());
}

// Calls the timer's handler directly, so the outcome does not depend on real time. The panel's
// Playing flag is separate from the player's own state: it stays true after Seek has stopped the
// player, and only the tick on the last frame clears it.
TEST(FolioVideo, TickFollowsTheFrameAndStopsOnTheLast) {
    TPanelFixture f;
    QByteArray film = Film(120, 90, 30);
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    ASSERT_EQ(f.Load(film), "");
    TFolioVideo& panel = *f.Panel;
    panel.PlayVideo();
    ASSERT_TRUE(panel.ProgressTimer);
    // Seek stops the player; the tick sees only the frame, as when its poll falls on one.
    panel.Player->Seek(0);
    panel.ProgressTimer->Timer();
    EXPECT_EQ(panel.ProgressBar->GetPosition(), 1);  // frame 0 is below the bar's minimum
    EXPECT_TRUE(panel.Playing);
    panel.Player->Seek(17);
    panel.ProgressTimer->Timer();
    EXPECT_EQ(panel.ProgressBar->GetPosition(), 17);
    EXPECT_TRUE(panel.Playing);

    // Of 30 frames, 29 is the last. The tick that finds it there does what a press of the button
    // does: back to frame 1, bar at 1, timer stopped.
    panel.Player->Seek(29);
    panel.ProgressTimer->Timer();
    EXPECT_FALSE(panel.Playing);
    EXPECT_EQ(panel.Player->CurrentFrame(), 1);
    EXPECT_EQ(panel.ProgressBar->GetPosition(), 1);
    EXPECT_FALSE(panel.ProgressTimer->Running());
    // This program folder holds no glyph files, so the button shows its caption.
    EXPECT_EQ(f.Caption(), ">");
}

// Two frames of 200 ms: the 100 ms poll falls at least once on the last one.
TEST(FolioVideo, PlaybackEndsByItselfOnTheLastFrame) {
    // At 5 frames a second the film lasts 400 ms. With two frames, the last one and the one shown
    // after a stop are both frame 1, so it is Playing and the timer that prove the stop.
    TPanelFixture f;
    QByteArray film = Film(32, 24, 2, 5);
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    ASSERT_EQ(f.Load(film), "");
    f.Click();
    ASSERT_TRUE(f.Panel->Playing);
    QElapsedTimer clock;
    clock.start();
    // Frames and ticks arrive only while events are processed. The limit of 3000 ms turns a
    // playback that never ends into a failed check instead of a hang.
    while (f.Panel->Playing && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(f.Panel->Playing);
    EXPECT_EQ(f.Panel->Player->CurrentFrame(), 1);
    EXPECT_FALSE(f.Panel->ProgressTimer->Running());
}

// The button after loading, after a play and after the stop, by the glyph files present.
struct TGlyphCase {
    // Files pairs a path inside the program folder with a pointer to the bytes to write there.
    // Loaded, Played and Stopped are successive states of one button, each depending on what the
    // one before left behind.
    const char* Name;
    std::vector<std::pair<const char*, const std::string*>> Files;
    struct TShown {
        const std::string* Glyph;  // nullptr: none
        const char* Caption;
    } Loaded, Played, Stopped;
};

void PrintTo(const TGlyphCase& c, std::ostream* out) { *out << c.Name; }

class FolioVideoGlyphs : public testing::TestWithParam<TGlyphCase> {};

// A glyph file that loads replaces the glyph and leaves the caption alone; one that does not sets
// the caption and leaves the glyph alone. With only the stop glyph missing, loading shows the play
// glyph and no caption, playing keeps that glyph and adds "[]", and stopping loads the play glyph
// again while "[]" stays.
TEST_P(FolioVideoGlyphs, FallBackToCaptionsThatStay) {
    const auto& c = GetParam();
    TPanelFixture f;
    for (const auto& [name, bytes] : c.Files)
        f.Glyph(name, *bytes);
    QByteArray film = Film(120, 90, 30);
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    ASSERT_EQ(f.Load(film), "");
    // A null glyph in the table stands for a button with no glyph data, compared as an empty byte
    // array.
    auto expect = [&](const TGlyphCase::TShown& shown, const char* when) {
        EXPECT_EQ(f.Glyph(), shown.Glyph ? QByteArray::fromStdString(*shown.Glyph) : QByteArray()) << when;
        EXPECT_EQ(f.Caption().toStdString(), shown.Caption) << when;
    };
    expect(c.Loaded, "loaded");
    f.Click();
    expect(c.Played, "playing");
    f.Click();
    expect(c.Stopped, "stopped");
}

const std::string* const Play = &PlayGlyphFile;
const std::string* const Stop = &StopGlyphFile;
// Begins with the two letters that open a Windows bitmap but has no header after them, so checking
// those letters alone would let it through. The case that uses it expects the same result as a
// missing play glyph.
const std::string NotABitmap = "BM and nothing of a bitmap";

// The letter-case entry differs from the first in both folder and file names and expects the same
// button.
INSTANTIATE_TEST_SUITE_P(Panel, FolioVideoGlyphs, testing::Values(
    TGlyphCase{"BothPresent", {{"DATA/pl.bmp", Play}, {"DATA/st.bmp", Stop}}, {Play, ""}, {Stop, ""}, {Play, ""}},
    TGlyphCase{"BothMissing", {}, {nullptr, ">"}, {nullptr, "[]"}, {nullptr, ">"}},
    TGlyphCase{"StopGlyphMissing", {{"DATA/pl.bmp", Play}}, {Play, ""}, {Play, "[]"}, {Play, "[]"}},
    TGlyphCase{"PlayGlyphMissing", {{"DATA/st.bmp", Stop}}, {nullptr, ">"}, {Stop, ">"}, {Stop, ">"}},
    TGlyphCase{"AnyLetterCase", {{"data/PL.BMP", Play}, {"data/St.Bmp", Stop}}, {Play, ""}, {Stop, ""}, {Play, ""}},
    TGlyphCase{"PlayGlyphNoBitmap", {{"DATA/pl.bmp", &NotABitmap}, {"DATA/st.bmp", Stop}},
               {nullptr, ">"}, {Stop, ">"}, {Stop, ">"}}),
    [](const testing::TestParamInfo<TGlyphCase>& info) { return std::string(info.param.Name); });

// A film that does not open: the bar refuses the range of no frames, after the player and the
// button are in place.
struct TFailedFilmCase {
    const char* Name;
    // A function and not a finished name, so that the folder is asked for and the text file
    // written when the test runs, not when the cases are registered.
    std::function<QByteArray()> Film;
};

void PrintTo(const TFailedFilmCase& c, std::ostream* out) { *out << c.Name; }

class FolioVideoFailedFilm : public testing::TestWithParam<TFailedFilmCase> {};

// With no film the player keeps its constructed 100 by 50, and the usual sums give a panel of 110
// by 90, a button top of 67 and a bar width of 80. The error comes when the bar, whose minimum is
// already 1, is given a maximum of 0 frames. What was set before that point stays, while the bar
// is still hidden, so moving steps around inside LoadVideo would change these results.
TEST_P(FolioVideoFailedFilm, StopsAtTheBarsRangeWithPlayerAndButtonInPlace) {
    TPanelFixture f;
    f.Glyph("DATA/pl.bmp", PlayGlyphFile);
    EXPECT_EQ(f.Load(GetParam().Film()), "TProgressBar property out of range");
    TFolioVideo& panel = *f.Panel;
    EXPECT_EQ(panel.GetWidth(), 110);
    EXPECT_EQ(panel.GetHeight(), 90);
    ASSERT_TRUE(panel.Player && panel.PlayButton && panel.ProgressBar);
    EXPECT_EQ(Bounds(panel.Player), (TBounds{5, 5, 100, 50}));
    EXPECT_EQ(panel.Player->FrameCount(), 0);
    EXPECT_EQ(Bounds(panel.PlayButton), (TBounds{5, 67, 15, 15}));
    EXPECT_TRUE(panel.PlayButton->GetVisible());
    EXPECT_EQ(f.Glyph(), QByteArray::fromStdString(PlayGlyphFile));
    EXPECT_TRUE(panel.PlayButton->GetOnClick().Assigned());
    EXPECT_EQ(Bounds(panel.ProgressBar), (TBounds{25, 67, 80, 10}));
    EXPECT_FALSE(panel.ProgressBar->GetVisible());
    EXPECT_EQ(panel.ProgressBar->GetMin(), 1);
    EXPECT_FALSE(panel.Playing);
}

INSTANTIATE_TEST_SUITE_P(Panel, FolioVideoFailedFilm, testing::Values(
    TFailedFilmCase{"MissingFile", [] { return QByteArray::fromStdString((Folder() / "no-such.avi").string()); }},
    TFailedFilmCase{"NoFileName", [] { return QByteArray(); }},
    TFailedFilmCase{"NotAnAviFile", [] {
        WriteFile(Folder() / "text.avi", "not a film");
        return QByteArray::fromStdString((Folder() / "text.avi").string());
    }}),
    [](const testing::TestParamInfo<TFailedFilmCase>& info) { return std::string(info.param.Name); });

// Loads while a playback is running, so the old controls are replaced in the middle of use.
TEST(FolioVideo, LoadingAgainReplacesPlayerButtonAndBarAndFitsTheNewFilm) {
    TPanelFixture f;
    QByteArray big = Film(120, 90, 30), small = Film(64, 48, 10);
    ASSERT_FALSE(big.isEmpty() || small.isEmpty()) << "ffmpeg made no film";
    ASSERT_EQ(f.Load(big), "");
    TFolioVideo& panel = *f.Panel;
    panel.PlayVideo();
    QPointer<TVelaAVIPlay> player = panel.Player;
    QPointer<TSpeedButton> button = panel.PlayButton;
    QPointer<TProgressBar> bar = panel.ProgressBar;
    QPointer<TTimer> timer = panel.ProgressTimer;

    ASSERT_EQ(f.Load(small), "");
    EXPECT_FALSE(player || button || bar);
    EXPECT_FALSE(panel.Playing);
    // 64 + 10 wide and 48 + 40 high.
    EXPECT_EQ(panel.GetWidth(), 74);
    EXPECT_EQ(panel.GetHeight(), 88);
    EXPECT_EQ(Bounds(panel.PlayButton), (TBounds{5, 65, 15, 15}));
    EXPECT_EQ(Bounds(panel.ProgressBar), (TBounds{25, 65, 44, 10}));
    EXPECT_EQ(panel.ProgressBar->GetMax(), 10);
    EXPECT_FALSE(panel.Player->GetActive());
    // The timer of the earlier playback is left as it was.
    EXPECT_EQ(panel.ProgressTimer, timer.data());
    EXPECT_TRUE(timer && timer->Running());
    // The player, the button, the bar and the timer left from the earlier playback. The timer is a
    // component but not a control, so the count of controls is 3.
    EXPECT_EQ(panel.ComponentCount(), 4);
    EXPECT_EQ(panel.ControlCount(), 3);

    // The failed load also removes the earlier three controls before it adds its own, which is why
    // both counts stay the same even though it ends in an error.
    EXPECT_EQ(f.Load("no-such-film.avi"), "TProgressBar property out of range");
    EXPECT_EQ(panel.GetWidth(), 110);
    EXPECT_EQ(panel.GetHeight(), 90);
    EXPECT_EQ(panel.ComponentCount(), 4);
    EXPECT_EQ(panel.ControlCount(), 3);
}

// A page storing a range below its minimum fails as every refused value of a stream does.
TEST(ProgressBarInAPage, RangeBelowItsMinimumIsAReadErrorOfTheBar) {
    TClassRegistry registry;
    RegisterPlayerClasses(registry);
    TOutputForm window(nullptr);
    std::string error;
    try {
        // The text is compiled to the page's byte form and then read into the window. Min comes
        // first, so the bar already has a minimum of 5 when a maximum of 3 arrives and is refused.
        ReadPageBytes(CompilePageText("object OutputForm: TOutputForm\n"
                                      "  object Bar: TProgressBar\n    Min = 5\n    Max = 3\n  end\n"
                                      "end\n"),
                      &window, registry);
    } catch (const Exception& e) {
        error = e.what();
    }
    // The reader puts the component and the property in front of the bar's own message, which is
    // the same one LoadVideo raises for a film that does not open.
    EXPECT_EQ(error, "Error reading Bar.Max: TProgressBar property out of range");
}

} // namespace
