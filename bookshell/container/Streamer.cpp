/*
 * Decodes the container's little-endian fields one after another from the stream's current
 * position, so calls must follow the order in which the fields were written.
 */
#include "bookshell/container/Streamer.h"

#include "common/LittleEndian.h"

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
    return int32_t(LoadLE32(bytes));
}

double TStreamer::ReadDateTime() {
    uint8_t bytes[8];
    Stream->ReadBuffer(bytes, 8);
    return LoadLEDouble(bytes);
}

std::string TStreamer::ReadString() {
    int32_t length = ReadInteger();
    if (length <= 0) return {};
    // With 10 bytes left, a length of 10 passes and 11 raises.
    if (length > Stream->GetSize() - Stream->GetPosition()) throw EReadError();
    std::string text(size_t(length), '\0');
    Stream->ReadBuffer(text.data(), text.size());
    return text;
}
