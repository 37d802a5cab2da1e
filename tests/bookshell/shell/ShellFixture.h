#pragma once
// Helpers of the window tests: books on disk, bounded waits, the error report, raw sockets,
// and a look inside the main window.

#include "bookshell/container/BookWriter.h"
#include "bookshell/shell/BookMain.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

struct TPage {
    std::string Name;
    std::string Content;
};

// Writes a book file (container only) into the test's temporary folder and returns its path.
QString WriteBook(const TBookLayout& header, const std::vector<TPage>& pages);
// A path that holds no book at all.
QString WriteFile(const std::string& bytes);

// Processes events until done() or the time is up; returns done().
bool WaitFor(const std::function<bool()>& done, int milliseconds = 15000);

// A port nothing listens on right now.
int FreePort();

// Status line of a GET over a fresh connection, or "" when the connection is refused.
std::string HttpGet(int port, const std::string& target);

struct TErrorReport {
    bool Shown = false;
    QString Title, Text;
    bool ErrorIcon = false;
};
// Runs action; an error report box that opens meanwhile is read and closed.
TErrorReport CatchErrorReport(const std::function<void()>& action);

// A small PNG picture, width x height.
std::string PngPicture(int width, int height);

// The main window's controls, owned objects and handlers, which it keeps to itself; the form
// names this class its friend so the tests can check and drive what the window does.
class TBookMainFormProbe {
public:
    explicit TBookMainFormProbe(TBookMainForm& form) : Form(form) {}

    QMenuBar* MainMenu() const { return Form.MainMenu; }
    QMenu* BookMenu() const { return Form.BookMenu; }
    QMenu* HelpMenu() const { return Form.HelpMenu; }
    QAction* N1() const { return Form.N1; }
    QAction* N3() const { return Form.N3; }
    QWidget* ToolBarPanel() const { return Form.ToolBarPanel; }
    QToolButton* CloseButton() const { return Form.CloseButton; }
    QToolBar* ToolBar() const { return Form.ToolBar; }
    QAction* ToolButton3() const { return Form.ToolButton3; }
    QAction* ToolButton6() const { return Form.ToolButton6; }
    QAction* SeparatorButton() const { return Form.SeparatorButton; }
    const std::vector<QIcon>& ImageList() const { return Form.ImageList; }
    QAction* ActionHome() const { return Form.ActionHome; }
    QAction* ActionBack() const { return Form.ActionBack; }
    QAction* ActionForward() const { return Form.ActionForward; }
    QAction* ActionAbout() const { return Form.ActionAbout; }
    QAction* ActionExit() const { return Form.ActionExit; }
    QAction* ActionPrint() const { return Form.ActionPrint; }
    TBookBrowser* Browser() const { return Form.Browser; }
    QToolButton* ButtonFor(QAction* action) const { return Form.ButtonFor(action); }

    const TBookReader& Reader() const { return *Form.Reader; }
    const THTTPListener& Listener() const { return *Form.Listener; }
    const TBookHistory& History() const { return *Form.History; }
    const TStream& BookStream() const { return *Form.BookStream; }

    void BrowserTitleChange(const QString& text) const { Form.BrowserTitleChange(text); }
    long BrowserShowContextMenu() const { return Form.BrowserShowContextMenu(); }

private:
    TBookMainForm& Form;
};
