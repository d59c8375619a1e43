/*
 * Converts text between UTF-8, 16-bit code units and modified UTF-8, and compares, hashes, trims
 * and splits it. The functions that view UTF-8 as 16-bit units all end in decodeCodePoint,
 * directly or through forEachUtf16Unit, so they agree on how malformed bytes are counted, compared
 * and hashed. The modified UTF-8 encoders size their output with one helper and fill it with
 * another, and these two must agree on the width of every unit. No state is kept between calls.
 */
#include "platform/Strings.h"

#include "platform/Exceptions.h"

namespace platform::str {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

// The range of cp picks the length; the lead byte takes the top bits and each later byte six more.
// U+20AC becomes E2 82 AC. Surrogates are not checked here, so fromUtf16 replaces lone ones before
// calling.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// After a failure only the lead byte is passed, so the bytes behind it are tried again: E2 41
// gives U+FFFD and then 'A'.
uint32_t decodeCodePoint(std::string_view s, size_t& i) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and pass for
    // ASCII.
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    uint32_t cp, min;
    // min is the smallest code point that needs this length; a smaller result is an overlong form.
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
    else {
        ++i;
        return kReplacement;
    }
    if (i + len > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, below 0x80, so it gives two U+FFFD, one for each byte. ED A0 80 would
    // give the surrogate D800 and is refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return cp;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes (four bytes give two
    // units).
    out.reserve(utf8.size());
    forEachUtf16Unit(utf8, [&out](char16_t u) { out += u; });
    return out;
}

std::string fromUtf16(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        uint32_t c = u[i];
        // The bound is tested before u[i + 1] is read. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and the extra ++i passes the second half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

int32_t utf16Length(std::string_view utf8) {
    int32_t n = 0;
    for (size_t i = 0; i < utf8.size();) n += decodeCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
    return n;
}

// UTF-8 byte order would differ: U+1F600 starts with unit D83D and so sorts before U+FF5E,
// although its first byte F0 is above EF.
int compareUtf16(std::string_view a, std::string_view b) {
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    size_t n = std::min(ua.size(), ub.size());
    for (size_t i = 0; i < n; ++i)
        if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
    if (ua.size() == ub.size()) return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

// The unsigned casts keep bytes from 0x80 up, which could otherwise be negative and be trimmed.
// Text of blanks alone ends with b == e and gives an empty string.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

// substr shortens the count to what s holds, so a longer p compares unequal; an empty p matches.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
    // The size test must come first, or the subtraction would wrap and substr would throw.
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t at = s.find(separator, start);
        // After a final separator start equals s.size(), which find and substr accept, so "a:"
        // gives "a" and "".
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

int32_t hashCode(std::string_view utf8) {
    // Unsigned, because overflow of a signed integer is undefined. "ab" gives 31 * 97 + 98 = 3105.
    uint32_t h = 0;
    forEachUtf16Unit(utf8, [&h](char16_t u) { h = 31 * h + u; });
    return static_cast<int32_t>(h);
}

namespace {
// Zero falls through to two bytes. The ranges must match those of putModifiedUtf8, which stores
// without a bounds check.
size_t modifiedUtf8Width(char16_t c) { return (c >= 0x0001 && c <= 0x007F) ? 1 : (c >= 0x0800 ? 3 : 2); }

// Stores the encoding of one unit at out; returns the bytes stored.
size_t putModifiedUtf8(char16_t c, uint8_t* out) {
    if (c >= 0x0001 && c <= 0x007F) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c >= 0x0800) {
        out[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    // Left here are zero and 0x80 to 0x7FF: U+00E9 gives C3 A9.
    out[0] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 2;
}
}  // namespace

size_t modifiedUtf8Length(std::u16string_view units) {
    size_t n = 0;
    for (char16_t c : units) n += modifiedUtf8Width(c);
    return n;
}

size_t modifiedUtf8Length(std::string_view utf8) {
    size_t n = 0;
    forEachUtf16Unit(utf8, [&n](char16_t c) { n += modifiedUtf8Width(c); });
    return n;
}

std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view units) {
    std::vector<uint8_t> out(modifiedUtf8Length(units));
    size_t at = 0;
    for (char16_t c : units) at += putModifiedUtf8(c, out.data() + at);
    return out;
}

void encodeModifiedUtf8(std::string_view utf8, uint8_t* out) {
    // out is captured by reference so that each unit is stored behind the one before.
    forEachUtf16Unit(utf8, [&out](char16_t c) { out += putModifiedUtf8(c, out); });
}

std::u16string decodeModifiedUtf8(const uint8_t* bytes, size_t n) {
    std::u16string units;
    units.reserve(n);
    // Reads bytes[at] unchecked, so each case tests the remaining length before calling it.
    auto continuation = [bytes](size_t at) -> uint32_t {
        if ((bytes[at] & 0xC0) != 0x80) throw UTFDataFormatException("malformed continuation byte at " + std::to_string(at));
        return bytes[at] & 0x3F;
    };
    for (size_t i = 0; i < n;) {
        const uint32_t c = bytes[i];
        // The top four bits of the lead byte give the length; 8 to 11 and 15 start no sequence and
        // reach the default.
        switch (c >> 4) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
                units.push_back(static_cast<char16_t>(c));
                i += 1;
                break;
            case 12: case 13:
                if (n - i < 2) throw UTFDataFormatException("partial character at end");
                units.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | continuation(i + 1)));
                i += 2;
                break;
            case 14:
                if (n - i < 3) throw UTFDataFormatException("partial character at end");
                units.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | (continuation(i + 1) << 6) | continuation(i + 2)));
                i += 3;
                break;
            default:
                throw UTFDataFormatException("malformed input around byte " + std::to_string(i));
        }
    }
    return units;
}

}  // namespace platform::str
