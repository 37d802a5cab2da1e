/*
 * Walks the structure of a coded frame, without decoding pictures, to tell whether it needs
 * anything from an earlier one. Both checks return false at the first dependence found or when a
 * size runs past the data.
 */
#include "pageplayer/media/AviKeyFrame.h"

#include "common/LittleEndian.h"

#include <algorithm>

namespace {

uint32_t LoadBE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t LoadBE24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

}  // namespace

bool CinepakFrameStandsAlone(const uint8_t* data, size_t size, int height) {
    if (size < 10) return false;
    const bool stripsInherit = !(data[0] & 1);  // strips reuse the codebooks of the strip before
    // The frame's own length field counts, but never beyond the bytes at hand.
    const size_t frameSize = std::min<size_t>(size, LoadBE24(data + 1));
    const int strips = int(LoadBE16(data + 8));
    if (strips < 1) return false;
    size_t at = 10;
    bool haveV1 = false, haveV4 = false;
    long covered = 0;
    for (int s = 0; s < strips; ++s) {
        if (at + 12 > frameSize) return false;
        const size_t stripSize = LoadBE16(data + at + 2);
        if (stripSize < 12 || at + stripSize > frameSize) return false;
        // Adds the strip's height, bottom minus top: strips 0 to 120 and 120 to 240 cover 240
        // rows.
        covered += long(LoadBE16(data + at + 8)) - long(LoadBE16(data + at + 4));
        if (!stripsInherit) haveV1 = haveV4 = false;
        bool coded = false;
        for (size_t c = at + 12; c + 4 <= at + stripSize;) {
            const uint32_t id = LoadBE16(data + c);
            const size_t chunkSize = LoadBE16(data + c + 2);
            // A chunk's size includes its 4-byte header; a smaller one, such as 0, would keep the
            // loop from advancing.
            if (chunkSize < 4 || c + chunkSize > at + stripSize) return false;
            switch (id >> 8) {
            case 0x20: case 0x24: haveV4 = true; break;
            case 0x22: case 0x26: haveV1 = true; break;
            case 0x21: case 0x23: case 0x25: case 0x27: return false;  // partial codebook update
            // These vectors may use both codebooks, those of 0x32 only V1, so the codebooks must
            // have come first.
            case 0x30: if (!haveV1 || !haveV4) return false; coded = true; break;
            case 0x32: if (!haveV1) return false; coded = true; break;
            case 0x31: return false;  // vectors with skip flags
            default: break;
            }
            c += chunkSize;
        }
        // A strip without vectors would leave the old picture showing there.
        if (!coded) return false;
        at += stripSize;
    }
    return covered >= height;
}

bool MsVideo1FrameStandsAlone(const uint8_t* data, size_t size, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    long blocks = long(width / 4) * long(height / 4);
    size_t at = 0;
    while (blocks > 0) {
        if (at + 2 > size) return false;
        const uint8_t byteA = data[at], byteB = data[at + 1];
        at += 2;
        if (byteA == 0 && byteB == 0) return false;  // the frame ends early: the rest is kept
        if ((byteB & 0xFC) == 0x84) return false;    // skipped blocks
        // With the top bit clear the two bytes are a pixel mask and colours follow: two (4 bytes),
        // or eight (16 bytes) when the first colour has its top bit set. Otherwise the two bytes
        // are themselves the block's single colour.
        if (byteB < 0x80) {
            if (at + 4 > size) return false;
            const bool eightColours = LoadLE16(data + at) & 0x8000;
            at += eightColours ? 16 : 4;
            if (at > size) return false;
        }
        --blocks;
    }
    return true;
}
