// Arbitrary bytes as a page file, read into a fresh page window with the player's classes.

#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterPlayerClasses(), true);
    (void)registered;
    TOutputForm window(nullptr);
    try {
        ReadPageBytes(std::string_view(reinterpret_cast<const char*>(data), size), &window);
    } catch (const Exception&) {
        // Every fault is one of the reader's messages; the window may hold part of the page.
    }
    return 0;
}
