/*
 * Gives the plain source its behaviour and keeps the process-wide choice in Installed. load must
 * call readFontFile, not loadFontFile, which asks the installed source and could recurse without
 * end.
 */
#include "platform/FontFileSource.h"

#include "platform/Installed.h"

namespace platform {

using InstalledFontFileSource = Installed<FontFileSource, FontFileSource>;

bool FontFileSource::load(const std::string& path, FontFile& out, bool withSheet, std::string* why) {
    return readFontFile(path, out, withSheet, why);
}

std::shared_ptr<FontFileSource> FontFileSource::current() { return InstalledFontFileSource::current(); }

std::shared_ptr<FontFileSource> FontFileSource::install(std::shared_ptr<FontFileSource> source) {
    return InstalledFontFileSource::install(std::move(source));
}

}  // namespace platform
