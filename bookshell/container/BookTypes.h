#pragma once
// How a book asks its window to be presented.

#include <array>
#include <cstdint>
#include <string>

enum TBookWindowMode : uint8_t {
    bwmNormal = 0,
    bwmMaximized = 1,
    bwmFullScreen = 2,
    bwmAdjustedToScreen = 3,
};

enum TBookWindowPosition : uint8_t {
    bwpCustom = 0,
    bwpDesktopCenter = 1,
    bwpScreenCenter = 2,
};

inline constexpr std::array<const char*, 4> BookWindowModeNames = {"Normal", "Maximized", "Full Screen",
                                                                   "Adjusted To Screen"};
inline constexpr std::array<const char*, 3> BookWindowPositionNames = {"Custom", "Desktop Center",
                                                                       "Screen Center"};

// Display name of a stored value; values outside the tables have none ("").
const char* BookWindowModeName(uint8_t mode);
const char* BookWindowPositionName(uint8_t position);

// A date-time in the OLE Automation form: days since 30 December 1899, the fraction the time of
// day (for days before that date the fraction still counts forward from midnight).
struct TCivilDateTime {
    int Year, Month, Day, Hour, Minute, Second;
};
// False for values no calendar date can hold (NaN, infinities, years outside 1 to 9999).
bool DecodeOleDate(double value, TCivilDateTime& out);
double EncodeOleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// "YYYY-MM-DD HH:MM:SS", or the raw number when it names no date.
std::string FormatOleDate(double value);
