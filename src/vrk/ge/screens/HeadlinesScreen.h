#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/SkinContainer.h"

namespace vrk::ge {
class Corporation;
class Headline;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class Audible;
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui
namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::screens {

class VCGame;

// "HEADLINES", the news page of the game screen: the round's headlines as a list, the
// picture, title and body of the one chosen (with a sound that fits it; the first one is
// shown on opening without a sound), the scenario's name, the round line and a ranking of
// the corporations still in the game by the scenario's measure (market share, departments
// or cash), highest first, equal measures in seat order.
//
// Opened after the round's results in automatic mode, its CLOSE then shows the turn summary
// as the round's results on the corporate layer; opened from the turn summary, CLOSE only
// brings the board back.
//
// The list is rebuilt at every showing from the game screen's headlines of the round; an
// entry without a headline, and a seat without a corporation, are left out.
//
// Threads: as every screen: set-up, events and drawing under the graphics lock.
class HeadlinesScreen : public gui::SkinContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.HeadlinesScreen")
    static constexpr const char* CNAME = "HeadlinesScreen";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    // The list's lines, and the room its scroll bar takes on the right.
    static constexpr int32_t LIST_LINE = 16, LIST_SCROLL_BAR = 16;
    // The round plate (HEADLINE_SLOT), and the round line on it: it starts at ROUND_LINE_X
    // on the baseline ROUND_LINE_Y, and a line that would end past ROUND_LINE_END starts
    // further left to end there. ROUND_LINE_END is where a one-digit round of a two-digit
    // limit ends ("Round 9 of 20"), 10 px short of the marker painted at the plate's right
    // end, so that two-digit rounds keep that margin too.
    static constexpr int32_t ROUND_PLATE_X = 649, ROUND_PLATE_Y = 55;
    static constexpr int32_t ROUND_LINE_X = 676, ROUND_LINE_Y = 81, ROUND_LINE_END = 775;

    using gui::SkinContainer::init;
    // The skinned container's init, the "Shell" table; not set up, no headlines, not
    // automatic.
    bool init() override;
    // CLOSE and the list's entries "HL" + index, while shown. False unless the container
    // consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The plates, the headline's picture, the scenario's name, the round and the ranking.
    void drawPostViewable(gui::VRK2D& g) override;
    // Once a showing: the column title, the frame, the list and its first headline, the
    // ranking. A failure ends the set-up, keeping what was done.
    void doVisibleSetup() override;
    // The next showing sets up again; the list's entries go.
    void doVisibleCleanup() override;
    virtual void setAutomatic(bool automatic) { mAutomatic = automatic; }

    // The ranking's measure of a corporation in the scenario, or none outside 0..6.
    static std::optional<int64_t> measure(int32_t scenario, const Corporation& corp);
    // The string id of the ranking column's title in the scenario, or -1 ("WRONG!").
    static int32_t columnTitle(int32_t scenario);
    // The sound id of a headline of the kind from a corporation of the skin.
    static int32_t soundFor(int32_t kind, int32_t skin);
    // The round line: the round alone in a game without a turn limit (-1 or INFINITE), else
    // the round of the limit.
    static std::string roundLine(int32_t round, int32_t limit);

    // For the tests.
    bool isAutomatic() const { return mAutomatic; }
    const std::shared_ptr<Headline>& getCurrentHeadline() const { return mCurrHeadline; }
    gui::Audible* getCurrentSound() const { return mCurrentSound; }
    std::vector<Corporation*> getRankedCorps() const { return linkedObjects(mRankedCorps); }

private:
    void setColumnTitle();
    void fillList();
    void fillRank();
    void setCurrentSound(int32_t kind, int32_t skin);
    // Title and body of the headline in the title's and text's widgets.
    void showHeadline(const std::shared_ptr<Headline>& headline);
    int32_t skinOfCorp(int32_t corpIndex) const;
    void close();

    VCGame* mGame = nullptr;
    std::shared_ptr<util::StrTbl> mShellTbl;
    QLZState* mQLZState = nullptr;
    int32_t mPlayer = 0;
    int32_t mScenario = 0;
    bool mInitialized = false;
    std::optional<std::vector<std::shared_ptr<Headline>>> mHeadlines;
    std::shared_ptr<gui::VScrollableContainer> mList;
    std::shared_ptr<gui::VScrollableContainer> mTextBox;
    std::shared_ptr<gui::VTextComponent> mTitle;
    std::shared_ptr<gui::VTextComponent> mText;
    std::shared_ptr<Headline> mCurrHeadline;
    std::vector<WorldLink<Corporation>> mCorps;
    std::vector<WorldLink<Corporation>> mRankedCorps;
    gui::Audible* mCurrentSound = nullptr;
    bool mAutomatic = false;
};

}  // namespace vrk::ge::screens
