#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/id/IdTableListing.h"

namespace guitest {

// The name of an image id in the identifier table ("DLG_RED_FACE"), "?" for none.
inline std::string imageName(int32_t id) {
    for (const auto& e : vrk::ge::id::kImageIDEntries)
        if (!e.alias && e.value == id) return e.name;
    return "?";
}

// The size of a registered test picture: one cel's, and the cel grid (0: none).
struct PictureSize {
    int32_t w = 0, h = 0, columns = 0, rows = 0;
};

// Fills the registry's image table up to id `last`: for every id that `size` gives a size
// (width > 0) a loaded picture named "<identifier>.tga" of that size (a RecordingVRK2D
// records it under that name), an empty slot for the others.
struct FramePictures {
    static void registerPictures(int32_t last, const std::function<PictureSize(int32_t id)>& size) {
        vrk::ge::gui::ImageMgr& images = *vrk::ge::Mgr::getImageMgr();
        for (int32_t id = images.size(); id <= last; ++id) {
            const PictureSize s = size(id);
            if (s.w <= 0) {
                images.addEmptySlot();
                continue;
            }
            auto image = std::make_unique<CountingImage>(s.w * std::max(1, s.columns), s.h * std::max(1, s.rows));
            const std::string name = imageName(id);
            image->init(s.columns > 0 ? name + "(" + std::to_string(s.columns) + "," + std::to_string(s.rows) + ").tga"
                                      : name + ".tga",
                        true, -1);
            images.registerImage(std::move(image), name, id);
        }
    }
    // The drawImage calls recorded, as "NAME@x,y" in order; other calls are dropped.
    static std::vector<std::string> pieces(test::RecordingVRK2D& g) {
        std::vector<std::string> out;
        for (const std::string& call : g.calls()) {
            if (call.rfind("drawImage(", 0) != 0) continue;
            const size_t dot = call.find('.');
            const size_t comma = call.find(',', dot);
            const size_t second = call.find(',', comma + 1);
            const size_t third = call.find_first_of(",)", second + 1);
            std::string name = call.substr(10, dot - 10);
            if (const size_t paren = name.find('('); paren != std::string::npos) name.resize(paren);
            out.push_back(name + "@" + call.substr(comma + 1, second - comma - 1) + "," +
                          call.substr(second + 1, third - second - 1));
        }
        g.clear();
        return out;
    }
};

}  // namespace guitest
