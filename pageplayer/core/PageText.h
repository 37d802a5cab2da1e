#pragma once
// The text form of page files, as the form designer shows stored forms:
//
//   object OutputForm: TOutputForm
//     Caption = 'Страница'#13#10'два' + ' строки'
//     Hint = 'Page '#1057#1090#1088'.'
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'one'
//       'two')
//     Glyph.Data = {0A000000...}
//     Items = <item [1] Tag = 5 end>
//     object Button1: TFolioButton [0]
//       NumPage = 2
//     end
//   end
//
// Headers are object, inherited (prefix flag 1) or inline (flag 4), with an optional [position]
// (flag 2). Values: integers (smallest type), floats (extended; suffix s single, c currency as its
// stored 64-bit number, d date), 'strings' with #nnn codes and + joins, identifiers, False, True,
// nil, Null, sets [a, b], lists (..), collections <item .. end>, bytes {hex}. // starts a comment.
//
// A string with no code above 255 is 8-bit text (short up to 255 bytes, then long): text between
// quotes is UTF-8 and is stored in the chosen code page, and a #nnn code is the stored byte itself.
// A string with a code above 255 is a wide string, as in the form designer's notation: each code
// is a UTF-16 unit and quoted text is stored as UTF-16. Decompile writes wide strings so, with
// only printable ASCII between quotes ('Item '#1050#1085), so that other tools read the text
// whatever their locale and code page.
//
// So that every stream reads back byte for byte, a few spellings of our own name what the
// defaults would not give: Int8(n), Int16(n), Int32(n); LString('..'); WString('..') for a wide
// string that has no unit above 255 or holds a lone surrogate (its codes are UTF-16 units too);
// Ident('..') for identifiers that are no plain name; Extended({..}), Single({..}), Date({..}) for
// values without a decimal spelling; a quoted name wherever a name is no plain identifier; and
// "prefix $Fn" after a header whose prefix byte the keyword and position do not give.

#include "common/Errors.h"
#include "pageplayer/core/PageFormat.h"

#include <optional>
#include <string>
#include <string_view>

// A fault in the text form, with the line where it stands.
class EPageTextError : public Exception {
public:
    EPageTextError(int line, const std::string& message)
        : Exception("line " + std::to_string(line) + ": " + message), Line(line) {}
    int Line;
};

struct TCompileOptions {
    int CodePage = 1251;
    // Bytes in the code page; without it the root's class name in capitals.
    std::optional<std::string> ResourceName;
};

// The component stream ("TPF0" and the root object) of a text.
std::string CompileComponentText(std::string_view text, int codePage = 1251);
// A whole page file: resource header and component stream.
std::string CompilePageText(std::string_view text, const TCompileOptions& options = {});

struct TDecompiled {
    std::string Text;
    TPageFileHeader Header;    // for page files
    std::string RootClass;
    size_t StreamSize = 0;     // bytes of "TPF0" and the root object
    size_t TrailingBytes = 0;  // bytes after the root object, which the player never reads
};

// The text of a component stream that starts with "TPF0". Throws Exception for malformed bytes.
TDecompiled DecompileComponentStream(std::string_view stream, int codePage = 1251);
// The text of a page file: "Invalid stream format" for a wrong header or signature, "Stream read
// error" where the bytes end too soon, and a description with the offset for other faults.
TDecompiled DecompilePageFile(std::string_view file, int codePage = 1251);
