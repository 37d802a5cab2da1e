// booktool: pack a folder into a book, look inside books, extract and verify them, serve them.

#include "bookshell/container/BookReader.h"
#include "bookshell/container/BookStrings.h"
#include "bookshell/container/Streamer.h"
#include "bookshell/server/BookServe.h"
#include "bookshell/tools/BookExtract.h"
#include "bookshell/tools/BookPack.h"
#include "common/CodePage.h"
#include "common/CommandLine.h"
#include "common/Errors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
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

// Kept in step by hand: AddPackOptions registers these options and Pack applies the defaults, so a
// change there needs one here.
const char* const PackHelp =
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
    "  --jobs N            compression threads (default: one per core)\n";

// Every command that reads a book takes --codepage.
const std::string BookCodePageHelp =
    "  --codepage N   ANSI code page of the book's texts and names (default: the user's locale's)\n";

// Built at start-up by joining strings, so BookCodePageHelp has to stay above the texts that use
// it; objects in one source file are initialised from top to bottom.
const std::string InfoHelp =
    "usage: booktool info BOOK\nOne \"Field: value\" line per header field, texts in UTF-8.\n" + BookCodePageHelp;
const std::string ListHelp =
    "usage: booktool ls BOOK\nOne line per entry: blob offset, stored length, inflated size, name (tabs).\n" +
    BookCodePageHelp;
const std::string CatHelp =
    "usage: booktool cat BOOK NAME\nWrites the inflated entry NAME (looked up without regard to case).\n" +
    BookCodePageHelp;
const std::string ExtractHelp =
    "usage: booktool extract BOOK DIR\nWrites every entry below DIR; names that would reach outside DIR are "
    "refused.\n" +
    BookCodePageHelp;
const std::string VerifyHelp =
    "usage: booktool verify BOOK\nInflates every entry; names each damaged one and why.\n" + BookCodePageHelp;
const std::string ServeHelp =
    "usage: booktool serve BOOK [--port N]\nServes the book on http://127.0.0.1:N/ until Ctrl+C (N from 0 to "
    "65535; 0 or no --port: any free port).\n" +
    BookCodePageHelp;

int CodePageOrLocale(std::optional<int> codePage) { return codePage ? *codePage : UserAnsiCodePage(); }

// The numbers go into the book header as they are. ParseChoice also lets numbers outside the list
// through, so a header can hold a mode that has no name here.
const std::map<std::string, int32_t> WindowModes = {
    {"normal", 0}, {"maximized", 1}, {"fullscreen", 2}, {"adjusted", 3}};
const std::map<std::string, int32_t> WindowPositions = {{"custom", 0}, {"desktop", 1}, {"screen", 2}};

// A name of the list or any 32-bit number.
std::optional<int32_t> ParseChoice(const std::string& text, const std::map<std::string, int32_t>& names) {
    // The name must match exactly, in lower case: fullscreen gives 2. Other text has to be a whole
    // number, so 7 gives 7.
    if (auto it = names.find(text); it != names.end()) return it->second;
    auto value = ParseWholeNumber(text);
    // Checked before the cast, which would otherwise change the value: 2147483648 is refused, not
    // wrapped to a negative number.
    if (value && *value >= INT32_MIN && *value <= INT32_MAX) return int32_t(*value);
    return std::nullopt;
}

// Two 32-bit numbers with the separator between them: "640x480", "10,20".
std::optional<std::pair<int32_t, int32_t>> ParsePair(const std::string& text, char separator) {
    // Splits at the first separator, so 640x480 gives 640 and 480. A second separator stays in the
    // right half, which then has to pass as a whole number.
    const size_t at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    auto x = ParseWholeNumber(std::string_view(text).substr(0, at));
    auto y = ParseWholeNumber(std::string_view(text).substr(at + 1));
    // An empty optional, from a half that is no number, fails here as well, so the dereferences
    // below have a value.
    auto fits = [](std::optional<long long> v) { return v && *v >= INT32_MIN && *v <= INT32_MAX; };
    if (!fits(x) || !fits(y)) return std::nullopt;
    return std::pair(int32_t(*x), int32_t(*y));
}

std::optional<double> ParseDate(const std::string& text) {
    int y, m, d;
    char tail;
    // The extra %c catches trailing text: 2024-05-01x fills four values, not three, and is
    // refused. The widths are upper limits, so 2024-5-1 passes.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    return EncodeOleDate(y, m, d);
}

// The command line as typed. An empty optional means the option was not given, which Pack tells
// apart from an empty text: --note with "" still sets HasAboutNote.
struct TPackOptions {
    std::string Folder, Output;
    std::optional<std::string> Viewer, Title, Description, Note, Date, Mode, Position, Size, At, Home;
    std::optional<int> CodePage;
    unsigned Jobs = 0;
    bool NoMenu = false, NoToolbar = false, Fixed = false, NoPrint = false, ContextMenu = false;
};

// Binds each option to a field of o by reference, so o has to outlive the parsing. The checks use
// the same parsers as Pack with the same arguments; that is why Pack can call value() on the
// results without testing them. Change a parser call here and there together.
void AddPackOptions(CLI::App& pack, TPackOptions& o) {
    pack.add_option("DIR", o.Folder)->required();
    pack.add_option("-o,--output", o.Output)->required();
    pack.add_option("--viewer", o.Viewer);
    pack.add_option("--title", o.Title);
    pack.add_option("--description", o.Description);
    pack.add_option("--note", o.Note);
    pack.add_option("--date", o.Date)
        ->check(ValueCheck([](auto& t) { return bool(ParseDate(t)); }, "a date YYYY-MM-DD"));
    pack.add_option("--mode", o.Mode)
        ->check(ValueCheck([](auto& t) { return bool(ParseChoice(t, WindowModes)); },
                           "normal, maximized, fullscreen, adjusted or a number"));
    pack.add_option("--position", o.Position)
        ->check(ValueCheck([](auto& t) { return bool(ParseChoice(t, WindowPositions)); },
                           "custom, desktop, screen or a number"));
    pack.add_option("--size", o.Size)->check(ValueCheck([](auto& t) { return bool(ParsePair(t, 'x')); }, "a size WxH"));
    pack.add_option("--at", o.At)->check(ValueCheck([](auto& t) { return bool(ParsePair(t, ',')); }, "a position X,Y"));
    pack.add_option("--home", o.Home);
    pack.add_option("--codepage", o.CodePage)->check(CodePageNumber());
    // 0 is let through and makes CompressSite choose the number of threads itself.
    pack.add_option("--jobs", o.Jobs)->check(NumberFrom(0, UINT_MAX));
    pack.add_flag("--no-menu", o.NoMenu);
    pack.add_flag("--no-toolbar", o.NoToolbar);
    pack.add_flag("--fixed", o.Fixed);
    pack.add_flag("--no-print", o.NoPrint);
    pack.add_flag("--context-menu", o.ContextMenu);
}

// Redraws one line on standard error: the carriage return goes back to its start, and the line
// break comes when the file counts meet. CompressSite calls this from its calling thread, so
// output from worker threads cannot mix in.
void DrawProgress(const TPackProgress& p) {
    const int width = 30;
    // 15 of 60 files give 30 * 15 / 60, cut to 7 of 30 marks. With no files at all the bar is
    // full, which also avoids a division by zero.
    const int filled = p.FilesTotal ? int(width * p.FilesDone / p.FilesTotal) : width;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu files  %.1f/%.1f MiB", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), '.').c_str(), p.FilesDone, p.FilesTotal,
                 double(p.BytesDone) / 1048576.0, double(p.BytesTotal) / 1048576.0);
    if (p.FilesDone == p.FilesTotal) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Converts a header text to the book's code page. A text that does not fit brings a warning and
// packing goes on, unlike an entry name, for which CollectSite raises an error.
std::string ToAnsi(const std::string& utf8, int codePage, const char* what) {
    std::string out;
    if (!FromUtf8(utf8, codePage, out))
        std::cerr << "booktool: warning: code page " << codePage << " cannot hold all of the " << what << "\n";
    return out;
}

// Fills the header from the options, then collects, compresses and writes the files. The output
// name is touched only by the rename near the end. Failures leave as exceptions, which main turns
// into a message and an exit code.
int Pack(const TPackOptions& o) {
    // One code page serves the header texts, the entry names and the search for the home page, so
    // that they agree within the book.
    const int codePage = CodePageOrLocale(o.CodePage);

    TBookWriter writer;
    TBookLayout& h = writer.Header;
    h.Title = ToAnsi(o.Title.value_or(""), codePage, "title");
    h.Description = ToAnsi(o.Description.value_or(""), codePage, "description");
    if (o.Note) {
        h.HasAboutNote = true;
        h.AboutNote = ToAnsi(*o.Note, codePage, "note");
    }
    if (o.Date) {
        h.HasBookDate = true;
        h.BookDate = ParseDate(*o.Date).value();
    }
    h.WindowMode = ParseChoice(o.Mode.value_or("normal"), WindowModes).value();
    // --at alone implies custom, but a given --position wins: --at 10,20 --position screen stores
    // 2, and the coordinates are stored as well.
    h.WindowPosition = ParseChoice(o.Position.value_or(o.At ? "custom" : "desktop"), WindowPositions).value();
    // Without --size or --at the fields keep the values TBookLayout starts with.
    if (o.Size) std::tie(h.WindowWidth, h.WindowHeight) = ParsePair(*o.Size, 'x').value();
    if (o.At) std::tie(h.WindowLeft, h.WindowTop) = ParsePair(*o.At, ',').value();
    h.ShowMenu = !o.NoMenu;
    h.ShowToolbar = !o.NoToolbar;
    h.Resizable = !o.Fixed;
    h.Printable = !o.NoPrint;
    h.ContextMenu = o.ContextMenu;

    const std::vector<TPackFile> files = CollectSite(o.Folder, codePage);
    // The index is a position in files, and CompressSite adds entries in that order, so files must
    // not be sorted or filtered between these calls.
    h.HomePageIndex = ChooseHomePage(files, o.Home.value_or(""), codePage);
    // The bar is drawn only on a terminal, so a redirected error stream gets no carriage returns.
    // The null function turns reporting off.
    CompressSite(files, writer, o.Jobs, isatty(STDERR_FILENO) ? std::function(DrawProgress) : nullptr);

    // Write next to the target and rename, so a failed pack never leaves half a book behind.
    const std::string temporary = o.Output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temporary);
        int64_t imageLength = 0;
        if (o.Viewer) {
            std::ifstream in(*o.Viewer, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + *o.Viewer);
            out << in.rdbuf();
            // The position after the copy is the length of the viewer, which Write needs to know
            // because the book starts behind it. Without a viewer it stays 0.
            imageLength = int64_t(out.tellp());
        }
        writer.Write(out, imageLength);
        // Closing flushes the last buffered bytes, so a full disk may show up only now. That is
        // why the stream is tested after close and not before.
        out.close();
        if (!out) {
            fs::remove(temporary);
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    ::chmod(temporary.c_str(), o.Viewer ? 0755 : 0644);
    // Comes after the close and the change of mode, so the output appears under its final name
    // complete and with its permissions. An existing file of that name is replaced.
    fs::rename(temporary, o.Output);
    std::cout << "packed " << files.size() << " files into " << o.Output << "\n";
    return 0;
}

// An opened, valid book; prints "Invalid eBook" and leaves with 1 otherwise.
struct TOpenBook {
    // Kept beside the reader because List reads from it after the header is loaded. Declared
    // before Reader, so it is destroyed after it.
    std::unique_ptr<TFileStream> Stream;
    TBookReader Reader;
    int CodePage;

    explicit TOpenBook(const std::string& path, int codePage) : Reader(codePage), CodePage(codePage) {
        Stream = std::make_unique<TFileStream>(path);
        // Throwing from the constructor means that a command never runs on a book that failed to
        // load. main prints the message.
        if (!Reader.LoadFromStream(*Stream)) throw Exception(SInvalidBook);
    }
    std::string Text(const std::string& bytes) const { return ToUtf8(bytes, CodePage); }
};

// Control characters would break the one-line-per-field output.
std::string OneLine(const std::string& text) {
    // Backslashes are doubled so the escapes stay unambiguous: a line break becomes \n, while a
    // backslash followed by n in the text becomes \\n.
    std::string out;
    // char may be signed, so the test for control characters casts to uint8_t first. Without the
    // cast, UTF-8 bytes from 0x80 up would count as negative, fall below 0x20 and be escaped.
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else if (uint8_t(c) < 0x20) {
            char hex[8];
            // Byte 0x1B becomes \x1B: four characters and the ending NUL, which fit the eight
            // bytes.
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
            out += hex;
        } else out += c;
    }
    return out;
}

// Prints the header as stored, with numbers beside the mode and position names so that unnamed
// values can still be read. Texts pass through Text and then OneLine, which keeps a field on one
// line.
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
    // An index that fits no entry raises EListError. The reason is printed in brackets in place of
    // the name, so the remaining lines still appear.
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

// Reads the two numbers at the start of each blob without inflating it, so the sizes are what the
// book claims; Verify is the command that tests the data.
int List(const TOpenBook& book) {
    TStreamer streamer(*book.Stream);
    for (const TBookEntry& e : book.Reader.Entries) {
        std::string stored = "-", size = "-";
        try {
            // Each entry sets its own position, so the offsets may come in any order and a failed
            // read does not disturb the next entry.
            streamer.SetPosition(e.Offset);
            const int32_t length = streamer.ReadInteger();
            stored = std::to_string(length);
            // An empty blob has size 0 and no second number. From length 4 up, the next integer is
            // the inflated size: 120 followed by 500 prints both. Lengths of 1 to 3 or below 0
            // leave a dash. If this read fails, the stored length is still shown.
            size = length == 0 ? "0" : length >= 4 ? std::to_string(streamer.ReadInteger()) : "-";
        } catch (const EReadError&) {
        }
        std::cout << e.Offset << '\t' << stored << '\t' << size << '\t' << OneLine(book.Text(e.Name)) << '\n';
    }
    return 0;
}

// Entry names are held in the book's code page, so a name typed on the command line has to be
// converted before FindEntry can match it.
std::string EntryName(const TOpenBook& book, const std::string& utf8) {
    std::string name;
    FromUtf8(utf8, book.CodePage, name);
    return name;
}

int Cat(TOpenBook& book, const std::string& nameUtf8) {
    const int index = book.Reader.FindEntry(EntryName(book, nameUtf8));
    if (index < 0) throw Exception("no entry " + nameUtf8);
    // The entry is inflated into memory first, so a damaged one ends in an error without any of
    // its bytes reaching standard output.
    TMemoryStream out;
    std::string why;
    if (!book.Reader.ExtractAt(index, out, &why)) throw Exception("damaged entry " + nameUtf8 + ": " + why);
    std::cout.write(reinterpret_cast<const char*>(out.Memory()), std::streamsize(out.GetSize()));
    // An output error noticed by now gives exit code 1.
    return std::cout ? 0 : 1;
}

// Takes each entry through three steps: check the name, inflate, write. A refused or damaged entry
// is named on standard error and the rest go on, so one bad entry does not stop the extraction.
int Extract(TOpenBook& book, const std::string& folder) {
    fs::create_directories(folder);
    size_t written = 0, skipped = 0;
    const auto& entries = book.Reader.Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Such an entry counts neither as written nor as skipped. Writing it could replace the
        // file of the entry that a lookup finds.
        if (book.Reader.FindEntry(entries[i].Name) != int(i)) continue;  // a later duplicate is never served
        const std::string shown = OneLine(book.Text(entries[i].Name));
        std::string why;
        // why starts empty and takes the reason from whichever step fails; empty parts keep the
        // later steps from running.
        std::vector<std::string> parts = EntryPathComponents(entries[i].Name, why);
        TMemoryStream data;
        // Clearing parts after a failed inflate keeps incomplete data from being written.
        if (!parts.empty() && !book.Reader.ExtractAt(int(i), data, &why)) parts.clear();
        if (!parts.empty()) {
            // Converted after the split, so the name was checked in the book's own bytes while the
            // file on disk gets a UTF-8 name.
            for (std::string& p : parts) p = book.Text(p);
            // Success returns an empty text, so the test of why below covers the write as well.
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
    // One skipped entry is enough for exit code 1, though the other files remain in place.
    return skipped ? 1 : 0;
}

// Inflates the entries one by one and drops the result, carrying on after damage so that one run
// lists it all. Unlike Extract, it also tests later duplicates.
int Verify(TOpenBook& book) {
    size_t damaged = 0;
    const auto& entries = book.Reader.Entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A new stream for each entry, so no bytes of the previous one are left in it.
        TMemoryStream out;
        std::string why;
        if (!book.Reader.ExtractAt(int(i), out, &why)) {
            std::cout << "damaged: " << OneLine(book.Text(entries[i].Name)) << ": " << why << "\n";
            ++damaged;
        }
    }
    // Called only for its exception. A bad home page adds one to the damaged count, so a count of
    // 1 can mean that the entries themselves are all readable.
    try {
        book.Reader.HomePageName();
    } catch (const EListError& e) {
        std::cout << "damaged: home page: " << e.what() << "\n";
        ++damaged;
    }
    std::cout << entries.size() << " entries, " << damaged << " damaged\n";
    return damaged ? 1 : 0;
}

// The arguments of the commands that read a book; only the chosen command's are set.
struct TBookArgs {
    // One object is shared by the commands that read a book, and their callbacks refer to it. It
    // therefore has to live until the command line has run.
    std::string Book;
    std::optional<int> CodePage;
    std::string Name, Folder;
    int Port = 0;  // any free port
};

// A command that opens BOOK (with --codepage) and then does run on it.
CLI::App& AddBookCommand(TCommandLine& line, const std::string& name, const std::string& help, TBookArgs& args,
                         std::function<int(TOpenBook&)> run) {
    // This runs after parsing, so args is captured by reference to see the parsed values. run is
    // copied, because the parameter is gone once this function returns.
    CLI::App& command = line.AddCommand(name, help, [&args, run] {
        TOpenBook book(args.Book, CodePageOrLocale(args.CodePage));
        return run(book);
    });
    // Registered before the caller adds its own positional argument, which makes BOOK the first:
    // cat BOOK NAME. Returning the command lets the caller add that argument.
    command.add_option("BOOK", args.Book)->required();
    command.add_option("--codepage", args.CodePage)->check(CodePageNumber());
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine line("booktool", BOOKTOOL_VERSION, MainHelp);
    TPackOptions pack;
    // AddCommand gets the callback before pack is filled, so it captures a reference. Pack reads
    // the options only when the command runs.
    AddPackOptions(line.AddCommand("pack", PackHelp, [&pack] { return Pack(pack); }), pack);
    TBookArgs args;
    AddBookCommand(line, "info", InfoHelp, args, Info);
    AddBookCommand(line, "ls", ListHelp, args, List);
    AddBookCommand(line, "cat", CatHelp, args, [&args](TOpenBook& book) { return Cat(book, args.Name); })
        .add_option("NAME", args.Name)
        ->required();
    AddBookCommand(line, "extract", ExtractHelp, args, [&args](TOpenBook& book) { return Extract(book, args.Folder); })
        .add_option("DIR", args.Folder)
        ->required();
    AddBookCommand(line, "verify", VerifyHelp, args, Verify);
    // Port keeps its 0 when the option is missing, which asks for any free port. The check keeps
    // the number within the 16 bits of a TCP port.
    AddBookCommand(line, "serve", ServeHelp, args,
                   [&args](TOpenBook& book) { return RunBookServer(book.Reader, args.Port, std::cout); })
        .add_option("--port", args.Port)
        ->check(NumberFrom(0, 65535));
    try {
        // The exit code is that of the chosen command, such as 1 from Verify for a damaged book;
        // errors that leave as exceptions give ExitFault below.
        return line.Run(argc, argv, std::cout, std::cerr);
    } catch (const Exception& e) {
        // Handled before std::exception so that messages such as the one for an invalid book are
        // printed bare, while those of the other handler get the program's name in front.
        std::cerr << e.what() << "\n";
        return ExitFault;
    } catch (const std::exception& e) {
        std::cerr << "booktool: " << e.what() << "\n";
        return ExitFault;
    }
}
