#pragma once

#include <cstdint>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class Executive;
}

namespace vrk::ge::gui {

// The bottom bar's executive button "EXEC" (a plain widget, not a push button): the game
// screen gives it the presented executive's portrait as its viewable, the executive, and
// its highlight while the executive panel is shown. Over the portrait it draws a bar for
// each of the marks blackmailed, bribed and kidnapped, stacked upwards from the bottom, and
// the highlight picture on top.
//
// The executive is not owned: the world keeps it, and the game screen sets another (or
// none) before a new or loaded game replaces the world.
class ExecButton : public VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.ExecButton")
    static constexpr const char* CNAME = "ExecButton";
    static constexpr bool DB = false;
    static constexpr int32_t BAR_LEFT = 30;
    static constexpr int32_t BAR_TOP = 103;
    static constexpr int32_t BAR_WIDTH = 110;
    static constexpr int32_t BAR_HEIGHT = 13;

    ExecButton();
    ~ExecButton() override;

    // The base init, then no executive.
    bool init() override;
    // Stores the executive; nothing is redrawn.
    virtual void setExec(Executive* exec);
    Executive* getExec() const { return mExec; }
    // The marks' bars and the highlight.
    void drawPostViewable(VRK2D& g) override;

private:
    WorldLink<Executive> mExec;
};

}  // namespace vrk::ge::gui
