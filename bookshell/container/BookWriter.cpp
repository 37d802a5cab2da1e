/*
 * Serialises a book container as header, entry blobs, directory and a closing header position. A
 * caller fills in the header values, adds entries whose blobs are already built, then writes. The
 * header is built first because its length fixes where the first blob lands, and from there each
 * offset follows by adding blob sizes. Offsets count from the start of the file, so the output
 * stream should already stand just after the image.
 */
#include "bookshell/container/BookWriter.h"

#include "common/LittleEndian.h"

#include <zlib.h>

#include <cstring>
#include <climits>
#include <sstream>
#include <stdexcept>

void PutInteger(std::string& out, int32_t value) {
    StoreLE(out, uint32_t(value));
}

void PutString(std::string& out, std::string_view text) {
    PutInteger(out, int32_t(text.size()));
    out.append(text);
}

void PutDateTime(std::string& out, double value) {
    uint64_t bits;
    // Copies the bit pattern rather than converting the number; 1.0 ends in the bytes F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out += char(bits >> (8 * i));
}

std::string MakeBlob(std::string_view content, int level) {
    if (content.empty()) return std::string(4, '\0');
    // The worst-case size is allocated up front; compress2 then lowers packedLength to what it
    // really used.
    uLongf packedLength = compressBound(uLong(content.size()));
    std::string blob(8 + packedLength, '\0');
    if (compress2(reinterpret_cast<Bytef*>(blob.data() + 8), &packedLength,
                  reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()), level) != Z_OK)
        throw std::runtime_error("compression failed");
    blob.resize(8 + packedLength);
    std::string head;
    // The stored length covers the size word too but not itself: a 100-byte zlib stream gives 104
    // in a blob of 108 bytes.
    PutInteger(head, int32_t(4 + packedLength));
    PutInteger(head, int32_t(content.size()));
    blob.replace(0, 8, head);
    return blob;
}

std::string MakeRawBlob(std::string_view afterStoredLength) {
    std::string blob;
    PutInteger(blob, int32_t(afterStoredLength.size()));
    blob.append(afterStoredLength);
    return blob;
}

std::string TBookWriter::HeaderBytes(int64_t headerOffset) const {
    const TBookLayout& h = Header;
    std::string out;
    PutString(out, "QLR200");
    PutString(out, h.Title);
    PutString(out, h.Description);
    out += char(h.HasAboutNote);
    if (h.HasAboutNote) PutString(out, h.AboutNote);
    out += char(h.HasBookDate);
    if (h.HasBookDate) PutDateTime(out, h.BookDate);
    PutInteger(out, h.WindowMode);
    PutInteger(out, h.WindowPosition);
    // Just the low byte decides which fields follow, though all 32 bits are stored: a WindowMode
    // of 256 still counts as normal.
    const bool normal = (h.WindowMode & 0xFF) == 0;
    if (normal && (h.WindowPosition & 0xFF) == 0) {
        PutInteger(out, h.WindowLeft);
        PutInteger(out, h.WindowTop);
    }
    if (normal) {
        PutInteger(out, h.WindowWidth);
        PutInteger(out, h.WindowHeight);
    }
    PutInteger(out, h.EntryExtraSwitch);
    PutInteger(out, h.ExtraBlockKind);
    const int kind = h.ExtraBlockKind & 0xFF;
    if (kind == 1 || kind == 2) {
        std::string block = h.ExtraBlock;
        // Cuts or zero-pads to the exact width, since a wrong length would shift every field after
        // it. Kinds other than 1 and 2 write no block.
        block.resize(kind == 1 ? 4 : 8, '\0');
        out += block;
    }
    for (bool flag : {h.ShowMenu, h.ShowToolbar, h.Resizable, h.Printable, h.ContextMenu}) out += char(flag);
    PutInteger(out, h.HomePageIndex);
    PutInteger(out, h.SpareIndex);
    // The 4 is the offset field itself, still to be appended. With the header at 1000, 100 bytes
    // so far and 50 bytes of blobs, the directory starts at 1154.
    int64_t directoryOffset = headerOffset + int64_t(out.size()) + 4;
    for (const TEntry& e : Entries) directoryOffset += int64_t(e.Blob.size());
    // Each blob starts at or before the directory, so this one check also covers the entry offsets
    // that Write narrows to 32 bits.
    if (directoryOffset > INT32_MAX) throw std::runtime_error("book larger than 2 GiB");
    PutInteger(out, int32_t(directoryOffset));
    return out;
}

void TBookWriter::Write(std::ostream& out, int64_t imageLength) const {
    if (imageLength > INT32_MAX) throw std::runtime_error("viewer image larger than 2 GiB");
    const std::string header = HeaderBytes(imageLength);
    out.write(header.data(), std::streamsize(header.size()));
    int64_t offset = imageLength + int64_t(header.size());
    std::string directory;
    PutInteger(directory, int32_t(Entries.size()));
    const bool extra = (Header.EntryExtraSwitch & 0xFF) != 0;
    for (const TEntry& e : Entries) {
        out.write(e.Blob.data(), std::streamsize(e.Blob.size()));
        PutString(directory, e.Name);
        PutInteger(directory, int32_t(offset));
        if (extra) directory += char(Header.EntryExtraByte);
        offset += int64_t(e.Blob.size());
    }
    // The file's last four bytes give the header's position, which equals the image length.
    PutInteger(directory, int32_t(imageLength));
    out.write(directory.data(), std::streamsize(directory.size()));
}

std::string TBookWriter::ToBytes(std::string_view image) const {
    std::ostringstream out;
    out.write(image.data(), std::streamsize(image.size()));
    Write(out, int64_t(image.size()));
    return std::move(out).str();
}
