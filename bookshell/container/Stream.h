#pragma once
// Seekable byte streams: the book file and the memory buffers that entries inflate into.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;
    virtual int64_t GetSize() const = 0;
    int64_t GetPosition() const { return Position; }
    // Any position may be set; reads outside [0, size) deliver nothing.
    void SetPosition(int64_t position) { Position = position; }
    // Reads up to count bytes at the position and advances past them; returns how many.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, size_t count);

protected:
    int64_t Position = 0;
};

// A read-only file; reads use pread, so the descriptor's own offset is never shared.
class TFileStream : public TStream {
public:
    // Raises Exception("Cannot open file <name>") when the file cannot be opened for reading.
    explicit TFileStream(const std::string& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t GetSize() const override { return Size; }
    size_t Read(void* buffer, size_t count) override;

private:
    int Handle = -1;
    int64_t Size = 0;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string_view bytes) : Data(bytes.begin(), bytes.end()) {}

    int64_t GetSize() const override { return int64_t(Data.size()); }
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count);
    // New bytes are zero; a position beyond the new size moves to the new end.
    void SetSize(size_t size);

    uint8_t* Memory() { return Data.data(); }
    const uint8_t* Memory() const { return Data.data(); }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data.data()), Data.size()}; }

private:
    std::vector<uint8_t> Data;
};
