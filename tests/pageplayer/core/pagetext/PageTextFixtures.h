#pragma once
// Small helpers for byte-level expectations on component streams.

#include <string>
#include <string_view>

inline std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// "0A 00 'TPF0' 41" style: hex pairs, blanks ignored, 'quoted' runs taken as they stand.
inline std::string Bytes(std::string_view spec) {
    std::string out;
    for (size_t i = 0; i < spec.size(); ++i) {
        char c = spec[i];
        if (c == ' ') continue;
        if (c == '\'') {
            size_t end = spec.find('\'', i + 1);
            out += spec.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        out += char(std::stoi(std::string(spec.substr(i, 2)), nullptr, 16));
        ++i;
    }
    return out;
}
