/*
 * Implements reading for files and memory buffers over a shared position, which each read advances
 * by the bytes it delivered. Reads are cut at the end of the data and report a short count;
 * ReadBuffer turns that into an exception.
 */
#include "bookshell/container/Stream.h"

#include "common/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

void TStream::ReadBuffer(void* buffer, size_t count) {
    if (Read(buffer, count) != count) throw EReadError();
}

TFileStream::TFileStream(const std::string& fileName) {
    Handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Opening a directory for reading can succeed, hence the file type test. The handle is closed
    // by hand because a throwing constructor runs no destructor.
    if (Handle < 0 || ::fstat(Handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (Handle >= 0) ::close(Handle);
        throw Exception("Cannot open file " + fileName);
    }
    Size = info.st_size;
}

TFileStream::~TFileStream() { ::close(Handle); }

size_t TFileStream::Read(void* buffer, size_t count) {
    if (Position < 0 || Position >= Size) return 0;
    count = size_t(std::min<int64_t>(int64_t(count), Size - Position));
    size_t done = 0;
    // pread may deliver less than asked, so it repeats until done, end of file or an error other
    // than an interruption.
    while (done < count) {
        ssize_t n = ::pread(Handle, static_cast<char*>(buffer) + done, count - done, Position + int64_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    Position += int64_t(done);
    return done;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
    if (Position < 0 || Position >= GetSize()) return 0;
    count = size_t(std::min<int64_t>(int64_t(count), GetSize() - Position));
    if (count) std::memcpy(buffer, Data.data() + Position, count);
    Position += int64_t(count);
    return count;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    if (Position < 0) return 0;
    // Writing 2 bytes at position 10 of a 4-byte stream grows it to 12, with zeros in the gap.
    if (size_t(Position) + count > Data.size()) Data.resize(size_t(Position) + count);
    if (count) std::memcpy(Data.data() + Position, buffer, count);
    Position += int64_t(count);
    return count;
}

void TMemoryStream::SetSize(size_t size) {
    Data.resize(size);
    if (Position > int64_t(size)) Position = int64_t(size);
}
