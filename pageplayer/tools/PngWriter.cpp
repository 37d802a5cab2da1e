/*
 * Turns a top-down BGRA pixel buffer into the bytes of a complete PNG file. EncodePng reorders the
 * pixels into rows, deflates them as one zlib stream and appends the signature and three chunks.
 * PutChunk frames each chunk, and PutBE32 gives lengths, sizes and checksums the big-endian order
 * PNG requires.
 */
#include "pageplayer/tools/PngWriter.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace {

void PutBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift & 0xFF);
}

// The length counts only the data, but the CRC covers the type as well, so both are joined in body
// first. With empty data the chunk is 12 bytes.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
    PutBE32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutBE32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string EncodePng(int width, int height, const uint8_t* bgra) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("empty picture");
    // Each row: filter type 0 (none), then R, G, B, A.
    const size_t rowBytes = size_t(width) * 4 + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + rowBytes * size_t(y);
        const uint8_t* in = bgra + size_t(y) * size_t(width) * 4;
        row[0] = 0;
        for (int x = 0; x < width; ++x, in += 4) {
            row[1 + x * 4] = in[2];
            row[2 + x * 4] = in[1];
            row[3 + x * 4] = in[0];
            row[4 + x * 4] = in[3];
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    // compressBound gives the worst case; compress2 then sets packedSize to the real length, and
    // the resize below drops the rest.
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress the picture");
    packed.resize(packedSize);

    std::string header;
    PutBE32(header, uint32_t(width));
    PutBE32(header, uint32_t(height));
    header += char(8);  // bits per channel
    header += char(6);  // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}
