#pragma once
// Constant names that stand for integers in page files: colours, cursors and character sets.

#include <QMetaType>

#include <cstdint>
#include <span>
#include <string_view>

struct TIdentMapEntry {
    int32_t Value;
    const char* Name;
};

std::span<const TIdentMapEntry> ColorIdents();
std::span<const TIdentMapEntry> CursorIdents();
std::span<const TIdentMapEntry> CharsetIdents();

// The constant table of an integer property's type (TColor, TCursor, TFontCharset), or empty.
std::span<const TIdentMapEntry> IdentsForType(QMetaType type);

// Names compare without regard to letter case.
bool IdentToInt(std::span<const TIdentMapEntry> map, std::string_view ident, int32_t& value);
const char* IntToIdent(std::span<const TIdentMapEntry> map, int32_t value);
