/*
 * Builds a fixed-size About dialog for a book and opens its links through the desktop. The
 * constructor places the widgets by pixel coordinates, fills the memo and the title from the
 * reader, and centres the window. Link labels carry their kind in a "Tag" property; an event
 * filter on them passes left clicks to LabelsClick, which takes the target from the label's own
 * text.
 */
#include "bookshell/shell/BookAboutBox.h"

#include "bookshell/shell/BookAboutInfo.h"
#include "bookshell/shell/BookCaption.h"
#include "common/CodePage.h"

#include <QDate>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The label is sized to its caption and owned by parent, so callers don't delete it.
QLabel* NewLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Dresses a NewLabel as a link. The tag decides what a click opens: 0 takes the caption as it
// stands, another value makes it a mail address. The label reacts to clicks only once the form's
// event filter is installed on it.
QLabel* NewLinkLabel(QWidget* parent, const char* name, int left, int top, const QString& caption, int tag) {
    QLabel* label = NewLabel(parent, name, left, top, caption);
    label->setProperty("Tag", tag);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    // The font has changed since NewLabel measured the caption.
    label->adjustSize();
    return label;
}

}  // namespace

// Gives the date in the short format of the default locale and drops the time of day. A value that
// cannot be decoded is shown as FormatOleDate writes it.
QString BookDateText(double bookDate) {
    TCivilDateTime civil;
    if (!DecodeOleDate(bookDate, civil)) return QString::fromStdString(FormatOleDate(bookDate));
    return QLocale().toString(QDate(civil.Year, civil.Month, civil.Day), QLocale::ShortFormat);
}

TBookAboutBoxForm::TBookAboutBoxForm(QWidget* owner, const TBookReader& reader) : QDialog(owner) {
    setObjectName("BookAboutBoxForm");
    setWindowTitle("About");
    setFixedSize(404, 241);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(":/images/bookshell.svg"));
    QFont designFont = font();  // the design's 11-pixel font
    designFont.setPixelSize(11);
    // Set before the child widgets are created, so they inherit it and adjustSize measures their
    // captions in this font.
    setFont(designFont);
    const int codePage = UserAnsiCodePage();

    DescriptionMemo = new QPlainTextEdit(this);
    DescriptionMemo->setObjectName("DescriptionMemo");
    DescriptionMemo->setGeometry(8, 8, 385, 89);
    DescriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescriptionMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescriptionMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DescriptionMemo->setBackgroundRole(QPalette::Window);
    DescriptionMemo->viewport()->setBackgroundRole(QPalette::Window);

    LogoImage = new QLabel(this);
    LogoImage->setObjectName("LogoImage");
    LogoImage->setGeometry(8, 104, 32, 32);
    LogoImage->setPixmap(QIcon(":/images/bookshell.svg").pixmap(32, 32));

    Label2 = NewLabel(this, "Label2", 48, 104, "Generated with Quillory Generator 1.1");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    // Bold text runs wider, so the label is measured again.
    Label2->adjustSize();
    Label3 = NewLinkLabel(this, "Label3", 48, 120, BOOKSHELL_PRODUCT_URL, 0);
    Label4 = NewLabel(this, "Label4", 48, 136, "e-mail:");
    Label5 = NewLinkLabel(this, "Label5", 80, 136, BOOKSHELL_PRODUCT_MAIL, 1);
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(48, 156, 289, 2);
    Label6 = NewLabel(this, "Label6", 48, 160, BOOKSHELL_MAKER_NAME);
    Label7 = NewLabel(this, "Label7", 48, 176, BOOKSHELL_MAKER_LINE1);
    Label8 = NewLabel(this, "Label8", 48, 192, BOOKSHELL_MAKER_LINE2);
    Label9 = NewLabel(this, "Label9", 48, 208, "e-mail:");
    Label10 = NewLinkLabel(this, "Label10", 80, 208, BOOKSHELL_MAKER_MAIL, 1);
    // A plain QLabel has no click signal, so the form watches the mouse events of these three
    // itself.
    for (QLabel* link : {Label3, Label5, Label10}) link->installEventFilter(this);
    // Fonts here are wider than the design's: a mail link keeps clear of its "e-mail:" label.
    for (auto [label, link] : {std::pair{Label4, Label5}, std::pair{Label9, Label10}})
        link->move(std::max(link->x(), label->geometry().right() + 4), link->y());

    OkButton = new QPushButton("Ok", this);
    OkButton->setObjectName("OkButton");
    OkButton->setGeometry(320, 208, 75, 25);
    OkButton->setDefault(true);  // Esc closes a dialog as well
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

    // QString converts to and from std::string as UTF-8, so the date goes in and the memo text is
    // read back in that encoding.
    QString memo = QString::fromStdString(
        AboutMemoText(reader, BookDateText(reader.BookDate).toStdString(), codePage));
    DescriptionMemo->setPlainText(memo.replace("\r\n", "\n"));
    // Replaces the plain "About" set at the start with the caption made for this book.
    setWindowTitle(QString::fromStdString(AboutCaption(reader, codePage)));

    // Centres on the virtual desktop, which spans the monitors joined to the primary one. On a
    // desktop of 1920 by 1080 starting at 0, 0 the 404 by 241 window goes to 758, 419. Without a
    // screen the position is left alone.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desktop = screen->virtualGeometry();
        move(desktop.left() + (desktop.width() - width()) / 2, desktop.top() + (desktop.height() - height()) / 2);
    }
}

// Acts when the left button is released and returns true, so the label itself never sees that
// event. Other events go on to QDialog. The type must be tested before the cast, which is valid
// for mouse events only.
bool TBookAboutBoxForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            LabelsClick(label);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The caption doubles as the target, so changing a link's text changes what it opens. A label
// without the "Tag" property reads as 0 and gets no "mailto:" prefix.
void TBookAboutBoxForm::LabelsClick(QLabel* sender) {
    QString target = sender->text();
    if (sender->property("Tag").toInt() != 0) target.prepend("mailto:");
    // What the desktop answers is not examined, as designed.
    QDesktopServices::openUrl(QUrl(target));
}
