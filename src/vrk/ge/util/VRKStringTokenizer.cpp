/*
 * Walks a position through the text, handing out one token per call, quoted or plain. Both
 * hasMoreTokens and nextToken first skip delimiters unless these are returned as tokens, so asking
 * repeatedly is harmless. The quote flags describe the last token returned, and quote produces
 * text that nextToken can read back.
 */
#include "vrk/ge/util/VRKStringTokenizer.h"

#include <limits>

#include "platform/Exceptions.h"

namespace vrk::ge::util {

namespace {

int32_t checkedLength(const std::string& s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw platform::IllegalArgumentException("VRKStringTokenizer: text too long");
    return static_cast<int32_t>(s.size());
}

}  // namespace

// The length is measured before the text is moved away because maxPosition is declared before str;
// members are initialized in declaration order.
VRKStringTokenizer::VRKStringTokenizer(std::string text, std::string delims, bool returnDelims)
    : maxPosition(checkedLength(text)), str(std::move(text)), delimiters(std::move(delims)), retTokens(returnDelims) {}

VRKStringTokenizer::VRKStringTokenizer(std::string text, std::string delims)
    : VRKStringTokenizer(std::move(text), std::move(delims), false) {}

VRKStringTokenizer::VRKStringTokenizer(std::string text) : VRKStringTokenizer(std::move(text), DEFAULT_DELIMITERS, false) {}

void VRKStringTokenizer::skipDelimiters() {
    if (retTokens) return;
    while (currentPosition < maxPosition && isDelimiter(str[currentPosition])) ++currentPosition;
}

bool VRKStringTokenizer::hasMoreTokens() {
    skipDelimiters();
    return currentPosition < maxPosition;
}

std::string VRKStringTokenizer::nextToken() {
    skipDelimiters();
    if (currentPosition >= maxPosition) throw platform::NoSuchElementException("VRKStringTokenizer: no more tokens");

    lastQuoted = str[currentPosition] == '"';
    lastUnterminated = false;
    if (lastQuoted) {
        ++currentPosition;
        std::string token;
        // Assumed until a closing quote is found, so every way of running off the end leaves it
        // set.
        lastUnterminated = true;
        while (currentPosition < maxPosition) {
            char c = str[currentPosition];
            if (c == '\\') {
                // A backslash as the very last character is dropped and the token counts as
                // unterminated.
                if (++currentPosition >= maxPosition) break;
                token += str[currentPosition++];
            } else if (c == '"') {
                lastUnterminated = false;
                break;
            } else {
                token += c;
                ++currentPosition;
            }
        }
        ++currentPosition;  // past the closing quote, or past the end
        if (currentPosition > maxPosition) currentPosition = maxPosition;
        return token;
    }

    int32_t start = currentPosition;
    while (currentPosition < maxPosition && !isDelimiter(str[currentPosition])) ++currentPosition;
    // An empty run means the position is on a delimiter, which becomes a one-character token:
    // "a,b" split at commas yields a, the comma, then b.
    if (retTokens && start == currentPosition) ++currentPosition;  // the delimiter itself
    return str.substr(start, currentPosition - start);
}

void VRKStringTokenizer::requireEnd(const std::string& what) {
    // Trailing delimiters are no error unless they are returned as tokens.
    if (hasMoreTokens()) throw platform::IllegalArgumentException("more values than " + what + " takes");
}

std::string VRKStringTokenizer::quote(const std::string& text) {
    std::string token = "\"";
    for (char c : text) {
        // Escaping both characters keeps the round trip exact; an empty text becomes two quotes,
        // read back as an empty quoted token.
        if (c == '"' || c == '\\') token += '\\';
        token += c;
    }
    return token + '"';
}

std::string VRKStringTokenizer::nextToken(const std::string& delims) {
    // The position is kept, so the new set applies from where the last token ended.
    delimiters = delims;
    return nextToken();
}

int32_t VRKStringTokenizer::countTokens() const {
    int32_t count = 0;
    // Works on a copy of the position, so counting consumes nothing. With blanks as delimiters, "a
    // b" in quotes followed by c counts 3, though nextToken returns 2 tokens.
    int32_t pos = currentPosition;
    while (pos < maxPosition) {
        if (!retTokens)
            while (pos < maxPosition && isDelimiter(str[pos])) ++pos;
        if (pos >= maxPosition) break;
        int32_t start = pos;
        while (pos < maxPosition && !isDelimiter(str[pos])) ++pos;
        if (retTokens && start == pos) ++pos;
        ++count;
    }
    return count;
}

}  // namespace vrk::ge::util
