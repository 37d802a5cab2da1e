/*
 * Collects a folder's files, picks the home page among them and compresses them into a book
 * writer. The position in the list from CollectSite ties the steps together: ChooseHomePage
 * returns such a position and CompressSite adds entries in the same order, so the list must stay
 * unchanged in between. CompressSite holds the compressed blobs in memory until its threads are
 * done, and adds none if one fails.
 */
#include "bookshell/tools/BookPack.h"

#include "common/CodePage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

std::vector<TPackFile> CollectSite(const fs::path& folder, int codePage) {
    if (!fs::is_directory(folder)) throw std::runtime_error("not a folder: " + folder.string());
    std::vector<TPackFile> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        TPackFile f;
        f.Path = it->path();
        f.Size = it->file_size();
        if (!FromUtf8("/" + it->path().lexically_relative(folder).generic_string(), codePage, f.Name))
            throw std::runtime_error("code page " + std::to_string(codePage) + " cannot hold the name " +
                                     f.Path.string());
        files.push_back(std::move(f));
    }
    // Directory order is unspecified; sorting by name gives the same entry order on each run.
    std::sort(files.begin(), files.end(), [](const TPackFile& a, const TPackFile& b) { return a.Name < b.Name; });
    return files;
}

int32_t ChooseHomePage(const std::vector<TPackFile>& files, const std::string& home, int codePage) {
    const TCaseFold& fold = TCaseFold::ForCodePage(codePage);
    auto find = [&](const std::string& name) {
        for (size_t i = 0; i < files.size(); ++i)
            if (fold.Equal(files[i].Name, name)) return int32_t(i);
        return int32_t(-1);
    };
    if (!home.empty()) {
        std::string name;
        FromUtf8(home.front() == '/' ? home : "/" + home, codePage, name);
        const int32_t index = find(name);
        if (index < 0) throw std::runtime_error("no entry " + home + " for the home page");
        return index;
    }
    return find("/index.html");
}

namespace {

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
}

}  // namespace

void CompressSite(const std::vector<TPackFile>& files, TBookWriter& writer, unsigned jobs,
                  const std::function<void(const TPackProgress&)>& progress) {
    // hardware_concurrency may return 0 when the number of cores is unknown.
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    // At most one thread per file, but one even for an empty list: 8 jobs and 3 files give 3
    // threads.
    jobs = unsigned(std::min<size_t>(jobs, std::max<size_t>(files.size(), 1)));
    std::vector<std::string> blobs(files.size());
    std::atomic<size_t> next{0}, filesDone{0};
    std::atomic<uint64_t> bytesDone{0};
    std::mutex lock;
    std::condition_variable finished;
    std::exception_ptr failure;
    size_t running = jobs;
    uint64_t bytesTotal = 0;
    for (const TPackFile& f : files) bytesTotal += f.Size;

    auto work = [&] {
        try {
            // fetch_add hands each index to one thread, so the writes to blobs need no lock.
            for (size_t i; (i = next.fetch_add(1)) < files.size();) {
                blobs[i] = MakeBlob(ReadWhole(files[i].Path));
                bytesDone += files[i].Size;
                ++filesDone;
            }
        } catch (...) {
            std::lock_guard guard(lock);
            if (!failure) failure = std::current_exception();
            // Further indexes are now past the end, so the other threads stop after the file in
            // hand. Only the first exception is kept.
            next = files.size();
        }
        // Reached after a failure too; otherwise running would never get to 0 and the wait below
        // would not end.
        std::lock_guard guard(lock);
        if (--running == 0) finished.notify_all();
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work);
    {
        std::unique_lock guard(lock);
        // Wakes every 100 ms to report while threads still run. The lock is held during progress,
        // so a thread that ends meanwhile waits for it to return.
        while (!finished.wait_for(guard, std::chrono::milliseconds(100), [&] { return running == 0; }))
            if (progress) progress({filesDone, files.size(), bytesDone, bytesTotal});
    }
    // Join before rethrowing: destroying a thread that is still joinable terminates the program.
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    if (progress) progress({files.size(), files.size(), bytesTotal, bytesTotal});
    for (size_t i = 0; i < files.size(); ++i) writer.AddEntry(files[i].Name, std::move(blobs[i]));
}
