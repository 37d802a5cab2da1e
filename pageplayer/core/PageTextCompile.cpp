// The text form to a component stream, in one pass: each value is written as it is parsed.

#include "pageplayer/core/ComponentStream.h"
#include "pageplayer/core/FloatText.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/core/PageTextLexer.h"
#include "pageplayer/core/TextCodePage.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The order matters: IntegerValue picks out the integer casts with <= Int32, so these must stay
// directly after None and ahead of the rest.
enum class TForce { None, Int8, Int16, Int32, LString, WString, Ident, Extended, Single, Date };

struct TCast {
    const char* Name;
    TForce Force;
};
const TCast Casts[] = {
    {"Int8", TForce::Int8},         {"Int16", TForce::Int16},   {"Int32", TForce::Int32},
    {"LString", TForce::LString},   {"WString", TForce::WString}, {"Ident", TForce::Ident},
    {"Extended", TForce::Extended}, {"Single", TForce::Single}, {"Date", TForce::Date},
};

// A recursive descent parser in which Object, Properties and Value call one another and append to
// Out as they go. Lex.Fail throws, so an error anywhere drops the partial stream. One compiler
// does one Run, which moves Out away.
class TCompiler {
public:
    TCompiler(std::string_view text, int codePage) : Lex(text), Page(TTextCodePage::Get(codePage)) {}

    std::string Run() {
        Out = StreamSignature;
        // Object consumes the root up to its closing 'end'; whatever token comes next other than
        // the end of the text is an error.
        Object(0);
        const TToken& rest = Lex.Peek();
        if (rest.Kind != TTokenKind::End) Lex.Fail(rest.Line, "text after the end of the root object");
        return std::move(Out);
    }

    // Set while the root's header is parsed, so it is of use only after Run. CompilePageText takes
    // the resource name from it.
    std::string RootClass;

private:
    void Byte(uint8_t b) { Out += char(b); }
    void ShortString(const std::string& s, int line, const char* what) {
        // The length is a single byte, so the check must come before the cast: 256 would be stored
        // as 0, which reads as an empty name or the end of a list.
        if (s.size() > 255) Lex.Fail(line, std::string(what) + " longer than 255 bytes");
        Byte(uint8_t(s.size()));
        Out += s;
    }
    TToken Expect(char punct, const char* context) {
        TToken t = Lex.Next();
        if (!t.Is(punct)) Lex.Fail(t.Line, std::string("'") + punct + "' expected " + context);
        return t;
    }
    // Objects, lists and collections all recurse through here, so one limit bounds the stack for
    // each of them. The root is at depth 0, and the deepest level let through is MaxNesting - 1.
    void Deeper(int depth, int line) {
        if (depth >= MaxNesting) Lex.Fail(line, "nesting deeper than " + std::to_string(MaxNesting) + " levels");
    }

    static bool IsHeaderWord(const TToken& t) {
        return t.IsWord("object") || t.IsWord("inherited") || t.IsWord("inline");
    }

    // An object name, class name or set element: a name, or a quoted string for any other bytes.
    std::string PlainName(const TToken& t, const char* what) {
        if (t.Kind == TTokenKind::Name) return t.Text;
        if (t.Kind == TTokenKind::String) return ByteString(t.Parts, t.Line);
        Lex.Fail(t.Line, std::string(what) + " expected");
    }

    // The text gives the object name before the class, the stream the other way round and after
    // the prefix, so the whole header is parsed before a byte is written. "object Button1:
    // TFolioButton [0]" becomes $F2, the typed integer 0, length 12 with TFolioButton, and length
    // 7 with Button1. Properties and child objects follow, each list closed by a zero byte.
    void Object(int depth) {
        TToken keyword = Lex.Next();
        if (!IsHeaderWord(keyword)) Lex.Fail(keyword.Line, "'object', 'inherited' or 'inline' expected");
        Deeper(depth, keyword.Line);
        uint8_t flags = keyword.IsWord("inherited") ? ffInherited : keyword.IsWord("inline") ? ffInline : 0;
        TToken first = Lex.Next();
        // The first name counts as the class until a ':' shows that it was the object's name.
        // Without a ':' the object name is stored empty.
        std::string objectName, className = PlainName(first, "a class name");
        int classLine = first.Line;
        if (Lex.Peek().Is(':')) {
            Lex.Next();
            TToken second = Lex.Next();
            objectName = className;
            className = PlainName(second, "a class name");
            classLine = second.Line;
        }
        std::string position;
        if (Lex.Peek().Is('[')) {
            Lex.Next();
            // The encoded position is kept aside, because it goes after the prefix byte and that
            // byte is not settled yet.
            position = IntegerValue(Lex.Next());
            Expect(']', "after the position");
            flags |= ffChildPos;
        }
        // -1 means that no prefix byte is written, which differs from a prefix with no flags, $F0.
        int prefix = flags ? PrefixMark | flags : -1;
        // Only a number after it makes 'prefix' part of the header. In "prefix = 5" the word is
        // the object's first property.
        if (Lex.Peek().IsWord("prefix") && Lex.Peek(1).Kind == TTokenKind::Number) {
            Lex.Next();
            TToken number = Lex.Next();
            int given = ParseInteger(number);
            // An explicit prefix may add bits that the header cannot express but must not
            // contradict it. If both keyword bits are set, inherited counts: $F5 is accepted after
            // 'inherited' and refused after 'inline'.
            uint8_t keywordFlag = given & ffInherited ? ffInherited : given & ffInline ? ffInline : 0;
            if (given < PrefixMark || given > 0xFF || bool(given & ffChildPos) != !position.empty() ||
                keywordFlag != (flags & (ffInherited | ffInline)))
                Lex.Fail(number.Line, "prefix " + number.Text + " does not agree with the header");
            prefix = given;
        }
        if (prefix >= 0) Byte(uint8_t(prefix));
        Out += position;
        // Without a prefix, the length of the class name is the object's first byte, and a value
        // from 240 up would be read as a prefix.
        if (prefix < 0 && className.size() >= PrefixMark)
            Lex.Fail(classLine, "a class name of 240 bytes or more needs a prefix");
        ShortString(className, classLine, "the class name");
        ShortString(objectName, classLine, "the object name");
        if (depth == 0) RootClass = className;
        Properties(depth);
        Byte(0);
        while (IsHeaderWord(Lex.Peek())) Object(depth + 1);
        TToken end = Lex.Next();
        if (!end.IsWord("end")) Lex.Fail(end.Line, "'end' expected");
        Byte(0);
    }

    // Stops in front of 'end' or an object header without consuming it, so the caller decides what
    // may follow: Object goes on to its children, while CollectionValue insists on 'end'.
    void Properties(int depth) {
        for (;;) {
            const TToken& t = Lex.Peek();
            if (IsHeaderWord(t) || t.IsWord("end")) return;
            if (t.Kind != TTokenKind::Name && t.Kind != TTokenKind::String)
                Lex.Fail(t.Line, t.Kind == TTokenKind::End ? "'end' expected" : "a property name expected");
            TToken nameToken = Lex.Next();
            std::string name = PlainName(nameToken, "a property name");
            // An empty name would be written as a zero byte, which ends the property list in the
            // stream.
            if (name.empty()) Lex.Fail(nameToken.Line, "a property name cannot be empty");
            Expect('=', "after the property name");
            ShortString(name, nameToken.Line, "the property name");
            Value(depth, false);
        }
    }

    // Writes one value, its type byte and then its content. Lists and collections go one level
    // deeper, as they hold values of their own; sets hold only names and do not. inList is true
    // only for direct elements of a list.
    void Value(int depth, bool inList) {
        TToken t = Lex.Next();
        switch (t.Kind) {
        case TTokenKind::Number: return NumberValue(t);
        case TTokenKind::String: return StringValue(t, TForce::None);
        case TTokenKind::Bytes:
            Byte(vaBinary);
            StoreLE(Out, uint32_t(t.Text.size()));
            Out += t.Text;
            return;
        case TTokenKind::Name: return NameValue(t, inList);
        case TTokenKind::Punct:
            if (t.Is('[')) return SetValue();
            if (t.Is('(')) return ListValue(depth + 1, t.Line);
            if (t.Is('<')) return CollectionValue(depth + 1, t.Line);
            break;
        case TTokenKind::End: break;
        }
        Lex.Fail(t.Line, "a value expected");
    }

    // Casts are tried first, then the words that have a type byte of their own, and the rest is an
    // identifier. Int8 without a '(' right after it is thus an identifier like any other.
    void NameValue(const TToken& t, bool inList) {
        for (const TCast& cast : Casts)
            if (t.IsWord(cast.Name) && Lex.Peek().Is('(') && Lex.Peek().Glued) return CastValue(cast.Force);
        if (t.IsWord("False")) return Byte(vaFalse);
        if (t.IsWord("True")) return Byte(vaTrue);
        if (t.IsWord("nil")) return Byte(vaNil);
        if (t.IsWord("Null")) {
            // Its type byte is the one that ends a list.
            if (inList) Lex.Fail(t.Line, "Null cannot stand in a list");
            return Byte(vaNull);
        }
        Byte(vaIdent);
        ShortString(t.Text, t.Line, "an identifier");
    }

    // NameValue has already seen the '(' that is taken first here. A string argument may be joined
    // with '+', which StringValue follows up to the ')'.
    void CastValue(TForce force) {
        TToken open = Lex.Next();
        TToken arg = Lex.Next();
        switch (force) {
        case TForce::Int8:
        case TForce::Int16:
        case TForce::Int32: Out += IntegerValue(arg, force); break;
        case TForce::LString:
        case TForce::WString:
        case TForce::Ident:
            if (arg.Kind != TTokenKind::String) Lex.Fail(arg.Line, "a string expected");
            StringValue(arg, force);
            break;
        case TForce::Extended:
        case TForce::Single:
        case TForce::Date: FloatCast(arg, force); break;
        case TForce::None: break;
        }
        Expect(')', "after the value");
    }

    // Bytes in braces are stored exactly as given, so their count must match the type: 10 for
    // Extended, 4 for Single and 8 for Date. A decimal number goes through WriteFloat.
    void FloatCast(const TToken& arg, TForce force) {
        uint8_t type = force == TForce::Extended ? vaExtended : force == TForce::Single ? vaSingle : vaDate;
        size_t size = force == TForce::Extended ? 10 : force == TForce::Single ? 4 : 8;
        if (arg.Kind == TTokenKind::Bytes) {
            if (arg.Text.size() != size)
                Lex.Fail(arg.Line, "exactly " + std::to_string(size) + " bytes expected between '{' and '}'");
            Byte(type);
            Out += arg.Text;
            return;
        }
        // The cast already names the type, so a suffix has no place here, nor has a hexadecimal
        // number.
        if (arg.Kind != TTokenKind::Number || arg.Text[0] == '$' || HasSuffix(arg.Text))
            Lex.Fail(arg.Line, "a decimal number or {bytes} expected");
        WriteFloat(type, arg.Text, arg.Line);
    }

    // Looks at the last character only, so $1D seems to have a suffix, just as $1E seems to be a
    // float to IsFloatSpelling. Test for '$' before trusting either answer. The string must not be
    // empty.
    static bool HasSuffix(const std::string& s) {
        return std::string_view("sScCdD").find(s.back()) != std::string_view::npos;
    }
    static bool IsFloatSpelling(const std::string& s) { return s.find_first_of(".eE") != std::string::npos; }

    // Decimal numbers must lie in the signed 32-bit range, while hexadecimal digits give the bit
    // pattern: $FF is 255 and $FFFFFFFF is -1.
    int32_t ParseInteger(const TToken& t) {
        if (t.Kind != TTokenKind::Number) Lex.Fail(t.Line, "an integer expected");
        const std::string& s = t.Text;
        if (s[0] == '$') {
            // Up to eight digits give the 32-bit pattern, so colours like $80000005 read as written.
            if (s.size() > 9) Lex.Fail(t.Line, "more than eight hexadecimal digits");
            uint32_t v = 0;
            std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
            return int32_t(v);
        }
        if (HasSuffix(s) || IsFloatSpelling(s)) Lex.Fail(t.Line, "an integer expected");
        int64_t v = 0;
        // std::from_chars takes a leading '-' but no '+', so the plus sign is stepped over.
        // Parsing to 64 bits lets 2147483648 be read and then refused by the range check.
        const char* from = s.data() + (s[0] == '+');
        auto r = std::from_chars(from, s.data() + s.size(), v);
        if (r.ec != std::errc() || v < INT32_MIN || v > INT32_MAX)
            Lex.Fail(t.Line, "integer " + s + " is outside the 32-bit range");
        return int32_t(v);
    }

    // An integer value as bytes, in the smallest type unless one is forced.
    std::string IntegerValue(const TToken& t, TForce force = TForce::None) {
        // Positions and item indexes do not pass through NameValue, so their casts are recognised
        // here: [Int16(5)] keeps its 16-bit type. With a type already forced this step is skipped,
        // and Int8(Int16(5)) fails as no integer.
        if (t.Kind == TTokenKind::Name && force == TForce::None) {
            for (const TCast& cast : Casts)
                if (t.IsWord(cast.Name) && cast.Force <= TForce::Int32 && cast.Force != TForce::None &&
                    Lex.Peek().Is('(') && Lex.Peek().Glued) {
                    Lex.Next();
                    std::string bytes = IntegerValue(Lex.Next(), cast.Force);
                    Expect(')', "after the value");
                    return bytes;
                }
        }
        int32_t v = ParseInteger(t);
        // 5 becomes Int8, 200 Int16 and 40000 Int32. The choice always fits, so the range checks
        // below can fail only for a forced type.
        if (force == TForce::None) force = v >= -128 && v <= 127 ? TForce::Int8 : v >= -32768 && v <= 32767 ? TForce::Int16 : TForce::Int32;
        std::string out;
        if (force == TForce::Int8) {
            if (v < -128 || v > 127) Lex.Fail(t.Line, t.Text + " does not fit 8 bits");
            out += char(vaInt8);
            StoreLE(out, uint8_t(v));
        } else if (force == TForce::Int16) {
            if (v < -32768 || v > 32767) Lex.Fail(t.Line, t.Text + " does not fit 16 bits");
            out += char(vaInt16);
            StoreLE(out, uint16_t(v));
        } else {
            out += char(vaInt32);
            StoreLE(out, uint32_t(v));
        }
        return out;
    }

    // The hexadecimal test comes first because the last digit of $1C or $1D looks like a suffix.
    // Then a plain number is an integer, one with a point or exponent an extended float, and a
    // suffix picks another type.
    void NumberValue(const TToken& t) {
        const std::string& s = t.Text;
        if (s[0] == '$' || (!HasSuffix(s) && !IsFloatSpelling(s))) {
            Out += IntegerValue(t);
            return;
        }
        if (!HasSuffix(s)) return WriteFloat(vaExtended, s, t.Line);
        // Setting bit $20 turns S, C and D into small letters.
        char suffix = char(s.back() | 0x20);
        std::string number = s.substr(0, s.size() - 1);
        if (suffix == 's') return WriteFloat(vaSingle, number, t.Line);
        if (suffix == 'd') return WriteFloat(vaDate, number, t.Line);
        // Currency is spelt as its stored number: the value times 10000.
        int64_t raw = 0;
        // Plain digits are parsed as an integer, so all 64 bits are kept. 125000c stores 125000,
        // which is the amount 12.5.
        if (!IsFloatSpelling(number)) {
            const char* from = number.data() + (number[0] == '+');
            if (std::from_chars(from, number.data() + number.size(), raw).ec != std::errc())
                Lex.Fail(t.Line, "currency " + s + " is outside the 64-bit range");
        } else {
            auto v = ParseExtended(number);
            // The limit is tested before llround, whose result is unspecified for a value that
            // does not fit. With a point or exponent the number is rounded to the nearest whole
            // one: 1.5e3c stores 1500.
            if (!v || std::fabs(*v) >= 9223372036854775807.0L) Lex.Fail(t.Line, "currency " + s + " is outside the 64-bit range");
            raw = std::llround(*v);
        }
        Byte(vaCurrency);
        StoreLE(Out, uint64_t(raw));
    }

    // The number is parsed by the routine for its own type and stored as that type's bits. bad()
    // does not return, as Lex.Fail throws, so *v is reached only when there is a value.
    void WriteFloat(uint8_t type, const std::string& number, int line) {
        auto bad = [&] { Lex.Fail(line, "the number " + number + " is out of range for its type"); };
        Byte(type);
        if (type == vaExtended) {
            auto v = ParseExtended(number);
            if (!v) bad();
            TExtended::FromValue(*v).AppendTo(Out);
        } else if (type == vaSingle) {
            auto v = ParseSingle(number);
            if (!v) bad();
            StoreLE(Out, std::bit_cast<uint32_t>(*v));
        } else {
            auto v = ParseDouble(number);
            if (!v) bad();
            StoreLE(Out, std::bit_cast<uint64_t>(*v));
        }
    }

    // The parts of a string and of the strings joined to it with '+'.
    std::vector<TStringPart> JoinedParts(const TToken& first) {
        // The parts are gathered before any is encoded, because one code above 255 in the last of
        // them makes the whole string wide.
        std::vector<TStringPart> parts = first.Parts;
        while (Lex.Peek().Is('+')) {
            Lex.Next();
            TToken next = Lex.Next();
            if (next.Kind != TTokenKind::String) Lex.Fail(next.Line, "a string expected after '+'");
            parts.insert(parts.end(), next.Parts.begin(), next.Parts.end());
        }
        return parts;
    }

    // Codes are taken over as bytes, and quoted text is converted to the code page one character
    // at a time. #200 is thus byte $C8 in every code page, while a quoted letter gets the byte its
    // page gives it.
    std::string ByteString(const std::vector<TStringPart>& parts, int line) {
        std::string bytes;
        for (const TStringPart& part : parts) {
            if (part.IsCode) {
                if (part.Code > 255) Lex.Fail(line, "code #" + std::to_string(part.Code) + " does not fit a byte here");
                bytes += char(part.Code);
                continue;
            }
            for (size_t i = 0; i < part.Text.size();) {
                // DecodeUtf8 moves i on by the character it reads. Its result is used without a
                // check, so the quoted text must be valid UTF-8 when it gets here.
                uint32_t cp = *DecodeUtf8(part.Text, i);
                auto b = Page.Byte(cp);
                if (!b) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
                    Lex.Fail(line, std::string("character ") + hex + " is not in code page " +
                                       std::to_string(Page.CodePage()) + " (a WString holds it)");
                }
                bytes += char(*b);
            }
        }
        return bytes;
    }

    // A code is one UTF-16 unit, so a lone surrogate can be written. Quoted characters from
    // U+10000 up become a pair: U+1F600 less $10000 is $F600, which gives $D83D and $DE00.
    std::u16string WideString(const std::vector<TStringPart>& parts, int line) {
        std::u16string units;
        for (const TStringPart& part : parts) {
            if (part.IsCode) {
                if (part.Code > 0xFFFF) Lex.Fail(line, "code #" + std::to_string(part.Code) + " does not fit 16 bits");
                units += char16_t(part.Code);
                continue;
            }
            for (size_t i = 0; i < part.Text.size();) {
                uint32_t cp = *DecodeUtf8(part.Text, i);
                if (cp >= 0x10000) {
                    units += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                    units += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    units += char16_t(cp);
                }
            }
        }
        return units;
    }

    // Chooses the stored form. A wide cast or a code above 255 gives a wide string. Otherwise up
    // to 255 bytes make a short string and 256 or more a long one, unless a cast names the form:
    // LString('ab') is long despite its two bytes.
    void StringValue(const TToken& first, TForce force) {
        std::vector<TStringPart> parts = JoinedParts(first);
        bool wide = force == TForce::WString;
        if (force == TForce::None)
            for (const TStringPart& part : parts) wide = wide || (part.IsCode && part.Code > 255);
        if (wide) {
            std::u16string units = WideString(parts, first.Line);
            // Keeps the size in bytes, two for each unit, within 32 bits. The length written below
            // counts units, not bytes.
            if (units.size() > UINT32_MAX / 2) Lex.Fail(first.Line, "string too long");
            Byte(vaWString);
            StoreLE(Out, uint32_t(units.size()));
            for (char16_t u : units) StoreLE(Out, uint16_t(u));
            return;
        }
        std::string bytes = ByteString(parts, first.Line);
        if (force == TForce::Ident) {
            Byte(vaIdent);
            ShortString(bytes, first.Line, "an identifier");
        } else if (force == TForce::None && bytes.size() <= 255) {
            Byte(vaString);
            ShortString(bytes, first.Line, "a string");
        } else {
            if (bytes.size() > UINT32_MAX) Lex.Fail(first.Line, "string too long");
            Byte(vaLString);
            StoreLE(Out, uint32_t(bytes.size()));
            Out += bytes;
        }
    }

    // The elements are stored as short strings without type bytes, and an empty one ends the set.
    // That is why an empty name is refused: the rest of the set would be read as something else.
    void SetValue() {
        Byte(vaSet);
        if (Lex.Peek().Is(']')) {
            Lex.Next();
        } else {
            for (;;) {
                TToken t = Lex.Next();
                std::string element = PlainName(t, "a set element");
                if (element.empty()) Lex.Fail(t.Line, "a set element cannot be empty");
                ShortString(element, t.Line, "a set element");
                // A comma must be followed by another element, so [a,] fails at the ']' as no set
                // element.
                TToken sep = Lex.Next();
                if (sep.Is(']')) break;
                if (!sep.Is(',')) Lex.Fail(sep.Line, "',' or ']' expected in the set");
            }
        }
        Byte(0);
    }

    // Elements follow one another without a separator, each with its own type byte. The zero byte
    // that ends the list stands where the next type byte would be.
    void ListValue(int depth, int line) {
        Deeper(depth, line);
        Byte(vaList);
        while (!Lex.Peek().Is(')')) {
            // Without this test a list left open would fail in Value with "a value expected",
            // which hides the missing ')'.
            if (Lex.Peek().Kind == TTokenKind::End) Lex.Fail(Lex.Peek().Line, "')' missing at the end of the list");
            Value(depth, true);
        }
        Lex.Next();
        Byte(0);
    }

    // Writes each item as an optional typed index, vaList, its properties and a zero byte. <item
    // [1] Tag = 5 end> gives the integer 1, vaList, the name Tag, the integer 5 and the item's
    // zero byte, then another zero byte for the collection.
    void CollectionValue(int depth, int line) {
        Deeper(depth, line);
        Byte(vaCollection);
        while (!Lex.Peek().Is('>')) {
            TToken item = Lex.Next();
            if (!item.IsWord("item")) Lex.Fail(item.Line, "'item' or '>' expected in the collection");
            if (Lex.Peek().Is('[')) {
                Lex.Next();
                Out += IntegerValue(Lex.Next());
                Expect(']', "after the item's index");
            }
            Byte(vaList);
            Properties(depth);
            TToken end = Lex.Next();
            // Properties also stops at an object header, so an object written inside an item is
            // reported here.
            if (!end.IsWord("end")) Lex.Fail(end.Line, "'end' expected at the end of the item");
            Byte(0);
        }
        Lex.Next();
        Byte(0);
    }

    TPageLexer Lex;
    const TTextCodePage& Page;
    std::string Out;
};

}  // namespace

std::string CompileComponentText(std::string_view text, int codePage) { return TCompiler(text, codePage).Run(); }

std::string CompilePageText(std::string_view text, const TCompileOptions& options) {
    TCompiler compiler(text, options.CodePage);
    // Run must come first: it fills in RootClass, and the header needs the size of the finished
    // stream.
    std::string stream = compiler.Run();
    // A name given in the options is used even if it is empty; only an absent one is derived from
    // the root's class.
    std::string name = options.ResourceName ? *options.ResourceName : DeriveResourceName(compiler.RootClass);
    if (name.size() > MaxResourceNameLength)
        throw Exception("the resource name " + name + " is longer than " + std::to_string(MaxResourceNameLength) +
                        " bytes");
    if (name.find('\0') != std::string::npos) throw Exception("the resource name holds a zero byte");
    // The header takes the size as a 32-bit number, so the cast below would cut a larger one.
    if (stream.size() > UINT32_MAX) throw Exception("the page is larger than 4 GB");
    return WritePageFileHeader(name, uint32_t(stream.size())) + stream;
}
