// The main window at work: start and end, activation and the page server, navigation and the
// handlers. Its controls are made and shaped in BookMainControls.cpp.

#include "bookshell/shell/BookMain.h"

#include "bookshell/container/BookStrings.h"
#include "bookshell/server/BookRequest.h"
#include "bookshell/shell/BookAboutBox.h"
#include "bookshell/shell/BookBrowser.h"
#include "bookshell/shell/BookPrint.h"
#include "common/CodePage.h"
#include "common/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int FirstPort = 11111;
constexpr int PortRange = 1000;

}  // namespace

TBookMainForm::TBookMainForm(const QStringList& commandLine, int port, QWidget* owner)
    : QMainWindow(owner), CodePage(UserAnsiCodePage()) {
    CreateForm();
    CreateActions();
    CreateMenus();
    QVBoxLayout* clientLayout = CreateClientArea();
    CreateToolBarPanel(*clientLayout);
    CreateBrowser(*clientLayout);
    ConnectHandlers();
    CreateBookObjects(port);
    LoadBook(commandLine);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TBookMainForm::FocusWindowChanged);
}

TBookMainForm::~TBookMainForm() {
    // The window system and the engine still signal while the controls go; nothing may reach
    // the handlers once the owned objects are freed.
    disconnect(qApp, nullptr, this, nullptr);
    Browser->Page()->disconnect(this);
    Listener.reset();
    History.reset();
    RequestLock.reset();
    Reader.reset();
    BookStream.reset();
}

// Every event reaches its handler through the default error report.
void TBookMainForm::ConnectHandlers() {
    OnTriggered(ActionHome, &TBookMainForm::ActionHomeExecute);
    OnTriggered(ActionBack, &TBookMainForm::ActionBackExecute);
    OnTriggered(ActionForward, &TBookMainForm::ActionForwardExecute);
    OnTriggered(ActionAbout, &TBookMainForm::ActionAboutExecute);
    OnTriggered(ActionExit, &TBookMainForm::ActionExitExecute);
    OnTriggered(ActionPrint, &TBookMainForm::ActionPrintExecute);
    connect(CloseButton, &QToolButton::clicked, this, [this] { RunHandler([this] { CloseButtonClick(); }); });
    Browser->OnShowContextMenu = [this] { return BrowserShowContextMenu(); };
    connect(Browser->Page(), &TBookWebPage::BeforeNavigate2, this,
            [this](const QUrl& url) { RunHandler([&] { BrowserBeforeNavigate2(url); }); });
    connect(Browser->Page(), &QWebEnginePage::titleChanged, this,
            [this](const QString& title) { RunHandler([&] { BrowserTitleChange(title); }); });
    connect(Browser->Page(), &QWebEnginePage::loadFinished, this, &TBookMainForm::PageLoaded);
}

void TBookMainForm::OnTriggered(QAction* action, void (TBookMainForm::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

void TBookMainForm::CreateBookObjects(int port) {
    Reader = std::make_unique<TBookReader>(CodePage);
    RequestLock = std::make_unique<std::mutex>();
    History = std::make_unique<TBookHistory>();
    Listener = std::make_unique<THTTPListener>();
    Listener->Port = port >= 0 ? port : FirstPort + int(QRandomGenerator::global()->bounded(PortRange));
    Listener->OnCommandGet = [this](THTTPRequestInfo& request, THTTPResponseInfo& response) {
        ListenerCommandGet(request, response);
    };
    Listener->BoundIP = "127.0.0.1";
}

void TBookMainForm::LoadBook(const QStringList& commandLine) {
    QString fileName = commandLine.size() > 1 ? commandLine[1] : QString();
    BookStream = std::make_unique<TFileStream>(fileName.isEmpty() ? std::string("/proc/self/exe")
                                                                  : QFile::encodeName(fileName).toStdString());
    Reader->LoadFromStream(*BookStream);
    if (Reader->IsValid) ApplyHeader();
}

void TBookMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous() || Shown) return;
    Shown = true;
    ApplyCentre();
    RunHandler([this] { FormShow(); });
    // As on the original platform, the window shown is the active one in the same step, so the
    // home page's requests meet a listening server whatever the window manager does.
    SetActiveForm(true);
}

void TBookMainForm::FormShow() {
    if (!Reader->IsValid) {
        setWindowTitle(SInvalidBook);
        SetApplicationTitle(SInvalidBook);
        return;
    }
    NavigateToEntry(Reader->HomePageName());
}

void TBookMainForm::FocusWindowChanged(QWindow* window) {
    // Another program taking the focus leaves this the application's active window; menus,
    // tooltips and the error report are no windows of their own in that sense.
    if (!window || window->property("ErrorReport").toBool()) return;
    Qt::WindowType type = window->type();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return;
    SetActiveForm(window == windowHandle());
}

void TBookMainForm::SetActiveForm(bool active) {
    if (active == IsActiveForm) return;
    IsActiveForm = active;
    RunHandler([this, active] { active ? FormActivate() : FormDeactivate(); });
}

void TBookMainForm::FormActivate() { Listener->SetActive(true); }

void TBookMainForm::FormDeactivate() { Listener->SetActive(false); }

void TBookMainForm::ListenerCommandGet(THTTPRequestInfo& request, THTTPResponseInfo& response) {
    ServeBookRequest(*Reader, *RequestLock, request, response);
}

void TBookMainForm::NavigateToEntry(const std::string& name) {
    NavigateToURL(QString("http://%1:%2%3")
                      .arg(QString::fromStdString(Listener->BoundIP))
                      .arg(Listener->Port)
                      .arg(QString::fromLatin1(name.data(), qsizetype(name.size()))));
}

void TBookMainForm::NavigateToURL(const QString& url) {
    // The profile keeps no cache, so nothing is read from or written to one; the travel history
    // that counts is this window's own.
    Browser->load(QUrl(url));
}

void TBookMainForm::BrowserBeforeNavigate2(const QUrl& url) {
    History->BeforeNavigate(url.toString(QUrl::FullyEncoded).toStdString());
    ActionBackUpdate();
    ActionForwardUpdate();
}

void TBookMainForm::BrowserTitleChange(const QString& text) {
    QString caption =
        QString::fromStdString(BookCaption(ToUtf8(Reader->Title, CodePage), text.toStdString()));
    setWindowTitle(caption);
    SetApplicationTitle(caption);
}

long TBookMainForm::BrowserShowContextMenu() { return Reader->ContextMenu ? E_MenuNotImplemented : S_MenuHandled; }

void TBookMainForm::ActionHomeExecute() { NavigateToEntry(Reader->HomePageName()); }

void TBookMainForm::ActionBackUpdate() { ActionBack->setEnabled(History->BackEnabled()); }

void TBookMainForm::ActionForwardUpdate() { ActionForward->setEnabled(History->ForwardEnabled()); }

void TBookMainForm::ActionBackExecute() {
    ActionBackUpdate();
    if (!ActionBack->isEnabled()) return;
    NavigateToURL(QString::fromStdString(History->BackURL()));
}

void TBookMainForm::ActionForwardExecute() {
    ActionForwardUpdate();
    if (!ActionForward->isEnabled()) return;
    NavigateToURL(QString::fromStdString(History->ForwardURL()));
}

void TBookMainForm::ActionAboutExecute() {
    {
        TBookAboutBoxForm box(nullptr, *Reader);
        box.exec();
    }
    // The window was active before the box; not every window system hands the focus back.
    activateWindow();
}

void TBookMainForm::ActionExitExecute() { close(); }

void TBookMainForm::CloseButtonClick() { close(); }

void TBookMainForm::ActionPrintExecute() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    bool accepted = dialog.exec() == QDialog::Accepted;
    activateWindow();
    if (!accepted) return;
    auto* job = new TBookPrintJob(std::move(printer), windowTitle(), Browser->url().toString(),
                                  QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), this);
    job->Start(Browser->page());
}
