// The about box: texts from the book in its code page, the designed controls, the links.

#include "bookshell/shell/BookAboutBox.h"
#include "bookshell/shell/BookAboutInfo.h"
#include "common/CodePage.h"

#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Q_OBJECT in a .cpp file needs the include of BookAboutBoxTest.moc at the end; without it the
// class does not link. The slot has to be a real Qt slot because QDesktopServices calls its
// handler by name.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // The name is repeated as the string "Open" in setUrlHandler. A rename here still compiles,
    // but the links no longer reach the catcher.
    void Open(const QUrl& url) { Opened.push_back(url); }
};

// LC_ALL is set before the reader and the box are built, so the same kind of raw bytes must come
// out as Cyrillic under ru_RU and as accented Latin under fr_FR.
TEST(AboutBox, BookTextsInCodePages1251And1252) {
    struct TCase {
        const char* Locale;
        std::string Title, Description, Note;
        QString Caption, Memo;
    };
    const char* saved = std::getenv("LC_ALL");
    // A copy, because the pointer from getenv may go stale once setenv changes the variable.
    std::string restore = saved ? saved : "";
    // Some literals are split after an escape because \x takes every hex digit that follows:
    // "\xEFfs" would read as 0xEFF and "\xC9dition" as 0xC9D.
    for (const TCase& c : std::vector<TCase>{
             {"ru_RU.UTF-8", "\xCA\xED\xE8\xE3\xE0", "\xD1\xEA\xE0\xE7\xEA\xE8", "\xC2\xF2\xEE\xF0\xEE\xE5",
              QString::fromUtf8("About this book: Книга"), QString::fromUtf8("Сказки\n\nВторое")},
             {"fr_FR.UTF-8", "Caf\xE9", "Contes \x93na\xEF" "fs\x94", "\xC9" "dition",
              QString::fromUtf8("About this book: Café"), QString::fromUtf8("Contes “naïfs”\n\nÉdition")},
         }) {
        setenv("LC_ALL", c.Locale, 1);
        TBookReader reader;
        reader.Title = c.Title;
        reader.Description = c.Description;
        reader.HasAboutNote = true;
        reader.AboutNote = c.Note;
        TBookAboutBoxForm box(nullptr, reader);
        EXPECT_EQ(box.windowTitle(), c.Caption);
        EXPECT_EQ(box.DescriptionMemo->toPlainText(), c.Memo);
    }
    // Puts the variable back as it was, or removes it if it was not set, so later tests run in the
    // locale they started with.
    if (saved) setenv("LC_ALL", restore.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST(AboutBox, NoteAndDateInTheShortFormat) {
    TBookReader reader;
    reader.Description = "Tales";
    reader.HasAboutNote = true;
    reader.AboutNote = "Second edition";
    reader.HasBookDate = true;
    reader.BookDate = EncodeOleDate(2005, 4, 3, 18);
    TBookAboutBoxForm box(nullptr, reader);
    // Built with the default QLocale, not written out, so the check holds in whatever locale the
    // test runs. The 18 passed to EncodeOleDate must leave no trace in the text.
    QString date = QLocale().toString(QDate(2005, 4, 3), QLocale::ShortFormat);
    EXPECT_EQ(box.DescriptionMemo->toPlainText(), "Tales\n\nSecond edition (" + date + ")");
    EXPECT_EQ(BookDateText(reader.BookDate), date);
}

TEST(AboutBox, DesignedControls) {
    TBookReader reader;
    TBookAboutBoxForm box(nullptr, reader);
    // An empty book title leaves the fixed part of the caption with its trailing space.
    EXPECT_EQ(box.windowTitle(), "About this book: ");
    EXPECT_EQ(box.size(), QSize(404, 241));
    EXPECT_EQ(box.DescriptionMemo->geometry(), QRect(8, 8, 385, 89));
    EXPECT_FALSE(box.DescriptionMemo->isReadOnly());
    EXPECT_EQ(box.Label2->text(), "Generated with Quillory Generator 1.1");
    EXPECT_TRUE(box.Label2->font().bold());
    EXPECT_EQ(box.Label3->text(), BOOKSHELL_PRODUCT_URL);
    EXPECT_EQ(box.Label5->text(), BOOKSHELL_PRODUCT_MAIL);
    EXPECT_EQ(box.Label10->text(), BOOKSHELL_MAKER_MAIL);
    EXPECT_EQ(box.Label4->text(), "e-mail:");
    EXPECT_FALSE(box.LogoImage->pixmap().isNull());
    EXPECT_EQ(box.OkButton->text(), "Ok");
    EXPECT_TRUE(box.OkButton->isDefault());
    EXPECT_EQ(box.OkButton->geometry(), QRect(320, 208, 75, 25));
}

TEST(AboutBox, LinksOpenThroughTheDesktop) {
    TUrlCatcher catcher;
    // The handlers hold for the whole process and keep the clicks from starting a real browser or
    // mail program.
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    TBookReader reader;
    TBookAboutBoxForm box(nullptr, reader);
    // show() returns at once, so the test can go on to click.
    box.show();
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    QTest::mouseClick(box.Label5, Qt::LeftButton);
    QTest::mouseClick(box.Label10, Qt::LeftButton);
    // Taken off before the assertions: a failed ASSERT leaves the function, and the catcher dies
    // with it while the handlers would still point to it.
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(catcher.Opened.size(), 3);
    EXPECT_EQ(catcher.Opened[0], QUrl(BOOKSHELL_PRODUCT_URL));
    // The label shows the bare address; the mailto: scheme is added when it is clicked.
    EXPECT_EQ(catcher.Opened[1], QUrl(QString("mailto:") + BOOKSHELL_PRODUCT_MAIL));
    EXPECT_EQ(catcher.Opened[2], QUrl(QString("mailto:") + BOOKSHELL_MAKER_MAIL));
}

TEST(AboutBox, EnterAndEscapeClose) {
    TBookReader reader;
    // Each key gets a new box, since the one before it is already closed.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TBookAboutBoxForm box(nullptr, reader);
        box.show();
        QTest::keyClick(&box, key);
        EXPECT_FALSE(box.isVisible());
    }
}

}  // namespace

#include "BookAboutBoxTest.moc"
