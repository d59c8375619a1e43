/*
 * Stores string table entries by moving in the given texts, and prints them for debugging; a
 * constructor without a flags argument leaves the flags at 0.
 */
#include "vrk/ge/util/StringObject.h"

#include <utility>

namespace vrk::ge::util {

StringObject::StringObject(std::optional<std::string> text) : mText(std::move(text)) {}

StringObject::StringObject(std::optional<std::string> text, int32_t flags) : mText(std::move(text)), mFlags(flags) {}

StringObject::StringObject(std::optional<std::string> text, std::optional<std::string> altText, int32_t flags)
    : mText(std::move(text)), mAltText(std::move(altText)), mFlags(flags) {}

std::string StringObject::toString() const {
    // The dump stops here for an absent text, so neither the flags nor an alternate text is shown.
    if (!mText) return "\n\tNULL";
    std::string s = "\n\t flags = " + std::to_string(mFlags) + "\n\t text = " + *mText;
    if (mAltText) s += "\n\t alternate text = " + *mAltText;
    return s;
}

}  // namespace vrk::ge::util
