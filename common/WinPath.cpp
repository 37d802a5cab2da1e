#include "common/WinPath.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdint>
#include <memory>

namespace {

locale_t UnicodeLocale() {
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return unicode;
}

// One code point from UTF-8; an invalid sequence yields its first byte, marked by the high bit
// pattern 0x80000000 so it can equal nothing but the same byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char lead = s[i];
    size_t len = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (len == 1) return s[i++];
    if (len == 0 || i + len > s.size()) return 0x80000000u | s[i++];
    uint32_t cp = len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < len; ++k) {
        unsigned char c = s[i + k];
        if (c >> 6 != 2) return 0x80000000u | s[i++];
        cp = cp << 6 | (c & 0x3F);
    }
    i += len;
    return cp;
}

uint32_t FoldCodePoint(uint32_t cp) {
    if (cp & 0x80000000u) return cp;
    if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp;
    locale_t unicode = UnicodeLocale();
    return unicode ? uint32_t(towupper_l(wint_t(cp), unicode)) : cp;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of dir that stands for name: the exact one, else the byte-wise smallest case-blind one.
std::optional<std::string> MatchEntry(const std::string& dir, const std::string& name) {
    if (Exists(dir + name)) return name;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.c_str()), closedir);
    if (!handle) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(handle.get())) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    return best;
}

}  // namespace

std::string ExecutableFolder() {
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || size_t(n) >= buffer.size()) return "./";
    buffer.resize(size_t(n));
    return buffer.substr(0, buffer.rfind('/') + 1);
}

std::vector<std::string> SplitWinPath(std::string_view path) {
    path = path.substr(0, path.find('\0'));
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string_view ExtractWinFileName(std::string_view path) {
    size_t cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCodePoint(NextCodePoint(a, i)) != FoldCodePoint(NextCodePoint(b, j))) return false;
    return i == a.size() && j == b.size();
}

namespace {

// The folder above base (which ends in '/'), taken from its text: the folders paths are resolved
// in (the current directory, the program folder) are physical paths, where that is where ".." leads.
std::string ParentFolder(const std::string& base) {
    if (base == "/") return base;
    size_t cut = base.rfind('/', base.size() - 2);
    std::string_view last = std::string_view(base).substr(cut == std::string::npos ? 0 : cut + 1);
    if (cut == std::string::npos || last == "../" || last == "./") return base + "../";
    return base.substr(0, cut + 1);
}

}  // namespace

std::optional<std::string> ResolveWinPath(const std::string& folder, std::string_view path, TParentParts parents) {
    std::string base = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    std::vector<std::string> resolved;
    // Parts from this index on did not match anything; they are kept as given.
    size_t firstMissing = SIZE_MAX;
    for (std::string& part : SplitWinPath(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (resolved.empty()) {
                // Climbing out of the program folder is never what a project path means.
                if (parents == TParentParts::Refuse) return std::nullopt;
                base = ParentFolder(base);
                continue;
            }
            resolved.pop_back();
            if (firstMissing >= resolved.size()) firstMissing = SIZE_MAX;
            continue;
        }
        if (firstMissing == SIZE_MAX) {
            std::string dir = base;
            for (const std::string& p : resolved) dir += p + '/';
            if (auto match = MatchEntry(dir, part)) {
                resolved.push_back(*match);
                continue;
            }
            firstMissing = resolved.size();
        }
        resolved.push_back(std::move(part));
    }
    std::string result = base;
    for (size_t k = 0; k < resolved.size(); ++k) result += (k ? "/" : "") + resolved[k];
    return result;
}

TProgramFolder::TProgramFolder(std::string folder) : Folder(std::move(folder)) {
    if (Folder.empty() || Folder.back() != '/') Folder += '/';
}

TProgramFolder TProgramFolder::OfExecutable() { return TProgramFolder(ExecutableFolder()); }

bool TProgramFolder::Exists(std::string_view winPath) const {
    auto path = Resolve(winPath);
    struct stat st;
    return path && stat(path->c_str(), &st) == 0;
}
