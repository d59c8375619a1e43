#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Strings are UTF-8 in memory. The original counted and compared 16-bit code units and
// wrote modified UTF-8 on its streams; these helpers give those views.
namespace platform::str {

// UTF-8 to 16-bit code units. Malformed UTF-8 sequences become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// 16-bit code units to UTF-8. A lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view utf16);

// Length in 16-bit code units (a character outside the 16-bit range counts 2).
int32_t utf16Length(std::string_view utf8);

// Lexicographic comparison by 16-bit code unit, a proper prefix first; <0, 0 or >0.
int compareUtf16(std::string_view a, std::string_view b);

// Removes every character up to U+0020 from both ends.
std::string trim(std::string_view s);

// ASCII-only case mapping and comparison (configuration keys and the like).
std::string toLowerAscii(std::string_view s);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
// The text split at every separator, empty fields kept: "a::b" gives "a", "", "b"; "" gives
// one empty field. The fields are views into the text.
std::vector<std::string_view> split(std::string_view s, char separator);

// The text hash of the original's strings: h = 31 * h + u over the 16-bit code units from
// the first, starting from 0 and wrapping in 32 bits ("a" 97, "" 0). Tables whose order
// reaches the wire place their keys by it, so it is the same on every machine.
int32_t hashCode(std::string_view utf8);

// Calls f(char16_t) for each 16-bit code unit of the UTF-8 text, the units toUtf16 gives,
// without allocating.
template <class F>
void forEachUtf16Unit(std::string_view utf8, F&& f);

// Modified UTF-8 as the data streams carry it: each 16-bit unit on its own, U+0000 as
// C0 80, surrogates encoded one by one. Encoding gives the bytes without a length field.
std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view units);
// Length of that encoding in bytes, computed without encoding.
size_t modifiedUtf8Length(std::u16string_view units);
// The same for UTF-8 text, without allocating: the length, and the encoding stored at out,
// which must hold modifiedUtf8Length(utf8) bytes.
size_t modifiedUtf8Length(std::string_view utf8);
void encodeModifiedUtf8(std::string_view utf8, uint8_t* out);
// Decodes n bytes of modified UTF-8. UTFDataFormatException for a lead byte 80-BF or F0-FF,
// a continuation byte that is not 10xxxxxx, or a sequence cut by the end of the n bytes.
std::u16string decodeModifiedUtf8(const uint8_t* bytes, size_t n);

// One code point of UTF-8 at s[i], advancing i; a malformed sequence gives U+FFFD and
// skips one byte. i must be below s.size().
uint32_t decodeCodePoint(std::string_view s, size_t& i);

template <class F>
void forEachUtf16Unit(std::string_view utf8, F&& f) {
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = decodeCodePoint(utf8, i);
        if (cp >= 0x10000) {
            f(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            f(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            f(static_cast<char16_t>(cp));
        }
    }
}

}  // namespace platform::str
