// booktool: pack a folder into a book, look inside books, extract and verify them, serve them.

#include "bookshell/tools/BookExtract.h"
#include "bookshell/tools/BookPack.h"
#include "bookshell/container/BookReader.h"
#include "bookshell/server/BookServe.h"
#include "bookshell/container/BookStrings.h"
#include "common/CodePage.h"
#include "common/Errors.h"
#include "bookshell/container/Streamer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const MainHelp =
    "usage: booktool COMMAND [ARGS]\n"
    "\n"
    "  pack DIR -o OUT [options]   pack a site folder into a book (see pack --help)\n"
    "  info BOOK                   show the header\n"
    "  ls BOOK                     list the directory: blob offset, stored length, size, name\n"
    "  cat BOOK NAME               write one entry's bytes to standard output\n"
    "  extract BOOK DIR            write every entry as a file below DIR\n"
    "  verify BOOK                 inflate every entry and name the damaged ones\n"
    "  serve BOOK [--port N]       serve the book on 127.0.0.1 to any browser\n"
    "\n"
    "  --version                   show the version\n"
    "Each command takes --help.\n";

const std::map<std::string, std::string> CommandHelp = {
    {"pack",
     "usage: booktool pack DIR -o OUT [options]\n"
     "Packs every file below DIR into a book. Entry names are \"/\" plus the path below DIR.\n"
     "  --viewer EXE        append the book to a copy of the viewer EXE (the output is a program)\n"
     "  --title T           book title            --description D   about box text\n"
     "  --note N            extra about box line  --date YYYY-MM-DD  the book's date\n"
     "  --mode M            normal|maximized|fullscreen|adjusted|N   (default normal)\n"
     "  --position P        custom|desktop|screen|N                   (default desktop, or custom with --at)\n"
     "  --size WxH          window size (default 800x600)   --at X,Y   window position\n"
     "  --no-menu  --no-toolbar  --fixed (no sizeable border)  --no-print  --context-menu\n"
     "  --home NAME         home page entry (default /index.html when present, else the first entry)\n"
     "  --codepage N        ANSI code page of titles and names (default: the user's locale's)\n"
     "  --jobs N            compression threads (default: one per core)\n"},
    {"info", "usage: booktool info BOOK\nOne \"Field: value\" line per header field, texts in UTF-8.\n"},
    {"ls", "usage: booktool ls BOOK\nOne line per entry: blob offset, stored length, inflated size, name (tabs).\n"},
    {"cat", "usage: booktool cat BOOK NAME\nWrites the inflated entry NAME (looked up without regard to case).\n"},
    {"extract",
     "usage: booktool extract BOOK DIR\nWrites every entry below DIR; names that would reach outside DIR are "
     "refused.\n"},
    {"verify", "usage: booktool verify BOOK\nInflates every entry; names each damaged one and why.\n"},
    {"serve",
     "usage: booktool serve BOOK [--port N]\nServes the book on http://127.0.0.1:N/ until Ctrl+C (port 0 or none: "
     "any free port).\n"},
};

int CodePageOption(std::optional<std::string> value) {
    return value ? std::stoi(*value) : UserAnsiCodePage();
}

// Options are "--name value" or "--flag"; everything else is positional.
struct TArgs {
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Values;
    std::vector<std::string> Flags;

    bool Flag(const std::string& name) const {
        for (const auto& f : Flags)
            if (f == name) return true;
        return false;
    }
    std::optional<std::string> Value(const std::string& name) const {
        auto it = Values.find(name);
        return it == Values.end() ? std::nullopt : std::optional(it->second);
    }
};

TArgs ParseArgs(int argc, char** argv, int first, const std::vector<std::string>& valued,
                const std::vector<std::string>& flags) {
    TArgs args;
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 1 && a[0] == '-') {
            const std::string name = a == "-o" ? "--output" : a;
            if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
                if (i + 1 >= argc) throw TUsageError(a + " needs a value");
                args.Values[name] = argv[++i];
            } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                args.Flags.push_back(name);
            } else {
                throw TUsageError("unknown option " + a);
            }
        } else {
            args.Positional.push_back(a);
        }
    }
    return args;
}

int32_t ParseChoice(const std::string& text, const std::map<std::string, int32_t>& names, const char* what) {
    auto it = names.find(text);
    if (it != names.end()) return it->second;
    try {
        size_t used;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= INT32_MIN && value <= INT32_MAX) return int32_t(value);
    } catch (const std::exception&) {
    }
    throw TUsageError(std::string("bad ") + what + " " + text);
}

std::pair<int32_t, int32_t> ParsePair(const std::string& text, char separator, const char* what) {
    const size_t at = text.find(separator);
    try {
        if (at != std::string::npos) {
            size_t a, b;
            const int x = std::stoi(text.substr(0, at), &a), y = std::stoi(text.substr(at + 1), &b);
            if (a == at && b == text.size() - at - 1) return {x, y};
        }
    } catch (const std::exception&) {
    }
    throw TUsageError(std::string("bad ") + what + " " + text);
}

void DrawProgress(const TPackProgress& p) {
    const int width = 30;
    const int filled = p.FilesTotal ? int(width * p.FilesDone / p.FilesTotal) : width;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu files  %.1f/%.1f MiB", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), '.').c_str(), p.FilesDone, p.FilesTotal,
                 double(p.BytesDone) / 1048576.0, double(p.BytesTotal) / 1048576.0);
    if (p.FilesDone == p.FilesTotal) std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string ToAnsi(const std::string& utf8, int codePage, const char* what) {
    std::string out;
    if (!FromUtf8(utf8, codePage, out))
        std::cerr << "booktool: warning: code page " << codePage << " cannot hold all of the " << what << "\n";
    return out;
}

int Pack(int argc, char** argv) {
    const TArgs args = ParseArgs(argc, argv, 2,
                                 {"--output", "--viewer", "--title", "--description", "--note", "--date", "--mode",
                                  "--position", "--size", "--at", "--home", "--codepage", "--jobs"},
                                 {"--no-menu", "--no-toolbar", "--fixed", "--no-print", "--context-menu"});
    if (args.Positional.size() != 1) throw TUsageError("pack takes one folder");
    const auto output = args.Value("--output");
    if (!output) throw TUsageError("pack needs -o OUT");
    const int codePage = CodePageOption(args.Value("--codepage"));

    TBookWriter writer;
    TBookLayout& h = writer.Header;
    h.Title = ToAnsi(args.Value("--title").value_or(""), codePage, "title");
    h.Description = ToAnsi(args.Value("--description").value_or(""), codePage, "description");
    if (auto note = args.Value("--note")) {
        h.HasAboutNote = true;
        h.AboutNote = ToAnsi(*note, codePage, "note");
    }
    if (auto date = args.Value("--date")) {
        int y, m, d;
        char tail;
        if (std::sscanf(date->c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
            throw TUsageError("bad date " + *date + " (YYYY-MM-DD)");
        h.HasBookDate = true;
        h.BookDate = EncodeOleDate(y, m, d);
    }
    h.WindowMode = ParseChoice(args.Value("--mode").value_or("normal"),
                               {{"normal", 0}, {"maximized", 1}, {"fullscreen", 2}, {"adjusted", 3}}, "mode");
    h.WindowPosition = ParseChoice(args.Value("--position").value_or(args.Value("--at") ? "custom" : "desktop"),
                                   {{"custom", 0}, {"desktop", 1}, {"screen", 2}}, "position");
    if (auto size = args.Value("--size")) std::tie(h.WindowWidth, h.WindowHeight) = ParsePair(*size, 'x', "size");
    if (auto at = args.Value("--at")) std::tie(h.WindowLeft, h.WindowTop) = ParsePair(*at, ',', "position");
    h.ShowMenu = !args.Flag("--no-menu");
    h.ShowToolbar = !args.Flag("--no-toolbar");
    h.Resizable = !args.Flag("--fixed");
    h.Printable = !args.Flag("--no-print");
    h.ContextMenu = args.Flag("--context-menu");

    const std::vector<TPackFile> files = CollectSite(args.Positional[0], codePage);
    h.HomePageIndex = ChooseHomePage(files, args.Value("--home").value_or(""), codePage);
    const unsigned jobs = unsigned(std::stoul(args.Value("--jobs").value_or("0")));
    CompressSite(files, writer, jobs, isatty(STDERR_FILENO) ? std::function(DrawProgress) : nullptr);

    // Write next to the target and rename, so a failed pack never leaves half a book behind.
    const std::string temporary = *output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temporary);
        int64_t imageLength = 0;
        if (auto viewer = args.Value("--viewer")) {
            std::ifstream in(*viewer, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + *viewer);
            out << in.rdbuf();
            imageLength = int64_t(out.tellp());
        }
        writer.Write(out, imageLength);
        out.close();
        if (!out) {
            fs::remove(temporary);
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    ::chmod(temporary.c_str(), args.Value("--viewer") ? 0755 : 0644);
    fs::rename(temporary, *output);
    std::cout << "packed " << files.size() << " files into " << *output << "\n";
    return 0;
}

// An opened, valid book; prints "Invalid eBook" and leaves with 1 otherwise.
struct TOpenBook {
    std::unique_ptr<TFileStream> Stream;
    TBookReader Reader;
    int CodePage;

    explicit TOpenBook(const std::string& path, int codePage) : Reader(codePage), CodePage(codePage) {
        Stream = std::make_unique<TFileStream>(path);
        if (!Reader.LoadFromStream(*Stream)) throw Exception(SInvalidBook);
    }
    std::string Text(const std::string& bytes) const { return ToUtf8(bytes, CodePage); }
};

// Control characters would break the one-line-per-field output.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else if (uint8_t(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
            out += hex;
        } else out += c;
    }
    return out;
}

int Info(const TOpenBook& book) {
    const TBookReader& r = book.Reader;
    auto flag = [](bool b) { return b ? "True" : "False"; };
    std::cout << "Title: " << OneLine(book.Text(r.Title)) << "\n"
              << "Description: " << OneLine(book.Text(r.Description)) << "\n"
              << "HasAboutNote: " << flag(r.HasAboutNote) << "\n"
              << "AboutNote: " << OneLine(book.Text(r.AboutNote)) << "\n"
              << "HasBookDate: " << flag(r.HasBookDate) << "\n"
              << "BookDate: " << (r.HasBookDate ? FormatOleDate(r.BookDate) : "") << "\n"
              << "WindowMode: " << int(r.WindowMode) << " (" << BookWindowModeName(r.WindowMode) << ")\n"
              << "WindowPosition: " << int(r.WindowPosition) << " (" << BookWindowPositionName(r.WindowPosition)
              << ")\n"
              << "WindowLeft: " << r.WindowLeft << "\n"
              << "WindowTop: " << r.WindowTop << "\n"
              << "WindowWidth: " << r.WindowWidth << "\n"
              << "WindowHeight: " << r.WindowHeight << "\n"
              << "ShowMenu: " << flag(r.ShowMenu) << "\n"
              << "ShowToolbar: " << flag(r.ShowToolbar) << "\n"
              << "Resizable: " << flag(r.Resizable) << "\n"
              << "Printable: " << flag(r.Printable) << "\n"
              << "ContextMenu: " << flag(r.ContextMenu) << "\n"
              << "HomePageIndex: " << r.HomePageIndex << "\n";
    std::string home;
    try {
        home = OneLine(book.Text(r.HomePageName()));
    } catch (const EListError& e) {
        home = std::string("(") + e.what() + ")";
    }
    std::cout << "HomePageName: " << home << "\n"
              << "HeaderOffset: " << r.HeaderOffset << "\n"
              << "Entries: " << r.Entries.size() << "\n";
    return 0;
}

int List(const TOpenBook& book) {
    TStreamer streamer(*book.Stream);
    for (const TBookEntry& e : book.Reader.Entries) {
        std::string stored = "-", size = "-";
        try {
            streamer.SetPosition(e.Offset);
            const int32_t length = streamer.ReadInteger();
            stored = std::to_string(length);
            size = length == 0 ? "0" : length >= 4 ? std::to_string(streamer.ReadInteger()) : "-";
        } catch (const EReadError&) {
        }
        std::cout << e.Offset << '\t' << stored << '\t' << size << '\t' << OneLine(book.Text(e.Name)) << '\n';
    }
    return 0;
}

std::string EntryName(const TOpenBook& book, const std::string& utf8) {
    std::string name;
    FromUtf8(utf8, book.CodePage, name);
    return name;
}

int Cat(TOpenBook& book, const std::string& nameUtf8) {
    const int index = book.Reader.FindEntry(EntryName(book, nameUtf8));
    if (index < 0) throw Exception("no entry " + nameUtf8);
    TMemoryStream out;
    std::string why;
    if (!book.Reader.ExtractAt(index, out, &why)) throw Exception("damaged entry " + nameUtf8 + ": " + why);
    std::cout.write(reinterpret_cast<const char*>(out.Memory()), std::streamsize(out.GetSize()));
    return std::cout ? 0 : 1;
}

int Extract(TOpenBook& book, const std::string& folder) {
    fs::create_directories(folder);
    size_t written = 0, skipped = 0;
    const auto& entries = book.Reader.Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (book.Reader.FindEntry(entries[i].Name) != int(i)) continue;  // a later duplicate is never served
        const std::string shown = OneLine(book.Text(entries[i].Name));
        std::string why;
        std::vector<std::string> parts = EntryPathComponents(entries[i].Name, why);
        TMemoryStream data;
        if (!parts.empty() && !book.Reader.ExtractAt(int(i), data, &why)) parts.clear();
        if (!parts.empty()) {
            for (std::string& p : parts) p = book.Text(p);
            why = WriteBelow(folder, parts, data.View());
        }
        if (why.empty()) {
            ++written;
        } else {
            std::cerr << "booktool: skipped " << shown << ": " << why << "\n";
            ++skipped;
        }
    }
    std::cout << "extracted " << written << " entries into " << folder;
    if (skipped) std::cout << ", skipped " << skipped;
    std::cout << "\n";
    return skipped ? 1 : 0;
}

int Verify(TOpenBook& book) {
    size_t damaged = 0;
    const auto& entries = book.Reader.Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        TMemoryStream out;
        std::string why;
        if (!book.Reader.ExtractAt(int(i), out, &why)) {
            std::cout << "damaged: " << OneLine(book.Text(entries[i].Name)) << ": " << why << "\n";
            ++damaged;
        }
    }
    try {
        book.Reader.HomePageName();
    } catch (const EListError& e) {
        std::cout << "damaged: home page: " << e.what() << "\n";
        ++damaged;
    }
    std::cout << entries.size() << " entries, " << damaged << " damaged\n";
    return damaged ? 1 : 0;
}

int Serve(TOpenBook& book, const TArgs& args) {
    const int port = std::stoi(args.Value("--port").value_or("0"));
    if (port < 0 || port > 65535) throw TUsageError("bad port " + std::to_string(port));
    return RunBookServer(book.Reader, port, std::cout);
}

int Run(int argc, char** argv) {
    if (argc < 2) throw TUsageError("no command");
    const std::string command = argv[1];
    if (command == "--version") {
        std::cout << "booktool " << BOOKTOOL_VERSION << "\n";
        return 0;
    }
    if (command == "--help" || command == "-h") {
        std::cout << MainHelp;
        return 0;
    }
    auto help = CommandHelp.find(command);
    if (help == CommandHelp.end()) throw TUsageError("unknown command " + command);
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << help->second;
            return 0;
        }
    if (command == "pack") return Pack(argc, argv);

    const TArgs args = ParseArgs(argc, argv, 2, {"--port", "--codepage"}, {});
    const size_t wanted = command == "cat" || command == "extract" ? 2 : 1;
    if (args.Positional.size() != wanted) throw TUsageError("wrong number of arguments");
    TOpenBook book(args.Positional[0], CodePageOption(args.Value("--codepage")));
    if (command == "info") return Info(book);
    if (command == "ls") return List(book);
    if (command == "cat") return Cat(book, args.Positional[1]);
    if (command == "extract") return Extract(book, args.Positional[1]);
    if (command == "verify") return Verify(book);
    return Serve(book, args);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const TUsageError& e) {
        std::cerr << "booktool: " << e.what() << "\n\n" << MainHelp;
        return 2;
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "booktool: " << e.what() << "\n";
        return 1;
    }
}
