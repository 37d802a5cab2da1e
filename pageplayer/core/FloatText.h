#pragma once
// The exact decimal spelling of the floating-point values of component streams (their bytes are
// TExtended's and TStreamDecoder's).

#include <optional>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as the same value (C locale, whatever the process's).
std::string ShortestText(long double v);
std::string ShortestText(double v);
std::string ShortestText(float v);

// Decimal text to a finite value; nullopt when it is malformed, overflows or underflows to zero
// from a non-zero spelling.
std::optional<long double> ParseExtended(const std::string& text);
std::optional<double> ParseDouble(const std::string& text);
std::optional<float> ParseSingle(const std::string& text);
