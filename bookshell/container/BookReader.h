#pragma once
// The parsed book: header fields, the directory, and inflation of single entries.

#include "bookshell/container/BookTypes.h"
#include "bookshell/container/EntryIndex.h"
#include "bookshell/container/Stream.h"
#include "common/CodePage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBookEntry {
    std::string Name;
    int32_t Offset;  // absolute position of the entry's blob
};

class TBookReader {
public:
    // Names match without regard to case in the given ANSI code page (A-Z always).
    explicit TBookReader(int codePage = UserAnsiCodePage());
    virtual ~TBookReader() = default;
    TBookReader(const TBookReader&) = delete;
    TBookReader& operator=(const TBookReader&) = delete;

    // Reads header and directory; the result is also kept in IsValid. Never raises.
    bool LoadFromStream(TStream& stream);
    // Inflates the first entry named Name (case-blind) into Output. Never raises.
    bool ExtractEntry(std::string_view name, TMemoryStream& output);
    // The home page's entry name; raises EListError when HomePageIndex names no entry.
    std::string HomePageName() const;
    // Packed holds one blob after its StoredLength: the UncompressedSize word and a zlib stream.
    bool DecompressEntry(const TMemoryStream& packed, TMemoryStream& output);

    // What the directory scan would find: the index of the first entry whose name matches, or -1.
    int FindEntry(std::string_view name) const;
    // ExtractEntry for one directory index; on false, Why (when given) says what is wrong.
    bool ExtractAt(int index, TMemoryStream& output, std::string* why = nullptr);

    TStream* Stream = nullptr;  // not owned
    std::vector<TBookEntry> Entries;
    int32_t HeaderOffset = 0;
    std::string AboutNote;
    std::string Title;
    std::string Description;
    int32_t HomePageIndex = 0;
    TBookWindowMode WindowMode = bwmNormal;
    TBookWindowPosition WindowPosition = bwpCustom;
    int32_t WindowHeight = 0;
    int32_t WindowLeft = 0;
    int32_t WindowWidth = 0;
    int32_t WindowTop = 0;
    bool Resizable = false;
    bool Printable = false;
    bool ContextMenu = false;
    bool ShowToolbar = false;
    bool ShowMenu = false;
    bool HasBookDate = false;
    bool HasAboutNote = false;
    double BookDate = 0;
    bool IsValid = false;

private:
    void AddEntry(std::string name, int32_t offset);
    bool Decompress(const TMemoryStream& packed, TMemoryStream& output, std::string* why);
    bool ReadContainer(TStream& stream);

    TEntryIndex Index;
};
