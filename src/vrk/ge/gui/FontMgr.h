#pragma once

namespace vrk::ge::gui {

// The font registry. The registry makes and initialises it; the fonts arrive with the media
// layer.
class FontMgr {
public:
    static constexpr const char* CNAME = "FontMgr";

    FontMgr();
    void init();
};

}  // namespace vrk::ge::gui
