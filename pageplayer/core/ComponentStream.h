#pragma once
// The byte layout of page files, read: the resource header and every value of a component
// stream. Both the player's reader and the decompiler stand on this decoder, so each rule of the
// layout is kept here once. It reads through a TPageInput, from a file or from memory. Lengths
// read from the stream are checked against the bytes left before anything is allocated, and a
// read that would pass the end raises EReadError ("Stream read error") and leaves the position
// where that read began.

#include <cstdint>
#include <optional>
#include <string>

#include "common/LittleEndian.h"
#include "pageplayer/core/PageFormat.h"
#include "pageplayer/core/PageInput.h"

// An 80-bit x87 extended value as stored: a 64-bit mantissa with an explicit integer bit, then
// the sign and a 15-bit exponent biased by 16383.
struct TExtended {
    static constexpr size_t Size = 10;
    uint64_t Mantissa = 0;
    uint16_t SignExponent = 0;

    static TExtended Load(const uint8_t bytes[Size]) { return {LoadLE64(bytes), LoadLE16(bytes + 8)}; }
    void AppendTo(std::string& out) const {
        StoreLE(out, Mantissa);
        StoreLE(out, SignExponent);
    }
    // The encoding of a finite value (exact: a long double has the same precision).
    static TExtended FromValue(long double v);

    // How the player reads a float: the nearest double, infinity beyond a double's range, and
    // infinities and NaNs as they are.
    double ToDouble() const;
    // The value exactly; nullopt for infinities, NaNs and the encodings that no arithmetic
    // produces (unnormals, pseudo-denormals).
    std::optional<long double> Exact() const;

    bool operator==(const TExtended&) const = default;
};

class TStreamDecoder {
public:
    explicit TStreamDecoder(TPageInput& input) : In(input) {}

    uint64_t Position() const { return In.Offset(); }
    uint64_t Remaining() const { return In.Remaining(); }

    // The resource header as the player reads it: the first 79 bytes, the name up to its zero
    // byte (76 bytes at most), then 6 bytes of flags and size; missing bytes read as zeros.
    // Leaves the position at the component stream. EReadError "Invalid stream format" when the
    // file does not start as a resource of raw data.
    TPageFileHeader Header();
    // Reads the four bytes of the stream's signature: false when they are not "TPF0".
    bool Signature();

    // A value-type byte, the first byte of a name, of a list end, of an object record.
    uint8_t Peek() { return In.Peek(); }
    uint8_t Byte() { return In.Byte(); }
    // The prefix byte of an object record, read when the next byte is one.
    std::optional<uint8_t> Prefix() {
        if (Peek() < PrefixMark)
            return std::nullopt;
        return Byte();
    }

    int8_t Int8() { return int8_t(Byte()); }
    int16_t Int16() { return int16_t(LoadLE16(Take(2))); }
    int32_t Int32() { return int32_t(LoadLE32(Take(4))); }
    int64_t Int64() { return int64_t(LoadLE64(Take(8))); }  // currency: the value times 10000
    uint32_t UInt32() { return LoadLE32(Take(4)); }
    uint64_t UInt64() { return LoadLE64(Take(8)); }
    // The payload of an integer value of this type (vaInt8, vaInt16 or vaInt32).
    int32_t Integer(uint8_t type) { return type == vaInt8 ? Int8() : type == vaInt16 ? Int16() : Int32(); }
    float Single() { return LoadLEFloat(Take(4)); }
    double Double() { return LoadLEDouble(Take(8)); }  // dates
    TExtended Extended() { return TExtended::Load(Take(TExtended::Size)); }

    // count bytes into any byte container with resize() and data() (std::string, QByteArray).
    template <class TBytes>
    TBytes Bytes(uint64_t count) {
        CheckLength(count);
        TBytes bytes;
        if (count) {
            bytes.resize(decltype(bytes.size())(count));
            In.Read(bytes.data(), size_t(count));
        }
        return bytes;
    }
    template <class TBytes>
    TBytes ShortString() { return Bytes<TBytes>(Byte()); }  // short strings, identifiers, names
    template <class TBytes>
    TBytes LongString() { return Bytes<TBytes>(UInt32()); }  // long strings, byte blocks
    // A wide string: a 32-bit count of UTF-16 units, little-endian.
    template <class TUnits = std::u16string>
    TUnits WideString() {
        uint64_t count = UInt32();
        CheckLength(count * 2);
        TUnits units;
        if (count) {
            units.resize(decltype(units.size())(count));
            In.Read(units.data(), size_t(count * 2));
            for (auto& unit : units) unit = typename TUnits::value_type(LoadLE16(&unit));
        }
        return units;
    }

private:
    void CheckLength(uint64_t count) const {
        if (count > In.Remaining())
            throw EReadError();
    }
    // count bytes (at most 10) in place where the input holds them whole, else copied.
    const uint8_t* Take(size_t count) {
        CheckLength(count);
        if (const uint8_t* bytes = In.Contiguous(count)) {
            In.Skip(count);
            return bytes;
        }
        In.Read(Scratch, count);
        return Scratch;
    }

    TPageInput& In;
    uint8_t Scratch[TExtended::Size];
};
