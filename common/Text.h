#pragma once
// Small text rules shared by both programs and their tools.

#include <string>
#include <string_view>

// A-Z matched with a-z, every other byte as it stands: the rule of names in page streams, of HTTP
// header names and of URLs from the web engine.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool SameText(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);

// The system's messages: each %s of format takes the next argument, each %d the next number,
// in order; %% is a percent sign. Arguments are taken as bytes, never as a format.
std::string Format(std::string_view format, std::string_view arg);
std::string Format(std::string_view format, long long number);
std::string Format(std::string_view format, std::string_view arg, long long number);
