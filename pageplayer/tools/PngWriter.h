#pragma once
// Pictures written as PNG files: 8-bit RGBA, no interlace, one zlib stream.

#include <cstdint>
#include <string>

// rows: top-down, Width * 4 bytes each, every pixel B, G, R, A (the frames' layout).
std::string EncodePng(int width, int height, const uint8_t* bgra);
