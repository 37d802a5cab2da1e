// Arbitrary bytes as the settings file: every key the controller reads, plus names from the input.

#include "pageplayer/core/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TIniFile file = TIniFile::FromText(text);
    TProjectSettings settings = ReadProjectSettings(file);
    // A value is a C string of at most 2047 characters.
    if (settings.Title.size() > TIniFile::MaxValueLength || settings.Title.find('\0') != std::string::npos) std::abort();
    size_t cut = text.find('\n');
    std::string section = text.substr(0, cut == std::string::npos ? 0 : cut);
    file.ReadString(section, text.substr(0, 16), "default");
    file.ReadInteger(section, "Lf", 600);
    ParseProfileInteger(text);
    return 0;
}
