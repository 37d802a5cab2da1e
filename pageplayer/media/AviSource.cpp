/*
 * Two sources of bytes behind one interface, a file read with pread and a string in memory, each
 * made by its own factory function. The offset comes with every call and no current position is
 * kept, so readers of one source don't disturb each other.
 */
#include "pageplayer/media/AviSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Owns the descriptor and closes it; Length is the size found at opening.
class TFileSource : public TByteSource {
public:
    TFileSource(int fd, int64_t size) : Fd(fd), Length(size) {}
    ~TFileSource() override { close(Fd); }
    int64_t Size() const override { return Length; }
    size_t ReadSome(int64_t offset, void* buffer, size_t count) override {
        if (offset < 0 || offset >= Length) return 0;
        auto* at = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t got = pread(Fd, at + done, count - done, offset + int64_t(done));
            // A signal or a short read is no end, so the loop goes on; end of file or an error
            // returns what has arrived, which ReadExact then sees as too little.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += size_t(got);
        }
        return done;
    }

private:
    int Fd;
    int64_t Length;
};

class TMemorySource : public TByteSource {
public:
    explicit TMemorySource(std::string bytes) : Bytes(std::move(bytes)) {}
    int64_t Size() const override { return int64_t(Bytes.size()); }
    size_t ReadSome(int64_t offset, void* buffer, size_t count) override {
        if (offset < 0 || uint64_t(offset) >= Bytes.size()) return 0;
        // Compares with what remains: of 10 bytes, 5 asked for at offset 7 give 3.
        const size_t n = std::min(count, Bytes.size() - size_t(offset));
        std::memcpy(buffer, Bytes.data() + offset, n);
        return n;
    }

private:
    std::string Bytes;
};

}  // namespace

std::unique_ptr<TByteSource> OpenFileSource(const std::string& path, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    // A directory also opens for reading, so the type is checked here. No TFileSource owns the
    // descriptor yet, hence the explicit close.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = "not a regular file";
        close(fd);
        return nullptr;
    }
    return std::make_unique<TFileSource>(fd, int64_t(info.st_size));
}

std::unique_ptr<TByteSource> MakeMemorySource(std::string bytes) {
    return std::make_unique<TMemorySource>(std::move(bytes));
}
