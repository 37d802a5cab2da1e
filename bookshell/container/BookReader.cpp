/*
 * Reads a book container: the header and directory are loaded up front, while page data stays in
 * the stream until asked for. Loading finds the header through an offset in the file's last four
 * bytes, then follows the header to the directory, filling the entry table and a name index that
 * holds positions in that table. Extraction goes from name to position to offset, reads the packed
 * blob and inflates it. The reader keeps a pointer to the caller's stream, so that stream must
 * outlive later extractions, and each extraction moves its position.
 */
#include "bookshell/container/BookReader.h"

#include "common/LittleEndian.h"

#include "bookshell/container/Streamer.h"
#include "common/Errors.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const char Magic[] = "QLR200";

// Deflate cannot expand one input byte to more than 1032 output bytes (a length-258 match in
// two bits); a recorded size beyond that bound can only come from a damaged or hostile blob.
constexpr int64_t MaxInflateRatio = 1032;
// A fixed allowance on top of the ratio, so that very short streams are not refused by the bound.
constexpr int64_t InflateSlack = 1024;

// Only the low byte of these header integers counts: 0x0101 reads as 1.
int32_t LowByte(int32_t value) { return value & 0xFF; }

}  // namespace

// The code page chooses the case folding under which names are indexed and looked up.
TBookReader::TBookReader(int codePage) : Index(TCaseFold::ForCodePage(codePage)) {}

bool TBookReader::LoadFromStream(TStream& stream) {
    Stream = &stream;
    bool result = false;
    try {
        result = ReadContainer(stream);
    } catch (const std::exception&) {
        result = false;  // a short read or an allocation the file cannot back
    }
    // After a failure, fields and entries read before it keep their values, so callers must go by
    // this flag or the result.
    IsValid = result;
    return result;
}

bool TBookReader::ReadContainer(TStream& stream) {
    TStreamer streamer(stream);
    // In a 1000-byte file the header offset is read at position 996.
    streamer.SetPosition(streamer.GetSize() - 4);
    HeaderOffset = streamer.ReadInteger();
    streamer.SetPosition(HeaderOffset);
    if (streamer.ReadString() != Magic) return false;
    Title = streamer.ReadString();
    Description = streamer.ReadString();
    HasAboutNote = streamer.ReadByte() != 0;
    if (HasAboutNote) AboutNote = streamer.ReadString();
    HasBookDate = streamer.ReadByte() != 0;
    if (HasBookDate) BookDate = streamer.ReadDateTime();
    WindowMode = TBookWindowMode(LowByte(streamer.ReadInteger()));
    WindowPosition = TBookWindowPosition(LowByte(streamer.ReadInteger()));
    // The header's layout depends on these two values: four integers follow when both are 0, two
    // when only the mode is 0, none otherwise. Reading a different number would shift every field
    // after them.
    if (WindowMode == 0 && WindowPosition == 0) {
        WindowLeft = streamer.ReadInteger();
        WindowTop = streamer.ReadInteger();
        WindowWidth = streamer.ReadInteger();
        WindowHeight = streamer.ReadInteger();
    } else if (WindowMode == 0) {
        WindowWidth = streamer.ReadInteger();
        WindowHeight = streamer.ReadInteger();
    }
    const bool entryExtra = LowByte(streamer.ReadInteger()) != 0;
    const int32_t extraKind = LowByte(streamer.ReadInteger());
    // Kinds 1 and 2 carry 4 or 8 bytes that are not used but must be consumed to reach the flags
    // behind them.
    if (extraKind == 1 || extraKind == 2) {
        uint8_t skipped[8];
        stream.ReadBuffer(skipped, extraKind == 1 ? 4 : 8);
    }
    ShowMenu = streamer.ReadByte() != 0;
    ShowToolbar = streamer.ReadByte() != 0;
    Resizable = streamer.ReadByte() != 0;
    Printable = streamer.ReadByte() != 0;
    ContextMenu = streamer.ReadByte() != 0;
    HomePageIndex = streamer.ReadInteger();
    streamer.ReadInteger();  // SpareIndex
    const int32_t directoryOffset = streamer.ReadInteger();

    streamer.SetPosition(directoryOffset);
    const int32_t count = streamer.ReadInteger();
    // Every entry takes at least 8 bytes, so the file bounds what is worth reserving; past a
    // first batch the tables grow with what is really read, not with what the count claims.
    const int64_t room = (stream.GetSize() - stream.GetPosition()) / 8;
    // With 8000 bytes left, a count of 1000000 reserves only 1000 entries. A zero or negative
    // count gives an empty directory, and loading still succeeds.
    if (count > 0) {
        const size_t reserved = size_t(std::min<int64_t>({count, room, int64_t(1) << 16}));
        Entries.reserve(reserved);
        Index.Reserve(reserved);
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string name = streamer.ReadString();
        const int32_t offset = streamer.ReadInteger();
        AddEntry(std::move(name), offset);
        // When the header says so, each entry ends in one more byte, which has to be skipped to
        // reach the next name.
        if (entryExtra) streamer.ReadByte();
    }
    return true;
}

void TBookReader::AddEntry(std::string name, int32_t offset) {
    // The index is filled first: it needs the size before the push as the entry's position, and
    // the name before it is moved away.
    Index.Add(name, int(Entries.size()));
    Entries.push_back({std::move(name), offset});
}

int TBookReader::FindEntry(std::string_view name) const {
    return Index.Find(name);
}

// An index of -1 means the first entry. Any index outside the table, including 0 in an empty book,
// throws EListError.
std::string TBookReader::HomePageName() const {
    const int32_t index = HomePageIndex == -1 ? 0 : HomePageIndex;
    if (index < 0 || index >= int64_t(Entries.size())) throw EListError(index);
    return Entries[size_t(index)].Name;
}

bool TBookReader::ExtractEntry(std::string_view name, TMemoryStream& output) {
    const int index = FindEntry(name);
    return index >= 0 && ExtractAt(index, output);
}

// Failures come back as false, with the reason in why if the caller passed one; standard
// exceptions raised while reading are turned into reasons too.
bool TBookReader::ExtractAt(int index, TMemoryStream& output, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!Stream || index < 0 || size_t(index) >= Entries.size()) return fail("no such entry");
    try {
        TMemoryStream packed;
        Stream->SetPosition(Entries[size_t(index)].Offset);
        TStreamer streamer(*Stream);
        const int32_t storedLength = streamer.ReadInteger();
        // An empty blob counts as success and leaves output untouched.
        if (storedLength == 0) return true;
        // The position is already past the length word, so this compares with the bytes that
        // really remain, before memory is set aside for them.
        if (storedLength < 0 || storedLength > Stream->GetSize() - Stream->GetPosition())
            return fail("blob reaches past the end of the file");
        packed.SetSize(size_t(storedLength));
        Stream->ReadBuffer(packed.Memory(), size_t(storedLength));
        return Decompress(packed, output, why);
    } catch (const EReadError&) {
        return fail("blob offset outside the file");
    } catch (const std::exception&) {
        return fail("out of memory");
    }
}

bool TBookReader::DecompressEntry(const TMemoryStream& packed, TMemoryStream& output) {
    return Decompress(packed, output, nullptr);
}

// The packed data is a 4-byte little-endian inflated size followed by a zlib stream.
bool TBookReader::Decompress(const TMemoryStream& packed, TMemoryStream& output, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (packed.GetSize() < 4) return fail("stored length too short for the size word");
    const uint8_t* bytes = packed.Memory();
    const int32_t size = int32_t(LoadLE32(bytes));
    const int64_t sourceLength = packed.GetSize() - 4;
    if (size < 0) return fail("negative inflated size");
    // A 100-byte stream may claim at most 100 * 1032 + 1024 = 104224 bytes. The sum is done in 64
    // bits, so it cannot overflow, and it comes before the allocation it limits.
    if (size > sourceLength * MaxInflateRatio + InflateSlack)
        return fail("inflated size larger than any stream of this length can give");
    try {
        output.SetSize(size_t(size));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    // On entry this is the room in output, which keeps zlib from writing past the recorded size.
    uLongf destLength = uLongf(size);
    const int status = uncompress(output.Memory(), &destLength, bytes + 4, uLong(sourceLength));
    switch (status) {
        case Z_OK: return true;
        case Z_BUF_ERROR: return fail("inflates to more than its recorded size");
        case Z_MEM_ERROR: return fail("out of memory");
        default: return fail("damaged zlib stream (bad data, checksum or preset dictionary)");
    }
}
