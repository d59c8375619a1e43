#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

// Arithmetic with the original runtime's semantics. The project compiles with -fwrapv, so
// plain int arithmetic wraps; these helpers cover what C++ leaves undefined or different.
namespace platform::num {

// Float-to-integer conversion: NaN gives 0, values out of range saturate.
template <class I, class F>
I toIntegral(F x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (x <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(x);
}
inline int32_t f2i(float x) { return toIntegral<int32_t>(x); }
inline int32_t d2i(double x) { return toIntegral<int32_t>(x); }
inline int64_t f2l(float x) { return toIntegral<int64_t>(x); }
inline int64_t d2l(double x) { return toIntegral<int64_t>(x); }

// Rounding half up, as the original's round of a float: floor(x + 0.5f), then converted.
inline int32_t roundf(float x) { return f2i(std::floor(x + 0.5f)); }
inline int64_t round(double x) { return d2l(std::floor(x + 0.5)); }

// Division and remainder truncate toward zero; division by zero raises
// ArithmeticException; MIN / -1 gives MIN (and MIN % -1 gives 0) instead of trapping.
template <class I>
I div(I a, I b) {
    if (b == 0) throw ArithmeticException("/ by zero");
    if (b == -1) return static_cast<I>(static_cast<std::make_unsigned_t<I>>(0) - static_cast<std::make_unsigned_t<I>>(a));
    return a / b;
}
template <class I>
I rem(I a, I b) {
    if (b == 0) throw ArithmeticException("/ by zero");
    if (b == -1) return 0;
    return a % b;
}

// Shifts take the count modulo the width, as the original did.
inline int32_t shl(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
inline int32_t shr(int32_t a, int n) { return a >> (n & 31); }
inline int32_t ushr(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31)); }
inline int64_t shl(int64_t a, int n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << (n & 63)); }
inline int64_t shr(int64_t a, int n) { return a >> (n & 63); }
inline int64_t ushr(int64_t a, int n) { return static_cast<int64_t>(static_cast<uint64_t>(a) >> (n & 63)); }

// Wrapping arithmetic written out, for code that must not depend on -fwrapv.
inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// A 64-bit result clamped into the int range, for sums and products that must not wrap.
inline int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
inline int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t wrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// Bit patterns of floats, as the original's floatToIntBits (NaN canonicalised).
int32_t floatToIntBits(float f);
float intBitsToFloat(int32_t bits);
int64_t doubleToLongBits(double d);
double longBitsToDouble(int64_t bits);

// Parsing as the original's integer and float parsers: an optional sign and decimal digits
// for integers (out of range is a failure); for floats the text trimmed of characters up to
// U+0020, "NaN", "Infinity", decimal forms with an exponent and an optional f/F/d/D suffix.
// The decimal point is '.' whatever the process's locale.
std::optional<int32_t> parseInt(std::string_view text, int radix = 10);
std::optional<int64_t> parseLong(std::string_view text, int radix = 10);
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

// Text of a float or double as the original printed it: "1.0", "0.001", "1.0E7", "-0.0",
// "NaN", "Infinity"; the shortest digits that read back to the same value.
std::string toString(float f);
std::string toString(double d);

}  // namespace platform::num
