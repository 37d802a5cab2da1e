#pragma once
// The bytes of a page file, read front to back through a fixed buffer; a file is never read
// into memory whole.

#include "common/Errors.h"

#include <cstdint>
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

    uint64_t Remaining() const { return Size > Position ? Size - Position : 0; }
    // Any position may be set; reads beyond the end fail.
    void Seek(uint64_t position) { Position = position; }

    // Each raises EReadError ("Stream read error") when the bytes run out.
    void Read(void* buffer, size_t count);
    uint8_t Byte() { uint8_t b; Read(&b, 1); return b; }
    uint8_t Peek();
    uint16_t UInt16();
    uint32_t UInt32();
    uint64_t UInt64();
    size_t ReadUpTo(void* buffer, size_t count);

private:
    TPageInput(int handle, uint64_t size);
    // Makes the buffer hold the byte at Position; false at the end.
    bool Fill();

    int Handle = -1;
    uint64_t Size = 0;
    uint64_t Position = 0;
    const uint8_t* Data = nullptr;      // the buffered bytes, starting at DataStart
    uint64_t DataStart = 0;
    size_t DataLength = 0;
    std::vector<uint8_t> Buffer;
};
