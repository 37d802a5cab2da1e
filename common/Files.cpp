/*
 * Reads whole regular files and replaces files by way of a temporary neighbour. Reading reports
 * failure through nullopt and an optional reason, while writing throws.
 */
#include "common/Files.h"

#include "common/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

std::optional<std::string> ReadRegularFile(const std::string& fileName, uint64_t maxSize, std::string* why) {
    const auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why)
            *why = "Cannot open file " + fileName + ": " + reason;
        return std::nullopt;
    };
    const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return fail(std::strerror(errno));
    struct stat info {};
    std::optional<std::string> bytes;
    // Asks about the open handle rather than the name, so the file checked is the one read even if
    // the name is reused meanwhile.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail("not a regular file");
    } else if (uint64_t(info.st_size) > maxSize) {
        fail("file too large");
    } else {
        bytes.emplace(size_t(info.st_size), '\0');
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(handle, bytes->data() + done, bytes->size() - done);
            // A signal arrived before any data, so the same read is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += size_t(got);
        }
        // Cuts off the zero filling that no read has replaced.
        bytes->resize(done);
    }
    ::close(handle);
    return bytes;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ReplaceFile(const std::string& fileName, const std::string& bytes) {
    // The same directory means the same file system, which rename needs to swap the file in one
    // step.
    const std::string temporary = fileName + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so the test below also catches a write that fails only now.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw Exception("Cannot create file " + fileName);
        }
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        // Saved first, because remove may overwrite errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw Exception("Cannot create file " + fileName + ": " + std::strerror(error));
    }
}
