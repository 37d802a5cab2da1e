// The main window's controls as designed, and the book header applied to them.

#include "bookshell/shell/BookMain.h"

#include "bookshell/shell/BookBrowser.h"
#include "common/ErrorReport.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The images live in this static library; nothing else would pull their initialiser in.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

TWindowRect ToRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// Cuts hint at the first bar: "Home|Go to book main page" gives the tooltip "Home" and the status
// tip "Go to book main page". A hint without a bar serves as both.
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
    // Returning true swallows the tooltip event before the button sees it; other events pass
    // through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

void TBookMainForm::CreateForm() {
    // Registers the embedded images, so it has to run before the first ":/images" path is used,
    // here and in CreateActions.
    InitShellResources();
    setObjectName("BookMainForm");
    setWindowTitle("eBook");
    setWindowIcon(QIcon(":/images/bookshell.svg"));
    // Position and size hold only until PlaceWindow replaces them, so they remain when the book is
    // not valid and its header is not applied.
    move(260, 132);
    resize(572, 412);
}

// Runs before the menus and the toolbar are built, because both take these same actions. Enabling
// or hiding an action therefore changes its menu item and its button together.
void TBookMainForm::CreateActions() {
    ImageList = {QIcon(":/images/home.svg"), QIcon(":/images/back.svg"), QIcon(":/images/forward.svg"),
                 QIcon(":/images/about.svg"), QIcon(":/images/print.svg")};
    ActionHome = NewAction(this, "ActionHome", "H&ome", "Home|Go to book main page", ImageList[0]);
    ActionBack = NewAction(this, "ActionBack", "&Back", "Back|Back to previous history item", ImageList[1]);
    ActionBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    // Back and Forward start disabled because the history is empty; each navigation sets them
    // afresh through ActionBackUpdate and ActionForwardUpdate.
    ActionBack->setEnabled(false);
    ActionForward =
        NewAction(this, "ActionForward", "&Forward", "Forward|Forward to next history item", ImageList[2]);
    ActionForward->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    ActionForward->setEnabled(false);
    ActionAbout = NewAction(this, "ActionAbout", "&About ...",
                            "About|Shows information about this program and book", ImageList[3]);
    ActionExit = NewAction(this, "ActionExit", "E&xit", "", QIcon());
    ActionPrint = NewAction(this, "ActionPrint", "&Print", "", ImageList[4]);
    // Stays hidden unless ApplyPrint finds that the book's setup allows printing.
    ActionPrint->setVisible(false);
    // The shortcuts belong to the actions, so they work with menu and toolbar hidden.
    addActions({ActionHome, ActionBack, ActionForward, ActionAbout, ActionExit, ActionPrint});
}

void TBookMainForm::CreateMenus() {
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
}

// Has to come before CreateToolBarPanel and CreateBrowser, which use centralWidget() as parent.
// The returned layout stacks their widgets in the order they are added, toolbar panel above
// browser.
QVBoxLayout* TBookMainForm::CreateClientArea() {
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    setCentralWidget(client);
    return clientLayout;
}

void TBookMainForm::CreateToolBarPanel(QVBoxLayout& clientLayout) {
    ToolBarPanel = new QWidget(centralWidget());
    ToolBarPanel->setObjectName("ToolBarPanel");
    ToolBarPanel->setFixedHeight(49);
    auto* panelLayout = new QHBoxLayout(ToolBarPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    auto* noToolTips = new TNoToolTips(this);
    // The stretch of 1 gives the toolbar all spare width, which pushes the system panel to the
    // right edge.
    panelLayout->addWidget(CreateToolBar(noToolTips), 1);
    panelLayout->addWidget(CreateSystemPanel(noToolTips));
    // An explicit hide keeps the panel from appearing along with the window; ShowBars turns it on
    // when the header asks for a toolbar.
    ToolBarPanel->hide();
    clientLayout.addWidget(ToolBarPanel);
}

QToolBar* TBookMainForm::CreateToolBar(QObject* noToolTips) {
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
    // The buttons exist only once their actions have been added above. An action listed in
    // ButtonActions but not on the toolbar would make ButtonFor return null and crash here.
    for (QAction* action : ButtonActions()) {
        QToolButton* button = ButtonFor(action);
        button->setAutoRaise(true);
        button->setFixedSize(53, 42);
        button->installEventFilter(noToolTips);
    }
    // Draws a line along the top edge only; ShapeToolBar replaces the whole sheet when the setup
    // wants no edges.
    ToolBar->setStyleSheet("QToolBar { border: none; border-top: 1px solid palette(mid); }");
    return ToolBar;
}

// The close button at the right end of the toolbar, shown in full screen only.
QWidget* TBookMainForm::CreateSystemPanel(QObject* noToolTips) {
    SystemPanel = new QWidget(ToolBarPanel);
    SystemPanel->setObjectName("SystemPanel");
    SystemPanel->setFixedWidth(22);
    SystemPanel->hide();
    CloseButton = new QToolButton(SystemPanel);
    CloseButton->setObjectName("CloseButton");
    // No layout manages this button, so its place is fixed: 4 from the left plus 16 wide leaves 2
    // free in the panel's 22.
    CloseButton->setGeometry(4, 2, 16, 16);
    CloseButton->setAutoRaise(true);
    CloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    CloseButton->setIconSize({12, 12});
    CloseButton->installEventFilter(noToolTips);
    return SystemPanel;
}

void TBookMainForm::CreateBrowser(QVBoxLayout& clientLayout) {
    Browser = new TBookBrowser(centralWidget());
    Browser->setObjectName("Browser");
    // The frame goes into the layout, not the view, which already sits inside it; adding the view
    // itself would pull it out of its border. The stretch of 1 gives it the height the toolbar
    // panel leaves.
    clientLayout.addWidget(Browser->Frame(), 1);
}

// Exit is left out because it has a menu item but no button. CreateToolBar and ShapeToolBar both
// loop over this list, so a new toolbar action must be added here to get the same size and
// treatment.
std::array<QAction*, 5> TBookMainForm::ButtonActions() const {
    return {ActionHome, ActionBack, ActionForward, ActionPrint, ActionAbout};
}

QToolButton* TBookMainForm::ButtonFor(QAction* action) const {
    // A separator's widget is not a QToolButton, so the cast yields null for one.
    return qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
}

// LoadBook calls this from the constructor, and only for a valid book. Setup must be filled first,
// since the steps below and the later ApplyCentre read it rather than the reader.
void TBookMainForm::ApplyHeader() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, SetupWindow is given a rectangle of zeros.
    Setup = SetupWindow(*Reader, screen ? ToRect(screen->geometry()) : TWindowRect{});
    ShowBars();
    PlaceWindow();
    ShapeToolBar();
    ApplyBorder();
    ApplyPrint();
}

void TBookMainForm::ShowBars() {
    MainMenu->setVisible(Setup.Menu);
    ToolBar->setVisible(Setup.ToolBar);
    // Bar and panel follow the same flag, because the panel was hidden on its own and would keep a
    // visible toolbar out of sight.
    ToolBarPanel->setVisible(Setup.ToolBar);
}

void TBookMainForm::PlaceWindow() {
    move(Setup.Geometry.Left, Setup.Geometry.Top);
    resize(Setup.Geometry.Width, Setup.Geometry.Height);
}

// As designed, or the full-screen strip: small buttons without captions, the close button.
void TBookMainForm::ShapeToolBar() {
    if (Setup.No3DBorder) Browser->SetNo3DBorder(true);
    if (!Setup.ToolBarEdges) ToolBar->setStyleSheet("QToolBar { border: none; }");
    ToolBar->setToolButtonStyle(Setup.ShowCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // 42 is the designed button height, whose icons stay at 22 by 22. Other sizes leave 2 pixels
    // for the button: 24 by 24 would get a 22 by 22 icon.
    if (Setup.ButtonHeight != 42) ToolBar->setIconSize({Setup.ButtonWidth - 2, Setup.ButtonHeight - 2});
    for (QAction* action : ButtonActions()) ButtonFor(action)->setFixedSize(Setup.ButtonWidth, Setup.ButtonHeight);
    ToolBarPanel->setFixedHeight(Setup.PanelHeight);
    SystemPanel->setVisible(Setup.SystemPanel);
}

// Builds the window flags from scratch. Since setWindowFlags hides a window that is already
// showing, this belongs before the first show, where the constructor runs it.
void TBookMainForm::ApplyBorder() {
    Qt::WindowFlags flags = Qt::Window;
    switch (Setup.Border) {
    case TWindowBorder::Sizeable:
        break;
    case TWindowBorder::Single:
        // CustomizeWindowHint drops the default title bar controls, so only those named here are
        // requested, without minimise or maximise buttons.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        // A fixed size would stop a maximised window from filling the screen, so it is set only
        // otherwise.
        if (!Setup.Maximized) setFixedSize(Setup.Geometry.Width, Setup.Geometry.Height);
        break;
    case TWindowBorder::None:
        flags |= Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);
    if (Setup.Maximized) setWindowState(Qt::WindowMaximized);
}

void TBookMainForm::ApplyPrint() {
    ActionPrint->setVisible(Setup.Print);
    // The separator follows the print action, so no stray line is left when the button is hidden.
    SeparatorButton->setVisible(ActionPrint->isVisible());
}

// Called from the first showEvent only, so a window the user has moved is not centred again. It
// replaces the position from PlaceWindow and leaves the size alone.
void TBookMainForm::ApplyCentre() {
    if (Setup.Centre == TWindowCentre::None) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Desktop centres over the area of all screens together, which can put the window across two
    // monitors; otherwise only the primary screen counts.
    QRect area = Setup.Centre == TWindowCentre::Desktop ? screen->virtualGeometry() : screen->geometry();
    TWindowRect placed = CentreWindow(Setup.Geometry, ToRect(area));
    move(placed.Left, placed.Top);
}
