/*
 * Numbers are put together from single bytes with shifts, so the result depends on neither the
 * host's byte order nor the alignment of the address. The floating-point loads copy the assembled
 * bits into the value unchanged. No length is checked: the caller must have that many bytes at the
 * address.
 */
#pragma once
// Little-endian numbers of the stored formats (book containers, page files, bitmaps).

#include <cstdint>
#include <cstring>
#include <string>

inline uint16_t LoadLE16(const void* at) {
    auto* b = static_cast<const uint8_t*>(at);
    return uint16_t(b[0] | b[1] << 8);
}

inline uint32_t LoadLE32(const void* at) {
    auto* b = static_cast<const uint8_t*>(at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline uint64_t LoadLE64(const void* at) {
    auto* b = static_cast<const uint8_t*>(at);
    return uint64_t(LoadLE32(b)) | uint64_t(LoadLE32(b + 4)) << 32;
}

inline float LoadLEFloat(const void* at) {
    uint32_t bits = LoadLE32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double LoadLEDouble(const void* at) {
    uint64_t bits = LoadLE64(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends the low bytes, lowest first: 0x1234 with bytes 2 adds 0x34, then 0x12. bytes may be at
// most 8, the width of the shifted value.
template <typename T>
void StoreLE(std::string& out, T value, int bytes = sizeof(T)) {
    auto bits = uint64_t(value);
    for (int i = 0; i < bytes; ++i) out += char(bits >> (8 * i) & 0xFF);
}
