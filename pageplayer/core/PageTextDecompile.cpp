// A component stream to the text form, in one pass over TStreamDecoder. Every value gets the
// spelling that compiles back to the same bytes.

#include "common/Text.h"
#include "pageplayer/core/ComponentStream.h"
#include "pageplayer/core/FloatText.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/TextCodePage.h"

#include <bit>
#include <vector>

namespace {

bool IsPlainName(std::string_view s) {
    if (s.empty()) return false;
    bool start = true;
    for (char c : s) {
        bool nameStart = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (start) {
            if (!nameStart) return false;
            start = false;
        } else if (c == '.') {
            start = true;
        } else if (!nameStart && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return !start;
}

bool IsAnyWord(std::string_view s, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (SameText(s, w)) return true;
    return false;
}

const char HexDigits[] = "0123456789ABCDEF";

std::string Hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        out += HexDigits[b >> 4];
        out += HexDigits[b & 15];
    }
    return out;
}

// Narrowest type that holds v: 127 gives vaInt8, 128 gives vaInt16, 40000 gives vaInt32.
// IntegerText treats this as the type a bare number implies.
int SmallestIntegerType(int32_t v) { return v >= -128 && v <= 127 ? vaInt8 : v >= -32768 && v <= 32767 ? vaInt16 : vaInt32; }

bool IsSurrogate(char16_t u, char16_t first) { return u >= first && u <= first + 0x3FF; }
bool IsHighSurrogate(char16_t u) { return IsSurrogate(u, 0xD800); }
bool IsLowSurrogate(char16_t u) { return IsSurrogate(u, 0xDC00); }

// Whether the standard notation can carry a wide string: there a string is wide when one of its
// codes exceeds 255, and other tools take its units as UTF-16 text.
bool HasStandardSpelling(std::u16string_view units) {
    // An empty string, or one whose units are all 255 or less, ends with wide false, so the caller
    // must mark it as wide itself.
    bool wide = false;
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        wide = wide || u > 255;
        // A high unit followed by a low one is valid UTF-16 and is stepped over as a pair. A
        // surrogate standing alone is no text and rules the standard notation out.
        if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
            ++i;
        else if (IsHighSurrogate(u) || IsLowSurrogate(u))
            return false;
    }
    return wide;
}

// Reads and writes in step: each method consumes its bytes from In and appends their spelling to
// Out at once, so the order of reads must follow the stream layout exactly. Run moves Out away, so
// an instance serves for one stream.
class TDecompiler {
public:
    TDecompiler(TStreamDecoder& in, int codePage) : In(in), Page(TTextCodePage::Get(codePage)) {}

    // From the signature on; faults name the offset in the decoder's input.
    TDecompiled Run() {
        uint64_t start = In.Position();
        TDecompiled result;
        try {
            if (!In.Signature()) throw Exception(SInvalidStreamFormat);
            Object(0, 0, &result.RootClass);
        } catch (const EReadError&) {
            // The decoder's read error is turned into an exception that carries the offset, like
            // the other faults raised here.
            Fail("Stream read error");
        }
        result.Text = std::move(Out);
        result.StreamSize = size_t(In.Position() - start);
        // Bytes after the root object are no fault; they are only counted for the caller.
        result.TrailingBytes = size_t(In.Remaining());
        return result;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { FailAt(In.Position(), message); }
    [[noreturn]] static void FailAt(uint64_t offset, const std::string& message) {
        throw Exception(message + " at offset " + std::to_string(offset));
    }
    uint8_t Peek() { return In.Peek(); }
    uint8_t Byte() { return In.Byte(); }
    std::string ShortString() { return In.ShortString<std::string>(); }
    // Objects, lists and collections share one depth count, starting at 0 for the root, so mixing
    // them can't get round the limit on recursion.
    void Deeper(int depth) const {
        if (depth >= MaxNesting) Fail("nesting deeper than " + std::to_string(MaxNesting) + " levels");
    }
    void NewLine(int indent) {
        Out += '\n';
        Out.append(size_t(indent), ' ');
    }

    // A name, or its quoted form when it is no plain name or could be taken for a keyword.
    std::string Name(std::string_view s, bool property) {
        // Only property names are checked against the keywords, because a nested object or the
        // closing end can stand in the same place. A property named end is written as 'end', which
        // the lexer returns as a string and not as a word.
        if (IsPlainName(s) && !(property && IsAnyWord(s, {"object", "inherited", "inline", "end"}))) return std::string(s);
        return BytePieces(s, false)[0];
    }

    // Expects the type byte to be consumed already. A number stored wider than it needs keeps its
    // type in the text: 5 held as vaInt16 becomes Int16(5), while 5 held as vaInt8 is plain 5.
    std::string IntegerText(uint8_t type) {
        int32_t v = In.Integer(type);
        std::string text = std::to_string(v);
        if (SmallestIntegerType(v) == type) return text;
        return (type == vaInt8 ? "Int8(" : type == vaInt16 ? "Int16(" : "Int32(") + text + ")";
    }
    std::string IntegerValue(const char* what) {
        // The type is peeked and checked before it is consumed, so the fault's offset points at
        // the offending byte.
        uint8_t type = Peek();
        if (!IsIntegerType(type)) Fail(std::string(what) + " is not an integer");
        Byte();
        return IntegerText(type);
    }

    void Object(int indent, int depth, std::string* rootClass) {
        Deeper(depth);
        // -1 means that no prefix byte was stored, which differs from a stored prefix without
        // flags.
        int prefix = -1;
        std::string position;
        if (std::optional<uint8_t> stored = In.Prefix()) {
            prefix = *stored;
            // The position follows the prefix byte directly and must be read before the class
            // name, although the text shows it last.
            if (prefix & ffChildPos) position = IntegerValue("the position");
        }
        uint8_t flags = prefix < 0 ? 0 : uint8_t(prefix & 0x0F);
        std::string className = ShortString();
        std::string objectName = ShortString();
        if (rootClass) *rootClass = className;
        Out.append(size_t(indent), ' ');
        // One keyword can be written, and inherited wins when both flags are set.
        uint8_t keywordFlag = flags & ffInherited ? ffInherited : flags & ffInline ? ffInline : 0;
        Out += keywordFlag == ffInherited ? "inherited " : keywordFlag == ffInline ? "inline " : "object ";
        if (!objectName.empty()) Out += Name(objectName, false) + ": ";
        Out += Name(className, false);
        if (!position.empty()) Out += " [" + position + "]";
        // The flags a reader could infer from the keyword and the position alone. If they don't
        // rebuild the stored prefix, the whole byte is spelled out: with both ffInherited and
        // ffInline set, the keyword covers only the first. Without a stored prefix both sides are
        // -1, so a negative value never indexes HexDigits.
        int implied = keywordFlag | (position.empty() ? 0 : ffChildPos);
        if (prefix != (implied ? PrefixMark | implied : -1)) {
            Out += " prefix $";
            Out += HexDigits[prefix >> 4];
            Out += HexDigits[prefix & 15];
        }
        Out += '\n';
        // Two zero-terminated runs follow each other: Properties consumes the zero after the
        // properties, and the Byte call after the children consumes the second.
        Properties(indent + 2, depth);
        while (Peek() != 0) Object(indent + 2, depth + 1, nullptr);
        Byte();
        Out.append(size_t(indent), ' ');
        Out += "end\n";
    }

    void Properties(int indent, int depth) {
        // The zero that ends the run sits where the length byte of the next name would be, so a
        // property name can't be empty.
        while (Peek() != 0) {
            std::string name = ShortString();
            Out.append(size_t(indent), ' ');
            Out += Name(name, true) + " = ";
            Value(indent, depth, false);
            Out += '\n';
        }
        Byte();
    }

    void Value(int indent, int depth, bool inList) {
        // Remembered before the type byte is read, so that an unknown type is reported at its own
        // offset and not one byte later.
        uint64_t at = In.Position();
        uint8_t type = Byte();
        switch (type) {
        case vaNull:
            if (inList) break;  // ends the list; never reached here
            Out += "Null";
            return;
        case vaList: return List(indent, depth + 1);
        case vaInt8:
        case vaInt16:
        case vaInt32: Out += IntegerText(type); return;
        case vaExtended: return Extended();
        case vaString: Out += JoinPieces(BytePieces(ShortString()), indent); return;
        case vaLString: {
            std::string s = In.LongString<std::string>();
            std::string text = JoinPieces(BytePieces(s), indent + 2);
            // A length of 255 or less would also fit a vaString, so the LString mark keeps the two
            // apart. From 256 bytes on, the length alone tells, and the text stays bare.
            Out += s.size() <= 255 ? "LString(" + text + ")" : text;
            return;
        }
        case vaWString: {
            std::u16string units = In.WideString();
            if (HasStandardSpelling(units)) Out += JoinPieces(WidePieces(units), indent);
            else Out += "WString(" + JoinPieces(WidePieces(units), indent + 2) + ")";
            return;
        }
        case vaIdent: {
            std::string s = ShortString();
            // A bare True would read as the value vaTrue, so an identifier spelled like one of
            // these words is written as Ident('True').
            if (IsPlainName(s) && !IsAnyWord(s, {"False", "True", "nil", "Null"})) Out += s;
            else Out += "Ident(" + JoinPieces(BytePieces(s), indent + 2) + ")";
            return;
        }
        case vaFalse: Out += "False"; return;
        case vaTrue: Out += "True"; return;
        case vaNil: Out += "nil"; return;
        // The temporary string lives until Binary returns, so the view passed to it stays valid.
        case vaBinary: return Binary(In.LongString<std::string>(), indent);
        case vaSet: return Set();
        case vaCollection: return Collection(indent, depth + 1);
        case vaSingle: {
            uint32_t bits = In.UInt32();
            std::string text = ShortestText(std::bit_cast<float>(bits));
            auto back = ParseSingle(text);
            // Bits are compared instead of values, because a NaN is unequal to itself and -0
            // equals 0. Where the short text doesn't restore the same bits, the raw bytes are
            // written.
            Out += back && std::bit_cast<uint32_t>(*back) == bits ? text + "s" : "Single({" + HexLE(bits) + "})";
            return;
        }
        // The stored 64-bit integer is written unscaled, without a decimal point: 12500 becomes
        // 12500c.
        case vaCurrency: Out += std::to_string(In.Int64()) + "c"; return;
        case vaDate: {
            uint64_t bits = In.UInt64();
            std::string text = ShortestText(std::bit_cast<double>(bits));
            auto back = ParseDouble(text);
            Out += back && std::bit_cast<uint64_t>(*back) == bits ? text + "d" : "Date({" + HexLE(bits) + "})";
            return;
        }
        }
        FailAt(at, "unknown value type " + std::to_string(type));
    }

    template <typename T>
    static std::string HexLE(T bits) {
        std::string bytes;
        StoreLE(bytes, bits);
        return Hex(bytes);
    }

    void Extended() {
        TExtended stored = In.Extended();
        if (auto v = stored.Exact()) {
            std::string text = ShortestText(*v);
            // Keeps a whole number from reading as an integer: 3 becomes 3.0.
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            auto back = ParseExtended(text);
            // The text is used only if it converts back to the stored bytes. A value without an
            // exact conversion, or one that fails this test, falls through to the hex form.
            if (back && TExtended::FromValue(*back) == stored) {
                Out += text;
                return;
            }
        }
        std::string bytes;
        stored.AppendTo(bytes);
        Out += "Extended({" + Hex(bytes) + "})";
    }

    void List(int indent, int depth) {
        Deeper(depth);
        Out += '(';
        // The zero checked here is the list's end mark and is consumed after the loop, so Value
        // never meets it. An empty list gives ().
        while (Peek() != 0) {
            NewLine(indent + 2);
            Value(indent + 2, depth, true);
        }
        Byte();
        Out += ')';
    }

    void Collection(int indent, int depth) {
        Deeper(depth);
        Out += '<';
        while (Peek() != 0) {
            NewLine(indent + 2);
            Out += "item";
            uint8_t next = Peek();
            // The index is optional; an integer type byte in this place shows that one is stored.
            // The list byte must come next in either case.
            if (IsIntegerType(next)) Out += " [" + IntegerValue("the index") + "]";
            if (Peek() != vaList) Fail("a collection item lacks its list byte");
            Byte();
            Out += '\n';
            // Also consumes the zero that closes the item; the next zero then ends the collection.
            Properties(indent + 4, depth);
            Out.append(size_t(indent + 2), ' ');
            Out += "end";
        }
        Byte();
        Out += '>';
    }

    void Binary(std::string_view bytes, int indent) {
        Out += '{';
        // 32 bytes make a line of 64 digits; substr shortens the last one. Empty data gives {}.
        for (size_t i = 0; i < bytes.size(); i += 32) {
            NewLine(indent + 2);
            Out += Hex(bytes.substr(i, 32));
        }
        Out += '}';
    }

    void Set() {
        Out += '[';
        bool first = true;
        // An empty string ends the set, so no element can be empty itself.
        for (std::string element = ShortString(); !element.empty(); element = ShortString()) {
            if (!first) Out += ", ";
            first = false;
            Out += IsPlainName(element) ? element : BytePieces(element, false)[0];
        }
        Out += ']';
    }

    // Quoted runs and #codes, broken into pieces of about a line, and after each line end.
    struct TPieces {
        std::vector<std::string> Items;
        std::string Current;
        bool Quoted = false;
        size_t Width = 0;

        void Literal(const std::string& text) {
            if (!Quoted) Current += '\'';
            Quoted = true;
            // A quote is doubled inside the run but still counts as one character of Width.
            Current += text == "'" ? "''" : text;
            ++Width;
        }
        void Code(uint32_t code) {
            if (Quoted) Current += '\'';
            Quoted = false;
            std::string text = '#' + std::to_string(code);
            Current += text;
            Width += text.size();
        }
        void Break() {
            if (Quoted) Current += '\'';
            Quoted = false;
            if (!Current.empty()) Items.push_back(std::move(Current));
            // A moved-from string has no specified content, so it is cleared before the next piece
            // starts.
            Current.clear();
            Width = 0;
        }
        void Step(bool lineEnd) {
            if (Width >= 64 || lineEnd) Break();
        }
        std::vector<std::string> Done() {
            Break();
            // Guarantees at least one piece, which lets callers take element 0 even for an empty
            // string.
            if (Items.empty()) Items.push_back("''");
            return std::move(Items);
        }
    };

    // Names are one piece: they take no '+' joins.
    std::vector<std::string> BytePieces(std::string_view bytes, bool breakLines = true) {
        TPieces pieces;
        for (size_t i = 0; i < bytes.size(); ++i) {
            uint8_t b = uint8_t(bytes[i]);
            const std::string& literal = Page.Literal(b);
            if (literal.empty()) pieces.Code(b);
            else pieces.Literal(literal);
            // Without this step nothing breaks the run, so the result has exactly one piece, as
            // Name and Set rely on.
            if (breakLines) pieces.Step(b == '\n' && i + 1 < bytes.size());
        }
        return pieces.Done();
    }

    // Wide strings keep only printable ASCII between quotes; every other unit is its #code, so
    // that the text means the same in any code page.
    std::vector<std::string> WidePieces(std::u16string_view units) {
        TPieces pieces;
        for (size_t i = 0; i < units.size(); ++i) {
            char16_t u = units[i];
            if (u >= 0x20 && u <= 0x7E) pieces.Literal(std::string(1, char(u)));
            else pieces.Code(u);
            // No break is allowed between the halves of a surrogate pair, so #55357#56832 stays in
            // one piece even when Width reaches 64 at the first code.
            bool pairGoesOn = IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]);
            if (!pairGoesOn) pieces.Step(u == '\n' && i + 1 < units.size());
        }
        return pieces.Done();
    }

    // Needs at least one piece, which TPieces::Done provides. Continuation lines are indented two
    // columns deeper than indent.
    std::string JoinPieces(const std::vector<std::string>& pieces, int indent) {
        std::string out = pieces[0];
        for (size_t i = 1; i < pieces.size(); ++i) {
            out += " +\n";
            out.append(size_t(indent + 2), ' ');
            out += pieces[i];
        }
        return out;
    }

    TStreamDecoder& In;
    const TTextCodePage& Page;
    std::string Out;
};

}  // namespace

TDecompiled DecompileComponentStream(std::string_view stream, int codePage) {
    TPageInput input(stream);
    TStreamDecoder in(input);
    return TDecompiler(in, codePage).Run();
}

TDecompiled DecompilePageFile(std::string_view file, int codePage) {
    TPageInput input(file);
    TStreamDecoder in(input);
    // The header must be read first, as Run expects the signature next. Run measures StreamSize
    // from there, so the header isn't counted, while fault offsets still refer to the whole file.
    TPageFileHeader header = in.Header();
    TDecompiled result = TDecompiler(in, codePage).Run();
    result.Header = header;
    return result;
}
