#include "bookshell/container/Streamer.h"

#include "common/Errors.h"

#include <cstring>

uint8_t TStreamer::ReadByte() {
    uint8_t value;
    Stream->ReadBuffer(&value, 1);
    return value;
}

int32_t TStreamer::ReadInteger() {
    uint8_t bytes[4];
    Stream->ReadBuffer(bytes, 4);
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

double TStreamer::ReadDateTime() {
    uint8_t bytes[8];
    Stream->ReadBuffer(bytes, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string TStreamer::ReadString() {
    int32_t length = ReadInteger();
    if (length <= 0) return {};
    if (length > Stream->GetSize() - Stream->GetPosition()) throw EReadError();
    std::string text(size_t(length), '\0');
    Stream->ReadBuffer(text.data(), text.size());
    return text;
}
