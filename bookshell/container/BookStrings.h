#pragma once
// The string table of the viewer and its tools.

inline constexpr const char* SInvalidBook = "Invalid eBook";
inline constexpr const char* SUntitledBook = "Untitled eBook";
inline constexpr const char* SAboutThisBook = "About this book: %s";
