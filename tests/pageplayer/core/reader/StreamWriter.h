/*
 * Builds a component stream in memory by appending to one string. Each writing call returns the
 * writer, so a fixture reads as one chain, and the larger values are put together from Byte,
 * lowest byte first. Nothing checks the order of calls: the fixture itself writes heads, property
 * paths, values and the closing zero bytes, which lets it leave one out or misplace it. Stream and
 * File wrap a copy of the bytes, so writing can go on afterwards.
 */
#pragma once
// A few lines that lay out component streams byte by byte, for fixtures that show one fault.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

class TStreamWriter {
public:
    TStreamWriter& Raw(std::string_view bytes) { Out += bytes; return *this; }
    TStreamWriter& Byte(uint8_t b) { Out += char(b); return *this; }
    // The low byte goes first: 0x1234 is written as 34 12. Long and Quad rest on this order.
    TStreamWriter& Word(uint16_t v) { return Byte(uint8_t(v)).Byte(uint8_t(v >> 8)); }
    TStreamWriter& Long(uint32_t v) { return Word(uint16_t(v)).Word(uint16_t(v >> 16)); }
    TStreamWriter& Quad(uint64_t v) { return Long(uint32_t(v)).Long(uint32_t(v >> 32)); }
    // The length takes one byte, so s must not be longer than 255 bytes.
    TStreamWriter& Short(std::string_view s) { return Byte(uint8_t(s.size())).Raw(s); }

    // An object record's head: optional prefix byte (with its position), class and name.
    TStreamWriter& Object(std::string_view cls, std::string_view name) { return Short(cls).Short(name); }
    TStreamWriter& Prefixed(uint8_t flags, std::string_view cls, std::string_view name, int position = 0) {
        // The high four bits mark the byte as a prefix and the low four carry the flags. With
        // flags 2 and position 5 the bytes are F2 02 05, then class and name.
        Byte(uint8_t(0xF0 | flags));
        // The position is written when bit 2 is set; otherwise the argument is ignored.
        if (flags & 2)
            Int(position);
        return Object(cls, name);
    }
    TStreamWriter& Prop(std::string_view path) { return Short(path); }
    // The same byte as an empty Short, so a list of names or records ends where the next length
    // would stand.
    TStreamWriter& End() { return Byte(0); }

    // Values: a type byte and its payload.
    TStreamWriter& Null() { return Byte(0); }
    TStreamWriter& List() { return Byte(1); }
    TStreamWriter& Int8(int8_t v) { return Byte(2).Byte(uint8_t(v)); }
    TStreamWriter& Int16(int16_t v) { return Byte(3).Word(uint16_t(v)); }
    TStreamWriter& Int32(int32_t v) { return Byte(4).Long(uint32_t(v)); }
    // Picks the shortest form that holds v: 127 gives 02 7F, 128 gives 03 80 00 and 40000 gives 04
    // 40 9C 00 00. Call Int8, Int16 or Int32 directly to force a wider form.
    TStreamWriter& Int(int32_t v) {
        if (v >= -128 && v <= 127)
            return Int8(int8_t(v));
        if (v >= -32768 && v <= 32767)
            return Int16(int16_t(v));
        return Int32(v);
    }
    // 80-bit extended from a double (exact for every double that is normal).
    TStreamWriter& Extended(double v) {
        Byte(5);
        // Zero has no leading one bit, so the formula below would give it a nonzero exponent.
        // Minus zero lands here too and loses its sign.
        if (v == 0)
            return Quad(0).Word(0);
        int exponent;
        double fraction = std::frexp(std::abs(v), &exponent);  // [0.5, 1)
        // Scaling [0.5, 1) by 2^64 sets the top bit, which this format stores explicitly, and
        // still fits 64 bits. v must be finite.
        auto mantissa = uint64_t(std::ldexp(fraction, 64));
        // frexp's fraction is half of the 1.x form, hence the -1 before the bias. For 1.0 the
        // exponent is 1, giving 0x3FFF; for -2.0 it is 2, giving 0xC000 with the sign.
        return Quad(mantissa).Word(uint16_t((v < 0 ? 0x8000 : 0) | (exponent - 1 + 16383)));
    }
    TStreamWriter& Str(std::string_view s) { return Byte(6).Short(s); }
    TStreamWriter& Ident(std::string_view s) { return Byte(7).Short(s); }
    TStreamWriter& False() { return Byte(8); }
    TStreamWriter& True() { return Byte(9); }
    TStreamWriter& Binary(std::string_view bytes) { return Byte(10).Long(uint32_t(bytes.size())).Raw(bytes); }
    // An empty name closes the set, so {"a"} becomes 0B 01 61 00. An empty name inside the list
    // would end it early.
    TStreamWriter& Set(std::initializer_list<std::string_view> names) {
        Byte(11);
        for (auto name : names)
            Short(name);
        return Short("");
    }
    // Takes a four-byte length, for text too long for the one-byte length of Str.
    TStreamWriter& LStr(std::string_view s) { return Byte(12).Long(uint32_t(s.size())).Raw(s); }
    TStreamWriter& Nil() { return Byte(13); }
    TStreamWriter& Collection() { return Byte(14); }
    TStreamWriter& Single(float v) {
        uint32_t bits;
        // Copies the bit pattern without breaking the aliasing rules; 1.0f gives 00 00 80 3F after
        // the type byte.
        std::memcpy(&bits, &v, 4);
        return Byte(15).Long(bits);
    }
    // The caller does the scaling: 1.5 is passed as 15000.
    TStreamWriter& Currency(int64_t timesTenThousand) { return Byte(16).Quad(uint64_t(timesTenThousand)); }
    TStreamWriter& Date(double days) {
        uint64_t bits;
        std::memcpy(&bits, &days, 8);
        return Byte(17).Quad(bits);
    }
    TStreamWriter& WStr(std::u16string_view s) {
        // The length counts 16-bit units, not bytes, so "ab" has length 2 and four bytes of
        // payload. A character outside the basic plane counts as two.
        Byte(18).Long(uint32_t(s.size()));
        for (char16_t unit : s)
            Word(uint16_t(unit));
        return *this;
    }

    const std::string& Bytes() const { return Out; }
    // The component stream: signature and the records written.
    std::string Stream() const { return "TPF0" + Out; }
    // A whole page file: the resource header, then the stream.
    std::string File(std::string_view resourceName = "TOUTPUTFORM") const {
        std::string header = "\xFF\x0A";
        // Zero bytes are added as single characters, because a literal would end at the zero. For
        // the same reason resourceName must not contain one.
        header += '\0';
        header += resourceName;
        header += '\0';
        header += std::string("\x30\x10", 2);
        std::string stream = Stream();
        // The size covers the four signature bytes as well, so a writer with no records gives 04
        // 00 00 00.
        uint32_t size = uint32_t(stream.size());
        for (int i = 0; i < 4; ++i)
            header += char(size >> (8 * i));
        return header + stream;
    }

private:
    std::string Out;
};
