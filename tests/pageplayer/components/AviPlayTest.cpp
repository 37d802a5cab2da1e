// The AVI player control without a display: its states and events over films that ffmpeg makes
// here, its passes driven period by period, its frame timer, and its placement rules.

#include "common/WinPath.h"
#include "pageplayer/components/AviPlay.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"
#include "pageplayer/core/PageText.h"
#include "tests/pageplayer/components/AviFilms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Queued timer steps arrive only through an application's event loop. The application keeps
// references to argc and argv, so these are static like itself, and later calls reuse the first
// one.
void NeedApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until done or the time is up.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s) {
    // done is asked in every round, so it can also serve as a probe that runs as the loop turns.
    // Both the clock and the number of rounds bound the wait.
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 100000 && !done() && clock.elapsed() < timeout.count(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more, so a condition met in the last round still counts.
    return done();
}

// 10 frames at 25 a second, the film most tests play; a second one to switch to.
const fs::path& ShortFilm() {
    // Empty when ffmpeg failed, which the tests check before they rely on the film.
    static const fs::path path = avifilms::Make("short", {});
    return path;
}
const fs::path& OtherFilm() {
    // Frame count and size both differ from the short film's, so a test can tell which one is
    // open.
    static const fs::path path = avifilms::Make("other", {.Frames = 5, .Width = 32, .Height = 24});
    return path;
}

QByteArray NameOf(const fs::path& path) { return QByteArray::fromStdString(path.string()); }

// The events a control raises, in order.
class TEventLog : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> Events;
    // Invokable so that Watch can find the handler by its signature in the meta object. That is
    // also why the class needs Q_OBJECT and the moc include at the end.
    Q_INVOKABLE void Opened(QObject*) { Events.push_back("OnOpen"); }
    Q_INVOKABLE void Closed(QObject*) { Events.push_back("OnClose"); }
    Q_INVOKABLE void Started(QObject*) { Events.push_back("OnStart"); }
    Q_INVOKABLE void Stopped(QObject*) { Events.push_back("OnStop"); }

    void Watch(QObject* control) {
        for (auto [property, handler] : {std::pair{"OnOpen", "Opened(QObject*)"}, {"OnClose", "Closed(QObject*)"},
                                         {"OnStart", "Started(QObject*)"}, {"OnStop", "Stopped(QObject*)"}}) {
            // An event is a property whose value pairs the receiver with one of its methods. The
            // signature text must match the declaration exactly, otherwise indexOfMethod returns
            // -1 and the event gets no valid method.
            TNotifyEvent event;
            event.Data = this;
            event.Code = metaObject()->method(metaObject()->indexOfMethod(handler));
            control->setProperty(property, QVariant::fromValue(event));
        }
    }
};

// The control with its timer in the test's hand: periods pass when the test says so.
class TProbe : public TVelaAVIPlay {
public:
    using TVelaAVIPlay::TVelaAVIPlay;
    using TVelaAVIPlay::FramePeriod;
    using TVelaAVIPlay::FrameTimerStep;
    using TVelaAVIPlay::TimerRunning;

    // With both flags off no ticks come, yet the player is told its timer started, so only calls
    // to FrameTimerStep move the picture. RealTimer starts the base class's timer, and TimerFails
    // reports that none could be started.
    bool RealTimer = false;
    bool TimerFails = false;
    int TimersStarted = 0;

protected:
    bool StartFrameTimer(uint32_t periodMs) override {
        // Counted before the choice below, so attempts that fail are included.
        ++TimersStarted;
        if (RealTimer)
            return TVelaAVIPlay::StartFrameTimer(periodMs);
        return !TimerFails;
    }
    void KillFrameTimer() override { TVelaAVIPlay::KillFrameTimer(); }
};

// The log is connected before any film opens, so it also sees the first OnOpen. Player belongs to
// Owner; a test that deletes it must clear the pointer, as the destruction case does.
struct TPlayerFixture {
    TComponent Owner{nullptr};
    TEventLog Log;
    TProbe* Player = new TProbe(&Owner);

    TPlayerFixture() { Log.Watch(Player); }
    void Open(const fs::path& film = ShortFilm()) {
        Player->SetFileName(NameOf(film));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Player->IsOpen()) << film;
    }
    void Playing() {
        Open();
        // Opening has set the range to the whole film, 0 to 9 for the short one. The count of 0
        // repeats without end, so the playback cannot finish on its own during a test.
        Player->Play(uint16_t(Player->GetStartFrame()), uint16_t(Player->GetStopFrame()), 0);
        ASSERT_TRUE(Player->GetActive());
    }
};

enum class TStart { Closed, OpenIdle, Playing };

// Events lists what Action raises, without the events of reaching the Start state.
struct TEventCase {
    const char* Name;
    TStart Start;
    std::function<void(TPlayerFixture&)> Action;
    std::vector<std::string> Events;
    bool ActiveAfter;
};

void PrintTo(const TEventCase& c, std::ostream* out) { *out << c.Name; }

class EventSequence : public testing::TestWithParam<TEventCase> {};

TEST_P(EventSequence, FollowsTheAction) {
    ASSERT_FALSE(ShortFilm().empty() || OtherFilm().empty()) << "ffmpeg could not make the films";
    const TEventCase& c = GetParam();
    TPlayerFixture f;
    if (c.Start == TStart::OpenIdle)
        f.Open();
    if (c.Start == TStart::Playing)
        f.Playing();
    // Drops the events of opening and starting.
    f.Log.Events.clear();
    c.Action(f);
    EXPECT_EQ(f.Log.Events, c.Events);
    // The destruction case leaves no player to ask.
    if (f.Player) {
        EXPECT_EQ(f.Player->GetActive(), c.ActiveAfter);
    }
}

// Single periods, ended early when playback stops. Two passes over ten frames need 20 of them: 9
// to finish the first, 10 for the second and 1 to stop.
void Steps(TPlayerFixture& f, int count) {
    for (int i = 0; i < count && f.Player->GetActive(); ++i)
        f.Player->FrameTimerStep(1);
}

// SetActive(true) stops before it starts, so OnStop comes even on an idle control, while Play on
// an idle control raises OnStart alone. A new file name on a playing control stops and closes the
// old film, opens the new one and then becomes active again through the setter, hence the second
// OnStop. Seeking stops playback unless the frame asked for is already shown.
INSTANTIATE_TEST_SUITE_P(AviPlay, EventSequence, testing::Values(
    TEventCase{"FileNameOnClosedOpens", TStart::Closed, [](TPlayerFixture& f) { f.Player->SetFileName(NameOf(ShortFilm())); },
               {"OnOpen"}, false},
    TEventCase{"FileNameThatDoesNotOpen", TStart::Closed,
               [](TPlayerFixture& f) { f.Player->SetFileName(NameOf(films::Folder() / "missing.avi")); }, {}, false},
    TEventCase{"FileNameOnOpenIdle", TStart::OpenIdle, [](TPlayerFixture& f) { f.Player->SetFileName(NameOf(OtherFilm())); },
               {"OnClose", "OnOpen"}, false},
    TEventCase{"SameFileNameDoesNothing", TStart::Playing, [](TPlayerFixture& f) { f.Player->SetFileName(NameOf(ShortFilm())); },
               {}, true},
    TEventCase{"FileNameOnPlaying", TStart::Playing, [](TPlayerFixture& f) { f.Player->SetFileName(NameOf(OtherFilm())); },
               {"OnStop", "OnClose", "OnOpen", "OnStop", "OnStart"}, true},
    TEventCase{"EmptyFileNameOnPlaying", TStart::Playing, [](TPlayerFixture& f) { f.Player->SetFileName({}); },
               {"OnStop", "OnClose"}, false},
    TEventCase{"ActiveOnOpenIdle", TStart::OpenIdle, [](TPlayerFixture& f) { f.Player->SetActive(true); },
               {"OnStop", "OnStart"}, true},
    TEventCase{"ActiveOnClosed", TStart::Closed, [](TPlayerFixture& f) { f.Player->SetActive(true); }, {"OnStop"}, false},
    TEventCase{"InactiveOnOpenIdleDoesNothing", TStart::OpenIdle, [](TPlayerFixture& f) { f.Player->SetActive(false); },
               {}, false},
    TEventCase{"PlayOnOpenIdle", TStart::OpenIdle, [](TPlayerFixture& f) { f.Player->Play(0, 9, 0); }, {"OnStart"}, true},
    TEventCase{"PlayOnClosed", TStart::Closed, [](TPlayerFixture& f) { f.Player->Play(0, 9, 0); }, {}, false},
    TEventCase{"InactiveOnPlaying", TStart::Playing, [](TPlayerFixture& f) { f.Player->SetActive(false); }, {"OnStop"}, false},
    TEventCase{"StopOnPlaying", TStart::Playing, [](TPlayerFixture& f) { f.Player->Stop(); }, {"OnStop"}, false},
    TEventCase{"StopOnOpenIdle", TStart::OpenIdle, [](TPlayerFixture& f) { f.Player->Stop(); }, {}, false},
    TEventCase{"SeekOnPlaying", TStart::Playing, [](TPlayerFixture& f) { f.Player->Seek(5); }, {"OnStop"}, false},
    TEventCase{"SeekToTheShownFrameDoesNothing", TStart::Playing, [](TPlayerFixture& f) { f.Player->Seek(0); }, {}, true},
    TEventCase{"LastPassOfACountedPlaybackEnds", TStart::OpenIdle,
               [](TPlayerFixture& f) {
                   f.Player->Play(0, 9, 2);
                   Steps(f, 100);
               },
               {"OnStart", "OnStop"}, false},
    TEventCase{"DestructionOfAPlayingControl", TStart::Playing,
               [](TPlayerFixture& f) {
                   delete f.Player;
                   f.Player = nullptr;
               },
               {"OnStop", "OnClose"}, false}),
    [](const testing::TestParamInfo<TEventCase>& info) { return std::string(info.param.Name); });

// Play on a control whose file did not open: the stop inside Play runs through the setter's
// Active, so OnStop comes and Active reads False.
TEST(AviPlay, ActiveOnAClosedControlReadsFalseAfterOnStop) {
    TPlayerFixture f;
    f.Player->SetFileName(NameOf(films::Folder() / "missing.avi"));
    EXPECT_FALSE(f.Player->IsOpen());
    EXPECT_EQ(f.Player->FrameCount(), 0);
    f.Player->SetActive(true);
    EXPECT_FALSE(f.Player->GetActive());
    EXPECT_EQ(f.Log.Events, (std::vector<std::string>{"OnStop"}));
    // With no file open, activation never gets as far as asking for a timer.
    EXPECT_EQ(f.Player->TimersStarted, 0);
}

TEST(AviPlay, OpeningTakesTheStreamHeader) {
    ASSERT_FALSE(OtherFilm().empty());
    TPlayerFixture f;
    // Beyond the five frames of the film; opening replaces it with 0 and does not clamp it to 4.
    f.Player->SetStartFrame(7);
    f.Open(OtherFilm());
    EXPECT_EQ(f.Player->FrameCount(), 5);
    EXPECT_EQ(f.Player->FrameWidth(), 32);
    EXPECT_EQ(f.Player->FrameHeight(), 24);
    EXPECT_EQ(f.Player->GetStartFrame(), 0);
    EXPECT_EQ(f.Player->GetStopFrame(), 4);
    EXPECT_EQ(f.Player->CurrentFrame(), 0);
    // AutoSize: the control takes the frame size, keeping its place.
    EXPECT_EQ(f.Player->GetWidth(), 32);
    EXPECT_EQ(f.Player->GetHeight(), 24);

    TPlayerFixture fixed;
    fixed.Player->SetAutoSize(false);
    fixed.Open(OtherFilm());
    // The control's size before any film, kept because AutoSize was off when the film opened.
    EXPECT_EQ(fixed.Player->GetWidth(), 100);
    EXPECT_EQ(fixed.Player->GetHeight(), 50);
    // Turned on with a film open, AutoSize takes effect at once.
    fixed.Player->SetAutoSize(true);
    EXPECT_EQ(fixed.Player->GetWidth(), 32);

    // An empty name closes the film, and the frame count goes with it.
    f.Player->SetFileName({});
    EXPECT_FALSE(f.Player->IsOpen());
    EXPECT_EQ(f.Player->FrameCount(), 0);
}

TEST(AviPlay, FramesAreClampedOnlyWhileAFileIsOpen) {
    TPlayerFixture f;
    // Without a film there is no last frame to clamp to, so any number is kept as given, negative
    // ones too.
    f.Player->SetStartFrame(5000);
    f.Player->SetStopFrame(-5);
    EXPECT_EQ(f.Player->GetStartFrame(), 5000);
    EXPECT_EQ(f.Player->GetStopFrame(), -5);
    f.Player->Seek(5000);
    EXPECT_EQ(f.Player->CurrentFrame(), 5000);

    f.Open();
    // The limits are now 0 and 9. Each value is clamped on its own, so the start may end up after
    // the stop, as it does here with 9 and 0.
    f.Player->SetStartFrame(5000);
    f.Player->SetStopFrame(-5);
    EXPECT_EQ(f.Player->GetStartFrame(), 9);
    EXPECT_EQ(f.Player->GetStopFrame(), 0);
    f.Player->Seek(5000);
    EXPECT_EQ(f.Player->CurrentFrame(), 9);
    f.Player->Seek(-3);
    EXPECT_EQ(f.Player->CurrentFrame(), 0);
}

// The frames each period shows, and where the playback stops: Count passes in all, 0 endless.
struct TPassCase {
    // The first frame is on screen before any period passes, so Frames begins with the second one.
    // The step that ends the playback adds no entry.
    int Count;
    std::vector<int> Frames;  // after each of the periods, while playing
    bool Stops;
};

void PrintTo(const TPassCase& c, std::ostream* out) { *out << "Repetitions " << c.Count; }

class Passes : public testing::TestWithParam<TPassCase> {};

// Both ends are included: Range(1, 9) has nine frames.
std::vector<int> Range(int from, int to) {
    std::vector<int> frames;
    for (int i = from; i <= to; ++i)
        frames.push_back(i);
    return frames;
}

std::vector<int> Join(std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_P(Passes, PlayTheRangeCountTimes) {
    const TPassCase& c = GetParam();
    TPlayerFixture f;
    f.Open();
    // SetActive takes its count from this property, while Play is given the count directly.
    f.Player->SetRepetitions(c.Count);
    f.Player->SetActive(true);
    // 1000 ms divided by 25 frames.
    EXPECT_EQ(f.Player->FramePeriod(), 40u);
    EXPECT_EQ(f.Player->CurrentFrame(), 0);
    std::vector<int> frames;
    // Forty periods are more than the 10 or 20 that the counted cases need, and let the endless
    // case begin its fifth pass.
    for (int period = 0; period < 40 && f.Player->GetActive(); ++period) {
        f.Player->FrameTimerStep(1);
        if (f.Player->GetActive())
            frames.push_back(f.Player->CurrentFrame());
    }
    EXPECT_EQ(frames, c.Frames);
    EXPECT_EQ(!f.Player->GetActive(), c.Stops);
    if (c.Stops) {
        EXPECT_EQ(f.Player->CurrentFrame(), 9);  // the stop frame stays on screen
        EXPECT_EQ(f.Log.Events.back(), "OnStop");
    }

    // A step that catches up on missed periods ends where as many single steps end.
    TPlayerFixture caughtUp;
    caughtUp.Open();
    caughtUp.Player->Play(0, 9, c.Count);
    // For one pass this is a single step of 9 periods, which lands on frame 9 with playback still
    // active.
    caughtUp.Player->FrameTimerStep(uint32_t(frames.size()));
    EXPECT_EQ(caughtUp.Player->CurrentFrame(), frames.back());
    // Enough to run past the end of any counted playback; the endless one wraps round and stays
    // active.
    caughtUp.Player->FrameTimerStep(40);
    EXPECT_EQ(caughtUp.Player->GetActive(), !c.Stops);
}

// Later passes start from frame 0 again, so they add ten frames where the first adds nine. Endless
// play gives 9 + 10 + 10 + 10 frames and then a single 0, forty in all.
INSTANTIATE_TEST_SUITE_P(AviPlay, Passes, testing::Values(
    TPassCase{0, Join({Range(1, 9), Range(0, 9), Range(0, 9), Range(0, 9), {0}}), false},
    TPassCase{1, Range(1, 9), true},
    TPassCase{2, Join({Range(1, 9), Range(0, 9)}), true}),
    [](const testing::TestParamInfo<TPassCase>& info) { return "Repetitions" + std::to_string(info.param.Count); });

TEST(AviPlay, TheRunningRangeFollowsStartAndStopFrame) {
    TPlayerFixture f;
    f.Open();
    // Starts on frame 2, so three periods lead to frame 5.
    f.Player->Play(2, 9, 0);
    f.Player->FrameTimerStep(3);
    EXPECT_EQ(f.Player->CurrentFrame(), 5);
    // Frame 5 now lies beyond the stop frame, so the next step cannot simply go on to 6.
    f.Player->SetStopFrame(4);
    f.Player->SetStartFrame(1);
    f.Player->FrameTimerStep(1);  // past the new stop frame: the pass starts again
    EXPECT_EQ(f.Player->CurrentFrame(), 1);
    f.Player->SetRepetitions(1);  // only stored: the running count is the one Play took
    // The range 1 to 4 has four frames, so 20 periods are five whole passes. A running count of 1
    // would have ended the playback.
    f.Player->FrameTimerStep(20);
    EXPECT_TRUE(f.Player->GetActive());
}

TEST(AviPlay, FramePeriodIsRoundedToTheNearestMillisecond) {
    // 1000 / 15 is 66.67, which rounds to 67; cutting off the fraction would give 66.
    const fs::path fifteen = avifilms::Make("fifteen", {.Frames = 3, .Fps = 15});
    ASSERT_FALSE(fifteen.empty());
    TPlayerFixture f;
    f.Open(fifteen);
    f.Player->SetActive(true);
    EXPECT_EQ(f.Player->FramePeriod(), 67u);
}

TEST(AviPlay, WithoutATimerThePictureStandsStill) {
    TPlayerFixture f;
    // The player gets false from StartFrameTimer. It still counts as active and raises its usual
    // events, but nothing moves the picture.
    f.Player->TimerFails = true;
    f.Open();
    f.Player->SetActive(true);
    EXPECT_TRUE(f.Player->GetActive());
    EXPECT_FALSE(f.Player->TimerRunning());
    EXPECT_EQ(f.Player->CurrentFrame(), 0);
    f.Player->Stop();
    EXPECT_EQ(f.Log.Events, (std::vector<std::string>{"OnOpen", "OnStop", "OnStart", "OnStop"}));
}

// Page texts as the form designer saves them, naming the film.
std::unique_ptr<TOutputForm> ReadPage(const std::string& body) {
    // Registered once and shared by all pages the tests read.
    static TClassRegistry registry = [] {
        TClassRegistry r;
        RegisterPlayerClasses(r);
        return r;
    }();
    auto window = std::make_unique<TOutputForm>(nullptr);
    // The text is compiled and read as a whole page, so properties arrive while the control is
    // loading and take effect in the order that loading gives them. The body goes straight inside
    // the Avi object, so each of its lines must end with a line break.
    ReadPageBytes(CompilePageText("object OutputForm: TOutputForm\n  object Avi: TVelaAVIPlay\n" + body + "  end\nend\n"),
                  window.get(), registry);
    return window;
}

std::string FileNameLine(const fs::path& film) { return "    FileName = '" + film.string() + "'\n"; }

// Every frame number seen while the event loop runs for a while.
std::vector<int> FramesSeen(TVelaAVIPlay& player, std::chrono::milliseconds time) {
    std::vector<int> seen;
    // The condition is never true, so the loop runs for the whole time. Only changes of the frame
    // are noted: one that stays is listed once, and one shown between two rounds can be missed.
    ProcessEventsUntil([&] {
        if (seen.empty() || seen.back() != player.CurrentFrame())
            seen.push_back(player.CurrentFrame());
        return false;
    }, time);
    return seen;
}

TEST(AviPlay, StoredRangeSurvivesLoadingAndIsPlayed) {
    NeedApplication();
    const fs::path film = avifilms::Make("thirty", {.Frames = 30});
    ASSERT_FALSE(film.empty());
    // Opening sets the range to the whole film, 0 to 29, so 10 and 20 must be applied again after
    // it and before the playback starts.
    auto window = ReadPage(FileNameLine(film) + "    StartFrame = 10\n    StopFrame = 20\n    Active = True\n");
    auto* player = qobject_cast<TVelaAVIPlay*>(window->FindComponent("Avi"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsOpen());
    EXPECT_TRUE(player->GetActive());
    EXPECT_EQ(player->GetStartFrame(), 10);
    EXPECT_EQ(player->GetStopFrame(), 20);
    EXPECT_EQ(player->CurrentFrame(), 10);
    // Two passes of 11 frames at 25 a second take under a second.
    const std::vector<int> seen = FramesSeen(*player, 1100ms);
    // One pass shows eleven different frames, so a twelfth entry means that the range has begun
    // again. A pass lasts 440 ms, and 1100 ms hold two and a half of them.
    ASSERT_GE(seen.size(), 12u);
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 10);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 20);
    // Searched from the second entry, because the first one may itself be frame 10.
    EXPECT_NE(std::find(seen.begin() + 1, seen.end(), 10), seen.end()) << "the range starts again";
}

// The constructed 1 and 0 are put back over what opening set: every period shows frame 1 again.
TEST(AviPlay, AFileWithoutStoredRangeHasOneToZeroAfterLoading) {
    NeedApplication();
    ASSERT_FALSE(ShortFilm().empty());
    auto window = ReadPage(FileNameLine(ShortFilm()) + "    Active = True\n");
    auto* player = qobject_cast<TVelaAVIPlay*>(window->FindComponent("Avi"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetStartFrame(), 1);
    EXPECT_EQ(player->GetStopFrame(), 0);
    EXPECT_TRUE(player->GetActive());
    // With the start after the stop, each step is already past the end and goes back to frame 1,
    // so no other frame appears.
    EXPECT_EQ(FramesSeen(*player, 300ms), std::vector<int>{1});
    EXPECT_TRUE(player->GetActive());
}

TEST(AviPlay, LoadingEventsAndAFileThatDoesNotOpen) {
    NeedApplication();
    TEventLog log;
    // Active is stored as True, but loading does not turn it into a playback.
    auto missing = ReadPage(FileNameLine(films::Folder() / "missing.avi") + "    Active = True\n");
    auto* player = qobject_cast<TVelaAVIPlay*>(missing->FindComponent("Avi"));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsOpen());
    EXPECT_FALSE(player->GetActive());  // the field only: no file, nothing to play

    // Loaded by hand, with the handlers in place: OnOpen, then Play's stop and start.
    TComponent owner(nullptr);
    auto* loaded = new TVelaAVIPlay(&owner);
    log.Watch(loaded);
    // These two calls put the control in the state it has while a page is read: the file name and
    // Active are only kept, and nothing opens until Loaded is called.
    loaded->SetLoading(true);
    loaded->SetReading(true);
    loaded->SetFileName(NameOf(ShortFilm()));
    loaded->SetActive(true);
    loaded->SetReading(false);
    // The end of reading alone opens nothing.
    EXPECT_FALSE(loaded->IsOpen());
    EXPECT_TRUE(log.Events.empty());
    loaded->Loaded();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"OnOpen", "OnStop", "OnStart"}));
    EXPECT_TRUE(loaded->GetActive());
}

TEST(AviPlay, FilmNamesResolveInTheCurrentThenTheProgramFolder) {
    char pattern[] = "/tmp/aviname-XXXXXX";
    // mkdtemp writes the final name into the array, so it must be writable, and here is taken only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path here = pattern;
    // A folder of the same name beside the test program, so that one relative name can be looked
    // up from both places.
    const fs::path program = fs::path(ExecutableFolder()) / here.filename();
    fs::create_directories(here / "Films");
    fs::create_directories(program);
    std::ofstream(here / "Films" / "Intro.AVI") << "x";
    std::ofstream(here / "При.avi") << "x";
    std::ofstream(program / "Only.avi") << "x";
    std::ofstream(program / "Both.avi") << "x";
    std::ofstream(here / "Both.avi") << "x";
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process. It is put back before the folders are
    // removed, and later tests depend on that.
    fs::current_path(here);
    const std::string sub = here.filename().string();
    // Names are matched without regard to case and with either kind of slash, and the result has
    // the spelling found on disk: films\INTRO.avi gives Films/Intro.AVI. A name found nowhere
    // becomes a path in the current folder.
    struct TCase {
        std::string Name;
        fs::path Expected;
    } cases[] = {
        {"films\\INTRO.avi", here / "Films" / "Intro.AVI"},
        {"Both.avi", here / "Both.avi"},
        {sub + "\\only.AVI", program / "Only.avi"},
        {"..\\" + sub + "\\Films\\intro.avi", here / "Films" / "Intro.AVI"},
        {(here / "FILMS" / "intro.avi").string(), here / "Films" / "Intro.AVI"},
        {"\xCF\xF0\xE8.avi", here / "При.avi"},  // code page 1251
        {"nowhere.avi", here / "nowhere.avi"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TVelaAVIPlay::ResolveFilmName(QByteArray::fromStdString(c.Name)), c.Expected.string()) << c.Name;
    fs::current_path(before);
    fs::remove_all(here);
    fs::remove_all(program);
}

// The real timer: ticks on its own thread, one queued step at a time that catches up.
TEST(AviPlayTimer, ABusyThreadDropsFramesNotTime) {
    NeedApplication();
    // 60 frames last 2.4 seconds, so the playback does not wrap while the test compares frames
    // with time.
    const fs::path film = avifilms::Make("long", {.Frames = 60});
    ASSERT_FALSE(film.empty());
    TPlayerFixture f;
    f.Player->RealTimer = true;
    f.Open(film);
    f.Player->SetActive(true);
    ASSERT_TRUE(f.Player->TimerRunning());
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(300);  // the UI thread is busy: ticks are counted, one step waits
    // Runs the one waiting step, which has to advance by about seven frames for 300 ms at 40 ms
    // each.
    QCoreApplication::processEvents();
    const int frame = f.Player->CurrentFrame();
    const qint64 elapsed = clock.elapsed();
    // One step advanced by every period that passed.
    EXPECT_GE(frame, int(elapsed / 40) - 2);
    EXPECT_LE(frame, int(elapsed / 40) + 1);
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_NEAR(f.Player->CurrentFrame(), int(clock.elapsed() / 40), 1);
}

TEST(AviPlayTimer, NoStepRunsAfterTheTimerIsKilled) {
    NeedApplication();
    TPlayerFixture f;
    f.Player->RealTimer = true;
    f.Open();
    f.Player->Play(0, 9, 0);
    QThread::msleep(100);  // a step is queued
    f.Player->Stop();
    // Would run the waiting step if it were still valid; frame 0 shows that Stop made it void.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Player->CurrentFrame(), 0);
    // Nor the queued step of a timer killed by a restart.
    f.Player->Play(0, 9, 0);
    QThread::msleep(100);
    f.Player->Play(3, 9, 0);
    // A new step is not due for 40 ms, so leaving frame 3 here could only be the old timer's work.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Player->CurrentFrame(), 3);
    // The restarted timer does tick, so dropping the old step has not blocked the new ones.
    EXPECT_TRUE(ProcessEventsUntil([&] { return f.Player->CurrentFrame() > 3; }));
}

TEST(FrameTimer, TicksAtAbsoluteTimesAndNotAfterStop) {
    TFrameTimer timer;
    // A period of 0 is refused.
    EXPECT_FALSE(timer.Start(0, [] {}));
    // Written on the timer's thread and read on this one, hence atomic.
    std::atomic<int> ticks{0};
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int64_t> lastAt{0};
    ASSERT_TRUE(timer.Start(10, [&] {
        // A slow tick does not move the ones after it.
        if (ticks == 2)
            std::this_thread::sleep_for(25ms);
        // Stored before the count goes up, so whoever sees ten ticks also sees the time of the
        // tenth or a later one.
        lastAt = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }));
    for (int i = 0; i < 1000 && ticks < 10; ++i)
        std::this_thread::sleep_for(1ms);
    timer.Stop();
    // More than ten ticks may have come by now, so the limit below grows by 10 ms for each extra
    // one.
    const int stopped = ticks;
    EXPECT_GE(stopped, 10);
    // The tenth tick was due at 100 ms, however late the third was.
    EXPECT_LT(lastAt.load(), 100000 + 10000 * (stopped - 10) + 20000);
    // Three periods, long enough for a timer still running to be noticed.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(timer.Running());
}

// Placement, erase bands and rectangle arithmetic.
TEST(AviPlacement, CentredFrameAndTheFourBands) {
    // The space left over is halved: (100 - 80) / 2 = 10 across and (100 - 60) / 2 = 20 down.
    const TAviPlacement p = CalcAviPlacement({.Open = true, .FrameWidth = 80, .FrameHeight = 60, .Width = 100, .Height = 100});
    EXPECT_EQ(p.OffsetX, 10);
    EXPECT_EQ(p.OffsetY, 20);
    EXPECT_EQ(p.DestWidth, 80);
    EXPECT_EQ(p.DestHeight, 60);
    // The bands do not overlap and together cover everything but the frame's rectangle from 10, 20
    // to 90, 80. The top one takes the full width, the left one runs down to the bottom, and the
    // lower one starts beside it at 10.
    EXPECT_EQ(AviEraseBands(p, 100, 100),
              (std::vector<TRect>{{0, 0, 100, 20}, {0, 20, 10, 100}, {10, 80, 100, 100}, {90, 20, 100, 80}}));
}

TEST(AviPlacement, Cases) {
    struct TCase {
        // Expected lists the offsets, then the draw size, then the destination size. Stretching
        // changes only the last: an 80 by 60 frame is still drawn from 80 by 60 but fills 100 by
        // 50. For the larger frame (100 - 105) / 2 gives -2, not -3.
        const char* Name;
        TAviPlacementInput In;
        TAviPlacement Expected;
    } cases[] = {
        // A frame larger than the control: cropped evenly, the division truncating toward zero.
        {"larger", {.Open = true, .FrameWidth = 105, .FrameHeight = 60, .Width = 100, .Height = 50}, {-2, -5, 105, 60, 105, 60}},
        {"stretched", {.Open = true, .FrameWidth = 80, .FrameHeight = 60, .Width = 100, .Height = 50, .Stretch = true},
         {0, 0, 80, 60, 100, 50}},
        {"not centred", {.Open = true, .FrameWidth = 80, .FrameHeight = 60, .Width = 100, .Height = 100, .Center = false},
         {0, 0, 80, 60, 80, 60}},
        {"no file", {.Open = false, .FrameWidth = 80, .FrameHeight = 60, .Width = 100, .Height = 50}, {0, 0, 100, 50, 100, 50}},
    };
    // The check after the loop takes the first case by index, so the larger frame has to stay
    // first.
    for (const TCase& c : cases) {
        const TAviPlacement p = CalcAviPlacement(c.In);
        EXPECT_EQ(std::vector<int>({p.OffsetX, p.OffsetY, p.DrawWidth, p.DrawHeight, p.DestWidth, p.DestHeight}),
                  std::vector<int>({c.Expected.OffsetX, c.Expected.OffsetY, c.Expected.DrawWidth, c.Expected.DrawHeight,
                                    c.Expected.DestWidth, c.Expected.DestHeight}))
            << c.Name;
    }
    // Negative offsets: the bands that would lie outside are empty and left out.
    EXPECT_TRUE(AviEraseBands(CalcAviPlacement(cases[0].In), 100, 50).empty());
    // A frame that fills the control exactly leaves nothing to erase.
    EXPECT_TRUE(AviEraseBands({0, 0, 100, 50, 100, 50}, 100, 50).empty());
}

// The result has to be one rectangle, so a cut counts only when it spans the full height or width
// and reaches a side. Otherwise the whole of R comes back, even the part that was cut.
TEST(AviPlacement, SubtractShrinksOnlyAcrossAWholeSide) {
    struct TCase {
        // Right and Bottom lie just outside the rectangle: cutting 0 to 60 leaves a rest that
        // begins at 60.
        TRect R, Cut, Expected;
    } cases[] = {
        {{0, 0, 100, 50}, {0, 0, 60, 50}, {60, 0, 100, 50}},   // left part, full height
        {{0, 0, 100, 50}, {40, -5, 120, 60}, {0, 0, 40, 50}},  // right part
        {{0, 0, 100, 50}, {0, 0, 100, 30}, {0, 30, 100, 50}},  // top part, full width
        {{0, 0, 100, 50}, {-1, 20, 101, 60}, {0, 0, 100, 20}}, // bottom part
        {{0, 0, 100, 50}, {0, 0, 60, 30}, {0, 0, 100, 50}},    // a corner: no rectangle left
        {{0, 0, 100, 50}, {20, 0, 60, 50}, {0, 0, 100, 50}},   // the middle
        {{0, 0, 100, 50}, {-10, -10, 200, 200}, {}},           // covered
        {{0, 0, 100, 50}, {200, 200, 300, 300}, {0, 0, 100, 50}},
        {{5, 5, 5, 9}, {0, 0, 1, 1}, {}},                       // empty to begin with
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SubtractRect(c.R, c.Cut), c.Expected) << c.Cut.Left << "," << c.Cut.Top << "," << c.Cut.Right << ","
                                                         << c.Cut.Bottom;
}

TEST(AviPlacement, TheBottomLeftPixelIsTheKeyAndTheFrameIsClipped) {
    constexpr uint32_t Magenta = 0xFFFF00FF, Green = 0xFF00FF00, Blue = 0xFF0000FF, Back = 0xFF808080;
    // Two rows of three, each row padded to four; the key's alpha does not count.
    uint32_t frame[] = {Magenta, Green, 0x00FF00FF, 0xDEAD, Magenta, Blue & 0xFFFFFF, Green, 0xBEEF};
    struct TCase {
        const char* Name;
        int X, Y;
        std::vector<uint32_t> Expected;  // a 4 by 2 picture over a grey background
    } const cases[] = {
        {"inside", 1, 0, {Back, Back, Green, Back, Back, Back, Blue, Green}},
        {"cut left and below", -1, 1, {Back, Back, Back, Back, Green, Back, Back, Back}},
        {"cut right", 2, 0, {Back, Back, Back, Green, Back, Back, Back, Blue}},
        {"outside", 4, 0, std::vector<uint32_t>(8, Back)},
    };
    std::vector<uint32_t> background(8, Back);
    for (const TCase& c : cases) {
        // Filled with white, which no case expects, so a pixel left unwritten shows up.
        std::vector<uint32_t> composition(8, 0xFFFFFFFF);
        // Each picture is given as pixels, width, height and row length in pixels. The key is
        // returned without its alpha, even when the frame lies wholly outside the picture.
        EXPECT_EQ(ComposeKeyed({composition.data(), 4, 2, 4}, {background.data(), 4, 2, 4}, {frame, 3, 2, 4}, c.X, c.Y),
                  Magenta & 0xFFFFFF)
            << c.Name;
        EXPECT_EQ(composition, c.Expected) << c.Name;
    }
    std::vector<uint32_t> composition(8, 0xFFFFFFFF);
    // A frame of no width has no corner pixel: the key is 0 and only the background is copied.
    EXPECT_EQ(ComposeKeyed({composition.data(), 4, 2, 4}, {background.data(), 4, 2, 4}, {frame, 0, 2, 4}, 0, 0), 0u);
    EXPECT_EQ(composition, background);
}

}  // namespace

#include "AviPlayTest.moc"
