#pragma once
// The exceptions that carry the system's own message texts.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const { return what(); }
};

// A stream could not deliver the bytes asked for.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
    using Exception::Exception;
};

// A string list was asked for an index it does not hold.
class EListError : public Exception {
public:
    explicit EListError(int index) : Exception(Format("List index out of bounds (%d)", index)) {}

private:
    static std::string Format(const char* format, int value) {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }
};
