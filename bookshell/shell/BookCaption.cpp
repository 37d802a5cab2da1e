/*
 * Builds the viewer's display strings from book fields and print fields, without touching a
 * window. Raw book texts are turned into UTF-8 with the caller's code page, while titles for
 * BookCaption and the date text must arrive ready for display. Print lines are expanded in one
 * pass into a list of parts, which is then dealt out to left, centre and right.
 */
#include "bookshell/shell/BookCaption.h"

#include "bookshell/container/BookStrings.h"
#include "common/CodePage.h"

#include <vector>

std::string BookCaption(std::string_view bookTitle, std::string_view pageTitle) {
    std::string caption = bookTitle.empty() ? std::string(SUntitledBook) : std::string(bookTitle);
    if (!pageTitle.empty()) {
        caption += " - ";
        caption += pageTitle;
    }
    return caption;
}

std::string AboutMemoText(const TBookReader& reader, std::string_view dateText, int codePage) {
    std::string text = ToUtf8(reader.Description, codePage);
    if (reader.HasAboutNote || reader.HasBookDate) text += "\r\n\r\n";
    if (reader.HasAboutNote) text += ToUtf8(reader.AboutNote, codePage);
    // Brackets appear only when both are there: note N and date D give "N (D)", a date alone gives
    // "D".
    if (reader.HasAboutNote && reader.HasBookDate) text += " (";
    if (reader.HasBookDate) text += dateText;
    if (reader.HasAboutNote && reader.HasBookDate) text += ")";
    return text;
}

std::string AboutCaption(const TBookReader& reader, int codePage) {
    std::string caption = SAboutThisBook;
    // SAboutThisBook must contain %s; otherwise find returns npos and replace throws
    // std::out_of_range.
    caption.replace(caption.find("%s"), 2, ToUtf8(reader.Title, codePage));
    return caption;
}

TPrintLine ExpandPrintText(std::string_view text, const TPrintFields& fields) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A single & at the very end has no code after it and is kept as text.
        if (c != '&' || i + 1 == text.size()) {
            parts.back() += c;
            continue;
        }
        char code = text[++i];
        // Field values go straight to the output, so an & inside a window title is not expanded
        // again.
        switch (code) {
        case 'w': parts.back() += fields.WindowTitle; break;
        case 'u': parts.back() += fields.Address; break;
        case 'd': parts.back() += fields.Date; break;
        case 'p': parts.back() += std::to_string(fields.Page); break;
        case 'P': parts.back() += std::to_string(fields.PageCount); break;
        case '&': parts.back() += '&'; break;
        case 'b': parts.emplace_back(); break;
        default:
            parts.back() += '&';
            parts.back() += code;
        }
    }
    TPrintLine line;
    line.Left = parts[0];
    if (parts.size() == 2) {
        line.Right = parts[1];
    } else if (parts.size() > 2) {
        // Further splits add to the right part: "1&b2&b3&b4" gives left 1, centre 2, right 34.
        line.Centre = parts[1];
        for (size_t i = 2; i < parts.size(); ++i) line.Right += parts[i];
    }
    return line;
}
