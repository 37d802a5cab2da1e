#pragma once
// How the 8-bit text of page files meets the UTF-8 text form: which bytes may stand as literal
// characters and which must be written as #nnn codes so that they come back unchanged.

#include "common/CodePage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class TTextCodePage {
public:
    // Throws when the code page is unknown or defines no byte above 127.
    static const TTextCodePage& Get(int codePage);
    explicit TTextCodePage(int codePage);

    int CodePage() const { return Page; }
    // The UTF-8 spelling of a byte, or empty when it is written as a code (controls, invisible
    // characters, bytes the page leaves undefined).
    const std::string& Literal(uint8_t byte) const { return Literals[byte]; }
    // The byte that holds a character, if the page has one.
    std::optional<uint8_t> Byte(uint32_t codePoint) const;

private:
    int Page;
    std::array<std::string, 256> Literals;
    std::unordered_map<uint32_t, uint8_t> Bytes;
};
