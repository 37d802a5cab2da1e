#pragma once
// The browser control: a web view over an off-the-record page whose events the main window
// handles (every navigation, main frame or sub-frame; the title; the context menu).

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

// Result codes of the context menu handler.
inline constexpr long S_MenuHandled = 0;               // the host handled it: no menu
inline constexpr long E_MenuNotImplemented = 0x80004001L;  // the engine shows its own

class TBookWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    TBookWebPage(QWebEngineProfile* profile, QObject* parent);

signals:
    // Raised before every navigation the page starts; it always goes ahead.
    void BeforeNavigate2(const QUrl& url, bool isMainFrame);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

class TBookBrowser : public QWebEngineView {
    Q_OBJECT
public:
    // The profile keeps nothing on disk: no cache, no cookies, no storage folder.
    explicit TBookBrowser(QWidget* parent);

    TBookWebPage* Page() const { return BookPage; }
    // Asked on every right click; E_MenuNotImplemented lets the engine show its own menu.
    std::function<long()> OnShowContextMenu;
    // Interface option NO3DBORDER: no sunken frame around the page.
    void SetNo3DBorder(bool on);
    bool No3DBorder() const { return NoBorder; }
    // The frame that draws the 3D border; the window lays it out in place of the view.
    QWidget* Frame() const { return FrameWidget; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWebEngineProfile* Profile;
    TBookWebPage* BookPage;
    QWidget* FrameWidget;
    bool NoBorder = false;
};

// An off-the-record profile: HTTP cache off, cookies kept in memory only.
QWebEngineProfile* NewBookProfile(QObject* parent);
