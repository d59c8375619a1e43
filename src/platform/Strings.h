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

// Modified UTF-8 as the data streams carry it: each 16-bit unit on its own, U+0000 as
// C0 80, surrogates encoded one by one. Encoding gives the bytes without a length field.
std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view units);
// Length of that encoding in bytes, computed without encoding.
size_t modifiedUtf8Length(std::u16string_view units);

}  // namespace platform::str
