/*
 * Reads a regular file of limited size into memory, checking type and size on the open handle
 * before any byte is read.
 */
#include "common/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> ReadRegularFile(const std::string& fileName, uint64_t maxSize, std::string* why) {
    const auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why)
            *why = "Cannot open file " + fileName + ": " + reason;
        return std::nullopt;
    };
    // O_NONBLOCK keeps the open itself from waiting, as it would on a FIFO with no writer; the
    // type is checked only afterwards.
    const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return fail(std::strerror(errno));
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Only the reason is wanted here: bytes is still nullopt, and falling through lets the
        // handle be closed.
        fail("not a regular file");
    } else if (uint64_t(info.st_size) > maxSize) {
        fail("file too large");
    } else {
        bytes.emplace(size_t(info.st_size), '\0');
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(handle, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += size_t(got);
        }
        bytes->resize(done);
    }
    ::close(handle);
    return bytes;
}
