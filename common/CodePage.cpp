/*
 * Translates between UTF-8 and single-byte code pages through iconv, and folds case within a page.
 * TCodePoints works out the 256 code points of a page once; PerCodePage keeps that table, and both
 * ToUtf8 and the TCaseFold constructor read it. The opposite direction has no table: FromUtf8
 * opens a converter for each call and asks it about one non-ASCII character at a time. ASCII
 * bypasses iconv both ways.
 */
#include "common/CodePage.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

std::string IconvName(int codePage) { return "CP" + std::to_string(codePage); }

class TIconv {
public:
    TIconv(const std::string& to, const std::string& from) : Handle(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv() { if (Valid()) iconv_close(Handle); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    // iconv_open reports failure as -1 cast to the handle type, not as null. Convert does not test
    // for it, so callers must ask first.
    bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }
    // Converts one whole piece; false when any input could not be converted.
    bool Convert(std::string_view in, std::string& out) {
        out.clear();
        // Puts the converter back into its initial state, so a piece that failed earlier cannot
        // affect this one.
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(Handle, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            // E2BIG only means that the buffer is full: the loop goes on from where src now
            // points. Other errors, a sequence cut short included, end the conversion, and out may
            // then hold a part of the result.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(Handle, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return true;
    }

private:
    iconv_t Handle;
};

// One UCS-4 code point per byte of the page, 0xFFFFFFFF where the page defines none.
struct TCodePoints {
    std::array<uint32_t, 256> Points;

    explicit TCodePoints(int codePage) {
        // The byte order is fixed here because the four bytes are put together by hand below,
        // lowest first.
        TIconv conv("UCS-4LE", IconvName(codePage));
        for (int b = 0; b < 256; ++b) {
            uint32_t cp = b < 0x80 ? uint32_t(b) : 0xFFFFFFFFu;
            std::string out;
            char in = char(b);
            // In page 1251 byte 0xC0 comes back as 10 04 00 00, which gives 0x0410. A byte that
            // means nothing alone, or a page iconv does not know, leaves the undefined mark.
            if (b >= 0x80 && conv.Valid() && conv.Convert(std::string_view(&in, 1), out) && out.size() == 4)
                cp = uint8_t(out[0]) | uint32_t(uint8_t(out[1])) << 8 | uint32_t(uint8_t(out[2])) << 16 |
                     uint32_t(uint8_t(out[3])) << 24;
            Points[b] = cp;
        }
    }
};

const std::array<uint32_t, 256>& CodePoints(int codePage) { return PerCodePage<TCodePoints>(codePage).Points; }

}  // namespace

// U+0410 takes the two-byte branch: 0xC0 | 0x10 and 0x80 | 0x10 give D0 90. The value itself is
// not checked.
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

// The caller must keep i below s.size(), since the lead byte is read unchecked. On nullopt i has
// not moved, so a caller that wants to go on must step over the bad byte itself.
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
    // Indexed by sequence length, this rejects overlong forms: C0 80 decodes to 0, below the 0x80
    // that two bytes must reach.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

int AnsiCodePageForLocale(std::string_view name) {
    // Without a separator find_first_of gives npos and the whole name is the language, so "C" ends
    // at 1252.
    std::string_view lang = name.substr(0, name.find_first_of("_.@"));
    if (lang == "ru" || lang == "uk" || lang == "be" || lang == "bg" || lang == "sr" || lang == "mk") return 1251;
    if (lang == "pl" || lang == "cs" || lang == "hu" || lang == "sk" || lang == "sl" || lang == "hr" || lang == "ro")
        return 1250;
    if (lang == "el") return 1253;
    if (lang == "tr") return 1254;
    return 1252;
}

int UserAnsiCodePage() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        // An empty variable counts as unset. The first non-empty one decides even if its language
        // is not listed: LC_ALL=C gives 1252 whatever LANG says.
        if (value && *value) return AnsiCodePageForLocale(value);
    }
    return 1252;
}

std::string ToUtf8(std::string_view bytes, int codePage) {
    const auto& points = CodePoints(codePage);
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        uint32_t cp = points[c];
        AppendUtf8(out, cp == 0xFFFFFFFFu ? 0xFFFD : cp);
    }
    return out;
}

bool FromUtf8(std::string_view utf8, int codePage, std::string& out) {
    out.clear();
    TIconv conv(IconvName(codePage), "UTF-8");
    // With no converter for the page even plain ASCII is refused, and out stays empty.
    if (!conv.Valid()) return false;
    bool exact = true;
    // Convert character by character so one that the page lacks becomes '?' and the rest survive.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = utf8[i];
        // A byte that cannot start a sequence counts as one character, so it costs one '?' and the
        // loop still advances. A sequence cut off by the end of the text is shortened below and
        // also becomes a single '?'.
        size_t len = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 1;
        len = std::min(len, utf8.size() - i);
        if (len == 1 && lead < 0x80) {
            out += char(lead);
        } else {
            std::string piece;
            if (conv.Convert(utf8.substr(i, len), piece) && piece.size() == 1) {
                out += piece;
            } else {
                out += '?';
                exact = false;
            }
        }
        i += len;
    }
    return exact;
}

TCaseFold::TCaseFold(int codePage) : Page(codePage) {
    for (int b = 0; b < 256; ++b) Table[b] = uint8_t(b);
    // ASCII is folded by hand, so it works even when the locale below is unavailable and the
    // constructor returns early.
    for (int b = 'a'; b <= 'z'; ++b) Table[b] = uint8_t(b - 'a' + 'A');
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (!unicode) return;
    const auto& points = CodePoints(codePage);
    // Maps code points back to bytes for the upper half only; if two bytes share a code point, the
    // lower byte is kept.
    std::map<uint32_t, uint8_t> byPoint;
    for (int b = 0x80; b < 256; ++b)
        if (points[b] != 0xFFFFFFFFu) byPoint.emplace(points[b], uint8_t(b));
    for (int b = 0x80; b < 256; ++b) {
        if (points[b] == 0xFFFFFFFFu) continue;
        // In page 1251 byte 0xE0 is U+0430, its capital U+0410 is found at 0xC0, and so 0xE0 folds
        // to 0xC0. A capital missing from the map leaves the byte as it is.
        uint32_t upper = uint32_t(towupper_l(wint_t(points[b]), unicode));
        auto it = byPoint.find(upper);
        if (it != byPoint.end()) Table[b] = it->second;
    }
    freelocale(unicode);
}

// Building a TCaseFold fetches TCodePoints while this lock is held. That cannot deadlock, because
// PerCodePage has a separate mutex for each type.
const TCaseFold& TCaseFold::ForCodePage(int codePage) { return PerCodePage<TCaseFold>(codePage); }

std::string TCaseFold::Fold(std::string_view text) const {
    std::string out(text);
    for (char& c : out) c = char(Table[uint8_t(c)]);
    return out;
}

// Folding maps byte to byte and keeps the length, so texts of different sizes can never match.
bool TCaseFold::Equal(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Table[uint8_t(a[i])] != Table[uint8_t(b[i])]) return false;
    return true;
}
