#include "pageplayer/core/PageFormat.h"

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
    auto byteAt = [&](size_t i) -> uint32_t { return i < file.size() ? uint8_t(file[i]) : 0; };
    header.MemoryFlags = uint16_t(byteAt(at) | byteAt(at + 1) << 8);
    header.DataSize = byteAt(at + 2) | byteAt(at + 3) << 8 | byteAt(at + 4) << 16 | byteAt(at + 5) << 24;
    header.StreamOffset = at + 6;
    return header;
}

std::string WritePageFileHeader(std::string_view resourceName, uint32_t dataSize) {
    std::string out = "\xFF\x0A";
    out += '\0';
    out += resourceName;
    out += '\0';
    out += char(ResourceMemoryFlags & 0xFF);
    out += char(ResourceMemoryFlags >> 8);
    for (int shift = 0; shift < 32; shift += 8) out += char(dataSize >> shift & 0xFF);
    return out;
}

std::string DeriveResourceName(std::string_view className) {
    std::string name(className);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}
