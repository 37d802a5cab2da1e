// Display names, OLE dates and the code-page text helpers the tools show books with.

#include "bookshell/container/BookTypes.h"
#include "common/CodePage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BookTypes, DisplayNames) {
    EXPECT_STREQ(BookWindowModeName(bwmNormal), "Normal");
    EXPECT_STREQ(BookWindowModeName(bwmMaximized), "Maximized");
    EXPECT_STREQ(BookWindowModeName(bwmFullScreen), "Full Screen");
    EXPECT_STREQ(BookWindowModeName(bwmAdjustedToScreen), "Adjusted To Screen");
    EXPECT_STREQ(BookWindowModeName(4), "");
    EXPECT_STREQ(BookWindowPositionName(bwpCustom), "Custom");
    EXPECT_STREQ(BookWindowPositionName(bwpDesktopCenter), "Desktop Center");
    EXPECT_STREQ(BookWindowPositionName(bwpScreenCenter), "Screen Center");
    EXPECT_STREQ(BookWindowPositionName(3), "");
}

TEST(BookTypes, OleDates) {
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {36526.5, "2000-01-01 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {45000.999999, "2023-03-15 23:59:59"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {1e300, "1e+300"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatOleDate(c.Value), c.Text) << c.Value;
    EXPECT_DOUBLE_EQ(EncodeOleDate(2000, 1, 1, 12), 36526.5);
    EXPECT_DOUBLE_EQ(EncodeOleDate(1899, 12, 29, 6), -1.25);
}

TEST(CodePage, TextConversion) {
    EXPECT_EQ(ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2", 1251), "Привет");
    EXPECT_EQ(ToUtf8("caf\xE9", 1252), "café");
    EXPECT_EQ(ToUtf8("\x98", 1251), "\xEF\xBF\xBD");  // undefined in 1251
    std::string out;
    EXPECT_TRUE(FromUtf8("Привет", 1251, out));
    EXPECT_EQ(out, "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_FALSE(FromUtf8("a€Ж", 1250, out));
    EXPECT_EQ(out, "a\x80?");
}

TEST(CodePage, LocaleNamesPickTheAnsiPage) {
    EXPECT_EQ(AnsiCodePageForLocale("ru_RU.UTF-8"), 1251);
    EXPECT_EQ(AnsiCodePageForLocale("pl_PL"), 1250);
    EXPECT_EQ(AnsiCodePageForLocale("cs_CZ.UTF-8"), 1250);
    EXPECT_EQ(AnsiCodePageForLocale("hu"), 1250);
    EXPECT_EQ(AnsiCodePageForLocale("el_GR.UTF-8"), 1253);
    EXPECT_EQ(AnsiCodePageForLocale("tr_TR.UTF-8"), 1254);
    EXPECT_EQ(AnsiCodePageForLocale("de_DE.UTF-8"), 1252);
    EXPECT_EQ(AnsiCodePageForLocale("C"), 1252);
}

}  // namespace
