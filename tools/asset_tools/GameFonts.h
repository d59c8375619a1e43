#pragma once

#include <map>
#include <string>

#include "platform/FontFile.h"

namespace vrk::ge::gui {
class ResourceSources;
}

namespace asset_tools {

// The game's bitmap fonts by their font-table key, read whole from the program folder
// (where make_fonts rendered them) on first use.
class GameFonts {
public:
    GameFonts(const vrk::ge::gui::ResourceSources& sources, std::string programFolder)
        : mSources(sources), mProgramFolder(std::move(programFolder)) {}

    // A SourceError naming where when the key is not in the font table or its file does
    // not read.
    const platform::FontFile& get(const std::string& key, const std::string& where);

private:
    const vrk::ge::gui::ResourceSources& mSources;
    std::string mProgramFolder;
    std::map<std::string, platform::FontFile> mFonts;
};

}  // namespace asset_tools
