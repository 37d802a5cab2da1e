/*
 * Looks up keys in INI text held whole in memory and turns their values into strings and 32-bit
 * numbers. A lookup scans the text afresh each time, and the first match wins. ReadString builds
 * on that lookup, ReadInteger hands the string on to ParseProfileInteger, and ReadProjectSettings
 * fills its record through both, so a default stands wherever a step yields nothing.
 */
#include "pageplayer/core/Settings.h"

#include "common/CodePage.h"

#include <fstream>
#include <iterator>

namespace {

// The profile functions count Ctrl+Z, an old end-of-file mark, as white space.
bool IsProfileSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1A; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsProfileSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsProfileSpace(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const TCaseFold& NameFold() { return TCaseFold::ForCodePage(1251); }

}  // namespace

// Written as escapes so that the bytes do not depend on the encoding of the source file.
const char* const DefaultProjectTitle = "\xC1\xE5\xE7\xE8\xEC\xE5\xED\xE8";

TIniFile::TIniFile(const std::string& fileName) {
    // Binary mode keeps the bytes as stored; FindValue splits at CR and LF itself.
    std::ifstream in(fileName, std::ios::binary);
    if (in) Text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) Text.clear();
}

TIniFile TIniFile::FromText(std::string text) {
    TIniFile file;
    file.Text = std::move(text);
    return file;
}

// The view returned points into Text, so it holds only while this object lives and Text is
// unchanged.
std::optional<std::string_view> TIniFile::FindValue(std::string_view section, std::string_view ident) const {
    section = Trim(section);
    ident = Trim(ident);
    const TCaseFold& fold = NameFold();
    // Only the first section of that name counts, as with the profile functions.
    enum { Before, Inside, After } state = Before;
    std::string_view rest = Text;
    while (!rest.empty() && state != After) {
        size_t end = rest.find_first_of("\r\n");
        std::string_view line = Trim(rest.substr(0, end));
        // Only one end-of-line byte is dropped: CR LF leaves an empty line behind, which the next
        // pass skips.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) continue;
        size_t close = line.rfind(']');
        // The name runs to the last ']' of the line, and whatever follows it is ignored. A line
        // with '[' but no ']' is treated as an ordinary key line.
        if (line.front() == '[' && close != std::string_view::npos) {
            bool match = fold.Equal(Trim(line.substr(1, close - 1)), section);
            if (state == Inside) state = After;
            else if (match) state = Inside;
            continue;
        }
        if (state != Inside) continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (fold.Equal(Trim(line.substr(0, equals)), ident)) return Trim(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
    auto found = FindValue(section, ident);
    if (!found) return std::string(defaultValue);
    // The value is handed over as a C string: it ends at a zero byte.
    std::string_view value = found->substr(0, found->find('\0'));
    // The size test keeps a lone quote character from counting as a pair. Only the outer pair
    // goes, and the length limit applies to what is left.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, MaxValueLength));
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue) const {
    return ParseProfileInteger(ReadString(section, ident, "")).value_or(defaultValue);
}

std::optional<int32_t> ParseProfileInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    text.remove_prefix(i);
    size_t hexStart = 0;
    // The prefix must come first: in "-$10" the sign leads to the decimal branch, which refuses
    // the '$'.
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) hexStart = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hexStart = 2;
    if (hexStart) {
        std::string_view digits = text.substr(hexStart);
        // Nine digits are refused even when the leading ones are zeros, so the shifts below never
        // push bits out of the pattern.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        uint32_t pattern = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            pattern = pattern << 4 | uint32_t(d);
        }
        return int32_t(pattern);
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // One more than INT32_MAX is let through here because -2147483648 needs it; without a
        // minus sign the check after the loop refuses it. Stopping at once also keeps a long row
        // of digits from overflowing value.
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return std::nullopt;
    return int32_t(value);
}

TProjectSettings ReadProjectSettings(const TIniFile& file) {
    // The record starts with the defaults of its members, and each is passed as the fallback for
    // its own key. Numbers are taken as read, zero and negative ones included.
    TProjectSettings s;
    s.Title = file.ReadString("Main", "Title", DefaultProjectTitle);
    s.MaxPage = file.ReadInteger("Main", "MaxPage", s.MaxPage);
    s.PageWidth = file.ReadInteger("Main", "Wd", s.PageWidth);
    s.PageHeight = file.ReadInteger("Main", "Hg", s.PageHeight);
    s.PageLeft = file.ReadInteger("Main", "Lf", s.PageLeft);
    s.PageTop = file.ReadInteger("Main", "Tp", s.PageTop);
    s.Color = file.ReadInteger("Main", "Color", s.Color);
    return s;
}
