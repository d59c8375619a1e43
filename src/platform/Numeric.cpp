/*
 * Converts between numbers and their text or bit patterns. Integers go through one template that
 * accumulates digits and refuses overflow before it happens. Floating text is first checked and
 * normalised by floatText, and only then handed to the C library under a fixed C locale, so the
 * library never sees a form that the checks refused. Printing takes the shortest scientific digits
 * from to_chars and lays them out again as plain or exponent notation. Parse failures come back as
 * an empty optional, not as an exception.
 */
#include "platform/Numeric.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform::num {

int32_t floatToIntBits(float f) {
    // A NaN can carry many bit patterns; all of them collapse to this one here, whereas
    // intBitsToFloat keeps whatever payload it is given.
    if (std::isnan(f)) return 0x7fc00000;
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float intBitsToFloat(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int64_t doubleToLongBits(double d) {
    if (std::isnan(d)) return 0x7ff8000000000000LL;
    int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double longBitsToDouble(int64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {

// Shared by parseInt and parseLong. Letters count as digits from 10 in either case, so the radix
// can go up to 36; a sign with nothing after it is refused.
template <class I>
std::optional<I> parseIntegral(std::string_view s, int radix) {
    if (s.empty() || radix < 2 || radix > 36) return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
        if (s.size() == 1) return std::nullopt;
    }
    // Accumulate negatively so that MIN parses.
    using U = std::make_unsigned_t<I>;
    // The lowest value the negative accumulator may reach: for 32 bits -2147483648 after a minus
    // sign, otherwise -2147483647, so that the final negation cannot overflow.
    const I limit = negative ? std::numeric_limits<I>::min() : static_cast<I>(-std::numeric_limits<I>::max());
    const I multMin = limit / radix;
    I result = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
        else return std::nullopt;
        if (digit >= radix) return std::nullopt;
        // Tested before multiplying: below limit / radix the product would already pass the limit.
        if (result < multMin) return std::nullopt;
        result = static_cast<I>(static_cast<U>(result) * static_cast<U>(radix));
        // Written as limit + digit because result - digit could itself overflow. For "2147483648"
        // the accumulator is -2147483640 before the last digit and the bound is -2147483647 + 8 =
        // -2147483639, so it fails; with a minus sign the bound is -2147483640 and it passes.
        if (result < limit + digit) return std::nullopt;
        result = static_cast<I>(result - digit);
    }
    return negative ? result : static_cast<I>(-result);
}

// Trims and strips a trailing type suffix; checks the form; returns the C form for strtod.
std::optional<std::string> floatText(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    std::string t(s.substr(b, e - b));
    if (t.empty()) return std::nullopt;
    size_t i = 0;
    std::string sign;
    if (t[0] == '+' || t[0] == '-') {
        sign = t.substr(0, 1);
        i = 1;
    }
    std::string rest = t.substr(i);
    // The two words are matched before the suffix is stripped, so "Infinityf" is refused: without
    // its f it has no mantissa digits.
    if (rest == "NaN") return sign + "nan";
    if (rest == "Infinity") return sign + "inf";
    // At most one suffix goes; "1.5ff" keeps an f and fails the length check below.
    if (!rest.empty() && std::strchr("fFdD", rest.back())) rest.pop_back();
    // digits [. digits] [e[sign]digits], at least one digit in the mantissa
    size_t k = 0, mant = 0;
    while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k, ++mant;
    if (k < rest.size() && rest[k] == '.') {
        ++k;
        while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k, ++mant;
    }
    // "5." and ".5" pass, a lone "." does not.
    if (mant == 0) return std::nullopt;
    if (k < rest.size() && (rest[k] == 'e' || rest[k] == 'E')) {
        ++k;
        if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Everything must be consumed. This also refuses forms that strtod would take, such as
    // hexadecimal "0x10", which stops at the x.
    if (k != rest.size()) return std::nullopt;
    return sign + rest;
}

// The C locale, for the conversions whose decimal point must not follow the process's
// locale (a program that sets a locale with a decimal comma still reads "1.5" as 1.5).
locale_t cLocale() {
    // Created once, on first use, and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

template <class F>
std::string floatToText(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    // sci: [-]d[.ddd]e[+-]xx
    bool negative = sci[0] == '-';
    // The sign is put back at the end, so that the digits start at index 0 for the slicing below.
    if (negative) sci.erase(0, 1);
    size_t ePos = sci.find('e');
    std::string mant = sci.substr(0, ePos);
    int exp = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    std::string out;
    F mag = std::fabs(value);
    if (mag >= static_cast<F>(1e-3) && mag < static_cast<F>(1e7)) {
        if (exp >= 0) {
            // exp + 1 digits stand before the point, padded with zeros when there are too few:
            // 1234.5 has digits "12345" and exp 3, giving "1234" and "5"; 100 has "1" and exp 2,
            // giving "100" and "0".
            std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
            while (static_cast<int>(intPart.size()) < exp + 1) intPart += '0';
            std::string frac = digits.size() > static_cast<size_t>(exp + 1) ? digits.substr(exp + 1) : "0";
            out = intPart + "." + frac;
        } else {
            // 0.00123 has digits "123" and exp -3, so two zeros come before them.
            out = "0." + std::string(-exp - 1, '0') + digits;
        }
    } else {
        out = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E" + std::to_string(exp);
    }
    return negative ? "-" + out : out;
}

}  // namespace

std::optional<int32_t> parseInt(std::string_view text, int radix) { return parseIntegral<int32_t>(text, radix); }
std::optional<int64_t> parseLong(std::string_view text, int radix) { return parseIntegral<int64_t>(text, radix); }

std::optional<float> parseFloat(std::string_view text) {
    auto t = floatText(text);
    if (!t) return std::nullopt;
    // A well-formed number too large for a float comes back as infinity, not as a failure.
    // Converting straight to float also avoids rounding twice through double.
    return strtof_l(t->c_str(), nullptr, cLocale());
}

std::optional<double> parseDouble(std::string_view text) {
    auto t = floatText(text);
    if (!t) return std::nullopt;
    return strtod_l(t->c_str(), nullptr, cLocale());
}

std::string toString(float f) { return floatToText(f); }
std::string toString(double d) { return floatToText(d); }

}  // namespace platform::num
