// The main window: set-up from the header, start failures, the error report, activation.

#include "bookshell/shell/BookAboutBox.h"
#include "bookshell/shell/BookBrowser.h"
#include "bookshell/shell/BookMain.h"
#include "common/ErrorReport.h"
#include "common/Errors.h"
#include "tests/bookshell/shell/ShellFixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

// With a single page, 0 is the only page index that exists; a test below uses 3 to provoke an
// error.
const std::vector<TPage> OnePage = {{"/index.html", "<html><head><title>Start</title></head><body>Hi</body></html>"}};

// A port of its own for each window keeps tests from colliding with each other or with a running
// viewer.
std::unique_ptr<TBookMainForm> OpenBook(const QString& path) {
    return std::make_unique<TBookMainForm>(QStringList{"bookshell", path}, FreePort());
}

// Waits for activation as well as visibility, because the page server runs only while the window
// is active. A false result means that the wait ran out.
bool ShowAndWait(TBookMainForm& form) {
    form.show();
    return WaitFor([&] { return form.isVisible() && form.FormIsActive(); });
}

// The fields up to Printable go into the book header; Geometry and those after it are what the
// shown window must look like. The cases fill them by position, so two swapped bools still compile
// and just test the wrong thing.
struct TSetupCase {
    const char* Name;
    // Going by the cases, modes 0 to 3 are normal, maximized, full screen and adjusted to screen,
    // and positions 0 to 2 are custom, desktop centre and screen centre. Mode 4 and position 3 are
    // unknown values: the first keeps the designed place and size, the second only the designed
    // place.
    int Mode, Position;
    bool Menu, Toolbar, Resizable, Printable;
    // Centred on the 2304 x 1024 desktop, an 800 x 600 window starts at (2304 - 800) / 2 = 752 and
    // (1024 - 600) / 2 = 212. On the 1024 x 768 screen it starts at 112 and 84.
    QRect Geometry;  // after showing
    // These can differ from the header's wishes: full screen hides a menu the header asks for and
    // shows a toolbar it turns off.
    bool MenuShown, ToolbarShown, CloseButtonShown, Frameless, MinMaxButtons, Maximized, PrintShown;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failure would print the struct
// as raw bytes instead of the case's name.
void PrintTo(const TSetupCase& c, std::ostream* out) { *out << c.Name; }

class WindowSetup : public testing::TestWithParam<TSetupCase> {};

TEST_P(WindowSetup, FollowsTheHeader) {
    const TSetupCase& c = GetParam();
    TBookLayout header;
    header.Title = "Setup";
    header.WindowMode = c.Mode;
    header.WindowPosition = c.Position;
    // Only the custom position uses this left and top; the other positions must ignore them. All
    // four numbers differ, so a mix-up between them would show.
    header.WindowLeft = 30;
    header.WindowTop = 40;
    header.WindowWidth = 800;
    header.WindowHeight = 600;
    header.ShowMenu = c.Menu;
    header.ShowToolbar = c.Toolbar;
    header.Resizable = c.Resizable;
    header.Printable = c.Printable;
    auto form = OpenBook(WriteBook(header, OnePage));
    TBookMainFormProbe inside(*form);
    // Visibility and geometry mean something only once the window is up, so the test stops here if
    // it is not.
    ASSERT_TRUE(ShowAndWait(*form));
    // The window system may apply the maximized size some time after the window is shown. The
    // result of the wait is not used, because the geometry check that follows reports a mismatch
    // with both values.
    if (c.Maximized) WaitFor([&] { return form->geometry() == c.Geometry; }, 3000);

    EXPECT_EQ(form->geometry(), c.Geometry);
    EXPECT_EQ(form->isMaximized(), c.Maximized);
    EXPECT_EQ(inside.MainMenu()->isVisible(), c.MenuShown);
    EXPECT_EQ(inside.ToolBarPanel()->isVisible(), c.ToolbarShown);
    EXPECT_EQ(inside.ToolBar()->isVisible(), c.ToolbarShown);
    EXPECT_EQ(inside.CloseButton()->isVisible(), c.CloseButtonShown);
    Qt::WindowFlags flags = form->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.Frameless);
    // Without CustomizeWindowHint Qt gives the window its default buttons, so that counts as
    // having both. With the hint, each button must be asked for by its own flag.
    bool minMax = !flags.testFlag(Qt::CustomizeWindowHint) ||
                  (flags.testFlag(Qt::WindowMinimizeButtonHint) && flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(minMax, c.MinMaxButtons);
    // A fixed border: the window cannot be resized.
    bool fixed = form->minimumSize() == form->maximumSize();
    // Resizable matters only to a window with an ordinary border. Full screen has no border, and a
    // maximized window must not be pinned to one size, so both are left out even when the header
    // forbids resizing.
    EXPECT_EQ(fixed, !c.Resizable && c.Mode != 2 && !c.Maximized);
    EXPECT_EQ(inside.ActionPrint()->isVisible(), c.PrintShown);
    EXPECT_EQ(inside.SeparatorButton()->isVisible(), c.PrintShown);
    // isVisibleTo asks whether the button would show if the toolbar did; plain isVisible would be
    // false for every button of a hidden toolbar.
    EXPECT_EQ(inside.ButtonFor(inside.ActionPrint())->isVisibleTo(inside.ToolBar()), c.PrintShown);
    // Menu separators stay whatever Print does.
    EXPECT_TRUE(inside.N1()->isVisible());
    EXPECT_TRUE(inside.N3()->isVisible());
    // Full screen turns the toolbar into a low strip with small icons and no captions; the other
    // modes use the tall bar with larger buttons.
    if (c.Mode == 2) {
        EXPECT_EQ(inside.ToolBarPanel()->height(), 23);
        EXPECT_EQ(inside.ButtonFor(inside.ActionHome())->size(), QSize(16, 16));
        EXPECT_EQ(inside.ToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_TRUE(inside.Browser()->No3DBorder());
        // The close button sits at the right end of the strip.
        QPoint corner = inside.CloseButton()->mapTo(form.get(), QPoint(16, 0));
        // The mapped point is the right edge of a button 16 wide, two pixels short of the window's
        // edge: 1022 on a window 1024 wide.
        EXPECT_EQ(corner.x(), form->width() - 2);
    } else if (c.ToolbarShown) {
        EXPECT_EQ(inside.ToolBarPanel()->height(), 49);
        EXPECT_EQ(inside.ButtonFor(inside.ActionHome())->size(), QSize(53, 42));
        EXPECT_FALSE(inside.Browser()->No3DBorder());
    }
}

// Screens: primary 1024 x 768 at 0,0; a second 1280 x 1024 to its right (desktop 2304 x 1024).
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSetup,
    testing::Values(
        TSetupCase{"NormalCustom", 0, 0, true, true, true, true, {30, 40, 800, 600},
                   true, true, false, false, true, false, true},
        TSetupCase{"NormalDesktopCentre", 0, 1, true, true, true, true, {752, 212, 800, 600},
                   true, true, false, false, true, false, true},
        TSetupCase{"NormalScreenCentre", 0, 2, true, false, true, false, {112, 84, 800, 600},
                   true, false, false, false, true, false, false},
        TSetupCase{"NormalUnknownPosition", 0, 3, false, true, true, true, {260, 132, 800, 600},
                   false, true, false, false, true, false, true},
        TSetupCase{"MaximizedFixed", 1, 0, true, true, false, true, {0, 0, 1024, 768},
                   true, true, false, false, false, true, true},
        TSetupCase{"FullScreen", 2, 0, true, false, false, false, {0, 0, 1024, 768},
                   false, true, true, true, true, true, false},
        TSetupCase{"AdjustedToScreenFixed", 3, 0, true, true, false, true, {0, 0, 1024, 768},
                   true, true, false, false, false, false, true},
        TSetupCase{"UnknownModeKeepsPlace", 4, 0, false, false, false, false, {260, 132, 572, 412},
                   false, false, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file that holds no book is no error: the window opens with its designed place, menu and
// caption, and only what needs a book is hidden or disabled.
TEST(MainWindow, InvalidBookShowsTheDesign) {
    auto form = OpenBook(WriteFile("no book in here"));
    TBookMainFormProbe inside(*form);
    ASSERT_TRUE(ShowAndWait(*form));
    EXPECT_EQ(form->windowTitle(), "Invalid eBook");
    EXPECT_EQ(ApplicationTitle(), "Invalid eBook");
    EXPECT_EQ(form->geometry(), QRect(260, 132, 572, 412));
    EXPECT_TRUE(inside.MainMenu()->isVisible());
    EXPECT_FALSE(inside.ToolBarPanel()->isVisible());
    EXPECT_FALSE(inside.ActionPrint()->isVisible());
    EXPECT_FALSE(inside.ActionBack()->isEnabled());
    EXPECT_FALSE(inside.ActionForward()->isEnabled());
    EXPECT_TRUE(inside.ActionAbout()->isEnabled());
    // With no book there is no home page to go to, so neither the browser nor the history may have
    // been touched.
    EXPECT_TRUE(inside.Browser()->url().isEmpty());
    EXPECT_TRUE(inside.History().History.empty());
}

// An empty file is enough, because texts, shortcuts and the order of actions do not come from the
// book.
TEST(MainWindow, DesignedActionsAndMenus) {
    auto form = OpenBook(WriteFile(""));
    TBookMainFormProbe inside(*form);
    EXPECT_EQ(inside.ActionHome()->text(), "H&ome");
    EXPECT_EQ(inside.ActionHome()->toolTip(), "Home");
    EXPECT_EQ(inside.ActionHome()->statusTip(), "Go to book main page");
    EXPECT_EQ(inside.ActionBack()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
    EXPECT_EQ(inside.ActionForward()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Right));
    EXPECT_EQ(inside.ActionAbout()->text(), "&About ...");
    EXPECT_EQ(inside.ActionExit()->text(), "E&xit");
    // NextMenu carries Back, PreviousMenu carries Forward; Home is on the toolbar only.
    QList<QAction*> book = inside.BookMenu()->actions();
    // Asserted, not expected, since the indexes that follow need all six entries.
    ASSERT_EQ(book.size(), 6);
    EXPECT_EQ(book[0], inside.ActionBack());
    EXPECT_EQ(book[1], inside.ActionForward());
    EXPECT_TRUE(book[2]->isSeparator());
    EXPECT_EQ(book[3], inside.ActionPrint());
    EXPECT_TRUE(book[4]->isSeparator());
    EXPECT_EQ(book[5], inside.ActionExit());
    EXPECT_EQ(inside.HelpMenu()->actions(), QList<QAction*>{inside.ActionAbout()});
    EXPECT_EQ(inside.BookMenu()->title(), "&Book");
    EXPECT_EQ(inside.HelpMenu()->title(), "&Help");
    // Toolbar order: Home | Back Forward | Print | About.
    QList<QAction*> bar = inside.ToolBar()->actions();
    ASSERT_EQ(bar.size(), 8);
    EXPECT_EQ(bar[0], inside.ActionHome());
    EXPECT_EQ(bar[1], inside.ToolButton3());
    // The two ToolButton entries only divide groups and stay in place. SeparatorButton, after
    // Print, is shown and hidden together with Print.
    EXPECT_EQ(bar[2], inside.ActionBack());
    EXPECT_EQ(bar[3], inside.ActionForward());
    EXPECT_EQ(bar[4], inside.ToolButton6());
    EXPECT_EQ(bar[5], inside.ActionPrint());
    EXPECT_EQ(bar[6], inside.SeparatorButton());
    EXPECT_EQ(bar[7], inside.ActionAbout());
    // Each image has to give a picture at 22 x 22, so an icon that failed to load is noticed.
    for (const QIcon& image : inside.ImageList()) EXPECT_FALSE(image.pixmap(22, 22).isNull());
}

// An invalid book still opens a window, but a file that cannot be opened throws out of the
// constructor, so no form exists. The message names the path.
TEST(MainWindow, MissingFileFailsTheStart) {
    try {
        TBookMainForm form(QStringList{"bookshell", "/nonexistent/book.exe"});
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/book.exe");
    }
}

TEST(MainWindow, WithoutArgumentReadsItsOwnExecutable) {
    // The test program carries no book, so it loads as invalid.
    TBookMainForm form(QStringList{"bookshell"}, FreePort());
    TBookMainFormProbe inside(form);
    EXPECT_FALSE(inside.Reader().IsValid);
    // The size proves that a real file was opened and read; IsValid alone would be false for an
    // empty stream too.
    EXPECT_GT(inside.BookStream().GetSize(), 0);
}

// Index 3 in a book of one page. The constructor accepts it; the error comes up when the window is
// shown and tries to go home, and it must end in a message, not in the loss of the window.
TEST(MainWindow, HomeIndexErrorGoesToTheErrorReport) {
    TBookLayout header;
    header.HomePageIndex = 3;
    auto form = OpenBook(WriteBook(header, OnePage));
    TBookMainFormProbe inside(*form);
    // Sets a known title, because the report takes its own title from the application's.
    SetApplicationTitle("eBook");
    // The window is shown inside the catcher, since the error is raised during that step and would
    // otherwise open a real message box.
    TErrorReport report = CatchErrorReport([&] { ShowAndWait(*form); });
    ASSERT_TRUE(report.Shown);
    EXPECT_EQ(report.Title, "eBook");
    EXPECT_EQ(report.Text, "List index out of bounds (3)");  // ')' sorts before '.'
    EXPECT_TRUE(report.ErrorIcon);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(inside.Browser()->url().isEmpty());
    // Home fails the same way each time it is chosen; the first report does not silence the next.
    report = CatchErrorReport([&] { inside.ActionHome()->trigger(); });
    EXPECT_TRUE(report.Shown);
    EXPECT_EQ(report.Text, "List index out of bounds (3)");
}

// A full stop is added only when the last character sorts after '.', which is 0x2E. '/' is 0x2F
// and gets one, so "path/" becomes "path/."; '-' is 0x2D, and '!' and ')' are lower still, so they
// stay. An empty message stays empty.
TEST(MainWindow, ErrorReportFullStop) {
    struct TCase {
        const char* Message;
        const char* Shown;
    };
    for (const TCase& c : std::vector<TCase>{{"Disk full", "Disk full."},
                                             {"Done.", "Done."},
                                             {"Really!", "Really!"},
                                             {"a-", "a-"},
                                             {"(5)", "(5)"},
                                             {"path/", "path/."},
                                             {"Caf\u00e9", "Caf\u00e9."},
                                             {"", ""}})
        EXPECT_EQ(ErrorReportText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown)) << c.Message;
}

// Listening starts when the window becomes active, so a taken port shows up as an error report
// then, not as a failed constructor, and each new activation is another try.
TEST(MainWindow, BindFailureIsReportedAndTheNextActivationRetries) {
    // Something else listens on the window's port.
    int busy = socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the structure, and port 0 lets the system choose a free one. This avoids a
    // fixed number that might be in use on the machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(busy, 1), 0);
    socklen_t length = sizeof address;
    // The chosen port is known only after bind, so it is read back here. It is in network byte
    // order, hence the ntohs.
    getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    // Takes the occupied port on purpose, so OpenBook with its free port cannot be used.
    TBookMainForm form(QStringList{"bookshell", WriteBook({}, OnePage)}, port);
    TBookMainFormProbe inside(form);
    TErrorReport report = CatchErrorReport([&] { ShowAndWait(form); });
    EXPECT_TRUE(report.Shown);
    EXPECT_EQ(report.Text, "Could not bind socket. Address and port are already in use.");
    EXPECT_FALSE(inside.Listener().GetActive());
    EXPECT_TRUE(form.isVisible());

    // Must come before the window is activated again, or the second try would fail like the first.
    close(busy);
    QWidget other;
    other.show();
    other.activateWindow();
    // The window has to be seen as inactive first; otherwise the next wait could be met by the old
    // state, with no new activation and no retry.
    ASSERT_TRUE(WaitFor([&] { return !form.FormIsActive(); }));
    form.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return form.FormIsActive(); }));
    EXPECT_TRUE(inside.Listener().GetActive());
    // The retry uses the port the window was given and does not move to another.
    EXPECT_EQ(inside.Listener().Port, port);
}

// The server follows the window's activation: it answers while the window is active, and stops
// both for another window of the application and for the modal about box.
TEST(MainWindow, InactiveWindowRefusesRequests) {
    auto form = OpenBook(WriteBook({}, OnePage));
    TBookMainFormProbe inside(*form);
    ASSERT_TRUE(ShowAndWait(*form));
    const int port = inside.Listener().Port;
    // HttpGet gives the status line here, and an empty string when the server does not answer.
    EXPECT_EQ(HttpGet(port, "/index.html"), "HTTP/1.0 200 OK");

    // Another window of the application becomes active: the server stops.
    QWidget other;
    other.setWindowTitle("other");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !form->FormIsActive(); }));
    EXPECT_EQ(HttpGet(port, "/index.html"), "");
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return form->FormIsActive(); }));
    EXPECT_EQ(HttpGet(port, "/index.html"), "HTTP/1.0 200 OK");

    // The modal about box deactivates the window until it closes.
    std::string duringAbout = "not run";
    // Queued before the about box opens, because trigger() returns only after the box closes. The
    // timer fires inside the box's own event loop, which is the only place from which the test can
    // act meanwhile.
    QTimer::singleShot(0, [&] {
        WaitFor([] { return qobject_cast<TBookAboutBoxForm*>(QApplication::activeModalWidget()) != nullptr; });
        auto* box = QApplication::activeModalWidget();
        // The request must wait for the deactivation; sent earlier, it might still be answered.
        WaitFor([&] { return !form->FormIsActive(); });
        duringAbout = HttpGet(port, "/index.html");
        // Closing the box is what lets trigger() return; if it stayed open, the test would hang.
        if (box) box->close();
    });
    inside.ActionAbout()->trigger();
    // The variable starts as "not run", so a lambda that never ran cannot pass for a refused
    // request.
    EXPECT_EQ(duringAbout, "");
    ASSERT_TRUE(WaitFor([&] { return form->FormIsActive(); }));
    EXPECT_EQ(HttpGet(port, "/index.html"), "HTTP/1.0 200 OK");
}

// The title bytes are read in the code page that belongs to the locale: 0x80 is the euro sign
// under de_DE. The page title arrives as Unicode and must come through unchanged.
TEST(MainWindow, CaptionsInTheUsersCodePage) {
    struct TCase {
        const char* Locale;
        std::string Title;
        QString Page, Caption;
    };
    const char* saved = std::getenv("LC_ALL");
    std::string restore = saved ? saved : "";
    for (const TCase& c : std::vector<TCase>{
             {"ru_RU.UTF-8", "\xCA\xED\xE8\xE3\xE0", QString::fromUtf8("Глава 1"),
              QString::fromUtf8("Книга - Глава 1")},
             {"de_DE.UTF-8", "M\xE4rchen \x80", QString::fromUtf8("Kapitel"), QString::fromUtf8("Märchen € - Kapitel")},
         }) {
        // Set before the book is opened, so that the whole start-up of the window sees the locale.
        setenv("LC_ALL", c.Locale, 1);
        TBookLayout header;
        header.Title = c.Title;
        auto form = OpenBook(WriteBook(header, OnePage));
        TBookMainFormProbe inside(*form);
        // Calls the title handler directly, so the caption is checked without loading a page.
        inside.BrowserTitleChange(c.Page);
        EXPECT_EQ(form->windowTitle(), c.Caption);
        EXPECT_EQ(ApplicationTitle(), c.Caption);
    }
    if (saved) setenv("LC_ALL", restore.c_str(), 1);
    else unsetenv("LC_ALL");
}

}  // namespace
