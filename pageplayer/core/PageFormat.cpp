/*
 * Reads and writes a page file's header; reading goes through TStreamDecoder, so the layout's
 * reading rules stay there.
 */
#include "pageplayer/core/PageFormat.h"

#include "common/LittleEndian.h"
#include "common/Text.h"
#include "pageplayer/core/ComponentStream.h"

TPageFileHeader ReadPageFileHeader(std::string_view file) {
    TPageInput input(file);
    return TStreamDecoder(input).Header();
}

std::string WritePageFileHeader(std::string_view resourceName, uint32_t dataSize) {
    std::string out(1, char(ResourceOrdinalMark));
    StoreLE(out, ResourceTypeRawData);
    // The name must be at most 76 bytes with no zero byte among them, or Header would end it
    // early.
    out += resourceName;
    out += '\0';
    StoreLE(out, ResourceMemoryFlags);
    StoreLE(out, dataSize);
    return out;
}

std::string DeriveResourceName(std::string_view className) { return UpperCase(className); }
