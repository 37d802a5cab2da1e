/*
 * Splits an entry name into path components and writes data to that path below a folder.
 * EntryPathComponents refuses names by their text alone. WriteBelow then walks the components from
 * one open folder handle to the next, so each step is resolved against the folder just opened and
 * not from a full path. Both report failure as text, and WriteBelow needs at least one component.
 */
#include "bookshell/tools/BookExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::vector<std::string> EntryPathComponents(std::string_view name, std::string& why) {
    auto refuse = [&why](const char* reason) {
        why = reason;
        return std::vector<std::string>{};
    };
    // WriteBelow passes c_str() to the system, which would cut the name at a NUL.
    if (name.find('\0') != std::string_view::npos) return refuse("name holds a NUL");
    if (name.find('\\') != std::string_view::npos) return refuse("name holds a backslash");
    std::string_view rest = name;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // Tested after the leading slashes are gone, so /C:/x is refused too.
    if (rest.size() >= 2 && rest[1] == ':') return refuse("name starts with a drive");
    // The split below drops empty parts, so docs/ would otherwise become a file named docs.
    if (!name.empty() && name.back() == '/') return refuse("name names a folder");
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") return refuse("name reaches above the folder");
        // /a//./b gives a and b.
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (parts.empty()) return refuse("name names no file");
    return parts;
}

namespace {

class TFd {
public:
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd() { if (Fd >= 0) ::close(Fd); }
    // A copy would close the same descriptor twice.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return Fd; }
    void Reset(int fd) {
        if (Fd >= 0) ::close(Fd);
        Fd = fd;
    }

private:
    int Fd;
};

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string WriteBelow(const std::string& root, const std::vector<std::string>& components, std::string_view data) {
    TFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return Errno(root);
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const char* part = components[i].c_str();
        // An existing name is fine here, since earlier entries may share the folder; the openat
        // below fails if it is not a folder.
        if (::mkdirat(dir.Get(), part, 0755) != 0 && errno != EEXIST) return Errno(components[i]);
        // O_NOFOLLOW: a planted symbolic link must not lead the write elsewhere.
        const int next = ::openat(dir.Get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return Errno(components[i]);
        dir.Reset(next);
    }
    TFd file(::openat(dir.Get(), components.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0644));
    if (file.Get() < 0) return Errno(components.back());
    size_t done = 0;
    // write may take only part of the data or be interrupted by a signal, so the loop goes on from
    // done.
    while (done < data.size()) {
        const ssize_t n = ::write(file.Get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Errno(components.back());
        done += size_t(n);
    }
    return {};
}
