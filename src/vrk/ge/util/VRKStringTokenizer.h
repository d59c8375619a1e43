#pragma once

#include <cstdint>
#include <string>

namespace vrk::ge::util {

// Splits a text into tokens at delimiter characters, like a plain delimiter tokenizer,
// except that a token beginning with a double quote runs to the next unescaped double
// quote (or the end of the text): the quotes are dropped, delimiters inside are kept, and a
// backslash takes the next character literally. Outside quotes a backslash or a double
// quote is an ordinary character. Delimiters are single-byte (ASCII) characters; the text
// is UTF-8, whose multi-byte sequences never contain one.
class VRKStringTokenizer {
public:
    static constexpr const char* DEFAULT_DELIMITERS = " \t\n\r";

    VRKStringTokenizer(std::string text, std::string delims, bool returnDelims);
    VRKStringTokenizer(std::string text, std::string delims);
    explicit VRKStringTokenizer(std::string text);

    bool hasMoreTokens();
    // The next token; NoSuchElementException when none remains.
    std::string nextToken();
    // Replaces the delimiter set for this and every later call, then nextToken().
    std::string nextToken(const std::string& delims);
    // Whether the token that nextToken() returned last began with a double quote.
    bool wasQuoted() const { return lastQuoted; }
    // Whether that token began with a double quote and the text ended before its closing one.
    bool wasUnterminated() const { return lastUnterminated; }
    // IllegalArgumentException "more values than <what> takes" when a token remains.
    void requireEnd(const std::string& what);
    // The token that reads back as text: in double quotes, with a backslash before each
    // double quote and backslash.
    static std::string quote(const std::string& text);
    bool hasMoreElements() { return hasMoreTokens(); }
    std::string nextElement() { return nextToken(); }
    // Tokens left, counted by delimiters alone: a quoted token holding delimiters counts as
    // several, so the count can exceed the tokens that nextToken() will return.
    int32_t countTokens() const;

private:
    bool isDelimiter(char c) const { return delimiters.find(c) != std::string::npos; }
    void skipDelimiters();

    int32_t currentPosition = 0;
    int32_t maxPosition = 0;
    std::string str;
    std::string delimiters;
    bool retTokens = false;
    bool lastQuoted = false;
    bool lastUnterminated = false;
};

}  // namespace vrk::ge::util
