#pragma once

#include <memory>
#include <string>

#include "platform/FontFile.h"

namespace platform {

// How loadFontFile reaches font files: this one reads and decodes the file on every call
// (readFontFile). Another may be installed for the whole process (a test installs one that
// keeps the fonts it decoded, since each case starts a game that loads every font again).
// Any thread.
class FontFileSource {
public:
    virtual ~FontFileSource() = default;

    // As readFontFile: false, with the refusal logged or handed back in *why and out
    // untouched, on any failure.
    virtual bool load(const std::string& path, FontFile& out, bool withSheet, std::string* why);

    static std::shared_ptr<FontFileSource> current();
    // Installs source (null: this plain one) and returns the one it replaces.
    static std::shared_ptr<FontFileSource> install(std::shared_ptr<FontFileSource> source);
};

}  // namespace platform
