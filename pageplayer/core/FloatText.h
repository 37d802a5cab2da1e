#pragma once
// Floating-point values of component streams and their exact decimal spelling.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 80-bit x87 extended format. Decoding gives nullopt for infinities, NaNs and the encodings
// that no arithmetic produces (unnormals, pseudo-denormals): those have no decimal spelling.
std::optional<long double> DecodeExtended(const uint8_t bytes[10]);
// v must be finite.
void EncodeExtended(long double v, uint8_t bytes[10]);

// The shortest decimal text that reads back as the same value (C locale, whatever the process's).
std::string ShortestText(long double v);
std::string ShortestText(double v);
std::string ShortestText(float v);

// Decimal text to a finite value; nullopt when it is malformed, overflows or underflows to zero
// from a non-zero spelling.
std::optional<long double> ParseExtended(const std::string& text);
std::optional<double> ParseDouble(const std::string& text);
std::optional<float> ParseSingle(const std::string& text);
