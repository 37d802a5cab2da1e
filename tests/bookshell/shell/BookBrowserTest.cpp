// The real engine, offscreen, on a book: pages and pictures from the page server, captions,
// history through links, Back and frames, and printing with header and footer.

#include "bookshell/shell/BookBrowser.h"
#include "bookshell/shell/BookMain.h"
#include "bookshell/shell/BookPrint.h"
#include "common/ErrorReport.h"
#include "tests/bookshell/shell/ShellFixture.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame link says 'left%20side.html' while the book stores "/left side.html", so that page is
// found only if the server decodes the request path. The picture's width of 16 is what a script
// reads later to prove that it was served.
std::vector<TPage> SamplePages() {
    return {
        {"/index.html",
         "<html><head><title>Home Page</title></head><body><h1>Home</h1>"
         "<img id='pic' src='pics/dot.png'><a id='next' href='second.html'>next</a>"
         "<a id='frames' href='frames.html'>frames</a></body></html>"},
        {"/pics/dot.png", PngPicture(16, 12)},
        {"/second.html", "<html><head><title>Second Page</title></head><body>"
                         "<a id='home' href='index.html'>home</a></body></html>"},
        {"/frames.html", "<html><head><title>Frames</title></head>"
                         "<frameset cols='50%,50%'><frame src='left%20side.html'><frame src='right.html'>"
                         "</frameset></html>"},
        {"/left side.html", "<html><body>left</body></html>"},
        {"/right.html", "<html><body>right</body></html>"},
    };
}

// Each test gets its own book file, port and window. The members are destroyed in reverse order,
// so the spy goes before the form it watches.
class BookInBrowser : public testing::Test {
protected:
    void SetUp() override {
        TBookLayout header;
        header.Title = "Sample Book";
        header.Printable = true;
        Form = std::make_unique<TBookMainForm>(QStringList{"bookshell", WriteBook(header, SamplePages())},
                                               FreePort());
        // Attached before show(), so that a load set off by showing the window is not missed.
        Loads = std::make_unique<QSignalSpy>(Form.get(), &TBookMainForm::PageLoaded);
        Form->show();
    }

    // Waits for the next load and the caption that comes with it.
    bool Loaded(const QString& caption) {
        // wait() counts only signals that come after the call, so Loaded must follow directly on
        // the step that starts the load. The title may change a little later than the signal,
        // hence the second wait of up to 5 seconds.
        return Loads->wait(20000) && WaitFor([&] { return Form->windowTitle() == caption; }, 5000);
    }

    // Turns the engine's asynchronous script call into a plain one: the callback stores the value
    // and sets done, and the wait ends on done. With no answer in 10 seconds the result is an
    // invalid QVariant, which reads as 0 or an empty string and so fails the caller's check.
    QVariant Script(const QString& code) {
        QVariant result;
        bool done = false;
        Inside().Browser()->page()->runJavaScript(code, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; }, 10000);
        return result;
    }

    QString Url(const char* path) const {
        // The port is picked at run time, so it is read from the listener. The path must be filled
        // in last: the "%20" in "/left%20side.html" would be taken for a place marker by a later
        // arg().
        return QString("http://127.0.0.1:%1%2").arg(Inside().Listener().Port).arg(path);
    }
    // Converts to std::string, the type the history list holds, so that whole lists can be
    // compared with one EXPECT_EQ.
    std::vector<std::string> Urls(std::initializer_list<const char*> paths) const {
        std::vector<std::string> urls;
        for (const char* path : paths) urls.push_back(Url(path).toStdString());
        return urls;
    }

    TBookMainFormProbe Inside() const { return TBookMainFormProbe(*Form); }

    std::unique_ptr<TBookMainForm> Form;
    std::unique_ptr<QSignalSpy> Loads;
};

// One long walk, because each stage depends on the history left by the one before: home page,
// link, Back, a refused Back, then a frameset opened from the first entry.
TEST_F(BookInBrowser, HomeLinkBackAndFrames) {
    ASSERT_TRUE(Loaded("Sample Book - Home Page"));
    EXPECT_EQ(ApplicationTitle(), "Sample Book - Home Page");
    EXPECT_EQ(Inside().Browser()->url().toString(), Url("/index.html"));
    // The picture came from the book.
    EXPECT_EQ(Script("document.getElementById('pic').naturalWidth").toInt(), 16);
    // The first load makes one entry at index 0, so there is nothing to go back to.
    EXPECT_EQ(Inside().History().History, Urls({"/index.html"}));
    EXPECT_FALSE(Inside().ActionBack()->isEnabled());

    Script("document.getElementById('next').click()");
    ASSERT_TRUE(Loaded("Sample Book - Second Page"));
    EXPECT_EQ(Inside().History().History, Urls({"/index.html", "/second.html"}));
    // The index counts from 0, so 1 is the second and last entry: Back is possible, Forward is
    // not.
    EXPECT_EQ(Inside().History().HistoryIndex, 1);
    EXPECT_TRUE(Inside().ActionBack()->isEnabled());
    EXPECT_FALSE(Inside().ActionForward()->isEnabled());

    // The shortcut belongs to the action: it works with the menu hidden.
    Inside().MainMenu()->hide();
    QTest::keyClick(Inside().ToolBarPanel(), Qt::Key_Left, Qt::ControlModifier);
    ASSERT_TRUE(Loaded("Sample Book - Home Page"));
    // Back moves the index from 1 to 0 and leaves the list whole; that is why Forward becomes
    // enabled.
    EXPECT_EQ(Inside().History().History, Urls({"/index.html", "/second.html"}));
    EXPECT_EQ(Inside().History().HistoryIndex, 0);
    EXPECT_FALSE(Inside().ActionBack()->isEnabled());
    EXPECT_TRUE(Inside().ActionForward()->isEnabled());
    // On the first entry Ctrl+Left does nothing.
    QTest::keyClick(Inside().ToolBarPanel(), Qt::Key_Left, Qt::ControlModifier);
    // Proving that nothing happens takes a time limit: half a second has to pass without a load.
    EXPECT_FALSE(Loads->wait(500));
    EXPECT_EQ(Inside().History().HistoryIndex, 0);

    // A new page from the first entry drops the tail; its frames are navigations of their own.
    Script("document.getElementById('frames').click()");
    ASSERT_TRUE(Loaded("Sample Book - Frames"));
    // Waits for all four entries on its own, as the caption says nothing about how many of the
    // frames have been recorded yet.
    ASSERT_TRUE(WaitFor([&] { return Inside().History().History.size() == 4; }));
    // "/second.html" is gone because the new page was opened from index 0. The frame's address is
    // kept in its encoded form, with %20.
    EXPECT_EQ(Inside().History().History, Urls({"/index.html", "/frames.html", "/left%20side.html", "/right.html"}));
    EXPECT_EQ(Inside().History().HistoryIndex, 3);
    // Shows that the encoded request found the page stored under a name with a space.
    EXPECT_EQ(Script("window.frames[0].document.body.textContent").toString(), "left");
}

// Prints into a PDF file and reads the text back, so no real printer is needed.
TEST_F(BookInBrowser, PrintsWithHeaderAndFooter) {
    ASSERT_TRUE(Loaded("Sample Book - Home Page"));
    QTemporaryDir folder;
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    QString output = folder.filePath("page.pdf");
    printer->setOutputFileName(output);
    // The printer is fully set up before this line, since the move leaves the test with no hold on
    // it. The date is passed in as text, so the result does not depend on the day of the run.
    auto* job = new TBookPrintJob(std::move(printer), Form->windowTitle(), Inside().Browser()->url().toString(),
                                  "24/12/2024");
    // The spy has to exist before Start to record the signal and its argument.
    QSignalSpy finished(job, &TBookPrintJob::Finished);
    job->Start(Inside().Browser()->page());
    // An ASSERT, because at(0) on an empty spy would be out of range.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(output), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    // The header, footer and body come back as one text, so the checks look for parts of it. The
    // page's body holds neither the caption, the address nor the date, so these can come only from
    // the header and footer.
    QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains("Sample Book - Home Page")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page 1 of 1")) << text.toStdString();
    EXPECT_TRUE(text.contains(Url("/index.html"))) << text.toStdString();
    EXPECT_TRUE(text.contains("24/12/2024")) << text.toStdString();
}

// The form is never shown here; the answer follows from the header alone.
TEST(BrowserControl, ContextMenuFollowsTheHeader) {
    for (bool allowed : {true, false}) {
        TBookLayout header;
        header.ContextMenu = allowed;
        TBookMainForm form(QStringList{"bookshell", WriteBook(header, {{"/a.html", "a"}})}, FreePort());
        TBookMainFormProbe inside(form);
        // The answers run opposite to the flag: a header that allows the menu gives "not
        // implemented", and one that forbids it gives "handled".
        EXPECT_EQ(inside.BrowserShowContextMenu(), allowed ? E_MenuNotImplemented : S_MenuHandled);
    }
}

TEST(BrowserControl, ProfileKeepsNothingOnDisk) {
    TBookMainForm form(QStringList{"bookshell", WriteBook({}, {{"/a.html", "a"}})}, FreePort());
    TBookMainFormProbe inside(form);
    QWebEngineProfile* profile = inside.Browser()->page()->profile();
    EXPECT_TRUE(profile->isOffTheRecord());
    // Checked apart from the off-the-record flag, because such a profile can still cache in
    // memory; NoCache turns that off too.
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::NoCache);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
}

}  // namespace
