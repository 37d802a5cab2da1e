/*
 * Takes a container test from contents to result in a few calls: BookWith writes entries into book
 * bytes, LoadBytes reads such bytes into a TLoadedBook, and Extract fetches one entry from it.
 */
#pragma once
// Small books for the container tests, made with the writer or by hand.

#include "bookshell/container/BookReader.h"
#include "bookshell/container/BookWriter.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Members are destroyed in reverse order, so Reader goes before the Stream it was loaded from.
// Reader is set even when Valid is false, which lets tests inspect a partial load.
struct TLoadedBook {
    std::unique_ptr<TMemoryStream> Stream;
    std::unique_ptr<TBookReader> Reader;
    bool Valid = false;
};

inline TLoadedBook LoadBytes(const std::string& bytes, int codePage = 1252) {
    TLoadedBook book;
    book.Stream = std::make_unique<TMemoryStream>(bytes);
    book.Reader = std::make_unique<TBookReader>(codePage);
    book.Valid = book.Reader->LoadFromStream(*book.Stream);
    return book;
}

inline std::string BookWith(const std::vector<std::pair<std::string, std::string>>& entries,
                            TBookLayout layout = {}, std::string_view image = {}) {
    TBookWriter writer;
    writer.Header = std::move(layout);
    for (const auto& [name, content] : entries) writer.AddEntry(name, MakeBlob(content));
    return writer.ToBytes(image);
}

inline std::string Extract(TLoadedBook& book, std::string_view name, bool* ok = nullptr) {
    TMemoryStream out;
    bool result = book.Reader->ExtractEntry(name, out);
    if (ok) *ok = result;
    return std::string(out.View());
}
