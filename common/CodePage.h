#pragma once
// Windows ANSI code pages: book and project texts are kept as their stored bytes and are
// converted only where they meet the user (captions, labels, terminal output).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The ANSI code page a Windows machine of that locale would use ("ru_RU.UTF-8" -> 1251).
int AnsiCodePageForLocale(std::string_view localeName);
// The ANSI code page of the user's locale (LC_ALL, then LC_CTYPE, then LANG).
int UserAnsiCodePage();

// One T per code page, built from the page number on first use and kept for the program's life.
template <typename T>
const T& PerCodePage(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<T>> made;
    std::lock_guard guard(lock);
    auto& slot = made[codePage];
    if (!slot) slot = std::make_unique<T>(codePage);
    return *slot;
}

// Stored 8-bit text to UTF-8; bytes the page leaves undefined become U+FFFD.
std::string ToUtf8(std::string_view bytes, int codePage);
// UTF-8 to 8-bit text; characters the page cannot hold become '?'. Returns false when any did.
bool FromUtf8(std::string_view utf8, int codePage, std::string& out);

// One code point of UTF-8 from text at i, which moves past it; nullopt for a malformed sequence.
std::optional<uint32_t> DecodeUtf8(std::string_view text, size_t& i);
void AppendUtf8(std::string& out, uint32_t codePoint);

// Case-blind comparison of 8-bit text: A-Z always match a-z; other letters match their
// other case when both lie in the code page.
class TCaseFold {
public:
    static const TCaseFold& ForCodePage(int codePage);
    explicit TCaseFold(int codePage);

    uint8_t Fold(uint8_t c) const { return Table[c]; }
    std::string Fold(std::string_view text) const;
    bool Equal(std::string_view a, std::string_view b) const;
    int CodePage() const { return Page; }

private:
    int Page;
    std::array<uint8_t, 256> Table{};
};
