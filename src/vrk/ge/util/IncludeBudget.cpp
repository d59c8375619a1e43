/*
 * Decides whether a walk may read one more file, testing the nesting depth before the number of
 * files left.
 */
#include "vrk/ge/util/IncludeBudget.h"

namespace vrk::ge::util {

std::optional<std::string> IncludeBudget::refusal() const {
    if (mDepth >= mMaxDepth)
        return "files nested deeper than " + std::to_string(mMaxDepth) + " (does a file include itself?)";
    if (mFilesLeft <= 0) return "more than " + std::to_string(mMaxFiles) + " files included";
    return std::nullopt;
}

}  // namespace vrk::ge::util
