#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vrk::ge::util {

// One entry of a string table: its text, an optional alternate text (the plural under
// the alternate-text rule) and flags whose low byte picks the plural rule and whose bit 8
// asks for an upper-case plural ending (see StrTbl). A text read from the resource file
// may be absent; an absent text is not an empty one.
class StringObject {
public:
    explicit StringObject(std::optional<std::string> text);
    StringObject(std::optional<std::string> text, int32_t flags);
    StringObject(std::optional<std::string> text, std::optional<std::string> altText, int32_t flags);
    virtual ~StringObject() = default;

    // Debugging form: "\n\tNULL" for an absent text, else the flags, the text and, when
    // present, the alternate text, each on its own tab-indented line.
    virtual std::string toString() const;

    std::optional<std::string> mText;
    std::optional<std::string> mAltText;
    int32_t mFlags = 0;
};

}  // namespace vrk::ge::util
