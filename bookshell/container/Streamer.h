#pragma once
// The field reader of the book container. Every read raises EReadError when the stream
// cannot deliver it in full.

#include "bookshell/container/Stream.h"

#include <cstdint>
#include <string>

class TStreamer {
public:
    explicit TStreamer(TStream& stream) : Stream(&stream) {}

    int64_t GetSize() const { return Stream->GetSize(); }
    void SetPosition(int64_t position) { Stream->SetPosition(position); }
    uint8_t ReadByte();
    int32_t ReadInteger();
    double ReadDateTime();
    // An int32 length N, then N bytes; N <= 0 is the empty string. A length that reaches past
    // the end of the stream fails before anything is allocated.
    std::string ReadString();

private:
    TStream* Stream;  // held, not owned
};
