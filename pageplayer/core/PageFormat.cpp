#include "pageplayer/core/PageFormat.h"

#include "common/LittleEndian.h"

#include "common/Text.h"

#include "common/Errors.h"

#include <algorithm>
#include <cstring>

TPageFileHeader ReadPageFileHeader(std::string_view file) {
    // The player reads 79 bytes into a zero-filled 80-byte buffer, so the name always ends.
    char buffer[80] = {};
    std::memcpy(buffer, file.data(), std::min<size_t>(file.size(), 79));
    if (uint8_t(buffer[0]) != 0xFF || uint8_t(buffer[1]) != 10 || buffer[2] != 0)
        throw Exception("Invalid stream format");
    TPageFileHeader header;
    header.ResourceName = std::string(buffer + 3);
    size_t at = 3 + header.ResourceName.size() + 1;
    uint8_t fields[6] = {};
    if (at < file.size()) std::memcpy(fields, file.data() + at, std::min<size_t>(6, file.size() - at));
    header.MemoryFlags = LoadLE16(fields);
    header.DataSize = LoadLE32(fields + 2);
    header.StreamOffset = at + 6;
    return header;
}

std::string WritePageFileHeader(std::string_view resourceName, uint32_t dataSize) {
    std::string out = "\xFF\x0A";
    out += '\0';
    out += resourceName;
    out += '\0';
    StoreLE(out, ResourceMemoryFlags);
    StoreLE(out, dataSize);
    return out;
}

std::string DeriveResourceName(std::string_view className) { return UpperCase(className); }
