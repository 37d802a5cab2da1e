/*
 * Turns floating-point values into their shortest text and back, with one template for each
 * direction serving the three types. Parsing passes the C locale to each call, so the decimal
 * separator is a point whatever locale the process has set.
 */
#include "pageplayer/core/FloatText.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>

namespace {

locale_t CLocale() {
    // Made once, at the first parse, and kept for the life of the process.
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
    // A denormal result may set ERANGE too, so only a zero is refused: as a double, "1e-400" fails
    // while "0e-400" is a true zero.
    if (errno == ERANGE && v == 0 && NamesNonZero(text)) return std::nullopt;
    return v;
}

}  // namespace

std::string ShortestText(long double v) { return Shortest(v); }
std::string ShortestText(double v) { return Shortest(v); }
std::string ShortestText(float v) { return Shortest(v); }

std::optional<long double> ParseExtended(const std::string& text) {
    return ParseWith<long double>(text, strtold_l);
}
std::optional<double> ParseDouble(const std::string& text) { return ParseWith<double>(text, strtod_l); }
std::optional<float> ParseSingle(const std::string& text) { return ParseWith<float>(text, strtof_l); }
