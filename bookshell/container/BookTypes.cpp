/*
 * Turns stored header values into readable form: window mode and position bytes into display
 * names, OLE date numbers into calendar fields and back. Both date directions work through a day
 * count from 1970-01-01, shifted by the OLE epoch. The formatter relies on the decoder's false
 * result to fall back to the plain number.
 */
#include "bookshell/container/BookTypes.h"

#include <cmath>
#include <cstdio>

const char* BookWindowModeName(uint8_t mode) {
    return mode < BookWindowModeNames.size() ? BookWindowModeNames[mode] : "";
}

const char* BookWindowPositionName(uint8_t position) {
    return position < BookWindowPositionNames.size() ? BookWindowPositionNames[position] : "";
}

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day falls at the very end of one. 1970-01-01 counts as
    // day 306 of year 1969 and comes out as 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

// Equals -25569, so the OLE value 25569 decodes to 1970-01-01.
const int64_t OleEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

bool DecodeOleDate(double value, TCivilDateTime& out) {
    // The bound keeps the integer conversions below in range; 9999-12-31 is 2958465, so it cuts
    // off no valid year.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return false;
    double whole = std::trunc(value);
    // Round to the millisecond, as the time of day is kept, then show whole seconds.
    int64_t millis = std::llround(std::fabs(value - whole) * 86400000.0);
    int64_t days = int64_t(whole);
    if (millis >= 86400000) {
        millis -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    const int64_t seconds = millis / 1000;
    CivilFromDays(OleEpochDays + days, out.Year, out.Month, out.Day);
    // By now the date fields of out are overwritten, so a caller must not use them after false.
    if (out.Year < 1 || out.Year > 9999) return false;
    out.Hour = int(seconds / 3600);
    out.Minute = int(seconds / 60 % 60);
    out.Second = int(seconds % 60);
    return true;
}

double EncodeOleDate(int year, int month, int day, int hour, int minute, int second) {
    double days = double(DaysFromCivil(year, unsigned(month), unsigned(day)) - OleEpochDays);
    double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // The fraction extends the number away from zero: 29 December 1899 at 06:00 is day -1 and
    // 0.25, giving -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

std::string FormatOleDate(double value) {
    TCivilDateTime t;
    char text[64];
    if (DecodeOleDate(value, t))
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                      t.Second);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}
