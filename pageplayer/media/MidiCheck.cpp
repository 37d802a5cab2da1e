/*
 * Checks that bytes form a complete Standard MIDI File, without playing them or keeping what was
 * parsed. MidiFileData takes the music out of a RIFF wrapper and has to run first, since
 * CheckMidiFile accepts only bytes that begin with MThd. CheckMidiFile reads the header, walks the
 * chunks and gives each MTrk body to CheckTrack, which steps through the events up to End of
 * Track. A failure at any depth comes back as false with the reason in why.
 */
#include "pageplayer/media/MidiCheck.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

// A cursor over bytes it does not own. Apart from Quantity, the reading methods do no bounds
// check, so callers test AtEnd or Left first; Left would wrap round if FPos ever passed the end.
class TReader {
public:
    explicit TReader(std::string_view bytes) : FBytes(bytes) {}

    size_t Left() const { return FBytes.size() - FPos; }
    bool AtEnd() const { return FPos == FBytes.size(); }
    uint8_t Peek() const { return uint8_t(FBytes[FPos]); }
    uint8_t Byte() { return uint8_t(FBytes[FPos++]); }
    void Skip(size_t count) { FPos += count; }
    std::string_view Take(size_t count) {
        std::string_view part = FBytes.substr(FPos, count);
        FPos += count;
        return part;
    }
    // Most significant byte first: 01 E0 gives 0x01E0, or 480. The result holds at most four
    // bytes.
    uint32_t Big(int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | Byte();
        return value;
    }

    // A variable-length quantity: at most four bytes, seven bits each.
    std::optional<uint32_t> Quantity(std::string& why) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd()) {
                why = "variable-length number cut short";
                return std::nullopt;
            }
            const uint8_t byte = Byte();
            // The high bit says that another byte follows. For example, 81 48 gives 1, then 1 *
            // 128 + 72 = 200.
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return value;
        }
        why = "variable-length number longer than 4 bytes";
        return std::nullopt;
    }

private:
    std::string_view FBytes;
    size_t FPos = 0;
};

bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// Skips a length-prefixed event body (sysex, meta), which must lie within the track.
bool SkipBody(TReader& track, std::string& why, const char* what) {
    const std::optional<uint32_t> length = track.Quantity(why);
    if (!length)
        return false;
    if (*length > track.Left())
        return Fail(why, std::string(what) + " event runs past the end of its track");
    track.Skip(*length);
    return true;
}

// The caller passes the same events counter for every track, so the limit applies to the file as a
// whole. Success is returned only from the End of Track branch; running out of bytes is a failure.
bool CheckTrack(std::string_view bytes, size_t& events, std::string& why) {
    TReader track(bytes);
    // Running status is kept across sysex and meta events: files written that way are common,
    // and the status that follows them is still unambiguous.
    uint8_t running = 0;
    while (!track.AtEnd()) {
        if (++events > MaxMidiEvents)
            return Fail(why, "too many events");
        if (!track.Quantity(why))
            return false;
        if (track.AtEnd())
            return Fail(why, "event cut short after its delta time");
        // Only peeked at, because under running status this byte is already the first data byte
        // and must be left for the loop below. After 90 3C 40, an event holding just 3E 40 reuses
        // status 90.
        uint8_t status = track.Peek();
        if (status & 0x80) {
            track.Skip(1);
        } else if (running == 0) {
            return Fail(why, "data byte without a status");
        } else {
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            // Program change (Cx) and channel pressure (Dx) carry one data byte, the other channel
            // messages two.
            const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            for (int i = 0; i < data; ++i) {
                if (track.AtEnd())
                    return Fail(why, "channel message cut short");
                if (track.Byte() & 0x80)
                    return Fail(why, "status byte where channel data belongs");
            }
        } else if (status == 0xF0 || status == 0xF7) {
            if (!SkipBody(track, why, "sysex"))
                return false;
        } else if (status == 0xFF) {
            if (track.AtEnd())
                return Fail(why, "meta event cut short");
            const uint8_t type = track.Byte();
            if (type & 0x80)
                return Fail(why, "meta event type out of range");
            // Remembers where the length field begins, so that its size can be told afterwards. A
            // zero length written as 80 00 takes two bytes and is refused for End of Track.
            const size_t start = track.Left();
            if (!SkipBody(track, why, "meta"))
                return false;
            if (type == 0x2F) {
                // FF 2F 00: the quantity took one byte and the body none.
                if (start - track.Left() != 1)
                    return Fail(why, "End of Track with a length");
                if (!track.AtEnd())
                    return Fail(why, "events after End of Track");
                return true;
            }
        } else {
            return Fail(why, "system message not allowed in a file");
        }
    }
    return Fail(why, "track without End of Track");
}

uint32_t Little32(std::string_view bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[size_t(i)]);
    return value;
}

bool IsRiffMidi(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "RMID";
}

}  // namespace

std::string_view MidiFileData(std::string_view bytes) {
    if (!IsRiffMidi(bytes))
        return bytes;
    // The chunks begin after "RIFF", the size and "RMID", four bytes each. IsRiffMidi has made
    // sure of these 12 bytes, and pos must stay within bytes for the unsigned subtractions below
    // not to wrap.
    size_t pos = 12;
    while (bytes.size() - pos >= 8) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint32_t length = Little32(bytes.substr(pos + 4, 4));
        pos += 8;
        if (length > bytes.size() - pos)
            break;
        if (id == "data")
            return bytes.substr(pos, length);
        // RIFF chunks are padded to an even length.
        pos += length + (length & 1);
        // An odd last chunk may lack its pad byte, which puts pos one past the end; the loop
        // condition would then wrap to a huge count.
        if (pos > bytes.size())
            break;
    }
    return {};
}

bool LooksLikeMidi(std::string_view bytes) { return IsRiffMidi(bytes) || bytes.substr(0, 4) == "MThd"; }

bool CheckMidiFile(std::string_view bytes, std::string& why) {
    if (bytes.size() > MaxMidiFileSize)
        return Fail(why, "file too large");
    TReader file(bytes);
    // The length test comes first: it covers both the four bytes taken here and the four of the
    // header length after them.
    if (file.Left() < 8 || file.Take(4) != "MThd")
        return Fail(why, "no MThd header");
    const uint32_t headerLength = file.Big(4);
    if (headerLength < 6)
        return Fail(why, "header shorter than 6 bytes");
    if (headerLength > file.Left())
        return Fail(why, "header runs past the end of the file");
    const uint32_t format = file.Big(2);
    const uint32_t tracks = file.Big(2);
    const uint32_t division = file.Big(2);
    // A header may be longer than the six bytes read above; the extra ones are passed over.
    file.Skip(headerLength - 6);
    if (format > 2)
        return Fail(why, "unknown format " + std::to_string(format));
    if (tracks == 0)
        return Fail(why, "no tracks");
    if (format == 0 && tracks != 1)
        return Fail(why, "format 0 with " + std::to_string(tracks) + " tracks");
    // SMPTE timing: the low byte is the ticks per frame, a divisor as well.
    if (division == 0 || ((division & 0x8000) && (division & 0xFF) == 0))
        return Fail(why, "division is 0");

    uint32_t found = 0;
    size_t events = 0;
    // A tail shorter than a chunk header is padding some writers leave; it holds no chunk.
    while (file.Left() >= 8) {
        const std::string_view id = file.Take(4);
        const uint32_t length = file.Big(4);
        if (length > file.Left())
            return Fail(why, std::string(id == "MTrk" ? "track" : "chunk") + " runs past the end of the file");
        // Taken before the id is looked at, so that a chunk of another kind is stepped over whole.
        const std::string_view body = file.Take(length);
        if (id != "MTrk")
            continue;
        if (++found > tracks)
            return Fail(why, "more tracks than the header's " + std::to_string(tracks));
        // Kept apart from why so that the track's number can be put in front, as in "track 2: too
        // many events".
        std::string trackWhy;
        if (!CheckTrack(body, events, trackWhy))
            return Fail(why, "track " + std::to_string(found) + ": " + trackWhy);
    }
    if (found != tracks)
        return Fail(why, std::to_string(found) + " of the header's " + std::to_string(tracks) + " tracks");
    return true;
}
