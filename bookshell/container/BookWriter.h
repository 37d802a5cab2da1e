#pragma once
// Lays out a book container byte for byte, every optional field included.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Header values as they are stored: the int32 fields keep all 32 bits, so a writer can make
// any header a reader may meet.
struct TBookLayout {
    std::string Title;
    std::string Description;
    bool HasAboutNote = false;
    std::string AboutNote;
    bool HasBookDate = false;
    double BookDate = 0;
    int32_t WindowMode = 0;
    int32_t WindowPosition = 0;
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;
    int32_t WindowWidth = 800;
    int32_t WindowHeight = 600;
    int32_t EntryExtraSwitch = 0;
    uint8_t EntryExtraByte = 0;
    int32_t ExtraBlockKind = 0;
    std::string ExtraBlock;  // its first 4 or 8 bytes are written, zero-padded, per ExtraBlockKind
    bool ShowMenu = true;
    bool ShowToolbar = true;
    bool Resizable = true;
    bool Printable = true;
    bool ContextMenu = false;
    int32_t HomePageIndex = -1;
    int32_t SpareIndex = -1;
};

// One entry blob: StoredLength, then UncompressedSize and a zlib stream. Empty content gives a
// blob of StoredLength 0 with nothing after it.
std::string MakeBlob(std::string_view content, int level = 9);
// A blob holding exactly the given bytes after its StoredLength (for damaged fixtures).
std::string MakeRawBlob(std::string_view afterStoredLength);

class TBookWriter {
public:
    TBookLayout Header;

    void AddEntry(std::string name, std::string blob) { Entries.push_back({std::move(name), std::move(blob)}); }
    size_t EntryCount() const { return Entries.size(); }
    // Header bytes as they will be written, with DirectoryOffset filled in.
    std::string HeaderBytes(int64_t headerOffset) const;
    // Writes header, blobs, directory and trailer; the container starts imageLength bytes
    // into the file, so every offset is absolute.
    void Write(std::ostream& out, int64_t imageLength) const;
    // The whole file: image followed by the container.
    std::string ToBytes(std::string_view image = {}) const;

private:
    struct TEntry {
        std::string Name;
        std::string Blob;
    };
    std::vector<TEntry> Entries;
};

// Little-endian field encoders, shared with hand-made fixtures.
void PutInteger(std::string& out, int32_t value);
void PutString(std::string& out, std::string_view text);
void PutDateTime(std::string& out, double value);
