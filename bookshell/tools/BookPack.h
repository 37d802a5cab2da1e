#pragma once
// Packing a folder into a book: entry names, home page choice, parallel compression.

#include "bookshell/container/BookWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TPackFile {
    std::filesystem::path Path;
    std::string Name;  // "/" + path below the folder with "/" separators, in the book's code page
    uint64_t Size = 0;
};

// Every regular file below folder, sorted by entry name. Folder links are not followed.
std::vector<TPackFile> CollectSite(const std::filesystem::path& folder, int codePage);

// The home page index: the entry named home (case-blind, "/" added when missing), else
// /index.html when present, else -1 (entry 0). Raises std::runtime_error for a missing home.
int32_t ChooseHomePage(const std::vector<TPackFile>& files, const std::string& home, int codePage);

struct TPackProgress {
    size_t FilesDone, FilesTotal;
    uint64_t BytesDone, BytesTotal;
};

// Compresses every file on `jobs` threads (0: one per core) and adds them to writer in order.
// progress, when set, is called from the calling thread now and then, and once at the end.
void CompressSite(const std::vector<TPackFile>& files, TBookWriter& writer, unsigned jobs,
                  const std::function<void(const TPackProgress&)>& progress);
