#pragma once
// The byte layout of a page file: a 16-bit resource-file entry of raw data holding one component
// stream ("TPF0" and one object record). All numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Value type bytes of a component stream.
enum TValueType : uint8_t {
    vaNull = 0,  // also ends every list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
};

constexpr bool IsIntegerType(uint8_t type) { return type == vaInt8 || type == vaInt16 || type == vaInt32; }

// Prefix byte of an object record: present when the byte is 0xF0 or more; low bits are flags.
constexpr uint8_t PrefixMark = 0xF0;
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

constexpr char StreamSignature[] = "TPF0";
// The resource's type as a number (a byte of 255, then 16 bits): raw data.
constexpr uint8_t ResourceOrdinalMark = 0xFF;
constexpr uint16_t ResourceTypeRawData = 10;
constexpr uint16_t ResourceMemoryFlags = 0x1030;  // moveable, pure, discardable
constexpr size_t MaxResourceNameLength = 76;
// Objects, lists and collections nest no deeper than this in either direction of the text form.
constexpr int MaxNesting = 100;

struct TPageFileHeader {
    std::string ResourceName;
    uint16_t MemoryFlags = 0;
    uint32_t DataSize = 0;
    size_t StreamOffset = 0;  // where "TPF0" must stand
};

// The player's message for a file that is no page, shared by everything that reads one.
constexpr const char* SInvalidStreamFormat = "Invalid stream format";

// The header as the player reads it (TStreamDecoder::Header). Throws "Invalid stream format" for
// a wrong start.
TPageFileHeader ReadPageFileHeader(std::string_view file);
// The header of a page file with this resource name (bytes) and stream size.
std::string WritePageFileHeader(std::string_view resourceName, uint32_t dataSize);
// The resource name the form designer gives a stored form: its class name in capitals.
std::string DeriveResourceName(std::string_view className);
