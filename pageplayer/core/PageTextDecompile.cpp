// A component stream to the text form, in one pass. Every value gets the spelling that compiles
// back to the same bytes; every length is checked against the bytes that are left.

#include "pageplayer/core/FloatText.h"

#include "common/Text.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/TextCodePage.h"

#include <cstring>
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

int SmallestIntegerType(int32_t v) { return v >= -128 && v <= 127 ? vaInt8 : v >= -32768 && v <= 32767 ? vaInt16 : vaInt32; }

class TDecompiler {
public:
    TDecompiler(std::string_view stream, size_t base, int codePage)
        : Data(stream), Base(base), Page(TTextCodePage::Get(codePage)) {}

    TDecompiled Run() {
        if (Data.size() < 4) Fail("Stream read error");
        if (Data.substr(0, 4) != StreamSignature) throw Exception("Invalid stream format");
        Pos = 4;
        TDecompiled result;
        Object(0, 0, &result.RootClass);
        result.Text = std::move(Out);
        result.StreamSize = Pos;
        result.TrailingBytes = Data.size() - Pos;
        return result;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw Exception(message + " at offset " + std::to_string(Base + Pos));
    }
    void Need(size_t n) const {
        if (Data.size() - Pos < n) Fail("Stream read error");
    }
    uint8_t Peek() const {
        Need(1);
        return uint8_t(Data[Pos]);
    }
    uint8_t Byte() {
        Need(1);
        return uint8_t(Data[Pos++]);
    }
    uint64_t Le(int bytes) {
        Need(size_t(bytes));
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(Data[Pos + size_t(i)]);
        Pos += size_t(bytes);
        return v;
    }
    std::string_view Bytes(uint64_t n) {
        Need(n);  // before anything is made of a length read from the file
        std::string_view s = Data.substr(Pos, n);
        Pos += n;
        return s;
    }
    std::string_view ShortString() { return Bytes(Byte()); }
    void Deeper(int depth) const {
        if (depth >= MaxNesting) Fail("nesting deeper than " + std::to_string(MaxNesting) + " levels");
    }
    void NewLine(int indent) {
        Out += '\n';
        Out.append(size_t(indent), ' ');
    }

    // A name, or its quoted form when it is no plain name or could be taken for a keyword.
    std::string Name(std::string_view s, bool property) {
        if (IsPlainName(s) && !(property && IsAnyWord(s, {"object", "inherited", "inline", "end"}))) return std::string(s);
        return BytePieces(s, false)[0];
    }

    std::string IntegerText(uint8_t type) {
        int32_t v = type == vaInt8 ? int8_t(Le(1)) : type == vaInt16 ? int16_t(Le(2)) : int32_t(uint32_t(Le(4)));
        std::string text = std::to_string(v);
        if (SmallestIntegerType(v) == type) return text;
        return (type == vaInt8 ? "Int8(" : type == vaInt16 ? "Int16(" : "Int32(") + text + ")";
    }
    std::string IntegerValue(const char* what) {
        uint8_t type = Peek();
        if (type != vaInt8 && type != vaInt16 && type != vaInt32) Fail(std::string(what) + " is not an integer");
        ++Pos;
        return IntegerText(type);
    }

    void Object(int indent, int depth, std::string* rootClass) {
        Deeper(depth);
        int prefix = -1;
        std::string position;
        if (Peek() >= PrefixMark) {
            prefix = Byte();
            if (prefix & ffChildPos) position = IntegerValue("the position");
        }
        uint8_t flags = prefix < 0 ? 0 : uint8_t(prefix & 0x0F);
        std::string_view className = ShortString();
        std::string_view objectName = ShortString();
        if (rootClass) *rootClass = std::string(className);
        Out.append(size_t(indent), ' ');
        uint8_t keywordFlag = flags & ffInherited ? ffInherited : flags & ffInline ? ffInline : 0;
        Out += keywordFlag == ffInherited ? "inherited " : keywordFlag == ffInline ? "inline " : "object ";
        if (!objectName.empty()) Out += Name(objectName, false) + ": ";
        Out += Name(className, false);
        if (!position.empty()) Out += " [" + position + "]";
        int implied = keywordFlag | (position.empty() ? 0 : ffChildPos);
        if (prefix != (implied ? PrefixMark | implied : -1)) {
            Out += " prefix $";
            Out += HexDigits[prefix >> 4];
            Out += HexDigits[prefix & 15];
        }
        Out += '\n';
        Properties(indent + 2, depth);
        while (Peek() != 0) Object(indent + 2, depth + 1, nullptr);
        ++Pos;
        Out.append(size_t(indent), ' ');
        Out += "end\n";
    }

    void Properties(int indent, int depth) {
        while (Peek() != 0) {
            std::string_view name = ShortString();
            Out.append(size_t(indent), ' ');
            Out += Name(name, true) + " = ";
            Value(indent, depth, false);
            Out += '\n';
        }
        ++Pos;
    }

    void Value(int indent, int depth, bool inList) {
        size_t at = Pos;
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
            std::string_view s = Bytes(Le(4));
            std::string text = JoinPieces(BytePieces(s), indent + 2);
            Out += s.size() <= 255 ? "LString(" + text + ")" : text;
            return;
        }
        case vaWString: {
            uint64_t count = Le(4);
            Need(count * 2);
            std::u16string units;
            for (uint64_t i = 0; i < count; ++i) units += char16_t(Le(2));
            Out += "WString(" + JoinPieces(WidePieces(units), indent + 2) + ")";
            return;
        }
        case vaIdent: {
            std::string_view s = ShortString();
            if (IsPlainName(s) && !IsAnyWord(s, {"False", "True", "nil", "Null"})) Out += s;
            else Out += "Ident(" + JoinPieces(BytePieces(s), indent + 2) + ")";
            return;
        }
        case vaFalse: Out += "False"; return;
        case vaTrue: Out += "True"; return;
        case vaNil: Out += "nil"; return;
        case vaBinary: return Binary(Bytes(Le(4)), indent);
        case vaSet: return Set();
        case vaCollection: return Collection(indent, depth + 1);
        case vaSingle: {
            uint32_t bits = uint32_t(Le(4));
            float v;
            std::memcpy(&v, &bits, 4);
            std::string text = ShortestText(v);
            auto back = ParseSingle(text);
            uint32_t again = 0;
            if (back) std::memcpy(&again, &*back, 4);
            Out += back && again == bits ? text + "s" : "Single({" + Hex(Data.substr(Pos - 4, 4)) + "})";
            return;
        }
        case vaCurrency: Out += std::to_string(int64_t(Le(8))) + "c"; return;
        case vaDate: {
            uint64_t bits = Le(8);
            double v;
            std::memcpy(&v, &bits, 8);
            std::string text = ShortestText(v);
            auto back = ParseDouble(text);
            uint64_t again = 0;
            if (back) std::memcpy(&again, &*back, 8);
            Out += back && again == bits ? text + "d" : "Date({" + Hex(Data.substr(Pos - 8, 8)) + "})";
            return;
        }
        }
        Pos = at;
        Fail("unknown value type " + std::to_string(type));
    }

    void Extended() {
        std::string_view raw = Bytes(10);
        uint8_t bytes[10];
        std::memcpy(bytes, raw.data(), 10);
        if (auto v = DecodeExtended(bytes)) {
            std::string text = ShortestText(*v);
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            auto back = ParseExtended(text);
            uint8_t again[10];
            if (back) EncodeExtended(*back, again);
            if (back && std::memcmp(again, bytes, 10) == 0) {
                Out += text;
                return;
            }
        }
        Out += "Extended({" + Hex(raw) + "})";
    }

    void List(int indent, int depth) {
        Deeper(depth);
        Out += '(';
        while (Peek() != 0) {
            NewLine(indent + 2);
            Value(indent + 2, depth, true);
        }
        ++Pos;
        Out += ')';
    }

    void Collection(int indent, int depth) {
        Deeper(depth);
        Out += '<';
        while (Peek() != 0) {
            NewLine(indent + 2);
            Out += "item";
            uint8_t next = Peek();
            if (next == vaInt8 || next == vaInt16 || next == vaInt32) Out += " [" + IntegerValue("the index") + "]";
            if (Byte() != vaList) {
                --Pos;
                Fail("a collection item lacks its list byte");
            }
            Out += '\n';
            Properties(indent + 4, depth);
            Out.append(size_t(indent + 2), ' ');
            Out += "end";
        }
        ++Pos;
        Out += '>';
    }

    void Binary(std::string_view bytes, int indent) {
        Out += '{';
        for (size_t i = 0; i < bytes.size(); i += 32) {
            NewLine(indent + 2);
            Out += Hex(bytes.substr(i, 32));
        }
        Out += '}';
    }

    void Set() {
        Out += '[';
        bool first = true;
        for (std::string_view element = ShortString(); !element.empty(); element = ShortString()) {
            if (!first) Out += ", ";
            first = false;
            Out += IsPlainName(element) ? std::string(element) : BytePieces(element, false)[0];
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
            Current += text == "'" ? "''" : text;
            ++Width;
        }
        void Code(uint32_t code) {
            if (Quoted) Current += '\'';
            Quoted = false;
            Current += '#' + std::to_string(code);
            Width += 3;
        }
        void Break() {
            if (Quoted) Current += '\'';
            Quoted = false;
            if (!Current.empty()) Items.push_back(std::move(Current));
            Current.clear();
            Width = 0;
        }
        void Step(bool lineEnd) {
            if (Width >= 64 || lineEnd) Break();
        }
        std::vector<std::string> Done() {
            Break();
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
            if (breakLines) pieces.Step(b == '\n' && i + 1 < bytes.size());
        }
        return pieces.Done();
    }

    std::vector<std::string> WidePieces(const std::u16string& units) {
        TPieces pieces;
        for (size_t i = 0; i < units.size(); ++i) {
            uint32_t cp = units[i];
            size_t used = 1;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                used = 2;
            }
            if ((cp >= 0xD800 && cp <= 0xDFFF) || IsHiddenCharacter(cp)) {
                for (size_t k = 0; k < used; ++k) pieces.Code(units[i + k]);
            } else {
                std::string text;
                AppendUtf8(text, cp);
                pieces.Literal(text);
            }
            i += used - 1;
            pieces.Step(cp == '\n' && i + 1 < units.size());
        }
        return pieces.Done();
    }

    std::string JoinPieces(const std::vector<std::string>& pieces, int indent) {
        std::string out = pieces[0];
        for (size_t i = 1; i < pieces.size(); ++i) {
            out += " +\n";
            out.append(size_t(indent + 2), ' ');
            out += pieces[i];
        }
        return out;
    }

    std::string_view Data;
    size_t Base;
    const TTextCodePage& Page;
    size_t Pos = 0;
    std::string Out;
};

}  // namespace

TDecompiled DecompileComponentStream(std::string_view stream, int codePage) {
    return TDecompiler(stream, 0, codePage).Run();
}

TDecompiled DecompilePageFile(std::string_view file, int codePage) {
    TPageFileHeader header = ReadPageFileHeader(file);
    std::string_view stream = header.StreamOffset <= file.size() ? file.substr(header.StreamOffset) : std::string_view();
    TDecompiled result = TDecompiler(stream, header.StreamOffset, codePage).Run();
    result.Header = header;
    return result;
}
