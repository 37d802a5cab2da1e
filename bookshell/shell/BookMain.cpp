#include "bookshell/shell/BookMain.h"

#include "bookshell/shell/BookAboutBox.h"
#include "bookshell/shell/BookBrowser.h"
#include "bookshell/shell/BookPrint.h"
#include "bookshell/server/BookRequest.h"
#include "bookshell/container/BookStrings.h"
#include "common/CodePage.h"
#include "common/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

// The images live in this static library; nothing else would pull their initialiser in.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

constexpr int FirstPort = 11111;
constexpr int PortRange = 1000;

TWindowRect ToRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

QAction* NewAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                   const QIcon& icon) {
    auto* action = new QAction(icon, caption, owner);
    action->setObjectName(name);
    int bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    return action;
}

// No control switches hint display on: the actions keep their hints, no tooltip shows.
class TNoToolTips : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

TBookMainForm::TBookMainForm(const QStringList& commandLine, int port, QWidget* owner)
    : QMainWindow(owner), CodePage(UserAnsiCodePage()) {
    CreateControls();
    Reader = std::make_unique<TBookReader>(CodePage);
    RequestLock = std::make_unique<std::mutex>();
    History = std::make_unique<TBookHistory>();
    Listener = std::make_unique<THTTPListener>();
    Listener->Port = port >= 0 ? port : FirstPort + int(QRandomGenerator::global()->bounded(PortRange));
    Listener->OnCommandGet = [this](THTTPRequestInfo& request, THTTPResponseInfo& response) {
        ListenerCommandGet(request, response);
    };
    Listener->BoundIP = "127.0.0.1";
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

void TBookMainForm::CreateControls() {
    InitShellResources();
    setObjectName("BookMainForm");
    setWindowTitle("eBook");
    setWindowIcon(QIcon(":/images/bookshell.svg"));
    move(260, 132);
    resize(572, 412);

    ImageList = {QIcon(":/images/home.svg"), QIcon(":/images/back.svg"), QIcon(":/images/forward.svg"),
                 QIcon(":/images/about.svg"), QIcon(":/images/print.svg")};
    ActionHome = NewAction(this, "ActionHome", "H&ome", "Home|Go to book main page", ImageList[0]);
    ActionBack = NewAction(this, "ActionBack", "&Back", "Back|Back to previous history item", ImageList[1]);
    ActionBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    ActionBack->setEnabled(false);
    ActionForward =
        NewAction(this, "ActionForward", "&Forward", "Forward|Forward to next history item", ImageList[2]);
    ActionForward->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    ActionForward->setEnabled(false);
    ActionAbout = NewAction(this, "ActionAbout", "&About ...",
                            "About|Shows information about this program and book", ImageList[3]);
    ActionExit = NewAction(this, "ActionExit", "E&xit", "", QIcon());
    ActionPrint = NewAction(this, "ActionPrint", "&Print", "", ImageList[4]);
    ActionPrint->setVisible(false);
    // The shortcuts belong to the actions, so they work with menu and toolbar hidden.
    addActions({ActionHome, ActionBack, ActionForward, ActionAbout, ActionExit, ActionPrint});

    connect(ActionHome, &QAction::triggered, this, [this] { RunHandler([this] { ActionHomeExecute(); }); });
    connect(ActionBack, &QAction::triggered, this, [this] { RunHandler([this] { ActionBackExecute(); }); });
    connect(ActionForward, &QAction::triggered, this, [this] { RunHandler([this] { ActionForwardExecute(); }); });
    connect(ActionAbout, &QAction::triggered, this, [this] { RunHandler([this] { ActionAboutExecute(); }); });
    connect(ActionExit, &QAction::triggered, this, [this] { RunHandler([this] { ActionExitExecute(); }); });
    connect(ActionPrint, &QAction::triggered, this, [this] { RunHandler([this] { ActionPrintExecute(); }); });

    MainMenu = menuBar();
    MainMenu->setObjectName("MainMenu");
    BookMenu = MainMenu->addMenu("&Book");
    BookMenu->setObjectName("BookMenu");
    BookMenu->addAction(ActionBack);     // NextMenu
    BookMenu->addAction(ActionForward);  // PreviousMenu
    N1 = BookMenu->addSeparator();
    N1->setObjectName("N1");
    BookMenu->addAction(ActionPrint);  // PrintMenu
    N3 = BookMenu->addSeparator();
    N3->setObjectName("N3");
    BookMenu->addAction(ActionExit);  // ExitMenu
    HelpMenu = MainMenu->addMenu("&Help");
    HelpMenu->setObjectName("HelpMenu");
    HelpMenu->addAction(ActionAbout);  // HelpAboutMenu

    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    setCentralWidget(client);

    ToolBarPanel = new QWidget(client);
    ToolBarPanel->setObjectName("ToolBarPanel");
    ToolBarPanel->setFixedHeight(49);
    auto* panelLayout = new QHBoxLayout(ToolBarPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    ToolBar = new QToolBar(ToolBarPanel);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize({22, 22});
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->addAction(ActionHome);  // HomeButton
    ToolButton3 = ToolBar->addSeparator();
    ToolButton3->setObjectName("ToolButton3");
    ToolBar->addAction(ActionBack);     // BackButton
    ToolBar->addAction(ActionForward);  // ForwardButton
    ToolButton6 = ToolBar->addSeparator();
    ToolButton6->setObjectName("ToolButton6");
    ToolBar->addAction(ActionPrint);  // PrintButton
    SeparatorButton = ToolBar->addSeparator();
    SeparatorButton->setObjectName("SeparatorButton");
    SeparatorButton->setVisible(false);
    ToolBar->addAction(ActionAbout);  // AboutButton
    auto* noToolTips = new TNoToolTips(this);
    for (QAction* action : {ActionHome, ActionBack, ActionForward, ActionPrint, ActionAbout}) {
        QToolButton* button = ButtonFor(action);
        button->setAutoRaise(true);
        button->setFixedSize(53, 42);
        button->installEventFilter(noToolTips);
    }
    ToolBar->setStyleSheet("QToolBar { border: none; border-top: 1px solid palette(mid); }");
    panelLayout->addWidget(ToolBar, 1);

    SystemPanel = new QWidget(ToolBarPanel);
    SystemPanel->setObjectName("SystemPanel");
    SystemPanel->setFixedWidth(22);
    SystemPanel->hide();
    CloseButton = new QToolButton(SystemPanel);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setGeometry(4, 2, 16, 16);
    CloseButton->setAutoRaise(true);
    CloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    CloseButton->setIconSize({12, 12});
    CloseButton->installEventFilter(noToolTips);
    connect(CloseButton, &QToolButton::clicked, this, [this] { RunHandler([this] { CloseButtonClick(); }); });
    panelLayout->addWidget(SystemPanel);
    ToolBarPanel->hide();
    clientLayout->addWidget(ToolBarPanel);

    Browser = new TBookBrowser(client);
    Browser->setObjectName("Browser");
    clientLayout->addWidget(Browser->Frame(), 1);
    Browser->OnShowContextMenu = [this] { return BrowserShowContextMenu(); };
    connect(Browser->Page(), &TBookWebPage::BeforeNavigate2, this,
            [this](const QUrl& url) { RunHandler([&] { BrowserBeforeNavigate2(url); }); });
    connect(Browser->Page(), &QWebEnginePage::titleChanged, this,
            [this](const QString& title) { RunHandler([&] { BrowserTitleChange(title); }); });
    connect(Browser->Page(), &QWebEnginePage::loadFinished, this, &TBookMainForm::PageLoaded);
}

QToolButton* TBookMainForm::ButtonFor(QAction* action) const {
    return qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
}

QString TBookMainForm::BookText(const std::string& bytes) const {
    return QString::fromStdString(ToUtf8(bytes, CodePage));
}

void TBookMainForm::LoadBook(const QStringList& commandLine) {
    QString fileName = commandLine.size() > 1 ? commandLine[1] : QString();
    BookStream = std::make_unique<TFileStream>(fileName.isEmpty() ? std::string("/proc/self/exe")
                                                                  : QFile::encodeName(fileName).toStdString());
    Reader->LoadFromStream(*BookStream);
    if (!Reader->IsValid) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    Setup = SetupWindow(*Reader, screen ? ToRect(screen->geometry()) : TWindowRect{});
    ApplySetup();
}

void TBookMainForm::ApplySetup() {
    MainMenu->setVisible(Setup.Menu);
    ToolBar->setVisible(Setup.ToolBar);
    ToolBarPanel->setVisible(Setup.ToolBar);

    move(Setup.Geometry.Left, Setup.Geometry.Top);
    resize(Setup.Geometry.Width, Setup.Geometry.Height);
    if (Setup.No3DBorder) Browser->SetNo3DBorder(true);
    if (!Setup.ToolBarEdges) ToolBar->setStyleSheet("QToolBar { border: none; }");
    ToolBar->setToolButtonStyle(Setup.ShowCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    if (Setup.ButtonHeight != 42) ToolBar->setIconSize({Setup.ButtonWidth - 2, Setup.ButtonHeight - 2});
    for (QAction* action : {ActionHome, ActionBack, ActionForward, ActionPrint, ActionAbout})
        ButtonFor(action)->setFixedSize(Setup.ButtonWidth, Setup.ButtonHeight);
    ToolBarPanel->setFixedHeight(Setup.PanelHeight);
    SystemPanel->setVisible(Setup.SystemPanel);

    Qt::WindowFlags flags = Qt::Window;
    switch (Setup.Border) {
    case TWindowBorder::Sizeable:
        break;
    case TWindowBorder::Single:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        if (!Setup.Maximized) setFixedSize(Setup.Geometry.Width, Setup.Geometry.Height);
        break;
    case TWindowBorder::None:
        flags |= Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);
    if (Setup.Maximized) setWindowState(Qt::WindowMaximized);

    ActionPrint->setVisible(Setup.Print);
    SeparatorButton->setVisible(ActionPrint->isVisible());
}

void TBookMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous() || Shown) return;
    Shown = true;
    if (Setup.Centre != TWindowCentre::None) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect area = Setup.Centre == TWindowCentre::Desktop ? screen->virtualGeometry() : screen->geometry();
            TWindowRect placed = CentreWindow(Setup.Geometry, ToRect(area));
            move(placed.Left, placed.Top);
        }
    }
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
