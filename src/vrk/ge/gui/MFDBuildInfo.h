#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/MFD.h"

namespace vrk::ge {
class Corporation;
}

namespace vrk::ge::gui {

// The panel "MFD BUILD INFO": the company whose building the player picked. A header
// (building picture with its event icons, FREE for a released source, the layer's title
// figures and the counters of guards, security forces and quality labs) and up to seven
// rows of the board layer shown: the departments, products, executive and new departments
// on the corporate layer; legal points and defence, blackmail and evidence, or the firewall
// and stolen passwords on the others. Each row sets the help text of its line slot, the
// invisible child "LINE n" over it, so the help under the mouse matches what is drawn.
//
// The header reads the game screen's selection and layer, and the selected company's
// department kinds, again at each drawing. A company the local player may not
// see shows its header up to the corporate layer's quality and no rows, except during the
// initial placement. Rows stop at the seventh line slot; a missing child ("LINE n",
// "ICON n") is left out and its row or counter drawn all the same.
//
// Children used: "LINE 0".."LINE 6", "TITLE 1", "TITLE 2", "ICON 0".."ICON 2" (their values
// 0, 1, 2 choose the counter's help).
class MFDBuildInfo : public MFD {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFDBuildInfo")
    static constexpr const char* CNAME = "MFDBuildInfo";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;
    // Indices of mProductCounts.
    static constexpr int32_t INACTIVE = 0;
    static constexpr int32_t DOWNSIZE = 1;
    static constexpr int32_t NORMAL = 2;
    static constexpr int32_t LINE_SLOTS = 7;
    static constexpr int32_t DEPT_SLOTS = 6;
    // The justice side of the per-rival defence table.
    static constexpr int32_t JUSTICE = 8;

    MFDBuildInfo();
    ~MFDBuildInfo() override;

    // The container's init; then no line slots, no departments, counts 0.
    bool init() override;
    // The help texts of the titles, rows and counters (see the .cpp); other UI events go
    // to the parent. The container's own handling first.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frame.
    void drawPreViewable(VRK2D& g) override;
    // The header.
    void drawDefault(VRK2D& g) override;
    // The rows of the layer.
    void drawPostViewable(VRK2D& g) override;
    // The base set-up; the company's department kinds and skin; the line slots, the first
    // time.
    void doVisibleSetup() override;

    const std::array<int32_t, 3>& getProductCounts() const { return mProductCounts; }

protected:
    // Where the next row goes: its line slot, its baseline, the panel's corner and the
    // text column.
    struct Rows {
        int32_t n = 0;
        int32_t r = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t c = 0;
    };
    // Starts a row when a line slot is left: the slot takes the help, the backing bar of
    // the width is drawn and the label at the text column; false (nothing drawn) past the
    // last slot. The row's figures follow at rows.r; endRow moves down.
    bool beginRow(VRK2D& g, Rows& rows, int32_t width, const std::string& help, const std::string& label,
                  const platform::Color& labelColor);
    static void endRow(Rows& rows) { rows.r += ROW_STEP; }
    // A row whose label is followed by a rival's ticker in the rival's colour.
    bool beginRivalRow(VRK2D& g, Rows& rows, const std::string& help, int32_t labelId, const std::string& ticker,
                       const platform::Color& tickerColor);
    // A title at the panel's title baseline: the label and its figure in white behind it.
    static void drawTitle(VRK2D& g, int32_t x, int32_t baseline, const std::string& label, const std::string& figure);
    // The amount in the game screen's number format (plain decimal without a game screen).
    static std::string formatted(int64_t amount);
    // The colour of a skin; the row colour when the skin names no colour.
    static platform::Color skinColor(int32_t skin);
    void setLineHelp(int32_t slot, const std::string& help);

    void drawCounters(VRK2D& g, int32_t me);
    void drawCorporateRows(VRK2D& g, Rows& rows);
    void drawLegalRows(VRK2D& g, Rows& rows);
    void drawSecurityRows(VRK2D& g, Rows& rows);
    void drawComputerRows(VRK2D& g, Rows& rows);

    std::array<std::shared_ptr<VComponent>, LINE_SLOTS> mLines;
    std::array<int32_t, DEPT_SLOTS> mDepts{};
    std::array<int32_t, DEPT_SLOTS> mNewDepts{};
    std::array<int32_t, 3> mProductCounts{};
    bool mDoOnce = false;
};

}  // namespace vrk::ge::gui
