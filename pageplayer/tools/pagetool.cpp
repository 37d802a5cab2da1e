// pagetool: make page files from their text form, show page files as text, check pages.

#include "common/CodePage.h"
#include "pageplayer/tools/PageCheck.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/TextCodePage.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Wrong command line: exit status 2.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using TArgs = std::vector<std::string>;

// Options of one command: "--name value" pairs, flags, and the rest in order.
struct TOptions {
    std::vector<std::string> Positional;
    std::vector<std::pair<std::string, std::string>> Values;

    TOptions(const TArgs& args, std::initializer_list<const char*> withValue) {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            bool takesValue = false;
            for (const char* name : withValue) takesValue = takesValue || a == name;
            if (takesValue) {
                if (i + 1 >= args.size()) throw TUsageError(a + " needs a value");
                Values.emplace_back(a, args[++i]);
            } else if (a.size() > 1 && a[0] == '-') {
                throw TUsageError("unknown option " + a);
            } else {
                Positional.push_back(a);
            }
        }
    }
    std::optional<std::string> Get(const std::string& name) const {
        std::optional<std::string> found;
        for (const auto& [key, value] : Values)
            if (key == name) found = value;
        return found;
    }
    int CodePage() const {
        auto text = Get("--codepage");
        if (!text) return 1251;
        int value = 0;
        auto r = std::from_chars(text->data(), text->data() + text->size(), value);
        if (r.ec != std::errc() || r.ptr != text->data() + text->size() || value <= 0)
            throw TUsageError("--codepage takes a code page number, not '" + *text + "'");
        return value;
    }
};

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Exception("Cannot open file " + name);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Exception("Stream read error: " + name);
    return bytes;
}

// Written beside the target and renamed, so a failed run never leaves half a file.
void WriteFile(const std::string& name, const std::string& bytes) {
    std::string temporary = name + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw Exception("Cannot create file " + name);
        }
    }
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        int error = errno;
        std::remove(temporary.c_str());
        throw Exception("Cannot create file " + name + ": " + std::strerror(error));
    }
}

const char* const CompileHelp =
    "usage: pagetool compile IN.txt -o OUT.fpg [--name RESNAME] [--codepage N]\n"
    "Compiles the text form of a page into a page file: a resource header named RESNAME (default: the\n"
    "root object's class name in capitals) and the component stream.\n"
    "  --codepage N   code page of the stored texts (default 1251)\n"
    "\n"
    "The text form:\n"
    "  object|inherited|inline [Name: ]Class [[position]]   ...properties, child objects...   end\n"
    "  Name.Path = value       integer ($hex), float (suffix s single, d date, c currency as its\n"
    "                          stored number), 'text'#13#10'more' + 'joined', Ident, False, True,\n"
    "                          nil, Null, [set, elements], (list values), <item [n] Prop = v end>,\n"
    "                          {hex bytes}.   // starts a comment.\n"
    "Text between quotes is UTF-8 and is stored in the code page; #nnn is the stored byte. Integers\n"
    "take the smallest type and strings the short form up to 255 bytes. Other stored forms, as\n"
    "decompile writes them: Int8(n) Int16(n) Int32(n), LString('..'), WString('..') (codes are then\n"
    "UTF-16 units), Ident('..'), Extended({..}) Single({..}) Date({..}), 'quoted names', and\n"
    "\"prefix $Fn\" after a header.\n";

const char* const DecompileHelp =
    "usage: pagetool decompile IN.fpg [--codepage N]\n"
    "Writes the page file as its text form to standard output; texts in code page N (default 1251)\n"
    "are shown as UTF-8. Compiling that text with the same code page gives back the same bytes;\n"
    "notes on standard error name what the text cannot carry (a resource name that compile would not\n"
    "derive, other header fields, bytes after the page).\n";

int RunCompile(const TArgs& args) {
    TOptions options(args, {"-o", "--name", "--codepage"});
    if (options.Positional.size() != 1) throw TUsageError("compile takes one input file");
    auto output = options.Get("-o");
    if (!output) throw TUsageError("compile needs -o OUT.fpg");
    TCompileOptions compile;
    compile.CodePage = options.CodePage();
    if (auto name = options.Get("--name")) {
        std::string bytes;
        TTextCodePage::Get(compile.CodePage);  // an unknown page fails here with its own message
        if (!FromUtf8(*name, compile.CodePage, bytes))
            throw Exception("code page " + std::to_string(compile.CodePage) + " cannot hold the resource name");
        compile.ResourceName = bytes;
    }
    const std::string& input = options.Positional[0];
    std::string page;
    try {
        page = CompilePageText(ReadFile(input), compile);
    } catch (const EPageTextError& e) {
        throw Exception(input + ": " + e.what());
    }
    WriteFile(*output, page);
    return 0;
}

int RunDecompile(const TArgs& args) {
    TOptions options(args, {"--codepage"});
    if (options.Positional.size() != 1) throw TUsageError("decompile takes one page file");
    int codePage = options.CodePage();
    const std::string& input = options.Positional[0];
    TDecompiled page;
    try {
        page = DecompilePageFile(ReadFile(input), codePage);
    } catch (const Exception& e) {
        throw Exception(input + ": " + e.what());
    }
    std::cout << page.Text << std::flush;
    const TPageFileHeader& h = page.Header;
    if (h.ResourceName != DeriveResourceName(page.RootClass)) {
        std::string name = ToUtf8(h.ResourceName, codePage);
        std::cerr << "pagetool: note: the resource name is " << name << ", not the derived "
                  << ToUtf8(DeriveResourceName(page.RootClass), codePage) << "; compile with --name " << name
                  << " to keep it\n";
    }
    if (h.MemoryFlags != ResourceMemoryFlags) {
        char text[80];
        std::snprintf(text, sizeof text, "the header's memory flags $%04X become $%04X when compiled", h.MemoryFlags,
                      ResourceMemoryFlags);
        std::cerr << "pagetool: note: " << text << "\n";
    }
    if (h.DataSize != page.StreamSize)
        std::cerr << "pagetool: note: the header's data size " << h.DataSize << " becomes the stream's size "
                  << page.StreamSize << " when compiled\n";
    if (page.TrailingBytes)
        std::cerr << "pagetool: note: " << page.TrailingBytes << " bytes after the page are not shown\n";
    return 0;
}

// --- check command (comes with the page reader) ---
// `pagetool check FILE.fpg | PROJECT_DIR` reads pages with the player's registry and needs Qt:
// declare its Run and Help here and give it a row in Commands; nothing else in this file changes.

struct TCommand {
    const char* Name;
    const char* Synopsis;
    const char* Help;
    int (*Run)(const TArgs& args);
};

const TCommand Commands[] = {
    {"compile", "compile IN.txt -o OUT.fpg [--name RESNAME] [--codepage N]", CompileHelp, RunCompile},
    {"decompile", "decompile IN.fpg [--codepage N]", DecompileHelp, RunDecompile},
    {"check", "check FILE.fpg | PROJECT_DIR", PageCheckHelp, RunPageCheck},
};

void PrintMainHelp(std::ostream& out) {
    out << "usage: pagetool COMMAND [ARGS]\n\n";
    for (const TCommand& c : Commands) out << "  " << c.Synopsis << "\n";
    out << "\n  --version   show the version\nEach command takes --help.\n";
}

}  // namespace

int main(int argc, char** argv) {
    TArgs args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintMainHelp(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        PrintMainHelp(std::cout);
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "pagetool " PAGETOOL_VERSION "\n";
        return 0;
    }
    for (const TCommand& command : Commands) {
        if (args[0] != command.Name) continue;
        TArgs rest(args.begin() + 1, args.end());
        for (const std::string& a : rest)
            if (a == "--help" || a == "-h") {
                std::cout << command.Help;
                return 0;
            }
        try {
            return command.Run(rest);
        } catch (const TUsageError& e) {
            std::cerr << "pagetool " << command.Name << ": " << e.what() << "\n" << command.Help;
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "pagetool: " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "pagetool: unknown command '" << args[0] << "'\n";
    PrintMainHelp(std::cerr);
    return 2;
}
