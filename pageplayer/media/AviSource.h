#pragma once
// The bytes of a film: a file read by position or a block of memory, shared by the header reader
// and by each stream's demuxer. Reads never move a shared position, so the video and the audio
// stream may read at the same time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual int64_t Size() const = 0;
    // Up to count bytes from offset; fewer only at the end or on a read error.
    virtual size_t ReadSome(int64_t offset, void* buffer, size_t count) = 0;
    bool ReadExact(int64_t offset, void* buffer, size_t count) { return ReadSome(offset, buffer, count) == count; }
};

// nullptr when the file cannot be opened for reading (or is not a regular file).
std::unique_ptr<TByteSource> OpenFileSource(const std::string& path, std::string* why = nullptr);
std::unique_ptr<TByteSource> MakeMemorySource(std::string bytes);
