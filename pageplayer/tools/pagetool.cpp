// pagetool: make page files from their text form, show page files as text, check pages.

#include "common/CodePage.h"
#include "common/CommandLine.h"
#include "common/Files.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/TextCodePage.h"
#include "pageplayer/tools/FilmTool.h"
#include "pageplayer/tools/PageCheck.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int DefaultCodePage = 1251;

// Reads page texts and page files alike, so it opens them in binary mode: line ends and zero bytes
// arrive unchanged.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Exception("Cannot open file " + name);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators stop at a read error just as they do at the end of the file; only bad() tells
    // a cut-short read from a complete one.
    if (in.bad()) throw Exception("Stream read error: " + name);
    return bytes;
}

// MainHelp cuts the command's line for the general help out of the first line here, so that line
// has to keep its "usage: pagetool " start and end with a newline.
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

struct TCompileArgs {
    std::string Input, Output;
    // Empty when --name is not given, and then compile derives the name from the root object's
    // class.
    std::optional<std::string> Name;
    int CodePage = DefaultCodePage;
};

// Converts the name, compiles in memory and writes last. Failures leave as exceptions, which main
// turns into a message and an exit status.
int RunCompile(const TCompileArgs& args) {
    TCompileOptions compile;
    compile.CodePage = args.CodePage;
    if (args.Name) {
        std::string bytes;
        TTextCodePage::Get(compile.CodePage);  // an unknown page fails here with its own message
        // The command line is taken as UTF-8, but the header stores bytes of the page's code page,
        // so a name with a character outside that page is refused.
        if (!FromUtf8(*args.Name, compile.CodePage, bytes))
            throw Exception("code page " + std::to_string(compile.CodePage) + " cannot hold the resource name");
        compile.ResourceName = bytes;
    }
    const std::string& input = args.Input;
    std::string page;
    try {
        // A failed ReadFile already names the file and passes by the handler below, which adds the
        // input name only to errors in the text itself.
        page = CompilePageText(ReadFile(input), compile);
    } catch (const EPageTextError& e) {
        throw Exception(input + ": " + e.what());
    }
    // Reached only after the whole page has compiled, so a text with errors leaves an existing
    // output file as it was.
    ReplaceFile(args.Output, page);
    return 0;
}

struct TDecompileArgs {
    std::string Input;
    int CodePage = DefaultCodePage;
};

// Standard output gets nothing but the page text, so it can be redirected straight into a file for
// compile. Each loss on the way back is noted on standard error and does not change the exit
// status of 0.
int RunDecompile(const TDecompileArgs& args) {
    const int codePage = args.CodePage;
    const std::string& input = args.Input;
    TDecompiled page;
    try {
        page = DecompilePageFile(ReadFile(input), codePage);
    } catch (const Exception& e) {
        throw Exception(input + ": " + e.what());
    }
    // Flushed first, so that the notes follow the text when both streams go to the same terminal.
    std::cout << page.Text << std::flush;
    const TPageFileHeader& h = page.Header;
    // Without --name, compile would write the derived name, so a note is due only when the stored
    // one differs.
    if (h.ResourceName != DeriveResourceName(page.RootClass)) {
        // Shown as UTF-8 because --name is read as UTF-8; the name in the note can be given back
        // to compile with the same code page.
        std::string name = ToUtf8(h.ResourceName, codePage);
        std::cerr << "pagetool: note: the resource name is " << name << ", not the derived "
                  << ToUtf8(DeriveResourceName(page.RootClass), codePage) << "; compile with --name " << name
                  << " to keep it\n";
    }
    if (h.MemoryFlags != ResourceMemoryFlags) {
        // The message takes 58 characters with four-digit flags and 66 with eight, so it fits with
        // its terminator.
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

// `pagetool --help` names each command by the usage line of its own help.
std::string MainHelp(std::initializer_list<std::string_view> commandHelps) {
    const std::string_view usage = "usage: pagetool ";
    std::string help = "usage: pagetool COMMAND [ARGS]\n\n";
    for (std::string_view h : commandHelps)
        help += "  " + std::string(h.substr(usage.size(), h.find('\n') - usage.size())) + "\n";
    return help + "\n  --version   show the version\nEach command takes --help.\n";
}

}  // namespace

// Each command gets a callback that captures its argument variables by reference. The options fill
// these variables during line.Run, so they are declared here, where they outlive the call.
int main(int argc, char** argv) {
    TCommandLine line("pagetool", PAGETOOL_VERSION, MainHelp({CompileHelp, DecompileHelp, PageCheckHelp, FilmHelp, FrameHelp}));

    TCompileArgs compile;
    CLI::App& compileCommand = line.AddCommand("compile", CompileHelp, [&compile] { return RunCompile(compile); });
    compileCommand.add_option("IN.txt", compile.Input)->required();
    compileCommand.add_option("-o", compile.Output)->required();
    compileCommand.add_option("--name", compile.Name);
    // When the option is absent the field keeps the default set in TCompileArgs.
    compileCommand.add_option("--codepage", compile.CodePage)->check(CodePageNumber());

    TDecompileArgs decompile;
    CLI::App& decompileCommand =
        line.AddCommand("decompile", DecompileHelp, [&decompile] { return RunDecompile(decompile); });
    decompileCommand.add_option("IN.fpg", decompile.Input)->required();
    decompileCommand.add_option("--codepage", decompile.CodePage)->check(CodePageNumber());

    // check reads pages with the player's classes; it takes its argument as a list.
    std::string checked;
    line.AddCommand("check", PageCheckHelp, [&checked] { return RunPageCheck({checked}); })
        .add_option("FILE.fpg|PROJECT_DIR", checked)
        ->required();

    std::string film;
    line.AddCommand("film", FilmHelp, [&film] { return RunFilmInfo(film, std::cout, std::cerr); })
        .add_option("FILE.avi", film)
        ->required();

    // Groups the three arguments of the frame command so that its callback captures one variable.
    struct {
        std::string Film, Output;
        int64_t Number = 0;
    } frame;
    CLI::App& frameCommand = line.AddCommand(
        "frame", FrameHelp, [&frame] { return RunFilmFrame(frame.Film, frame.Number, frame.Output, std::cerr); });
    frameCommand.add_option("FILE.avi", frame.Film)->required();
    // Frame numbers start at 0, and although the field has 64 bits the upper limit is that of an
    // int32.
    frameCommand.add_option("N", frame.Number)->required()->check(NumberFrom(0, INT32_MAX));
    frameCommand.add_option("-o", frame.Output)->required();

    // The commands report failures by throwing; here each std::exception becomes one line on
    // standard error and the ExitFault status.
    try {
        return line.Run(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "pagetool: " << e.what() << "\n";
        return ExitFault;
    }
}
