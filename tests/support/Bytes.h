/*
 * Flattens shared pieces into one byte vector and converts between bytes and hex text; bytesOf
 * reads back whatever hexOf writes, since it skips the blanks between pairs.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Shared pieces of bytes, as one run of bytes.
inline std::vector<uint8_t> joined(const std::vector<std::shared_ptr<const std::vector<uint8_t>>>& pieces) {
    std::vector<uint8_t> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece->begin(), piece->end());
    return all;
}

// "00 0A ff" -> {0x00, 0x0A, 0xFF}; blanks are ignored.
inline std::vector<uint8_t> bytesOf(std::string_view hex) {
    std::vector<uint8_t> out;
    // The first digit of a pair still waiting for its second, or -1, as 0 is itself a digit; a
    // blank leaves it waiting, so "0 A" also gives 0x0A.
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ') continue;
        else throw std::invalid_argument("not a hex digit");
        if (high < 0) {
            high = v;
        } else {
            // At most 15 * 16 + 15 = 255, so the cast loses nothing.
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

// {0x00, 0x0A} -> "00 0A"
inline std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Exactly a blank, two digits and the terminating null.
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

}  // namespace test
