/*
 * Builds two tables for one code page, from byte to literal text and from character to byte, by
 * decoding each high byte once. The constructor does all the work; lookups only read.
 */
#include "pageplayer/core/TextCodePage.h"

#include "common/CodePage.h"
#include "common/Errors.h"

namespace {

// Characters that the text form shows as codes: they are invisible or end lines.
bool IsHiddenCharacter(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || cp == 0x2028 || cp == 0x2029 ||
           cp == 0xFEFF || cp == 0xFFFD || (cp >= 0x200B && cp <= 0x200F);
}

}  // namespace

TTextCodePage::TTextCodePage(int codePage) : Page(codePage) {
    for (int b = 0x20; b < 0x7F; ++b) Literals[b] = std::string(1, char(b));
    // Control bytes get an entry here although they have no literal, so Byte still finds them.
    for (int b = 0; b < 0x80; ++b) Bytes.emplace(uint32_t(b), uint8_t(b));
    bool anyHigh = false;
    for (int b = 0x80; b < 256; ++b) {
        std::string text = ToUtf8(std::string(1, char(b)), codePage);
        size_t i = 0;
        auto cp = DecodeUtf8(text, i);
        if (!cp || i != text.size() || *cp == 0xFFFD) continue;
        anyHigh = true;
        // A character that two bytes share cannot tell them apart: both keep codes.
        auto [it, fresh] = Bytes.emplace(*cp, uint8_t(b));
        // The first byte keeps its entry in Bytes, which may be an ASCII one, but loses its
        // literal.
        if (!fresh) {
            Literals[it->second].clear();
            continue;
        }
        // A hidden character such as U+00A0 stays in Bytes without a literal.
        if (!IsHiddenCharacter(*cp)) Literals[b] = text;
    }
    if (!anyHigh) throw Exception("code page " + std::to_string(codePage) + " is not known");
}

const TTextCodePage& TTextCodePage::Get(int codePage) { return PerCodePage<TTextCodePage>(codePage); }

std::optional<uint8_t> TTextCodePage::Byte(uint32_t codePoint) const {
    auto it = Bytes.find(codePoint);
    if (it == Bytes.end()) return std::nullopt;
    return it->second;
}
