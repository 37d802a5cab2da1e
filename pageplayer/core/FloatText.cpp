#include "pageplayer/core/FloatText.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "extended values need a host long double in the x87 80-bit format");

namespace {

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

template <typename T>
std::string Shortest(T v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Any digit other than zero before the exponent: a spelling of a non-zero number.
bool NamesNonZero(const std::string& text) {
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

template <typename T, typename Parse>
std::optional<T> ParseWith(const std::string& text, Parse parse) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    T v = parse(text.c_str(), &end, CLocale());
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    if (errno == ERANGE && v == 0 && NamesNonZero(text)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<long double> DecodeExtended(const uint8_t b[10]) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | b[i];
    unsigned signExp = b[8] | unsigned(b[9]) << 8;
    bool negative = signExp & 0x8000;
    int exponent = int(signExp & 0x7FFF);
    bool integerBit = mantissa >> 63;
    if (exponent == 0x7FFF) return std::nullopt;
    if (exponent == 0 ? integerBit : !integerBit) return std::nullopt;
    long double v = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

void EncodeExtended(long double v, uint8_t b[10]) {
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    long double magnitude = std::fabs(v);
    if (magnitude != 0) {
        int e = 0;
        long double m = std::frexp(magnitude, &e);  // magnitude = m * 2^e, m in [0.5, 1)
        int biased = e - 1 + 16383;
        if (biased >= 1) {
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
            exponent = unsigned(biased);
        } else {
            mantissa = static_cast<uint64_t>(std::ldexp(magnitude, 16382 + 63));
        }
    }
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(mantissa >> (8 * i));
    unsigned signExp = exponent | (std::signbit(v) ? 0x8000u : 0u);
    b[8] = uint8_t(signExp);
    b[9] = uint8_t(signExp >> 8);
}

std::string ShortestText(long double v) { return Shortest(v); }
std::string ShortestText(double v) { return Shortest(v); }
std::string ShortestText(float v) { return Shortest(v); }

std::optional<long double> ParseExtended(const std::string& text) {
    return ParseWith<long double>(text, strtold_l);
}
std::optional<double> ParseDouble(const std::string& text) { return ParseWith<double>(text, strtod_l); }
std::optional<float> ParseSingle(const std::string& text) { return ParseWith<float>(text, strtof_l); }
