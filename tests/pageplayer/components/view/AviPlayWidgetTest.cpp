// The AVI player's window drawn offscreen, read back from the window's backing store: where the
// frame goes and what the erase fills, the keyed picture over a patterned parent, frames that
// cannot be decoded, and when a transparent player takes the parent's picture again.

#include "common/LittleEndian.h"
#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/view/AviPlayWidget.h"
#include "pageplayer/components/view/ComponentWidgets.h"
#include "pageplayer/media/AviFile.h"
#include "pageplayer/toolkit/ControlView.h"
#include "pageplayer/toolkit/Forms.h"
#include "tests/pageplayer/components/AviFilms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A parent or sibling for the player: a checker of its Color and of a colour that changes with
// every pixel, so that a picture off by one pixel anywhere shows.
class TPatternPanel : public TCustomControl {
    Q_OBJECT
public:
    using TCustomControl::TCustomControl;
};

QRgb PatternAt(int x, int y, QRgb tint) { return (x / 4 + y / 4) % 2 ? tint : qRgb(x * 5 & 0xFF, y * 7 & 0xFF, 0x60); }

class TPatternWidget : public TControlWidget {
public:
    using TControlWidget::TControlWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRgb tint = ColorOf(Control().GetColor()).rgb();
        QImage image(width(), height(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                image.setPixel(x, y, PatternAt(x, y, tint));
        QPainter(this).drawImage(event->rect(), image, event->rect());
    }
};

// Plays with no frame timer: the frame stays until the test moves on.
class TStillPlayer : public TVelaAVIPlay {
public:
    using TVelaAVIPlay::TVelaAVIPlay;

protected:
    bool StartFrameTimer(uint32_t) override { return true; }
};

// Counts the paints of what it watches.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

TPaintCounter& Paints() {
    static TPaintCounter* counter = [] {
        auto* made = new TPaintCounter;
        qApp->installEventFilter(made);
        return made;
    }();
    return *counter;
}

void NeedApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static const bool registered = [] {
        RegisterComponentWidgets();
        RegisterWidgetClass(&TPatternPanel::staticMetaObject, [](TControl& control, QWidget* parent) -> TControlWidget* {
            return new TPatternWidget(control, parent);
        });
        return true;
    }();
    (void)registered;
    Paints();
}

// Runs the event loop until nothing has painted for a few rounds, within bounds.
void Settle() {
    QElapsedTimer clock;
    clock.start();
    for (int round = 0, quiet = 0; round < 200 && quiet < 3 && clock.elapsed() < 2000; ++round) {
        const int before = Paints().Paints;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        quiet = Paints().Paints == before ? quiet + 1 : 0;
    }
}

constexpr TColor PlayerColor = TColor(0x3366CC);  // stored as 0x00BBGGRR
constexpr QRgb PlayerRgb = qRgb(0xCC, 0x66, 0x33);
constexpr QRgb PanelTint = qRgb(0xF0, 0xE0, 0x10);

// Numbered frames (films::FrameCode reads them), raw so that every pixel is as made.
fs::path Numbered(int width, int height) {
    return avifilms::Make("numbered" + std::to_string(width) + "x" + std::to_string(height),
                          {.Frames = 6, .Width = width, .Height = height});
}

// Two 80x60 frames keyed on their bottom-left pixel: frame 0 on magenta, frame 1 on cyan. Each
// has its key colour bottom-left and in a block that moves with the frame number, the other
// frame's key colour in a block of its own, and elsewhere colours made from the position.
fs::path KeyedFilm() {
    static const fs::path path = [] {
        const fs::path film = films::Folder() / "keyed.avi";
        const std::string key = "max(lt(X,16)*gte(Y,44),gte(X,30+10*N)*lt(X,40+10*N)*lt(Y,30))";
        const std::string other = "gte(X,60)*gte(Y,40)";
        const std::string even = "(1-mod(N,2))";
        const std::string source =
            "color=black:size=80x60:rate=15:duration=2,format=rgb24,geq="
            "r='if(" + key + ",255*" + even + ",if(" + other + ",255*(1-" + even + "),X*3))':"
            "g='if(" + key + ",255*(1-" + even + "),if(" + other + ",255*" + even + ",Y*4))':"
            "b='255*max(" + key + "," + other + ")'";
        return films::RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "2", "-c:v", "rawvideo", "-pix_fmt", "bgr24",
                                 film.string()}) == 0
                   ? film
                   : fs::path();
    }();
    return path;
}

// A copy of the film whose chunk of frame n holds zeros: that frame cannot be decoded.
fs::path WithFrameZeroed(const fs::path& film, int n, const std::string& name) {
    std::string bytes = films::ReadBytes(film);
    size_t at = bytes.find("movi");
    for (int i = 0; i <= n && at != std::string::npos; ++i)
        at = bytes.find("00dc", at + 4);
    if (at == std::string::npos || at + 8 > bytes.size())
        return {};
    const size_t size = std::min<size_t>(LoadLE32(bytes.data() + at + 4), bytes.size() - at - 8);
    std::fill_n(bytes.begin() + ptrdiff_t(at + 8), size, '\0');
    return films::WriteBytes(name + ".avi", bytes);
}

QByteArray NameOf(const fs::path& path) { return QByteArray::fromStdString(path.string()); }

QRect Bounds(const TControl& c) { return QRect(c.GetLeft(), c.GetTop(), c.GetWidth(), c.GetHeight()); }

// A film's frames as its reader gives them, to compare the drawing with.
class TReference {
public:
    explicit TReference(const fs::path& film) : File(TAviFile::Open(film)) {}
    std::optional<QImage> Frame(int n) {
        const TFrameImage* frame = File && File->Video() ? File->Video()->Frame(n) : nullptr;
        if (!frame)
            return std::nullopt;
        return QImage(frame->Pixels.data(), frame->Width, frame->Height, frame->Width * 4, QImage::Format_RGB32).copy();
    }

private:
    std::unique_ptr<TAviFile> File;
};

int FrameCodeOf(const QImage& image) {
    const QImage bgra = image.convertToFormat(QImage::Format_ARGB32);
    return films::FrameCode(bgra.constBits(), bgra.width(), bgra.height());
}

// The first pixel where two pictures differ, or nothing when they are the same.
std::string FirstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "size differs";
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && count++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + QString::number(actual.pixel(x, y), 16).toStdString() +
                        ", not " + QString::number(expected.pixel(x, y), 16).toStdString();
    return count ? std::to_string(count) + " pixels differ, first " + first : std::string();
}

// A form with a patterned panel on it, the player on the panel; everything owned by the form.
struct TPage {
    TForm Form{nullptr};
    TPatternPanel* Panel = new TPatternPanel(&Form);
    TVelaAVIPlay* Player = nullptr;

    TPage() {
        Form.SetBorderStyle(Tk::TFormBorderStyle::bsNone);
        Form.SetBounds(30, 40, 260, 220);
        Panel->SetParent(&Form);
        Panel->SetBounds(6, 4, 240, 200);
        Panel->SetColor(TColor(0x10E0F0));
    }
    ~TPage() {
        if (QWidget* window = WidgetOf(Form))
            window->hide();
    }

    // A player at these bounds on the panel, with no AutoSize to change them.
    TVelaAVIPlay* AddPlayer(bool transparent, QRect bounds, bool still = false) {
        Player = still ? new TStillPlayer(&Form) : new TVelaAVIPlay(&Form);
        Player->SetAutoSize(false);
        Player->SetTransparent(transparent);
        Player->SetColor(PlayerColor);
        Player->SetParent(Panel);
        Player->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return Player;
    }
    TPatternPanel* AddPanel(QRect bounds, TColor color) {
        auto* panel = new TPatternPanel(&Form);
        panel->SetColor(color);
        panel->SetParent(Panel);
        panel->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return panel;
    }
    void Show() {
        CreateViews(Form)->show();
        Settle();
    }
    TAviPlayWidget* Window() const { return dynamic_cast<TAviPlayWidget*>(WidgetOf(*Player)); }

    // What the screen shows where the player is.
    QImage Shot() const {
        QWidget* window = WidgetOf(Form);
        const QImage all = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(QRect(WidgetOf(*Player)->mapTo(window, QPoint()), WidgetOf(*Player)->size()));
    }
    // The part of the player, in its own coordinates, that lies on the panel.
    QRect Visible() const { return (Bounds(*Player) & QRect(QPoint(), Bounds(*Panel).size())).translated(-Bounds(*Player).topLeft()); }

    // What lies under a point of the panel, the player left out: the topmost patterned control
    // there, or the panel.
    QRgb Behind(QPoint at) const {
        const auto& children = Panel->WinControls();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto* child = qobject_cast<TPatternPanel*>(*it);
            if (child && Bounds(*child).contains(at))
                return PatternAt(at.x() - child->GetLeft(), at.y() - child->GetTop(), ColorOf(child->GetColor()).rgb());
        }
        return PatternAt(at.x(), at.y(), PanelTint);
    }
    // What lies under the player, as large as it is.
    QImage BehindPlayer() const {
        QImage image(Player->GetWidth(), Player->GetHeight(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, Behind(QPoint(Player->GetLeft() + x, Player->GetTop() + y)));
        return image;
    }
    // The transparent player as it should look: the frame at (left, top) over what lies under
    // it, with the frame's bottom-left colour left out, and under the patterned controls above it.
    QImage Keyed(const QImage& frame, QPoint at) const {
        QImage image = BehindPlayer();
        const QRgb key = frame.pixel(0, frame.height() - 1);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (image.rect().contains(at + QPoint(x, y)) && frame.pixel(x, y) != key &&
                    !Above(Bounds(*Player).topLeft() + at + QPoint(x, y)))
                    image.setPixel(at + QPoint(x, y), frame.pixel(x, y));
        return image;
    }
    bool Above(QPoint at) const {
        const auto& children = Panel->WinControls();
        for (auto it = std::find(children.begin(), children.end(), Player); it != children.end(); ++it)
            if (qobject_cast<TPatternPanel*>(*it) && Bounds(**it).contains(at))
                return true;
        return false;
    }
};

// Opaque placement: Color around the image, the frame's own pixels where it lies.
struct TOpaqueCase {
    const char* Name;
    QSize Frame;  // no film when empty
    QSize Control;
    bool Center;
    QPoint Offset;
};

void PrintTo(const TOpaqueCase& c, std::ostream* out) { *out << c.Name; }

class OpaquePlacement : public testing::TestWithParam<TOpaqueCase> {};

TEST_P(OpaquePlacement, ColorAroundTheFrame) {
    NeedApplication();
    const TOpaqueCase& c = GetParam();
    const fs::path film = c.Frame.isEmpty() ? fs::path() : Numbered(c.Frame.width(), c.Frame.height());
    ASSERT_TRUE(c.Frame.isEmpty() || !film.empty()) << "ffmpeg could not make the film";
    TPage page;
    TVelaAVIPlay* player = page.AddPlayer(false, QRect(QPoint(13, 9), c.Control));
    player->SetCenter(c.Center);
    QImage expected(c.Control, QImage::Format_RGB32);
    expected.fill(PlayerRgb);
    if (!film.empty()) {
        player->SetFileName(NameOf(film));
        ASSERT_TRUE(player->IsOpen());
        player->Seek(3);
        const std::optional<QImage> frame = TReference(film).Frame(3);
        ASSERT_TRUE(frame);
        ASSERT_EQ(FrameCodeOf(*frame), 3);
        QPainter(&expected).drawImage(c.Offset, *frame);
    }
    page.Show();
    EXPECT_EQ(FirstDifference(page.Shot(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(AviPlayView, OpaquePlacement, testing::Values(
    // The erase fills (0,0,100,20), (0,20,10,100), (10,80,100,100) and (90,20,100,80).
    TOpaqueCase{"SmallerFrameCentred", {80, 60}, {100, 100}, true, {10, 20}},
    TOpaqueCase{"SmallerFrameTopLeft", {80, 60}, {100, 100}, false, {0, 0}},
    // 100 - 105 = -5 and 100 - 107 = -7: halves truncated toward zero, so -2 and -3.
    TOpaqueCase{"LargerFrameCroppedOnBothSides", {105, 107}, {100, 100}, true, {-2, -3}},
    TOpaqueCase{"NoFile", {}, {100, 100}, true, {}}),
    [](const testing::TestParamInfo<TOpaqueCase>& info) { return std::string(info.param.Name); });

TEST(AviPlayView, StretchedFrameFillsTheControl) {
    NeedApplication();
    const fs::path film = Numbered(80, 60);
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TPage page;
    TVelaAVIPlay* player = page.AddPlayer(false, QRect(13, 9, 100, 100));
    player->SetStretch(true);
    player->SetFileName(NameOf(film));
    player->Seek(5);
    page.Show();
    const QImage shot = page.Shot();
    const QImage frame = TReference(film).Frame(5).value_or(QImage());
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(FrameCodeOf(shot), 5);
    // Inside uniform areas scaling keeps the colours: the corners are the frame's.
    EXPECT_EQ(shot.pixel(0, 0), frame.pixel(0, 0));
    EXPECT_EQ(shot.pixel(99, 0), frame.pixel(79, 0));
    EXPECT_EQ(shot.pixel(0, 99), frame.pixel(0, 59));
    EXPECT_EQ(shot.pixel(99, 99), frame.pixel(79, 59));
    int colored = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colored += shot.pixel(x, y) == PlayerRgb;
    EXPECT_EQ(colored, 0);
}

// Over the patterned panel: every pixel of the frame's bottom-left colour shows what lies under
// the player, every other one the frame; the key is that frame's own.
TEST(AviPlayView, KeyedFrameShowsTheParentThroughItsKeyColour) {
    NeedApplication();
    const fs::path film = KeyedFilm();
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TReference reference(film);
    TPage page;
    TVelaAVIPlay* player = page.AddPlayer(true, QRect(13, 9, 100, 90));
    player->SetFileName(NameOf(film));
    ASSERT_TRUE(player->IsOpen());
    page.Show();
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        player->Seek(n);
        Settle();
        const std::optional<QImage> frame = reference.Frame(n);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixel(0, 59), n == 0 ? qRgb(255, 0, 255) : qRgb(0, 255, 255));
        EXPECT_EQ(FirstDifference(page.Shot(), page.Keyed(*frame, {10, 15})), "");
    }
}

TEST(AviPlayView, StretchedKeyedFrameIsKeyedAfterScaling) {
    NeedApplication();
    const fs::path film = KeyedFilm();
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TPage page;
    TVelaAVIPlay* player = page.AddPlayer(true, QRect(13, 9, 100, 100));
    player->SetStretch(true);
    player->SetFileName(NameOf(film));
    page.Show();
    const QImage shot = page.Shot();
    const auto behind = [&](int x, int y) { return page.Behind(QPoint(13 + x, 9 + y)); };
    // The frame's blocks scaled by 1.25 across and 5/3 down: the key colour's blocks show the
    // panel, the other key colour is the frame's, the rest the frame's colours.
    for (QPoint keyed : {QPoint(2, 97), QPoint(10, 88), QPoint(40, 10), QPoint(47, 45)})
        EXPECT_EQ(shot.pixel(keyed), behind(keyed.x(), keyed.y())) << keyed.x() << "," << keyed.y();
    EXPECT_EQ(shot.pixel(88, 85), qRgb(0, 255, 255));
    EXPECT_EQ(shot.pixel(99, 99), qRgb(0, 255, 255));
    EXPECT_EQ(qBlue(shot.pixel(70, 10)), 0);
}

// mjpeg numbered frames, the chunk of frame 3 zeroed.
fs::path DamagedFilm() {
    static const fs::path path = [] {
        const fs::path film = avifilms::Make("mjpeg80x60", {.Frames = 6, .Width = 80, .Height = 60,
                                                            .Video = {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "2"}});
        return film.empty() ? film : WithFrameZeroed(film, 3, "mjpeg80x60-frame3");
    }();
    return path;
}

TEST(AviPlayView, TransparentPlayerWithoutAFrameShowsOnlyTheBackground) {
    NeedApplication();
    const fs::path film = DamagedFilm();
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TReference reference(film);
    ASSERT_TRUE(reference.Frame(2));
    ASSERT_FALSE(reference.Frame(3));
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "a frame that cannot be decoded" : "no file");
        TPage page;
        TVelaAVIPlay* player = page.AddPlayer(true, QRect(13, 9, 100, 90));
        if (open) {
            player->SetFileName(NameOf(film));
            player->Seek(3);
        }
        page.Show();
        EXPECT_EQ(FirstDifference(page.Shot(), page.BehindPlayer()), "");
    }
}

TEST(AviPlayView, OpaquePlayerLeavesTheImageAreaAloneForAFrameThatCannotBeDecoded) {
    NeedApplication();
    const fs::path film = DamagedFilm();
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TPage page;
    TVelaAVIPlay* player = page.AddPlayer(false, QRect(13, 9, 100, 100));
    player->SetFileName(NameOf(film));
    player->Seek(2);
    page.Show();
    const QImage before = page.Shot();
    ASSERT_EQ(FrameCodeOf(before.copy(10, 20, 80, 60)), 2);
    player->Seek(3);
    Settle();
    EXPECT_EQ(FirstDifference(page.Shot(), before), "");
}

// Through a transparent player's key colour shows the one under it as that one looks now, never
// an old frame of the upper one taken into the lower one's picture.
TEST(AviPlayView, TransparentPlayerOverAnotherShowsItsPicture) {
    NeedApplication();
    const fs::path film = KeyedFilm();
    ASSERT_FALSE(film.empty()) << "ffmpeg could not make the film";
    TReference reference(film);
    const QImage frame0 = reference.Frame(0).value_or(QImage()), frame1 = reference.Frame(1).value_or(QImage());
    TPage page;
    TVelaAVIPlay* lower = page.AddPlayer(true, QRect(13, 9, 100, 90));
    lower->SetFileName(NameOf(film));
    // The upper one's moving block lands on the lower one's margin, where only its background is.
    TVelaAVIPlay* upper = page.AddPlayer(true, QRect(60, 50, 100, 90));
    upper->SetFileName(NameOf(film));
    upper->Seek(1);
    page.Show();
    for (int n : {1, 0}) {
        SCOPED_TRACE(n);
        upper->Seek(n);
        Settle();
        const QImage& shown = n ? frame1 : frame0;
        page.Player = lower;
        const QImage under = page.Keyed(frame0, {10, 15});
        page.Player = upper;
        QImage expected = page.Keyed(shown, {10, 15});
        const QRect lowerArea = Bounds(*lower);
        const QRgb key = shown.pixel(0, 59);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QPoint at = Bounds(*upper).topLeft() + QPoint(x, y), inFrame = QPoint(x, y) - QPoint(10, 15);
                const bool keyed = !shown.rect().contains(inFrame) || shown.pixel(inFrame) == key;
                if (keyed && lowerArea.contains(at))
                    expected.setPixel(x, y, under.pixel(at - lowerArea.topLeft()));
            }
        EXPECT_EQ(FirstDifference(page.Shot(), expected), "");
    }
}

// A player on the keyed film whose frame timer the test holds. Playing, a transparent one keeps
// its background until what lies behind it may have changed.
struct TPlayingPage : TPage {
    QImage Frame;
    TAviPlayWidget* View = nullptr;
    int Grabs = 0;

    explicit TPlayingPage(bool transparent = true) {
        const fs::path film = KeyedFilm();
        if (film.empty())
            return;
        Frame = TReference(film).Frame(0).value_or(QImage());
        AddPlayer(transparent, QRect(13, 9, 100, 90), true);
        Player->SetFileName(NameOf(film));
    }
    void Play() {
        Player->SetActive(true);
        Show();
        View = Window();
        Grabs = View->GrabCount();
    }
    // Grabs since Play or the last call.
    int NewGrabs() {
        const int grabs = View->GrabCount() - Grabs;
        Grabs = View->GrabCount();
        return grabs;
    }
    QPoint FramePlace() const { return {(Player->GetWidth() - 80) / 2, (Player->GetHeight() - 60) / 2}; }
};

TEST(AviPlayView, PlayingPlayerTakesTheBackgroundAgainWhenMovedOrResized) {
    NeedApplication();
    TPlayingPage page;
    ASSERT_FALSE(page.Frame.isNull()) << "ffmpeg could not make the film";
    page.Play();
    page.Player->Invalidate();
    Settle();
    EXPECT_EQ(page.NewGrabs(), 0) << "a background up to date is kept";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved", [&] { page.Player->SetBounds(41, 57, 100, 90); }},
        {"resized", [&] { page.Player->SetBounds(41, 57, 120, 100); }},
        {"moved and resized", [&] { page.Player->SetBounds(5, 3, 90, 70); }},
        {"moved partly off the panel", [&] { page.Player->SetBounds(-20, -10, 100, 90); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        Settle();
        EXPECT_GT(page.NewGrabs(), 0);
        const QRect visible = page.Visible();
        EXPECT_EQ(FirstDifference(page.View->Background().copy(visible), page.BehindPlayer().copy(visible)), "");
        EXPECT_EQ(FirstDifference(page.Shot().copy(visible), page.Keyed(page.Frame, page.FramePlace()).copy(visible)), "");
    }
}

TEST(AviPlayView, IdlePlayerTakesTheBackgroundAtEveryPaint) {
    NeedApplication();
    TPlayingPage page;
    ASSERT_FALSE(page.Frame.isNull()) << "ffmpeg could not make the film";
    page.Show();
    const int grabs = page.Window()->GrabCount();
    EXPECT_GT(grabs, 0);
    page.Player->Invalidate();
    Settle();
    EXPECT_GT(page.Window()->GrabCount(), grabs);
}

// Another control on the panel, owned by the form as the player is, changes.
struct TSiblingCase {
    const char* Name;
    bool Above;  // stacked over the player
    QRect Bounds;
    std::function<void(TPatternPanel&)> Change;
    bool Grabs;
};

void PrintTo(const TSiblingCase& c, std::ostream* out) { *out << c.Name; }

void Recolour(TPatternPanel& p) { p.SetColor(TColor(0xFF00FF)); }

class SiblingChange : public testing::TestWithParam<TSiblingCase> {};

TEST_P(SiblingChange, TakesTheBackgroundAgainWhereItMayShowThroughThePlayer) {
    NeedApplication();
    const TSiblingCase& c = GetParam();
    TPlayingPage page;
    ASSERT_FALSE(page.Frame.isNull()) << "ffmpeg could not make the film";
    TPatternPanel* sibling = page.AddPanel(c.Bounds, TColor(0x00FF00));
    if (!c.Above)
        page.Player->BringToFront();
    page.Play();
    ASSERT_EQ(FirstDifference(page.Shot(), page.Keyed(page.Frame, page.FramePlace())), "");
    c.Change(*sibling);
    Settle();
    EXPECT_EQ(page.NewGrabs() > 0, c.Grabs);
    EXPECT_EQ(FirstDifference(page.Shot(), page.Keyed(page.Frame, page.FramePlace())), "");
}

// The player covers (13, 9) to (113, 99) of the panel.
INSTANTIATE_TEST_SUITE_P(AviPlayView, SiblingChange, testing::Values(
    TSiblingCase{"OverlappingBelowRepaints", false, {80, 60, 60, 60}, Recolour, true},
    TSiblingCase{"OverlappingAboveRepaints", true, {80, 60, 60, 60}, Recolour, true},
    TSiblingCase{"CoveringACornerRepaints", false, {0, 0, 30, 30}, Recolour, true},
    TSiblingCase{"ApartRepaints", false, {150, 120, 60, 60}, Recolour, false},
    TSiblingCase{"ApartAboveRepaints", true, {150, 120, 60, 60}, Recolour, false},
    TSiblingCase{"ResizedOntoThePlayer", false, {150, 120, 60, 60}, [](TPatternPanel& p) { p.SetBounds(100, 80, 110, 100); }, true},
    TSiblingCase{"ShrunkOffThePlayer", false, {80, 60, 60, 60}, [](TPatternPanel& p) { p.SetBounds(120, 100, 20, 20); }, true},
    TSiblingCase{"MovedOffThePlayer", false, {80, 60, 60, 60}, [](TPatternPanel& p) { p.SetBounds(150, 120, 60, 60); }, true}),
    [](const testing::TestParamInfo<TSiblingCase>& info) { return std::string(info.param.Name); });

// What another window shows over the same part of the screen is not behind the player.
TEST(AviPlayView, ControlsOfAnotherFormDoNotCount) {
    NeedApplication();
    TPlayingPage page;
    ASSERT_FALSE(page.Frame.isNull()) << "ffmpeg could not make the film";
    page.Play();
    TForm other(nullptr);
    other.SetBorderStyle(Tk::TFormBorderStyle::bsNone);
    other.SetBounds(100, 100, 80, 80);
    auto* cover = new TPatternPanel(&other);
    cover->SetParent(&other);
    cover->SetBounds(0, 0, 80, 80);
    CreateViews(other)->show();
    Settle();
    const QRect player(page.View->mapToGlobal(QPoint()), page.View->size());
    ASSERT_TRUE(player.intersects(QRect(WidgetOf(*cover)->mapToGlobal(QPoint()), WidgetOf(*cover)->size())));
    page.NewGrabs();
    cover->SetColor(TColor(0xFF00FF));
    cover->SetBounds(0, 0, 70, 70);
    Settle();
    EXPECT_EQ(page.NewGrabs(), 0);
    WidgetOf(other)->hide();
}

TEST(AviPlayView, OpaquePlayerIsNeverTouchedByTheFilter) {
    NeedApplication();
    TPlayingPage page(false);
    ASSERT_FALSE(page.Frame.isNull()) << "ffmpeg could not make the film";
    TPatternPanel* sibling = page.AddPanel({80, 60, 60, 60}, TColor(0x00FF00));
    page.Player->BringToFront();
    page.Play();
    page.Player->SetBackgroundStale(false);
    TPaintCounter paints;
    page.View->installEventFilter(&paints);
    sibling->SetColor(TColor(0xFF00FF));
    Settle();
    EXPECT_EQ(paints.Paints, 0);
    sibling->SetBounds(70, 50, 80, 70);
    Settle();
    EXPECT_FALSE(page.Player->BackgroundStale());
    EXPECT_EQ(page.View->GrabCount(), 0);
}

}  // namespace

#include "AviPlayWidgetTest.moc"
