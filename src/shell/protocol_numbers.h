#pragma once
// Numbers in protocol lines. A front end may send any digits at all, so a
// number is read with the standard conversions that report overflow instead
// of the formatted readers (whose behaviour on a number too large for its
// type is undefined), and is then brought into the range its user can take.
#include <climits>
#include <cmath>
#include <cstdlib>

// The integer at the start of text (leading blanks skipped, reading stops at
// the first character that is no digit); values beyond int read as the
// nearest int. False when no digit follows; next is set past the number.
inline bool readIntNumber(const char* text, int& value, const char** next = nullptr) {
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 10);
    if (end == text) return false;
    if (next) *next = end;
    value = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : static_cast<int>(read);
    return true;
}

// The decimal number at the start of text, as a float; false when there is
// none or it is not finite ("inf", "nan", or too large for a float).
inline bool readFiniteNumber(const char* text, float& value) {
    char* end = nullptr;
    const float read = std::strtof(text, &end);
    if (end == text || !std::isfinite(read)) return false;
    value = read;
    return true;
}

template <typename Number>
constexpr Number clampMagnitude(Number value, Number limit) {
    return value > limit ? limit : value < -limit ? -limit : value;
}
