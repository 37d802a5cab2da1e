#pragma once
// Tokens of the page text form.

#include "pageplayer/core/PageText.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

enum class TTokenKind { End, Name, Number, String, Bytes, Punct };

// One piece of a string token: literal UTF-8 text between quotes, or a #nnn code.
struct TStringPart {
    bool IsCode = false;
    uint32_t Code = 0;
    std::string Text;
};

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    int Line = 1;
    bool Glued = false;  // no blank or line end before it
    std::string Text;    // name, number spelling, punctuation character, or the bytes of {hex}
    std::vector<TStringPart> Parts;

    bool Is(char punct) const { return Kind == TTokenKind::Punct && Text[0] == punct; }
    // A name equal to word without regard to case.
    bool IsWord(std::string_view word) const;
};

class TPageLexer {
public:
    explicit TPageLexer(std::string_view text);

    const TToken& Peek(size_t ahead = 0);
    TToken Next();
    [[noreturn]] void Fail(int line, const std::string& message) const { throw EPageTextError(line, message); }

private:
    TToken Scan();
    void SkipBlanks(bool& sawBlank);
    void ScanName(TToken& t);
    void ScanNumber(TToken& t);
    void ScanString(TToken& t);
    void ScanBytes(TToken& t);

    std::string_view Text;
    size_t Pos = 0;
    int Line = 1;
    std::deque<TToken> Ahead;
};

bool IsNameStart(char c);
bool IsNameChar(char c);
