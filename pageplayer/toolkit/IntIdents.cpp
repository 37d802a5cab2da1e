/*
 * Translates between constant names and integers by linear search through three fixed tables. A
 * caller picks a table by name or by a property's meta type, then passes the span to IdentToInt
 * when reading or IntToIdent when writing. The tables are constants that live as long as the
 * program, so spans and name pointers taken from them stay valid.
 */
#include "pageplayer/toolkit/IntIdents.h"

#include "common/Text.h"

#include "pageplayer/toolkit/TkTypes.h"


namespace {

// Sets the top bit to keep system colours apart from plain RGB values: index 5 becomes 0x80000005,
// a negative number as int32_t.
constexpr int32_t SystemColor(int index) { return int32_t(0x80000000u | uint32_t(index)); }

// Red is the lowest byte and blue the third, so 0x0000FF is clRed and 0xFF0000 is clBlue.
const TIdentMapEntry Colors[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {SystemColor(0), "clScrollBar"}, {SystemColor(1), "clBackground"},
    {SystemColor(2), "clActiveCaption"}, {SystemColor(3), "clInactiveCaption"},
    {SystemColor(4), "clMenu"}, {SystemColor(5), "clWindow"}, {SystemColor(6), "clWindowFrame"},
    {SystemColor(7), "clMenuText"}, {SystemColor(8), "clWindowText"},
    {SystemColor(9), "clCaptionText"}, {SystemColor(10), "clActiveBorder"},
    {SystemColor(11), "clInactiveBorder"}, {SystemColor(12), "clAppWorkSpace"},
    {SystemColor(13), "clHighlight"}, {SystemColor(14), "clHighlightText"},
    {SystemColor(15), "clBtnFace"}, {SystemColor(16), "clBtnShadow"}, {SystemColor(17), "clGrayText"},
    {SystemColor(18), "clBtnText"}, {SystemColor(19), "clInactiveCaptionText"},
    {SystemColor(20), "clBtnHighlight"}, {SystemColor(21), "cl3DDkShadow"},
    {SystemColor(22), "cl3DLight"}, {SystemColor(23), "clInfoText"}, {SystemColor(24), "clInfoBk"},
    {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
};

// -22 appears twice and the order matters: both names read as -22, but the value turns back into
// "crSizeAll", the first entry. -5 has no name.
const TIdentMapEntry Cursors[] = {
    {0, "crDefault"}, {-1, "crNone"}, {-2, "crArrow"}, {-3, "crCross"}, {-4, "crIBeam"},
    {-6, "crSizeNESW"}, {-7, "crSizeNS"}, {-8, "crSizeNWSE"}, {-9, "crSizeWE"},
    {-10, "crUpArrow"}, {-11, "crHourGlass"}, {-12, "crDrag"}, {-13, "crNoDrop"},
    {-14, "crHSplit"}, {-15, "crVSplit"}, {-16, "crMultiDrag"}, {-17, "crSQLWait"},
    {-18, "crNo"}, {-19, "crAppStart"}, {-20, "crHelp"}, {-21, "crHandPoint"},
    {-22, "crSizeAll"}, {-22, "crSize"},
};

const TIdentMapEntry Charsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};


} // namespace

std::span<const TIdentMapEntry> ColorIdents() { return Colors; }
std::span<const TIdentMapEntry> CursorIdents() { return Cursors; }
std::span<const TIdentMapEntry> CharsetIdents() { return Charsets; }

// Matches the exact type; a plain int property gets the empty span, with which both searches below
// simply fail.
std::span<const TIdentMapEntry> IdentsForType(QMetaType type) {
    if (type == QMetaType::fromType<TColor>())
        return Colors;
    if (type == QMetaType::fromType<TCursor>())
        return Cursors;
    if (type == QMetaType::fromType<TFontCharset>())
        return Charsets;
    return {};
}

// On failure value keeps what it held, so callers must look at the result. "CLRED" in the colour
// table gives 255.
bool IdentToInt(std::span<const TIdentMapEntry> map, std::string_view ident, int32_t& value) {
    for (const auto& entry : map)
        if (SameText(ident, entry.Name)) {
            value = entry.Value;
            return true;
        }
    return false;
}

// The first entry with the value wins. nullptr means there is no name, as for colour 0x123456, and
// the caller has to handle the bare number.
const char* IntToIdent(std::span<const TIdentMapEntry> map, int32_t value) {
    for (const auto& entry : map)
        if (entry.Value == value)
            return entry.Name;
    return nullptr;
}
