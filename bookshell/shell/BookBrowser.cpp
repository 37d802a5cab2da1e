/*
 * Puts the web engine's view inside a frame that draws the border, and passes its navigations and
 * right clicks on to the owner. The constructor builds frame, profile and page in that order, and
 * the frame ends up owning view and profile. A navigation leaves through the BeforeNavigate2
 * signal and cannot be refused there, while a right click waits for the answer of the
 * OnShowContextMenu callback.
 */
#include "bookshell/shell/BookBrowser.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QWebEngineProfile* NewBookProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(parent);  // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    auto* settings = profile->settings();
    // Pictures, films and background sounds load; scripts are not switched off.
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    return profile;
}

TBookWebPage::TBookWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool TBookWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Directly connected slots run inside this emit, so they finish before the navigation is let
    // through.
    emit BeforeNavigate2(url, isMainFrame);
    return true;
}

TBookBrowser::TBookBrowser(QWidget* parent) : QWebEngineView(static_cast<QWidget*>(nullptr)) {
    auto* frame = new QFrame(parent);
    frame->setObjectName("BrowserFrame");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(frame);
    // Margins as wide as the frame keep the view from covering the border.
    layout->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(), frame->frameWidth());
    layout->addWidget(this);
    FrameWidget = frame;

    // The view joined the frame before the profile did, so the view and its page are destroyed
    // before the profile, as the engine requires.
    Profile = NewBookProfile(frame);
    BookPage = new TBookWebPage(Profile, this);
    setPage(BookPage);
}

void TBookBrowser::SetNo3DBorder(bool on) {
    NoBorder = on;
    auto* frame = static_cast<QFrame*>(FrameWidget);
    frame->setFrameStyle(on ? QFrame::NoFrame : QFrame::StyledPanel | QFrame::Sunken);
    // Read again after the style change: NoFrame makes it 0, so the view fills the frame.
    int width = frame->frameWidth();
    frame->layout()->setContentsMargins(width, width, width, width);
}

void TBookBrowser::contextMenuEvent(QContextMenuEvent* event) {
    // With no callback set, the engine's own menu appears, just as for E_MenuNotImplemented.
    if (OnShowContextMenu && OnShowContextMenu() != E_MenuNotImplemented) {
        event->accept();
        return;
    }
    QWebEngineView::contextMenuEvent(event);
}
