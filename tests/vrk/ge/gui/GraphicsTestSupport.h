#pragma once

#include <string>
#include <vector>

#include "vrk/ge/gui/VRKGraphics.h"

namespace guitest {

// The committed regions of a frame as "x,y,w,h" texts, read the way the frame reads them:
// nextUpdateRegion, then clipToUpdateRegion; "none" when the commit found nothing.
inline std::vector<std::string> commitAndRead(vrk::ge::gui::VRKGraphics& g) {
    if (!g.commitUpdateRegions()) return {"none"};
    std::vector<std::string> regions;
    while (g.nextUpdateRegion()) {
        g.clipToUpdateRegion();
        regions.push_back(std::to_string(g.getClipLeft()) + "," + std::to_string(g.getClipTop()) + "," +
                          std::to_string(g.getClipWidth()) + "," + std::to_string(g.getClipHeight()));
    }
    return regions;
}

}  // namespace guitest
