// The viewer's display-free rules: history, captions, window set-up, print header codes.

#include "bookshell/container/BookWriter.h"
#include "bookshell/shell/BookCaption.h"
#include "bookshell/shell/BookHistory.h"
#include "bookshell/shell/WindowSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plain text to the history; nothing listens on this port in these tests.
const std::string Home = "http://127.0.0.1:11523/index.html";
const std::string A = "http://127.0.0.1:11523/a.html";
const std::string B = "http://127.0.0.1:11523/b.html";
const std::string C = "http://127.0.0.1:11523/c.html";

// The steps are played in order on an empty history, and the other fields describe the state at
// the end. Index is -1 as long as nothing has been visited.
struct THistoryCase {
    const char* Name;
    std::vector<std::string> Steps;  // "<" Back, ">" Forward, anything else a navigation
    std::vector<std::string> History;
    int Index;
    bool Back, Forward;
};

void PrintTo(const THistoryCase& c, std::ostream* out) { *out << c.Name; }

class HistoryRules : public testing::TestWithParam<THistoryCase> {};

// BackURL and ForwardURL only name the neighbour. The index moves in BeforeNavigate, just as it
// does for a link, so a Back is not finished until its navigation has been reported.
TEST_P(HistoryRules, FollowsNavigationsBackAndForward) {
    const THistoryCase& c = GetParam();
    TBookHistory history;
    for (const std::string& step : c.Steps) {
        // Back and Forward navigate to a neighbour; the navigation's event moves the index.
        if (step == "<") {
            // There is a neighbour to name only while Back is enabled, so a badly written case
            // stops here.
            ASSERT_TRUE(history.BackEnabled());
            history.BeforeNavigate(history.BackURL());
        } else if (step == ">") {
            ASSERT_TRUE(history.ForwardEnabled());
            history.BeforeNavigate(history.ForwardURL());
        } else {
            history.BeforeNavigate(step);
        }
    }
    EXPECT_EQ(history.History, c.History);
    EXPECT_EQ(history.HistoryIndex, c.Index);
    EXPECT_EQ(history.BackEnabled(), c.Back);
    EXPECT_EQ(history.ForwardEnabled(), c.Forward);
}

// An address already in the list only moves the index: Home, A, B, A keeps all three with index 1,
// so Forward still leads to B. A new one cuts off what follows the index and is appended: after
// Home, A, B and two Backs the index is 0, so C drops A and B and leaves Home, C with index 1.
// Letter case is ignored in the comparison, but a query or fragment makes a different address.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryRules,
    testing::Values(
        THistoryCase{"Empty", {}, {}, -1, false, false},
        THistoryCase{"FirstPage", {Home}, {Home}, 0, false, false},
        THistoryCase{"HomeThenTwoLinks", {Home, A, B}, {Home, A, B}, 2, true, false},
        THistoryCase{"BackTwiceThenNewLinkDropsTail", {Home, A, B, "<", "<", C}, {Home, C}, 1, true, false},
        THistoryCase{"LinkBackToKnownPageKeepsTail", {Home, A, B, A}, {Home, A, B}, 1, true, true},
        THistoryCase{"ForwardAfterLinkBack", {Home, A, B, A, ">"}, {Home, A, B}, 2, true, false},
        THistoryCase{"HomeAgainDropsNothing", {Home, A, B, Home}, {Home, A, B}, 0, false, true},
        THistoryCase{"BackThenNewLinkInMiddle", {Home, A, B, "<", C}, {Home, A, C}, 2, true, false},
        THistoryCase{"CaseOnlyDifferenceIsSameEntry", {Home, "HTTP://127.0.0.1:11523/INDEX.HTML"}, {Home}, 0,
                     false, false},
        THistoryCase{"QueryAndFragmentAreNewEntries", {Home, Home + "?page=2", Home + "#top"},
                     {Home, Home + "?page=2", Home + "#top"}, 2, true, false},
        // A page with frames: each frame is a navigation of its own.
        THistoryCase{"FramesAddTheirPages", {Home, A, B, C}, {Home, A, B, C}, 3, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TCaptionCase {
    const char* Book;
    const char* Page;
    const char* Caption;
};

// An empty book title becomes "Untitled eBook", and " - " is added only before a page title that
// is not empty. Nothing is trimmed: the page title " - " gives "A - B" + " - " + " - ".
TEST(CaptionRules, BookAndPageTitle) {
    for (const TCaptionCase& c : std::vector<TCaptionCase>{
             {"Sample Book", "Intro", "Sample Book - Intro"},
             {"Sample Book", "", "Sample Book"},
             {"", "Intro", "Untitled eBook - Intro"},
             {"", "", "Untitled eBook"},
             {"A - B", " - ", "A - B -  - "},
         })
        EXPECT_EQ(BookCaption(c.Book, c.Page), c.Caption) << c.Book << "|" << c.Page;
}

// The note's text is filled in even when hasNote is false, so a note that shows up without its
// flag is caught.
void FillAbout(TBookReader& reader, bool hasNote, bool hasDate) {
    reader.Description = "Tales";
    reader.HasAboutNote = hasNote;
    reader.AboutNote = "Second edition";
    reader.HasBookDate = hasDate;
}

// The date text is passed in each time, so only HasBookDate decides whether it appears. The code
// page is given outright, which keeps the result independent of the locale.
std::string MemoFor(bool hasNote, bool hasDate) {
    TBookReader reader(1252);
    FillAbout(reader, hasNote, hasDate);
    return AboutMemoText(reader, "3/4/05", 1252);
}

// A blank line parts the description from what follows. The date stands in brackets after a note
// and bare without one. Line ends are \r\n here, while the about box's memo gives them back as \n.
TEST(AboutRules, MemoTextByNoteAndDate) {
    EXPECT_EQ(MemoFor(true, true), "Tales\r\n\r\nSecond edition (3/4/05)");
    EXPECT_EQ(MemoFor(true, false), "Tales\r\n\r\nSecond edition");
    EXPECT_EQ(MemoFor(false, true), "Tales\r\n\r\n3/4/05");
    EXPECT_EQ(MemoFor(false, false), "Tales");
    TBookReader empty(1252);
    FillAbout(empty, true, false);
    // The blank line does not depend on the description: with that empty, the text starts with the
    // line breaks.
    empty.Description.clear();
    EXPECT_EQ(AboutMemoText(empty, "", 1252), "\r\n\r\nSecond edition");
}

// The code page passed to the call decides how the bytes are read. The reader is made with 1251,
// yet 0xE9 with 1252 passed in must come out as é.
TEST(AboutRules, TextsInTheBooksCodePage) {
    TBookReader reader(1251);
    reader.Title = "\xCA\xED\xE8\xE3\xE0";  // "Книга" in 1251
    reader.Description = "\xC1\xE8\xE1\xEB\xE8\xEE\xF2\xE5\xEA\xE0";
    EXPECT_EQ(AboutCaption(reader, 1251), "About this book: \u041a\u043d\u0438\u0433\u0430");
    EXPECT_EQ(AboutMemoText(reader, "", 1251), "\u0411\u0438\u0431\u043b\u0438\u043e\u0442\u0435\u043a\u0430");
    reader.Title = "Caf\xE9 %s %d";  // 1252; format characters in a title stay text
    EXPECT_EQ(AboutCaption(reader, 1252), "About this book: Caf\u00e9 %s %d");
    reader.Title.clear();
    EXPECT_EQ(AboutCaption(reader, 1252), "About this book: ");
}

// &w gives the caption, &u the address, &d the date, &p and &P the page and the page count, and &&
// a single &. Unknown codes and a lone & at the end stay as they are. One &b splits the line into
// left and right, two give left, centre and right, and the text after a third joins the right
// part: "a&bb&bc&bd" gives a, b and cd.
TEST(PrintRules, HeaderAndFooterCodes) {
    // The address has a space in it and must be printed as it is, without encoding. Page 2 of 7
    // shows up a swap of the two numbers.
    TPrintFields fields{"Book - Page", "http://127.0.0.1:11111/a b.html", "31/12/2024", 2, 7};
    struct TCase {
        const char* Text;
        const char* Left;
        const char* Centre;
        const char* Right;
    };
    for (const TCase& c : std::vector<TCase>{
             {"&w&bPage &p of &P", "Book - Page", "", "Page 2 of 7"},
             {"&u&b&d", "http://127.0.0.1:11111/a b.html", "", "31/12/2024"},
             {"L&bC&bR", "L", "C", "R"},
             {"a&bb&bc&bd", "a", "b", "cd"},
             {"&&w 100%&", "&w 100%&", "", ""},
             {"&x&", "&x&", "", ""},
             {"", "", "", ""},
         }) {
        TPrintLine line = ExpandPrintText(c.Text, fields);
        EXPECT_EQ(line.Left, c.Left) << c.Text;
        EXPECT_EQ(line.Centre, c.Centre) << c.Text;
        EXPECT_EQ(line.Right, c.Right) << c.Text;
    }
}

// Header fields as the reader holds them after a load.
struct THeader {
    int Mode = 0, Position = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // Everything is allowed by default, so a test names only the fields it cares about.
    bool Menu = true, Toolbar = true, Resizable = true, Printable = true;
};

void FillHeader(TBookReader& reader, const THeader& h) {
    reader.IsValid = true;
    reader.WindowMode = TBookWindowMode(h.Mode);
    reader.WindowPosition = TBookWindowPosition(h.Position);
    reader.WindowLeft = h.Left;
    reader.WindowTop = h.Top;
    reader.WindowWidth = h.Width;
    reader.WindowHeight = h.Height;
    reader.ShowMenu = h.Menu;
    reader.ShowToolbar = h.Toolbar;
    reader.Resizable = h.Resizable;
    reader.Printable = h.Printable;
}

// The validity is set after FillHeader, because that marks the reader as valid. The work area is
// one screen of 1024 x 768, so the results do not depend on a real display.
TWindowSetup SetupFor(const THeader& h, bool valid = true) {
    TBookReader reader;
    FillHeader(reader, h);
    reader.IsValid = valid;
    return SetupWindow(reader, {0, 0, 1024, 768});
}

// The header asks for full screen, no menu and printing, and all of it must be ignored because the
// book is invalid.
TEST(WindowSetupRules, InvalidBookKeepsTheDesign) {
    // Designated initializers have to follow the order in which THeader declares its fields;
    // another order does not compile.
    TWindowSetup setup = SetupFor({.Mode = 2, .Menu = false, .Printable = true}, false);
    EXPECT_TRUE(setup.Menu);
    EXPECT_FALSE(setup.ToolBar);
    EXPECT_FALSE(setup.Print);
    EXPECT_EQ(setup.Geometry, (TWindowRect{260, 132, 572, 412}));
    EXPECT_EQ(setup.Border, TWindowBorder::Sizeable);
}

// The header's menu, toolbar and resizing flags are each set to the opposite of what full screen
// must give, so a flag that still has an effect is caught.
TEST(WindowSetupRules, FullScreenStrip) {
    TWindowSetup setup = SetupFor({.Mode = 2, .Menu = true, .Toolbar = false, .Resizable = false});
    EXPECT_FALSE(setup.Menu);
    EXPECT_TRUE(setup.ToolBar);
    EXPECT_TRUE(setup.No3DBorder);
    EXPECT_FALSE(setup.ToolBarEdges);
    EXPECT_FALSE(setup.ShowCaptions);
    EXPECT_EQ(setup.ButtonWidth, 16);
    EXPECT_EQ(setup.ButtonHeight, 16);
    EXPECT_EQ(setup.PanelHeight, 23);
    EXPECT_TRUE(setup.SystemPanel);
    EXPECT_EQ(setup.Border, TWindowBorder::None);
    EXPECT_TRUE(setup.MinimizeButton);  // Resizable is ignored
    EXPECT_TRUE(setup.Maximized);
}

// Half of the free space is rounded down: (1024 - 801) / 2 gives 111. A negative result becomes 0,
// so a window larger than the area starts at its corner and keeps its size. The area's own left
// edge counts: -1280 + (2304 - 400) / 2 is -328, which becomes 0, while the top is (1024 - 300) /
// 2 = 362.
TEST(WindowSetupRules, Centring) {
    struct TCase {
        TWindowRect Window, Area, Placed;
    };
    for (const TCase& c : std::vector<TCase>{
             {{0, 0, 800, 600}, {0, 0, 1024, 768}, {112, 84, 800, 600}},
             {{0, 0, 800, 600}, {0, 0, 2304, 1024}, {752, 212, 800, 600}},
             {{0, 0, 801, 601}, {0, 0, 1024, 768}, {111, 83, 801, 601}},
             {{0, 0, 2000, 900}, {0, 0, 1024, 768}, {0, 0, 2000, 900}},     // negative becomes 0
             {{0, 0, 400, 300}, {-1280, 0, 2304, 1024}, {0, 362, 400, 300}},  // desktop left of 0
             {{0, 0, 3000, 300}, {-1280, 0, 2304, 1024}, {0, 362, 3000, 300}},
         })
        EXPECT_EQ(CentreWindow(c.Window, c.Area), c.Placed) << c.Area.Width;
}

}  // namespace
