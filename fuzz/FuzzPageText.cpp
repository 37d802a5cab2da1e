// Arbitrary bytes as a page file to decompile, and as text to compile. Whatever decompiles must
// compile back to the same stream; whatever compiles must decompile and compile again unchanged.

#include "pageplayer/core/PageText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    TDecompiled page;
    bool decompiled = true;
    try {
        page = DecompilePageFile(bytes);
    } catch (const Exception&) {
        decompiled = false;
    }
    if (decompiled) {
        std::string stream(bytes.substr(page.Header.StreamOffset, page.StreamSize));
        if (CompileComponentText(page.Text) != stream) std::abort();
    }

    std::string stream;
    try {
        stream = CompileComponentText(bytes);
    } catch (const Exception&) {
        return 0;
    }
    std::string text = DecompileComponentStream(stream).Text;
    if (CompileComponentText(text) != stream) std::abort();
    return 0;
}
