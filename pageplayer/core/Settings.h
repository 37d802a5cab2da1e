#pragma once
// The project's settings file Data\Page0.fpg: INI text read with the rules of the Windows
// profile-string functions. Reading never fails; whatever is missing or malformed gives the
// key's default. Texts stay as their stored bytes (code page 1251).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TIniFile {
public:
    // A file that is missing or cannot be read reads as an empty one.
    explicit TIniFile(const std::string& fileName);
    static TIniFile FromText(std::string text);

    // The value of Ident in Section: the text after the first '=' without surrounding blanks and
    // without one enclosing pair of quotes, at most 2047 characters; Default when the section or
    // the key is missing. Names are compared without regard to case.
    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    // The value read as a profile integer (ParseProfileInteger), else Default.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue) const;

    static constexpr size_t MaxValueLength = 2047;

private:
    TIniFile() = default;
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view ident) const;

    std::string Text;
};

// An integer of the profile syntax: optional blanks, then a sign and decimal digits within the
// signed 32-bit range, or "$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits giving the
// 32-bit pattern ($FFFFFFFF is -1). Anything else, trailing characters included, gives nullopt.
std::optional<int32_t> ParseProfileInteger(std::string_view text);

// The keys of section "Main" as the controller reads them.
struct TProjectSettings {
    std::string Title;  // the application title, code page 1251
    int32_t MaxPage = 1;
    int32_t PageWidth = 300;
    int32_t PageHeight = 250;
    int32_t PageLeft = 600;
    int32_t PageTop = 350;
    int32_t Color = 12568251;
};

// "Безимени" in code page 1251: the title of a project without one.
extern const char* const DefaultProjectTitle;

TProjectSettings ReadProjectSettings(const TIniFile& file);
