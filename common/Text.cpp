/*
 * Compares and converts text by ASCII letter case and fills message formats. The three Format
 * overloads put their arguments in a list of text or number, and Fill walks the format once,
 * taking from that list in order.
 */
#include "common/Text.h"

#include <algorithm>
#include <initializer_list>
#include <variant>

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = AsciiUpper(c);
    return upper;
}

namespace {

using TArg = std::variant<std::string_view, long long>;

std::string Fill(std::string_view format, std::initializer_list<TArg> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A percent sign that ends the format is plain text, so the read of the next character
        // stays inside.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char kind = format[++i];
        if (kind == '%') {
            out += '%';
        } else if ((kind == 's' || kind == 'd') && next != args.end()) {
            // The argument's own type decides how it is written, not the letter: %d given a text
            // writes the text.
            if (auto* text = std::get_if<std::string_view>(&*next)) out += *text;
            else out += std::to_string(std::get<long long>(*next));
            ++next;
        } else {
            // An unknown letter, or a %s with no argument left, stays in the output as written.
            out += '%';
            out += kind;
        }
    }
    return out;
}

}  // namespace

std::string Format(std::string_view format, std::string_view arg) { return Fill(format, {arg}); }
std::string Format(std::string_view format, long long number) { return Fill(format, {number}); }
std::string Format(std::string_view format, std::string_view arg, long long number) {
    return Fill(format, {arg, number});
}
