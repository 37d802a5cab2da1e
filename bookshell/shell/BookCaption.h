#pragma once
// Texts the viewer builds from the book: window caption, about box memo, print header lines.

#include "bookshell/container/BookReader.h"

#include <string>
#include <string_view>

// Caption for a page title; both texts UTF-8. An empty book title reads "Untitled eBook".
std::string BookCaption(std::string_view bookTitle, std::string_view pageTitle);

// The about box memo in UTF-8: Description, then after two CR LF the note and/or the date
// (dateText: the date already written in the user's short format). Book texts are read in
// the given ANSI code page.
std::string AboutMemoText(const TBookReader& reader, std::string_view dateText, int codePage);
// "About this book: %s" filled with the title, in UTF-8.
std::string AboutCaption(const TBookReader& reader, int codePage);

// Fields of the print header and footer codes.
struct TPrintFields {
    std::string WindowTitle;  // &w
    std::string Address;      // &u
    std::string Date;         // &d
    int Page = 1;             // &p
    int PageCount = 1;        // &P
};

struct TPrintLine {
    std::string Left, Centre, Right;
};

// Expands &w &u &d &p &P and && ; &b splits the line: one split gives left and right parts,
// a second one a centre part between them. Unknown codes stay as written.
TPrintLine ExpandPrintText(std::string_view text, const TPrintFields& fields);
