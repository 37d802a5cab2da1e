// serve_host SITE_DIR BOOK_FILE: packs a site folder into a book file, then serves the book
// as booktool serve does (port 0: any free one; the URL goes to stdout) until SIGINT/SIGTERM.
// The whole-process side of bench/server_vs_nginx.sh.

#include "bookshell/container/BookReader.h"
#include "bookshell/container/BookWriter.h"
#include "bookshell/server/BookServe.h"
#include "common/Errors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void PackSite(const fs::path& site, const std::string& bookFile) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(site))
        if (item.is_regular_file()) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    TBookWriter writer;
    writer.Header.Title = "Benchmark site";
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = "/" + fs::relative(file, site).generic_string();
        if (name == "/index.html") writer.Header.HomePageIndex = int32_t(writer.EntryCount());
        writer.AddEntry(name, MakeBlob(content));
    }
    std::ofstream out(bookFile, std::ios::binary);
    writer.Write(out, 0);
    if (!out) throw Exception("Cannot write " + bookFile);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: serve_host SITE_DIR BOOK_FILE [PORT]\n";
        return 2;
    }
    try {
        PackSite(argv[1], argv[2]);
        TFileStream file(argv[2]);
        TBookReader reader;
        if (!reader.LoadFromStream(file)) throw Exception("Invalid eBook");
        return RunBookServer(reader, argc == 4 ? std::stoi(argv[3]) : 0, std::cout);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
