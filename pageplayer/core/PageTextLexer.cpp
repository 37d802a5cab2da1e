/*
 * Turns page text into tokens on demand: Peek scans as far ahead as asked and queues the results,
 * and Next hands out the oldest. Each scan skips blanks and // comments, then picks a scanner by
 * the first character. Pos and Line are shared by the scanners, which must leave Pos just after
 * their token and count the line ends they cross. Numbers keep their spelling and strings their
 * separate parts, so converting them is left to the caller. Malformed input throws with a line
 * number, which can happen in Peek as well as in Next.
 */
#include "pageplayer/core/PageTextLexer.h"

#include "pageplayer/core/TextCodePage.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a character that is no hexadecimal digit, so callers use the result as a test too.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Quoted text never matches, since its kind is String; that lets a keyword be used as a quoted
// name. The size check comes first and keeps word[i] in range.
bool TToken::IsWord(std::string_view word) const {
    if (Kind != TTokenKind::Name || Text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(Text[i]) != Lower(word[i])) return false;
    return true;
}

TPageLexer::TPageLexer(std::string_view text) : Text(text) {
    // Skips a UTF-8 byte order mark, which would otherwise fail as an unexpected byte.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF") Pos = 3;
}

// The reference stays valid through further Peek calls, as a deque keeps its elements in place
// when growing at the end, but not once Next removes that token. Past the end of the text,
// scanning keeps yielding End tokens.
const TToken& TPageLexer::Peek(size_t ahead) {
    while (Ahead.size() <= ahead) Ahead.push_back(Scan());
    return Ahead[ahead];
}

TToken TPageLexer::Next() {
    // Makes sure the queue holds a token before front is used.
    Peek();
    TToken t = std::move(Ahead.front());
    Ahead.pop_front();
    return t;
}

void TPageLexer::SkipBlanks(bool& sawBlank) {
    while (Pos < Text.size()) {
        char c = Text[Pos];
        if (c == '\n') {
            ++Line;
        } else if (c == '/' && Pos + 1 < Text.size() && Text[Pos + 1] == '/') {
            while (Pos < Text.size() && Text[Pos] != '\n') ++Pos;
            sawBlank = true;
            // Stops on the line end without consuming it, so the next round counts it in Line. A
            // comment counts as a blank, so the token after it isn't glued.
            continue;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            return;
        }
        ++Pos;
        sawBlank = true;
    }
}

TToken TPageLexer::Scan() {
    bool sawBlank = false;
    SkipBlanks(sawBlank);
    TToken t;
    // Taken after the blanks, so it is the line where the token starts, even if a {hex} token runs
    // over several lines.
    t.Line = Line;
    t.Glued = !sawBlank;
    // The kind is still End, the default.
    if (Pos >= Text.size()) return t;
    char c = Text[Pos];
    if (IsNameStart(c)) {
        // The order of these tests matters for the sign: + directly before a digit or $ starts a
        // number, while in 'a' + 'b' it falls through to punctuation. A - without a digit or $
        // after it is an error.
        ScanName(t);
    } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && Pos + 1 < Text.size() &&
                                           (IsDigit(Text[Pos + 1]) || Text[Pos + 1] == '$'))) {
        ScanNumber(t);
    } else if (c == '\'' || c == '#') {
        ScanString(t);
    } else if (c == '{') {
        ScanBytes(t);
    } else if (std::string_view("=:[](),<>+").find(c) != std::string_view::npos) {
        t.Kind = TTokenKind::Punct;
        t.Text = std::string(1, c);
        ++Pos;
    } else {
        unsigned char u = uint8_t(c);
        Fail(Line, u >= 0x20 && u < 0x7F ? "unexpected character '" + std::string(1, c) + "'"
                                          : "unexpected byte " + std::to_string(u));
    }
    return t;
}

void TPageLexer::ScanName(TToken& t) {
    t.Kind = TTokenKind::Name;
    size_t start = Pos;
    for (;;) {
        while (Pos < Text.size() && IsNameChar(Text[Pos])) ++Pos;
        // Dotted paths (Font.Style, Form1.Button1) are one name.
        if (Pos + 1 < Text.size() && Text[Pos] == '.' && IsNameStart(Text[Pos + 1])) {
            ++Pos;
            continue;
        }
        break;
    }
    t.Text = std::string(Text.substr(start, Pos - start));
}

void TPageLexer::ScanNumber(TToken& t) {
    t.Kind = TTokenKind::Number;
    size_t start = Pos;
    if (Text[Pos] == '-' || Text[Pos] == '+') ++Pos;
    if (Text[Pos] == '$') {
        // Scan lets a signed $ through to here so that it gets this message.
        if (Pos != start) Fail(Line, "a hexadecimal number takes no sign");
        ++Pos;
        size_t digits = Pos;
        while (Pos < Text.size() && HexValue(Text[Pos]) >= 0) ++Pos;
        if (Pos == digits) Fail(Line, "hexadecimal digits expected after '$'");
    } else {
        auto digits = [&] {
            size_t from = Pos;
            while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos;
            return Pos > from;
        };
        // The result can be ignored, because Scan comes here only when a digit follows the
        // optional sign.
        digits();
        if (Pos < Text.size() && Text[Pos] == '.') {
            ++Pos;
            if (!digits()) Fail(Line, "digits expected after the decimal point");
        }
        if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
            ++Pos;
            if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) ++Pos;
            if (!digits()) Fail(Line, "digits expected in the exponent");
        }
        // One type letter may end a decimal number, as in 1.5s or 12500c. After $ the letters c
        // and d are digits instead.
        if (Pos < Text.size() && std::string_view("sScCdD").find(Text[Pos]) != std::string_view::npos) ++Pos;
    }
    // A number must not run into a name or a second point: 12ab is reported as '12a' and 1.2.3 as
    // '1.2.'.
    if (Pos < Text.size() && (IsNameChar(Text[Pos]) || Text[Pos] == '.'))
        Fail(Line, "malformed number '" + std::string(Text.substr(start, Pos - start + 1)) + "'");
    t.Text = std::string(Text.substr(start, Pos - start));
}

void TPageLexer::ScanString(TToken& t) {
    t.Kind = TTokenKind::String;
    auto literal = [&]() -> std::string& {
        if (t.Parts.empty() || t.Parts.back().IsCode) t.Parts.emplace_back();
        return t.Parts.back().Text;
    };
    // Quoted runs and codes that touch form one token: 'a'#10'b' gives the parts a, code 10 and b.
    // A blank ends the token.
    while (Pos < Text.size() && (Text[Pos] == '\'' || Text[Pos] == '#')) {
        if (Text[Pos] == '#') {
            ++Pos;
            bool hex = Pos < Text.size() && Text[Pos] == '$';
            if (hex) ++Pos;
            uint32_t code = 0;
            size_t from = Pos;
            while (Pos < Text.size() && (hex ? HexValue(Text[Pos]) >= 0 : IsDigit(Text[Pos]))) {
                code = code * (hex ? 16 : 10) + uint32_t(HexValue(Text[Pos]));
                // Checked after each digit, so code is at most 0x10FFFF before the next
                // multiplication and can't overflow 32 bits.
                if (code > 0x10FFFF) Fail(Line, "character code too large");
                ++Pos;
            }
            if (Pos == from) Fail(Line, "digits expected after '#'");
            TStringPart part;
            part.IsCode = true;
            part.Code = code;
            t.Parts.push_back(part);
            continue;
        }
        ++Pos;
        std::string& text = literal();
        for (;;) {
            if (Pos >= Text.size() || Text[Pos] == '\n' || Text[Pos] == '\r') Fail(Line, "unterminated string");
            if (Text[Pos] == '\'') {
                // Two quotes in a row stand for one and keep the run open, so '''' is a single
                // quote and '' an empty part.
                if (Pos + 1 < Text.size() && Text[Pos + 1] == '\'') {
                    text += '\'';
                    Pos += 2;
                    continue;
                }
                ++Pos;
                break;
            }
            size_t from = Pos;
            // Moves Pos past one character, whose bytes are then copied unchanged.
            if (!DecodeUtf8(Text, Pos)) Fail(Line, "the string is not valid UTF-8");
            text.append(Text.substr(from, Pos - from));
        }
    }
}

void TPageLexer::ScanBytes(TToken& t) {
    t.Kind = TTokenKind::Bytes;
    int startLine = Line;
    ++Pos;
    // Holds the first digit of a byte, or -1 between bytes. Blanks and line ends don't reset it,
    // so a pair may be split: {48 6 9} gives the bytes 48 and 69.
    int high = -1;
    for (;;) {
        // Reports the line of the opening brace, since the scan has run to the end of the text by
        // now.
        if (Pos >= Text.size()) Fail(startLine, "'}' missing after the bytes");
        char c = Text[Pos++];
        if (c == '}') break;
        if (c == '\n') {
            ++Line;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        int v = HexValue(c);
        if (v < 0) Fail(Line, "hexadecimal digits expected between '{' and '}'");
        if (high < 0) {
            high = v;
        } else {
            t.Text += char(high << 4 | v);
            high = -1;
        }
    }
    if (high >= 0) Fail(Line, "odd number of hexadecimal digits");
}
