/*
 * Gives page bytes from memory or from a file through one window of data, which Data, DataStart
 * and DataLength describe. Fill moves that window when Position lies outside it, and ReadUpTo
 * copies from it piece by piece, so the same reading loop serves both sources.
 */
#include "pageplayer/core/PageInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr size_t BufferSize = 64 * 1024;
}

TPageInput::TPageInput(std::string_view bytes)
    : Size(bytes.size()), Data(reinterpret_cast<const uint8_t*>(bytes.data())), DataLength(bytes.size()) {}

// Takes over the handle; the destructor closes it.
TPageInput::TPageInput(int handle, uint64_t size) : Handle(handle), Size(size), Buffer(BufferSize) {
    Data = Buffer.data();
}

TPageInput::~TPageInput() {
    if (Handle >= 0)
        ::close(Handle);
}

std::unique_ptr<TPageInput> TPageInput::OpenFile(const std::string& fileName) {
    // Non-blocking, so that a pipe or device named as a page cannot stall the opening.
    int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return nullptr;
    }
    return std::unique_ptr<TPageInput>(new TPageInput(handle, uint64_t(info.st_size)));
}

bool TPageInput::Fill() {
    if (Position >= DataStart && Position < DataStart + DataLength)
        return true;
    // Memory has no handle and nothing to refill: its window is the whole input.
    if (Handle < 0 || Position >= Size)
        return false;
    ssize_t got;
    do
        got = ::pread(Handle, Buffer.data(), Buffer.size(), off_t(Position));
    while (got < 0 && errno == EINTR);
    // A file shortened since it was opened ends here, before Size is reached.
    if (got <= 0)
        return false;
    DataStart = Position;
    DataLength = size_t(got);
    return true;
}

size_t TPageInput::ReadUpTo(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && Fill()) {
        size_t offset = size_t(Position - DataStart);
        // With 36 bytes left in the window, a read of 100 takes those 36, refills and takes 64
        // more.
        size_t n = std::min(count - done, DataLength - offset);
        std::memcpy(out + done, Data + offset, n);
        done += n;
        Position += n;
    }
    return done;
}

void TPageInput::ReadBeyondBuffer(void* buffer, size_t count) {
    if (ReadUpTo(buffer, count) != count)
        throw EReadError();
}
