#include "TextCodePage.h"

#include "CodePage.h"
#include "Errors.h"

#include <map>
#include <memory>
#include <mutex>

std::optional<uint32_t> DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char lead = s[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t len = lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    uint32_t cp = len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < len; ++k) {
        unsigned char c = s[i + k];
        if (c >> 6 != 2) return std::nullopt;
        cp = cp << 6 | (c & 0x3F);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool IsHiddenCharacter(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || cp == 0x2028 || cp == 0x2029 ||
           cp == 0xFEFF || cp == 0xFFFD || (cp >= 0x200B && cp <= 0x200F);
}

TTextCodePage::TTextCodePage(int codePage) : Page(codePage) {
    for (int b = 0x20; b < 0x7F; ++b) Literals[b] = std::string(1, char(b));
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
        if (!fresh) {
            Literals[it->second].clear();
            continue;
        }
        if (!IsHiddenCharacter(*cp)) Literals[b] = text;
    }
    if (!anyHigh) throw Exception("code page " + std::to_string(codePage) + " is not known");
}

const TTextCodePage& TTextCodePage::Get(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<TTextCodePage>> pages;
    std::lock_guard guard(lock);
    auto& slot = pages[codePage];
    if (!slot) slot = std::make_unique<TTextCodePage>(codePage);
    return *slot;
}

std::optional<uint8_t> TTextCodePage::Byte(uint32_t codePoint) const {
    auto it = Bytes.find(codePoint);
    if (it == Bytes.end()) return std::nullopt;
    return it->second;
}
