#pragma once
// Windows bitmap files for tests: a file header, an info header, a grey palette for 8 bits or
// fewer, and rows of a fill byte padded to four bytes.

#include "common/LittleEndian.h"

#include <cstdint>
#include <string>

inline std::string WindowsBitmapFile(int width, int height, int bitCount = 24, uint32_t compression = 0) {
    const uint32_t paletteSize = bitCount <= 8 ? (1u << bitCount) * 4 : 0;
    const uint32_t pixelsAt = 14 + 40 + paletteSize;
    const uint32_t stride = (uint32_t(width) * uint32_t(bitCount) + 31) / 32 * 4;
    const uint32_t rows = uint32_t(height < 0 ? -height : height);
    std::string file = "BM";
    StoreLE(file, pixelsAt + stride * rows);
    StoreLE(file, uint32_t(0));
    StoreLE(file, pixelsAt);
    StoreLE(file, uint32_t(40));
    StoreLE(file, int32_t(width));
    StoreLE(file, int32_t(height));
    StoreLE(file, uint16_t(1));
    StoreLE(file, uint16_t(bitCount));
    StoreLE(file, compression);
    StoreLE(file, stride * rows);
    StoreLE(file, int32_t(2835));
    StoreLE(file, int32_t(2835));
    StoreLE(file, uint32_t(0));
    StoreLE(file, uint32_t(0));
    for (uint32_t i = 0; i < paletteSize / 4; ++i)
        file += std::string(3, char(i)) + '\0';
    file.append(size_t(stride) * rows, char(0x80));
    return file;
}

// Overwrites a little-endian field of a file made above.
inline void PatchLE(std::string& file, size_t offset, uint32_t value, int bytes = 4) {
    std::string field;
    StoreLE(field, value, bytes);
    file.replace(offset, size_t(bytes), field);
}
