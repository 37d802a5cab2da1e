/*
 * Reads the headers of an AVI file from a byte source and stops before the frame data.
 * ReadAviHeaders scans the top-level chunks for the header list and loads it whole; ReadHeaderList
 * takes the main header from it and passes each stream list to ReadStreamList, which decodes the
 * format according to the stream's type. Both walk their list with TChunkWalker, whose chunks are
 * views into that one loaded body, so whatever must outlast it is copied. A wrong signature gives
 * NotAvi, and later failures give Damaged with a reason in why.
 */
#include "pageplayer/media/RiffReader.h"

#include "common/LittleEndian.h"

#include <algorithm>
#include <string_view>

// The lowest byte is the first character: 0x20495641 gives "AVI ". Bytes outside printable ASCII
// become '?', so the text is always four characters and fit for a message.
std::string FourCCText(uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char(code >> (8 * i) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

namespace {

struct TChunk {
    uint32_t Id;
    std::string_view Body;
};

// Walks the chunks of one list body; a chunk that runs past the end stops the walk as damaged.
class TChunkWalker {
public:
    explicit TChunkWalker(std::string_view body) : Rest(body) {}
    bool Next(TChunk& chunk) {
        // A tail too short for a chunk header ends the walk without counting as damage.
        if (Rest.size() < 8) return false;
        const uint32_t size = LoadLE32(Rest.data() + 4);
        if (size > Rest.size() - 8) {
            Broken = true;
            return false;
        }
        chunk = {LoadLE32(Rest.data()), Rest.substr(8, size)};
        // An odd body is followed by a pad byte: size 5 takes 8 + 5 + 1 = 14 bytes. The minimum
        // allows for a last chunk without its pad byte, since remove_prefix must not go past the
        // end.
        Rest.remove_prefix(std::min<size_t>(Rest.size(), 8 + size_t(size) + (size & 1)));
        return true;
    }
    // Next returns false both at a normal end and at damage, so callers look here once their loop
    // is over.
    bool Broken = false;

private:
    std::string_view Rest;
};

bool ReadStreamHeader(std::string_view body, TAviStreamInfo& info) {
    if (body.size() < 48) return false;
    const char* p = body.data();
    info.FccType = LoadLE32(p);
    info.FccHandler = LoadLE32(p + 4);
    info.Flags = LoadLE32(p + 8);
    info.Priority = LoadLE16(p + 12);
    info.Language = LoadLE16(p + 14);
    info.InitialFrames = LoadLE32(p + 16);
    info.Scale = LoadLE32(p + 20);
    info.Rate = LoadLE32(p + 24);
    info.Start = LoadLE32(p + 28);
    info.Length = LoadLE32(p + 32);
    info.SuggestedBufferSize = LoadLE32(p + 36);
    info.Quality = LoadLE32(p + 40);
    info.SampleSize = LoadLE32(p + 44);
    // The frame rectangle is optional: a header of 48 to 55 bytes is accepted and leaves
    // info.Frame as it was.
    if (body.size() >= 56)
        info.Frame = {int16_t(LoadLE16(p + 48)), int16_t(LoadLE16(p + 50)), int16_t(LoadLE16(p + 52)),
                      int16_t(LoadLE16(p + 54))};
    return true;
}

bool ReadBitmapInfo(std::string_view body, TBitmapInfo& bitmap) {
    if (body.size() < 40) return false;
    const char* p = body.data();
    const uint32_t headerSize = LoadLE32(p);
    // Both sizes are signed. A height stored as 0xFFFFFF10 is kept as -240, the sign by which a
    // bitmap says its rows run from the top down.
    bitmap.Width = int32_t(LoadLE32(p + 4));
    bitmap.Height = int32_t(LoadLE32(p + 8));
    bitmap.Planes = LoadLE16(p + 12);
    bitmap.BitCount = LoadLE16(p + 14);
    bitmap.Compression = LoadLE32(p + 16);
    bitmap.SizeImage = LoadLE32(p + 20);
    bitmap.ClrUsed = LoadLE32(p + 32);
    // The palette starts where the header says it ends, so headerSize must lie within the body;
    // otherwise the subtraction below would wrap.
    if (bitmap.BitCount >= 1 && bitmap.BitCount <= 8 && headerSize >= 40 && headerSize <= body.size()) {
        // As many colours as stored, at most what the bit depth can index.
        const size_t wanted = bitmap.ClrUsed && bitmap.ClrUsed < (1u << bitmap.BitCount) ? bitmap.ClrUsed
                                                                                         : size_t(1) << bitmap.BitCount;
        const size_t stored = (body.size() - headerSize) / 4;
        for (size_t i = 0; i < std::min(wanted, stored); ++i) {
            const char* q = p + headerSize + 4 * i;
            // Colours are stored blue, green, red and one unused byte; they are kept as opaque
            // ARGB. Bytes 10 20 30 00 become 0xFF302010.
            bitmap.Palette.push_back(0xFF000000u | uint32_t(uint8_t(q[2])) << 16 | uint32_t(uint8_t(q[1])) << 8 |
                                     uint8_t(q[0]));
        }
    }
    return true;
}

bool ReadWaveFormat(std::string_view body, TWaveFormat& wave) {
    if (body.size() < 14) return false;
    const char* p = body.data();
    wave.FormatTag = LoadLE16(p);
    wave.Channels = LoadLE16(p + 2);
    wave.SamplesPerSec = LoadLE32(p + 4);
    wave.AvgBytesPerSec = LoadLE32(p + 8);
    wave.BlockAlign = LoadLE16(p + 12);
    // The shortest format accepted, 14 bytes, ends before this field; 0 then stands for not given.
    wave.BitsPerSample = body.size() >= 16 ? LoadLE16(p + 14) : 0;
    return true;
}

TRiffResult ReadStreamList(std::string_view body, TAviStreamHeader& stream, std::string& why) {
    TChunkWalker walker(body);
    TChunk chunk;
    bool haveHeader = false;
    while (walker.Next(chunk)) {
        if (chunk.Id == FourCC("strh")) {
            if (!ReadStreamHeader(chunk.Body, stream.Info)) {
                why = "stream header too short";
                return TRiffResult::Damaged;
            }
            haveHeader = true;
        } else if (chunk.Id == FourCC("strf") && haveHeader) {
            // Reached only after the stream header, because the type found there decides how the
            // format is read. Streams that are neither video nor audio keep just these raw bytes.
            stream.FormatBytes = std::string(chunk.Body);
            const bool ok = stream.Info.FccType == FourCC("vids")   ? ReadBitmapInfo(chunk.Body, stream.Bitmap)
                            : stream.Info.FccType == FourCC("auds") ? ReadWaveFormat(chunk.Body, stream.Wave)
                                                                    : true;
            if (!ok) {
                why = "stream format too short";
                return TRiffResult::Damaged;
            }
        }
    }
    if (walker.Broken) {
        why = "a stream header chunk runs past its list";
        return TRiffResult::Damaged;
    }
    if (!haveHeader) {
        why = "a stream list without a stream header";
        return TRiffResult::Damaged;
    }
    return TRiffResult::Ok;
}

TRiffResult ReadHeaderList(std::string_view body, TAviHeaders& headers, std::string& why) {
    TChunkWalker walker(body);
    TChunk chunk;
    bool haveMain = false;
    while (walker.Next(chunk)) {
        if (chunk.Id == FourCC("avih")) {
            // Forty bytes reach to the end of the height, the last field read here.
            if (chunk.Body.size() < 40) {
                why = "main header too short";
                return TRiffResult::Damaged;
            }
            const char* p = chunk.Body.data();
            headers.MicroSecPerFrame = LoadLE32(p);
            headers.Flags = LoadLE32(p + 12);
            headers.TotalFrames = LoadLE32(p + 16);
            headers.Width = LoadLE32(p + 32);
            headers.Height = LoadLE32(p + 36);
            haveMain = true;
        } else if (chunk.Id == FourCC("LIST") && chunk.Body.size() >= 4 && LoadLE32(chunk.Body.data()) == FourCC("strl")) {
            if (headers.Streams.size() >= MaxStreams) {
                why = "too many streams";
                return TRiffResult::Damaged;
            }
            TAviStreamHeader stream;
            // The first four bytes are the list type "strl"; the stream's own chunks follow them.
            if (TRiffResult result = ReadStreamList(chunk.Body.substr(4), stream, why); result != TRiffResult::Ok)
                return result;
            headers.Streams.push_back(std::move(stream));
        }
    }
    if (walker.Broken) {
        why = "a header chunk runs past the header list";
        return TRiffResult::Damaged;
    }
    if (!haveMain) {
        why = "no main header";
        return TRiffResult::Damaged;
    }
    return TRiffResult::Ok;
}

}  // namespace

TRiffResult ReadAviHeaders(TByteSource& source, TAviHeaders& headers, std::string& why) {
    // Results of an earlier call are dropped. After Damaged, headers may still hold the part read
    // before the failure.
    headers = {};
    char riff[12];
    if (!source.ReadExact(0, riff, sizeof riff) || LoadLE32(riff) != FourCC("RIFF") ||
        LoadLE32(riff + 8) != FourCC("AVI ")) {
        why = "not an AVI file";
        return TRiffResult::NotAvi;
    }
    // The RIFF size may be wrong (truncated or still-recording files): the file's end bounds it too.
    const int64_t riffEnd = std::min<int64_t>(source.Size(), 8 + int64_t(LoadLE32(riff + 4)));
    int64_t at = 12;
    while (at + 8 <= riffEnd) {
        char head[12];
        if (!source.ReadExact(at, head, 8)) break;
        const uint32_t id = LoadLE32(head);
        const uint32_t size = LoadLE32(head + 4);
        if (id == FourCC("LIST") && size >= 4) {
            // The list type goes right behind the chunk header in the same buffer, which is why
            // head has 12 bytes.
            if (!source.ReadExact(at + 8, head + 8, 4)) break;
            const uint32_t listType = LoadLE32(head + 8);
            if (listType == FourCC("movi")) break;  // the headers come before the data
            if (listType == FourCC("hdrl")) {
                // The size is checked before the body is allocated, so a false length cannot ask
                // for more than MaxHeaderListBytes. The loop condition keeps riffEnd - at - 8 from
                // being negative.
                if (size > MaxHeaderListBytes || int64_t(size) > riffEnd - at - 8) {
                    why = size > MaxHeaderListBytes ? "header list too large" : "header list cut short";
                    return TRiffResult::Damaged;
                }
                // The list's size includes the type already read: a size of 200 leaves 196 bytes,
                // starting at at + 12.
                std::string body(size - 4, '\0');
                if (!source.ReadExact(at + 12, body.data(), body.size())) {
                    why = "header list cut short";
                    return TRiffResult::Damaged;
                }
                return ReadHeaderList(body, headers, why);
            }
        }
        // Added in 64 bits, so a size near 4 GB cannot wrap and send the scan backwards; it moves
        // at past riffEnd and ends the loop. From 12, a chunk of size 5 leads to 26.
        at += 8 + int64_t(size) + (size & 1);
    }
    why = "no header list";
    return TRiffResult::Damaged;
}
