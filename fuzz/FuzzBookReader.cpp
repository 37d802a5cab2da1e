// Arbitrary bytes as a book: load, extract every entry by index and by name, ask for the home page.

#include "bookshell/container/BookReader.h"
#include "common/Errors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    TBookReader reader(1251);
    reader.LoadFromStream(stream);
    for (size_t i = 0; i < reader.Entries.size() && i < 4096; ++i) {
        TMemoryStream out;
        reader.ExtractAt(int(i), out);
        TMemoryStream byName;
        reader.ExtractEntry(reader.Entries[i].Name, byName);
    }
    try {
        reader.HomePageName();
    } catch (const EListError&) {
    }
    return 0;
}
