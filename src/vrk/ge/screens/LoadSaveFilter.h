#pragma once

#include <string_view>

namespace vrk::ge::screens {

// Picks the save files of a folder listing: names ending in ".sav", case-sensitive.
class LoadSaveFilter {
public:
    static constexpr std::string_view SUFFIX = ".sav";
    bool accept(std::string_view dir, std::string_view name) const;
};

}  // namespace vrk::ge::screens
