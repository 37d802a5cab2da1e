#pragma once
// The bytes of a page file, read front to back through a fixed buffer; a file is never read
// into memory whole. Bytes already in memory are read the same way, without a copy. What the
// bytes mean is TStreamDecoder's business (pageplayer/core/ComponentStream.h).

#include "common/Errors.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPageInput {
public:
    explicit TPageInput(std::string_view bytes);
    ~TPageInput();
    TPageInput(const TPageInput&) = delete;
    TPageInput& operator=(const TPageInput&) = delete;

    // nullptr when the file cannot be opened for reading.
    static std::unique_ptr<TPageInput> OpenFile(const std::string& fileName);

    uint64_t Offset() const { return Position; }
    uint64_t Remaining() const { return Size > Position ? Size - Position : 0; }
    // Any position may be set; reads beyond the end fail.
    void Seek(uint64_t position) { Position = position; }

    // The next count bytes where the buffer holds them whole, else nullptr; the position stays.
    const uint8_t* Contiguous(size_t count) const {
        uint64_t offset = Position - DataStart;
        if (Position < DataStart || offset > DataLength || DataLength - offset < count)
            return nullptr;
        return Data + offset;
    }
    // Moves past bytes that Contiguous gave.
    void Skip(size_t count) { Position += count; }

    // Each raises EReadError ("Stream read error") when the bytes run out.
    void Read(void* buffer, size_t count) {
        if (const uint8_t* bytes = Contiguous(count)) {
            std::memcpy(buffer, bytes, count);
            Position += count;
            return;
        }
        ReadBeyondBuffer(buffer, count);
    }
    uint8_t Byte() {
        uint8_t b = Peek();
        ++Position;
        return b;
    }
    uint8_t Peek() {
        if (const uint8_t* bytes = Contiguous(1))
            return *bytes;
        if (!Fill())
            throw EReadError();
        return Data[Position - DataStart];
    }
    // As many of count bytes as there are; never fails.
    size_t ReadUpTo(void* buffer, size_t count);

private:
    TPageInput(int handle, uint64_t size);
    // Makes the buffer hold the byte at Position; false at the end.
    bool Fill();
    void ReadBeyondBuffer(void* buffer, size_t count);

    int Handle = -1;
    uint64_t Size = 0;
    uint64_t Position = 0;
    const uint8_t* Data = nullptr;      // the buffered bytes, starting at DataStart
    uint64_t DataStart = 0;
    size_t DataLength = 0;
    std::vector<uint8_t> Buffer;
};
