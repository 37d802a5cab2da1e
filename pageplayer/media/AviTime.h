#pragma once
// Sample numbers and milliseconds of a stream, through its Scale/Rate (Scale/Rate seconds a
// sample). Both directions round to the nearest whole number, halves away from zero, so a time
// taken from a sample number gives that sample back whenever a sample lasts at least 1 ms. A
// stream without Scale or Rate has no time: both give 0. Results beyond int32 are clamped.

#include <algorithm>
#include <cstdint>
#include <limits>

// value * mul / div rounded to nearest, halves away from zero, in 128 bits; 0 when div is 0.
inline int64_t MulDivRound(int64_t value, uint64_t mul, uint64_t div) {
    if (div == 0) return 0;
    const bool negative = value < 0;
    const unsigned __int128 magnitude = negative ? (unsigned __int128)(-(__int128)value) : (unsigned __int128)value;
    const unsigned __int128 result = (magnitude * mul + div / 2) / div;
    constexpr auto most = (unsigned __int128)std::numeric_limits<int64_t>::max();
    const int64_t clipped = result > most ? std::numeric_limits<int64_t>::max() : int64_t(result);
    return negative ? -clipped : clipped;
}

inline int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

inline int32_t AviSampleToTime(int64_t sample, uint32_t scale, uint32_t rate) {
    if (scale == 0 || rate == 0) return 0;
    return ClampToInt32(MulDivRound(sample, uint64_t(scale) * 1000, rate));
}

inline int32_t AviTimeToSample(int64_t ms, uint32_t scale, uint32_t rate) {
    if (scale == 0 || rate == 0) return 0;
    return ClampToInt32(MulDivRound(ms, rate, uint64_t(scale) * 1000));
}

// Milliseconds per frame as the player times a film: Scale * 1000 / Rate to the nearest whole
// millisecond (15 frames a second give 67, 25 give 40); 0, no timer, for a stream without a rate.
inline uint32_t AviFramePeriod(uint32_t scale, uint32_t rate) {
    if (rate == 0) return 0;
    const uint64_t period = (uint64_t(scale) * 1000 + rate / 2) / rate;
    return uint32_t(std::min<uint64_t>(period, std::numeric_limits<uint32_t>::max()));
}
