/*
 * Converts 80-bit extended values to and from the host's floating-point types, and reads the two
 * fixed pieces that come before a page's component data. Header goes first, as it finds where the
 * stream begins and leaves the position there; Signature then consumes the four bytes at that
 * place.
 */
#include "pageplayer/core/ComponentStream.h"

#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "extended values need a host long double in the x87 80-bit format");

namespace {

constexpr int ExponentBias = 16383;
constexpr int MaxExponent = 0x7FFF;  // infinities and NaNs

// The value's scale: the mantissa is an integer of 64 bits, and the smallest exponent is the
// one of denormals too.
int MantissaScale(int exponent) { return (exponent ? exponent : 1) - ExponentBias - 63; }

}  // namespace

TExtended TExtended::FromValue(long double v) {
    TExtended e;
    long double magnitude = std::fabs(v);
    unsigned exponent = 0;
    if (magnitude != 0) {
        int power = 0;
        long double fraction = std::frexp(magnitude, &power);  // magnitude = fraction * 2^power, [0.5, 1)
        int biased = power - 1 + ExponentBias;
        if (biased >= 1) {
            // The fraction is in [0.5, 1), so 64 binary places make a whole mantissa with its top
            // bit set: 1.0 is 0.5 * 2^1, which gives 2^63 and the exponent 16383.
            e.Mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
            exponent = unsigned(biased);
        } else {
            // Denormals store exponent 0 and are scaled by 2^16445, so the smallest one becomes 1.
            e.Mantissa = static_cast<uint64_t>(std::ldexp(magnitude, -MantissaScale(0)));
        }
    }
    e.SignExponent = uint16_t(exponent | (std::signbit(v) ? 0x8000u : 0u));
    return e;
}

double TExtended::ToDouble() const {
    bool negative = SignExponent & 0x8000;
    int exponent = SignExponent & MaxExponent;
    double value;
    // The shift drops the integer bit, so the fraction bits alone tell a NaN from an infinity.
    if (exponent == MaxExponent)
        value = (Mantissa << 1) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        value = std::ldexp(double(Mantissa), MantissaScale(exponent));
    return negative ? -value : value;
}

std::optional<long double> TExtended::Exact() const {
    bool negative = SignExponent & 0x8000;
    int exponent = SignExponent & MaxExponent;
    bool integerBit = Mantissa >> 63;
    // Zero passes, having exponent 0 and no integer bit, and keeps its sign.
    if (exponent == MaxExponent || (exponent == 0 ? integerBit : !integerBit))
        return std::nullopt;
    long double v = std::ldexp(static_cast<long double>(Mantissa), MantissaScale(exponent));
    return negative ? -v : v;
}

TPageFileHeader TStreamDecoder::Header() {
    // The player reads 79 bytes into a zero-filled 80-byte buffer, so the name always ends.
    uint64_t start = In.Offset();
    uint8_t head[3 + MaxResourceNameLength + 1] = {};
    In.ReadUpTo(head, sizeof head - 1);
    if (head[0] != ResourceOrdinalMark || LoadLE16(head + 1) != ResourceTypeRawData)
        throw EReadError(SInvalidStreamFormat);
    TPageFileHeader header;
    header.ResourceName = reinterpret_cast<const char*>(head + 3);
    // The first read may have gone past the name, so the fields are placed from its length: from
    // start 0, a 5-byte name puts them at 9 and the stream at 15.
    uint64_t fields = start + 3 + header.ResourceName.size() + 1;
    uint8_t bytes[6] = {};
    In.Seek(fields);
    In.ReadUpTo(bytes, 6);
    header.MemoryFlags = LoadLE16(bytes);
    header.DataSize = LoadLE32(bytes + 2);
    header.StreamOffset = size_t(fields + 6);
    In.Seek(fields + 6);
    return header;
}

bool TStreamDecoder::Signature() {
    // Too few bytes raise EReadError; false means that four bytes were read and differ.
    return std::memcmp(Take(4), StreamSignature, 4) == 0;
}
