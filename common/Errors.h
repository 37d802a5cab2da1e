#pragma once
// The exceptions that carry the system's own message texts.

#include <stdexcept>

#include "common/Text.h"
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
};
