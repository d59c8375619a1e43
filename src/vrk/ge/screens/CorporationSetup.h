#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/screens/QuickSettings.h"

namespace vrk::ge {
class Company;
class Executive;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class Audible;
class VMenu;
class VRKImage;
class VTextComponent;
}  // namespace vrk::ge::gui
namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::screens {

// "CORPORATION SETUP": the player gives his starting companies their departments, sees what
// they cost each round, chooses his corporation's skin and submits the finished
// corporation. When CORP_SETUP starts it asks the rules for the starting companies
// (CREATE_COMPANY each), fills each one that arrives (SETUP_COMPANY) with quick setting 0,
// and shows itself when all have arrived; START sends CORP_SETUP_COMPLETE with the
// corporation; when INITIAL_PLACEMENT starts it hides itself, readies the board of "GAME"
// and shows that screen.
//
// The grid: up to MAX_BLOCKS company blocks of six department slots ("DEPT " + c + s, the
// upkeep "UP_DEPT " + c + s, the company's upkeep without its executive's salary "UPKEEP " +
// c), the total "TOTAL CASH" (salaries included) and the departments still to place "NUM
// DEPTS". A click on a slot of a block that holds a company opens the menu "DEPT MENU" beside
// it (the nine kinds in kind order, then CLEAR, whose texts the screen sets from the
// default string table); its pick adds, replaces or clears a department under the company's
// own rules, one refusal message box otherwise. Block 0 is the headquarters, whose first
// slot keeps its administration department. A slot or menu ID that does not parse changes
// nothing.
//
// Limits: "start_companies" is brought into 1..MAX_BLOCKS and "start_depts" into
// start_companies..6 x start_companies when the phase starts (QuickSettings::clamp*); a
// SETUP_COMPANY beyond the starting count, repeated, or not naming a company of the local
// player is ignored; so is a CORP_SETUP start without a chief executive chosen.
//
// Threads: game events arrive on the clock thread and the presses on the input thread,
// both under the display's graphics lock; the companies in the grid are this screen's to
// change until START. QUICK (which draws on the game's dice), SKIN CYCLE's skin in the game
// state and START's removal of the candidates run on the clock thread
// (ScreenActions::runOnClock).
class CorporationSetup : public gui::SkinContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.CorporationSetup")
    static constexpr const char* CNAME = "CorporationSetup";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t MAX_BLOCKS = QuickSettings::MAX_COMPANIES;
    static constexpr int32_t NUM_SKINS = 6;
    static constexpr const char* MENU_ID = "DEPT MENU";
    // Top-left corners of the company blocks.
    struct XY {
        int32_t x, y;
    };
    static constexpr std::array<XY, MAX_BLOCKS> mSlotBlockXY = {
        {{328, 185}, {473, 185}, {618, 185}, {473, 346}, {618, 346}}};
    // The corporation's name stands at x 198 and keeps two pixels clear of the fourth block.
    static constexpr int32_t CORP_NAME_WIDTH = 473 - 2 - 198;

    ~CorporationSetup() override;

    using gui::SkinContainer::init;
    // The skinned container's init; the "Shell" table, the background and slot-block
    // pictures, the set-up circle, no blocks filled, no companies; the class's chief
    // executive and flags cleared.
    bool init() override;
    // Game events (see the class comment); a game event while the session's game is not
    // valid is logged and swallowed (true). CLIENT_DISCONNECT of the host presses CANCEL
    // while the screen shows. Game events do not go down the tree. False otherwise (true
    // for SETUP_COMPANY).
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's rules first; then, while shown, the menu's pick or its closing while
    // it is open, else START, CANCEL, QUICK v, CLEAR ALL, HELP, SKIN CYCLE and the slots.
    bool processEventFromChild(event::VRKEvent& e) override;
    // Selected while the menu is open: the menu closes.
    void notifySelected(bool selected) override;
    void drawPostViewable(gui::VRK2D& g) override;
    // The skinned container's set-up; the headquarters takes the chosen chief executive
    // again (he may have changed on the executive screen).
    void doVisibleSetup() override;
    // F1 (shown) opens "HELP DEPTS"; other keys as a container's.
    void keyReleased(const platform::KeyEvent& e) override;

    // For a new set-up: in single player the local player's skin becomes the first skin
    // preference; the menu hides; START and CANCEL read their texts again and are disabled.
    virtual void resetGameStuff();

    static void setExecutive(std::shared_ptr<Executive> executive);
    static std::shared_ptr<Executive> getExecutive();
    static void setBeenHereBefore(bool been) { mBeenHereBefore.store(been); }
    static bool beenHereBefore() { return mBeenHereBefore.load(); }
    static void setInitialized(bool initialized) { mInitialized.store(initialized); }
    static bool isInitialized() { return mInitialized.load(); }

    // What the grid and totals stand on, for the screen's tests.
    const std::vector<std::shared_ptr<Company>>& getCompanyList() const { return mCompanyList; }
    int32_t getCurrentDepts() const { return mCurrentDepts; }
    int32_t getStartDepts() const { return mStartDepts; }
    int32_t getStartCompanies() const { return mStartCompanies; }
    bool isMenuOpen() const { return mPressedCount != 0; }
    const QuickSettings& getQuickSettings() const { return mQuick; }

    // "DEPT " + c + s as (c, s); false for an ID that is not one of the grid's slots.
    static bool parseSlot(std::string_view id, int32_t& c, int32_t& s);

private:
    void corpSetupStart();
    void initialPlacementStart();
    void setupCompany(int32_t id);
    void timerComplete();
    void start();
    void cancel();
    void cycleSkin();

    // ENABLED on or off for QUICK 0..2, CLEAR ALL and SKIN CYCLE.
    void enableButtons(bool on);
    // The skin for the frame, the game state and the next skin's sound.
    void setSkin(int32_t s);

    // The grid.
    void enableCompany(int32_t c, bool on);
    void enableAllCompanies(bool on);
    void changeDept(int32_t c, int32_t dept);
    void changeNumDepts(int32_t n);
    void clearAll();
    int32_t computeTotalCash() const;
    bool anyEmptyCompanies() const;
    void openMenu(gui::VComponent& slot);
    void menuPick(gui::VComponent& item);
    void closeMenu();
    void refuse(int32_t kind, const Company& company);
    std::shared_ptr<gui::VMenu> menu() const;
    // The menu's texts: the nine kinds' names, then CLEAR.
    void nameMenuItems();

    // Quick settings.
    void calcQuickSettings();
    void calcDeptCount();
    void quickSetting(int32_t q);
    void quickSettingForCompany(Company& company, int32_t q);

    std::string shellText(int32_t id) const;
    void message(const std::string& text);

    std::vector<std::shared_ptr<Company>> mCompanyList;
    std::array<bool, MAX_BLOCKS> mCompanyAvailable{};
    int32_t mStartDepts = 0;
    int32_t mCurrentDepts = 0;
    int32_t mStartCompanies = 0;
    int32_t mHowManyCompanies = 0;
    std::shared_ptr<gui::VComponent> mCurrentText;
    int32_t mPressedCount = 0;
    gui::VRKImage* mBack = nullptr;
    gui::VRKImage* mSlotBlock = nullptr;
    std::shared_ptr<util::StrTbl> mShellTbl;
    gui::Audible* mCurrentSound = nullptr;
    gui::Audible* mNextSound = nullptr;
    QuickSettings mQuick;

    static inline std::shared_ptr<Executive> mExecutive;
    static inline std::atomic<bool> mBeenHereBefore{false};
    static inline std::atomic<bool> mInitialized{false};
};

}  // namespace vrk::ge::screens
