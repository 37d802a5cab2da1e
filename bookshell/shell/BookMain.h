#pragma once
// The viewer's one window: shaped from the book header, showing the book's pages through the
// page server, with Home, Back, Forward, Print, About and Exit.

#include "bookshell/container/BookReader.h"
#include "bookshell/container/Stream.h"
#include "bookshell/server/PageServer.h"
#include "bookshell/shell/BookHistory.h"
#include "bookshell/shell/WindowSetup.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;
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

    // The application's active window as this form sees it (the error report does not count).
    bool FormIsActive() const { return IsActiveForm; }

signals:
    // The page the browser reports as loaded (for the start-up figure and the tests).
    void PageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The window tests look inside through this one class (tests/bookshell/shell/ShellFixture.h).
    friend class TBookMainFormProbe;

    // Set-up, in the order the constructor runs it; the controls' steps are in
    // BookMainControls.cpp.
    void CreateForm();
    void CreateActions();
    void CreateMenus();
    QVBoxLayout* CreateClientArea();
    void CreateToolBarPanel(QVBoxLayout& clientLayout);
    QToolBar* CreateToolBar(QObject* noToolTips);
    QWidget* CreateSystemPanel(QObject* noToolTips);
    void CreateBrowser(QVBoxLayout& clientLayout);
    void ConnectHandlers();
    void CreateBookObjects(int port);
    void LoadBook(const QStringList& commandLine);
    // The header applied to the controls: Setup from the book, then its parts in turn.
    void ApplyHeader();
    void ShowBars();
    void PlaceWindow();
    void ShapeToolBar();
    void ApplyBorder();
    void ApplyPrint();
    // On the first show: the window centred as the header asks.
    void ApplyCentre();

    // Runs handler from the action through the error report.
    void OnTriggered(QAction* action, void (TBookMainForm::*handler)());
    // The actions that have a toolbar button, and the button of one.
    std::array<QAction*, 5> ButtonActions() const;
    QToolButton* ButtonFor(QAction* action) const;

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
    void ListenerCommandGet(THTTPRequestInfo& request, THTTPResponseInfo& response);
    void FocusWindowChanged(QWindow* window);
    void SetActiveForm(bool active);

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

    bool IsActiveForm = false;
    bool Shown = false;
};
