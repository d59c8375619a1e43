/*
 * Loads a font on its first request and answers later ones from a map. A font that fails to load
 * throws before it is stored, so the next request tries the file again.
 */
#include "asset_tools/GameFonts.h"

#include <filesystem>

#include "asset_tools/SourceError.h"
#include "vrk/ge/gui/ResourceSources.h"

namespace asset_tools {

const platform::FontFile& GameFonts::get(const std::string& key, const std::string& where) {
    if (const auto found = mFonts.find(key); found != mFonts.end()) return found->second;
    const auto* entry = mSources.font(key);
    if (!entry) throw SourceError(where, "no font " + key + " in the font table");
    platform::FontFile file;
    std::string why;
    const std::string path = (std::filesystem::path(mProgramFolder) / entry->file()).string();
    if (!platform::loadFontFile(path, file, true, &why)) throw SourceError(where, "the font " + key + " does not read: " + why);
    // References into a std::map survive later insertions, so callers may hold several fonts at
    // once.
    return mFonts.emplace(key, std::move(file)).first->second;
}

}  // namespace asset_tools
