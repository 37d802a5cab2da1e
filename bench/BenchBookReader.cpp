// The container reader: loading a large directory, extracting a page against bare zlib, and
// look-up in a large book against a small one.

#include "bench/BenchRatios.h"
#include "bookshell/container/BookReader.h"
#include "bookshell/container/BookWriter.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

// Names of one length in both books, so the big one pays for its size and not for longer names.
std::string EntryName(int i) {
    // Six padded digits keep a name at 36 characters for indexes up to 999999, so it fits the
    // 64-byte buffer with its terminator.
    char name[64];
    std::snprintf(name, sizeof name, "/chapter%06d.files/image%06d.gif", i, i);
    return name;
}

// The entries share one tiny blob, so the book's size comes from its directory and names rather
// than from page data.
std::string BookOf(int entries) {
    TBookWriter writer;
    const std::string blob = MakeBlob("x");
    for (int i = 0; i < entries; ++i) writer.AddEntry(EntryName(i), blob);
    return writer.ToBytes();
}

void BM_LoadFromStream_100000(benchmark::State& state) {
    const std::string bytes = BookOf(100000);
    for (auto _ : state) {
        TMemoryStream stream(bytes);
        // Loading appends to the reader's tables without emptying them, so each iteration needs a
        // new reader; making and destroying it is part of the measured time.
        TBookReader reader(1252);
        benchmark::DoNotOptimize(reader.LoadFromStream(stream));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LoadFromStream_100000)->Unit(benchmark::kMillisecond);

// A 64 KiB page of varied HTML, so inflation does real work.
std::string Page64k() {
    // The fixed seed gives the same page on every run, so timings stay comparable.
    std::mt19937 random(1);
    const char* words[] = {"<p>", "</p>", "the", "book", "page", "<a href=\"chapter2.htm\">", "</a>", "picture",
                           "<img src=\"image001.gif\">", "reader", "виде", "and", "of", "\n"};
    std::string page = "<html><head><title>Page</title></head><body>";
    while (page.size() < 65536 - 20) {
        page += words[random() % 14];
        page += ' ';
        page += std::to_string(random() % 1000);
    }
    // The loop leaves at least 65516 bytes. Resizing to 65522 cuts the surplus, or pads with at
    // most 6 zero bytes, and the 14-byte closing tags bring the page to exactly 65536, the figure
    // both benchmarks report as bytes processed.
    page.resize(65536 - 14);
    return page + "</body></html>";
}

// Member order matters here: Blob is built from Page, and Reader keeps a pointer to *Stream, so
// Stream is declared first and destroyed after it.
struct TPageBook {
    std::string Page = Page64k();
    std::string Blob = MakeBlob(Page);
    std::string Path;
    std::unique_ptr<TFileStream> Stream;
    TBookReader Reader{1252};

    TPageBook() {
        TBookWriter writer;
        for (int i = 0; i < 10; ++i) writer.AddEntry("/other" + std::to_string(i) + ".htm", MakeBlob("x"));
        writer.AddEntry("/page.htm", Blob);
        char path[] = "/tmp/bench-book-XXXXXX";
        const int fd = mkstemp(path);
        const std::string bytes = writer.ToBytes();
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        close(fd);
        Path = path;
        Stream = std::make_unique<TFileStream>(Path);
        Reader.LoadFromStream(*Stream);
    }
    ~TPageBook() { unlink(Path.c_str()); }
};

// Built on first use and shared, so extraction and bare zlib inflate the very same blob.
TPageBook& PageBook() {
    static TPageBook book;
    return book;
}

void BM_ExtractEntry_64KiB(benchmark::State& state) {
    TPageBook& book = PageBook();
    for (auto _ : state) {
        TMemoryStream out;
        // The entry was added in lower case, so asking in capitals makes case folding part of the
        // timed look-up.
        if (!book.Reader.ExtractEntry("/PAGE.HTM", out)) state.SkipWithError("extract failed");
        benchmark::DoNotOptimize(out.Memory());
    }
    state.SetBytesProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_ExtractEntry_64KiB);

void BM_Uncompress_64KiB(benchmark::State& state) {
    TPageBook& book = PageBook();
    const std::string& blob = book.Blob;
    std::vector<Bytef> out(65536);
    for (auto _ : state) {
        // uncompress overwrites the length with the size it produced, so the capacity is set again
        // before each call.
        uLongf length = out.size();
        // The first 8 bytes are the stored length and the inflated size, which the reader consumes
        // itself; the zlib stream starts after them.
        uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(blob.data() + 8), uLong(blob.size() - 8));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_Uncompress_64KiB);

// Looks up 4096 names drawn at random from the book, with their letters in the other case.
// The asked names lie back to back, so the harness adds no cache misses of its own.
void Lookup(benchmark::State& state, int entries) {
    const std::string bytes = BookOf(entries);
    TMemoryStream stream(bytes);
    TBookReader reader(1252);
    reader.LoadFromStream(stream);
    std::string text;
    std::vector<std::pair<size_t, size_t>> spans;
    std::mt19937 random(3);
    for (int i = 0; i < 4096; ++i) {
        std::string name = EntryName(int(random() % unsigned(entries)));
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        // Offsets are kept because text may reallocate while it grows; views are taken only once
        // it is complete.
        spans.emplace_back(text.size(), name.size());
        text += name;
    }
    std::vector<std::string_view> asked;
    for (auto [at, length] : spans) asked.emplace_back(text.data() + at, length);
    size_t i = 0;
    // The mask wraps the counter round the 4096 names, which works because 4096 is a power of two.
    for (auto _ : state) benchmark::DoNotOptimize(reader.FindEntry(asked[i++ & 4095]));
}
void BM_Lookup_100000(benchmark::State& state) { Lookup(state, 100000); }
void BM_Lookup_10(benchmark::State& state) { Lookup(state, 10); }
BENCHMARK(BM_Lookup_100000);
BENCHMARK(BM_Lookup_10);

}  // namespace

// Extraction may take 1.10 times bare zlib, and the large book twice the small one. A missed goal
// is only printed, and the exit code stays 0.
int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_ExtractEntry_64KiB", "BM_Uncompress_64KiB", 1.10},
                          {"BM_Lookup_100000", "BM_Lookup_10", 2.0}});
}
