/*
 * Checks how ini text turns into project settings. The large table pairs a text with one key and
 * the value expected, and runs it twice: from a file on disk and straight from memory, so both
 * ways in must agree. Field turns the setting into text, which lets numbers and titles share one
 * column. The second test asks TIniFile directly, to tell an empty value from a missing one.
 */
#include "pageplayer/core/Settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// An unknown key gives "?", which no case expects, so a mistyped key in the table fails instead of
// passing.
std::string Field(const TProjectSettings& s, const std::string& key) {
    if (key == "Title") return s.Title;
    if (key == "MaxPage") return std::to_string(s.MaxPage);
    if (key == "Wd") return std::to_string(s.PageWidth);
    if (key == "Hg") return std::to_string(s.PageHeight);
    if (key == "Lf") return std::to_string(s.PageLeft);
    if (key == "Tp") return std::to_string(s.PageTop);
    if (key == "Color") return std::to_string(s.Color);
    return "?";
}

// "Энциклопедия" in code page 1251.
const std::string RussianTitle = "\xDD\xED\xF6\xE8\xEA\xEB\xEE\xEF\xE5\xE4\xE8\xFF";

// Cases that expect a default prove that a value was refused or not found: 600 for Lf, 350 for Tp,
// 300 for Wd. The values written in those cases differ from the default, so the two can't be
// confused.
TEST(SettingsTest, ReadsKeysWithTheProfileRules) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nullopt: no settings file at all
        const char* key;
        std::string expected;
    };
    // Longer than the 2047 characters a value may have, so the cut shows.
    const std::string longTitle(3000, 'a');
    // Hex values are limited by digit count and not by size: $FFFFFFFF gives the 32 bits of -1,
    // while $000000040 has nine digits and falls back to 600, though 64 would fit. Blanks around a
    // value are trimmed before the quotes go, so blanks inside quotes survive: leading ones are
    // skipped by the number reader, trailing ones make it refuse the number. The colour $BFC6BB is
    // 191 * 65536 + 198 * 256 + 187 = 12568251. The text with a zero byte needs its length, 19,
    // spelled out, or it would end at that byte.
    const Case cases[] = {
        {"missing file: default title", std::nullopt, "Title", DefaultProjectTitle},
        {"missing file: default left", std::nullopt, "Lf", "600"},
        {"missing file: default top", std::nullopt, "Tp", "350"},
        {"missing file: default colour", std::nullopt, "Color", "12568251"},
        {"empty file", "", "Wd", "300"},
        {"plain decimal", "[Main]\nHg=480\n", "Hg", "480"},
        {"0x prefix", "[Main]\nLf=0x40\n", "Lf", "64"},
        {"$ prefix", "[Main]\nLf=$40\n", "Lf", "64"},
        {"x prefix", "[Main]\nLf=x40\n", "Lf", "64"},
        {"X and 0X prefixes", "[Main]\nLf=0X4a\nTp=X4A\n", "Lf", "74"},
        {"eight hex digits give the bit pattern", "[Main]\nLf=$FFFFFFFF\n", "Lf", "-1"},
        {"nine hex digits", "[Main]\nLf=$000000040\n", "Lf", "600"},
        {"prefix without digits", "[Main]\nLf=$\n", "Lf", "600"},
        {"sign before a hex prefix", "[Main]\nLf=-$40\n", "Lf", "600"},
        {"sign before 0x", "[Main]\nLf=-0x40\n", "Lf", "600"},
        {"trailing characters", "[Main]\nLf=12px\n", "Lf", "600"},
        {"bad hex digit", "[Main]\nLf=$4G\n", "Lf", "600"},
        {"negative top", "[Main]\nTp=-20\n", "Tp", "-20"},
        {"plus sign", "[Main]\nTp=+20\n", "Tp", "20"},
        {"largest int", "[Main]\nTp=2147483647\n", "Tp", "2147483647"},
        {"above the range", "[Main]\nTp=2147483648\n", "Tp", "350"},
        {"smallest int", "[Main]\nTp=-2147483648\n", "Tp", "-2147483648"},
        {"below the range", "[Main]\nTp=-2147483649\n", "Tp", "350"},
        {"huge decimal", "[Main]\nTp=99999999999999999999999\n", "Tp", "350"},
        {"empty integer", "[Main]\nTp=\n", "Tp", "350"},
        {"blanks inside quotes lead the number", "[Main]\nTp=\"  40\"\n", "Tp", "40"},
        {"blanks inside quotes trail the number", "[Main]\nTp=\"40 \"\n", "Tp", "350"},
        {"colour in hex", "[Main]\nColor=$BFC6BB\n", "Color", "12568251"},
        {"empty title is kept", "[Main]\nTitle=\n", "Title", ""},
        {"title with blanks only is empty", "[Main]\nTitle=   \t\n", "Title", ""},
        {"case-blind section and key, trimmed", "[main]\n  TITLE  =  " + RussianTitle + "  \r\n", "Title",
         RussianTitle},
        {"blanks inside the brackets", "[ Main ]\nLf=1\n", "Lf", "1"},
        {"one pair of double quotes goes", "[Main]\nTitle=\"  spaced  \"\n", "Title", "  spaced  "},
        {"one pair of single quotes goes", "[Main]\nTitle='quoted'\n", "Title", "quoted"},
        {"only the outer pair goes", "[Main]\nTitle=\"\"x\"\"\n", "Title", "\"x\""},
        {"unbalanced quote stays", "[Main]\nTitle=\"open\n", "Title", "\"open"},
        {"mixed quotes stay", "[Main]\nTitle=\"mixed'\n", "Title", "\"mixed'"},
        {"a lone quote stays", "[Main]\nTitle=\"\n", "Title", "\""},
        {"2047 characters at most", "[Main]\nTitle=" + longTitle + "\n", "Title", longTitle.substr(0, 2047)},
        {"first '=' splits", "[Main]\nTitle=a=b\n", "Title", "a=b"},
        {"a zero byte ends the value", std::string("[Main]\nTitle=ab\0cd\n", 19), "Title", "ab"},
        {"line without '='", "[Main]\nTitle\n", "Title", DefaultProjectTitle},
        {"comment lines are no keys", "[Main]\n;Lf=5\n", "Lf", "600"},
        {"key of another section", "[Other]\nLf=5\n[Main]\nTp=1\n", "Lf", "600"},
        {"key before any section", "Lf=5\n[Main]\n", "Lf", "600"},
        {"only the first Main section counts", "[Main]\nTp=1\n[Main]\nLf=5\n", "Lf", "600"},
        {"first of two keys", "[Main]\nLf=5\nLf=6\n", "Lf", "5"},
        {"old Mac line ends", "[Main]\rWd=640\rHg=480", "Hg", "480"},
        {"last line without line end", "[Main]\nMaxPage=12", "MaxPage", "12"},
        {"header with trailing text", "[Main] ; start\nMaxPage=3\n", "MaxPage", "3"},
        {"header without a bracket is no header", "[Other]\n[Main\nLf=5\n", "Lf", "600"},
    };
    // mkdtemp overwrites the six X in place, so the string must be writable and end with them.
    std::string folder = (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
    // Stops the test here if there is no folder, before anything is written or removed.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/Page0.fpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses the same path, so the file of the case before must go; otherwise a case
        // without a file would read old text. Removing a file that is not there is no error.
        std::filesystem::remove(path);
        // Binary mode keeps line ends and zero bytes as the case spells them. The temporary stream
        // closes at the end of the statement, so the text is on disk before it is read.
        if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
        TProjectSettings s = ReadProjectSettings(TIniFile(path));
        EXPECT_EQ(Field(s, c.key), c.expected);
        // A missing file has no counterpart in memory, so cases without text run through the path
        // alone.
        if (c.file) {
            EXPECT_EQ(Field(ReadProjectSettings(TIniFile::FromText(*c.file)), c.key), c.expected);
        }
    }
    // Reached after failed cases too, because the loop uses EXPECT, which does not leave the test.
    std::filesystem::remove_all(folder);
}

// A key that is present with nothing after '=' counts as found for ReadString; a missing key or a
// missing section gives the default.
TEST(SettingsTest, ReadStringGivesTheDefaultOnlyForMissingKeys) {
    TIniFile ini = TIniFile::FromText("[Main]\nEmpty=\n");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Nope", "Empty", "d"), "d");
    // Unlike ReadString, an empty value gives the default here, because it is no number.
    EXPECT_EQ(ini.ReadInteger("Main", "Empty", 7), 7);
    // Cyrillic names fold like Latin ones: "[ГЛАВНОЕ]" "Ключ" found as "главное" "КЛЮЧ".
    TIniFile russian = TIniFile::FromText("[\xC3\xCB\xC0\xC2\xCD\xCE\xC5]\n\xCA\xEB\xFE\xF7=1\n");
    // Section and key are asked for in another letter case than they are stored in. The default 0
    // differs from the stored 1, so a failed lookup shows.
    EXPECT_EQ(russian.ReadInteger("\xE3\xEB\xE0\xE2\xED\xEE\xE5", "\xCA\xCB\xDE\xD7", 0), 1);
}

}  // namespace
