#pragma once
// The viewer's one window: shaped from the book header, showing the book's pages through the
// page server, with Home, Back, Forward, Print, About and Exit.

#include "bookshell/shell/BookHistory.h"
#include "bookshell/container/BookReader.h"
#include "bookshell/server/PageServer.h"
#include "bookshell/container/Stream.h"
#include "bookshell/shell/WindowSetup.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWindow;
class TBookBrowser;

class TBookMainForm : public QMainWindow {
    Q_OBJECT
public:
    // commandLine as the program got it: its first argument, when not empty, names the book
    // file; otherwise the program reads its own executable. port < 0 draws 11111 + 0..999.
    // Raises Exception("Cannot open file ...") when the file cannot be opened.
    explicit TBookMainForm(const QStringList& commandLine, int port = -1, QWidget* owner = nullptr);
    ~TBookMainForm() override;

    // Controls and actions, by their designed names.
    QMenuBar* MainMenu;
    QMenu* BookMenu;
    QMenu* HelpMenu;
    QAction* N1;
    QAction* N3;
    QWidget* ToolBarPanel;
    QWidget* SystemPanel;
    QToolButton* CloseButton;
    QToolBar* ToolBar;
    QAction* ToolButton3;
    QAction* ToolButton6;
    QAction* SeparatorButton;
    std::vector<QIcon> ImageList;  // 0 Home, 1 Back, 2 Forward, 3 About, 4 Print
    QAction* ActionHome;
    QAction* ActionBack;
    QAction* ActionForward;
    QAction* ActionAbout;
    QAction* ActionExit;
    QAction* ActionPrint;
    TBookBrowser* Browser;

    // Owned objects, in the order of declaration of the design.
    std::unique_ptr<TBookReader> Reader;
    std::unique_ptr<THTTPListener> Listener;
    std::unique_ptr<std::mutex> RequestLock;
    std::unique_ptr<TBookHistory> History;
    std::unique_ptr<TStream> BookStream;

    // What LoadBook made of the header.
    TWindowSetup Setup;
    // The ANSI code page of the book's texts.
    int CodePage;

    QToolButton* ButtonFor(QAction* action) const;
    // The book's own text as Qt text.
    QString BookText(const std::string& bytes) const;

    // Handlers; each reports what escapes it.
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void BrowserTitleChange(const QString& text);
    void BrowserBeforeNavigate2(const QUrl& url);
    long BrowserShowContextMenu();
    void ActionHomeExecute();
    void ActionBackExecute();
    void ActionBackUpdate();
    void ActionForwardExecute();
    void ActionForwardUpdate();
    void ActionAboutExecute();
    void ActionExitExecute();
    void ActionPrintExecute();
    void CloseButtonClick();

    void NavigateToEntry(const std::string& name);
    void NavigateToURL(const QString& url);
    // The application's active window as this form sees it (the error report does not count).
    bool FormIsActive() const { return IsActiveForm; }

signals:
    // The page the browser reports as loaded (for the start-up figure and the tests).
    void PageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void LoadBook(const QStringList& commandLine);
    void ApplySetup();
    void ListenerCommandGet(THTTPRequestInfo& request, THTTPResponseInfo& response);
    void FocusWindowChanged(QWindow* window);
    void SetActiveForm(bool active);

    bool IsActiveForm = false;
    bool Shown = false;
};
