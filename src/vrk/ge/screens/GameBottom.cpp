/*
 * Shows the figures of the corporation behind the current selection and feeds the help line for
 * the bar's buttons. readState works out owner, skin, corporation and executive and stores them in
 * fields. drawDefault and followSelection each call it first, while drawPostViewable uses the
 * fields as they stand and so relies on drawDefault having run before it. Mouse events are
 * answered here with help texts, and events not handled here go to the parent.
 */
#include "vrk/ge/screens/GameBottom.h"

#include <exception>
#include <string>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(GameBottom);

using event::UIEvent;
using gui::MFD;
using id::FontID;
using id::GameColorID;

namespace {

// Skins outside 0 to 7, including the -1 that readState stores for none, have neither a bar
// picture nor a frame here.
bool validSkin(int32_t skin) { return skin >= 0 && skin <= 7; }

}  // namespace

bool GameBottom::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    switch (ui->getID()) {
        // Visibility changes of the children stop here; the parent does not hear of them through
        // this bar.
        case UIEvent::VISIBLE_ON:
        case UIEvent::VISIBLE_OFF:
            return false;
        case UIEvent::MOUSE_OVER: {
            const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
            const int32_t help = source ? helpTextFor(*source) : -1;
            // A component without a help text leaves the help line as it was. An ID whose text is
            // missing from the string table clears it.
            if (help >= 0) VCGame::setHelp(util::StrMgr::get(help).value_or(""));
            return false;
        }
        case UIEvent::MOUSE_OFF:
            VCGame::setHelp("");
            return false;
        default: {
            // The parent's answer is returned, so the sender learns whether the event was consumed
            // further up. Without a parent it counts as not consumed.
            std::shared_ptr<gui::VContainer> parent = getParent();
            return parent && parent->processEventFromChild(e);
        }
    }
}

int32_t GameBottom::helpTextFor(const gui::VComponent& source) const {
    const std::string id = source.getID().value_or("");
    if (id.starts_with("INFO")) {
        // The button's value picks the text, not the digit in its ID. Values 0 to 5 are accepted;
        // 6 or a negative value gives -1, no help.
        const int32_t value = source.getValue();
        return value >= 0 && value < INFO_BUTTONS ? id::IdIndex::corpInfoHelp(value) : -1;
    }
    if (id == "ORDERS") return id::StringID::HELP_ORDERS_BUTTON;
    if (id == "CORP REPORT") return id::StringID::HELP_CORP_REPORT_BUTTON;
    if (id == "EXEC") return id::StringID::HELP_EXEC_BUTTON;
    if (id == "HISTORY") {
        auto* game = dynamic_cast<VCGame*>(getParent().get());
        // The HISTORY button's help depends on the panel currently shown. With any panel but the
        // two below, or with none, the result is -1.
        std::shared_ptr<gui::MFD> panel = game ? game->getCurrentMFD() : nullptr;
        const std::string panelId = panel ? panel->getID().value_or("") : "";
        if (panelId == "MFD BUILD INFO") return id::StringID::HELP_HISTORY_BUTTON_0;
        if (panelId == "MFD EXEC") return id::StringID::HELP_HISTORY_BUTTON_1;
    }
    return -1;
}

void GameBottom::readState() {
    mGame = dynamic_cast<VCGame*>(getParent().get());
    const PlayerMgr* players = Mgr::getPlayerMgr();
    // Read before the owner is chosen, since the local player is the fallback in both branches
    // below.
    mPlayer = players ? players->getMyPlayerIndex() : 0;
    mQLZState = QLZState::current();
    mCompany = mGame ? mGame->getSelectedCompany() : nullptr;
    mExec = mGame ? mGame->getNearestExecutive() : nullptr;
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    mPhase = phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;

    std::shared_ptr<gui::MFD> panel = mGame ? mGame->getCurrentMFD() : nullptr;
    if (panel && panel->getID() == std::optional<std::string>("MFD TILE")) {
        std::shared_ptr<gui::BoardTile> tile = mGame->getSelectedBoardTile();
        // No selected tile and a tile of nobody both give -1, which the next line turns into the
        // local player. An owner of 2 stays 2.
        mOwner = tile ? tile->getOwner() : -1;
        if (mOwner == -1) mOwner = mPlayer;
    } else {
        mDrawInfoBox = true;
        mOwner = mCompany ? mCompany->getOwner() : mPlayer;
    }
    // Both are cleared before the early return, so without a game state no skin or corporation is
    // left over from an earlier reading.
    mSkin = -1;
    mCorp = nullptr;
    if (!mQLZState) return;
    try {
        // If the lookup throws, the skin stays at -1 and the frame is left out, but the
        // corporation is still looked up below, so its figures can appear.
        mSkin = mOwner >= 0 ? mQLZState->getSkin(mOwner) : -1;
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("drawDefault() ") + ex.what(), 0);
    }
    // The skin above always follows the owner, the corporation does not. During the initial
    // placement, with local player 0 and a selection owned by 2, the frame has the skin of 2 and
    // the figures are those of 0.
    mCorp = mQLZState->getCorp(mPhase == QLZPhases::INITIAL_PLACEMENT ? mPlayer : mOwner);
}

void GameBottom::followSelection() {
    readState();
    const bool shown = mCorp != nullptr;
    // An empty optional equals neither true nor false, so the first call after a reset always
    // sends the events. Later calls send them only when the answer changes.
    if (mInfoShown == shown) return;
    mInfoShown = shown;
    for (int32_t i = 0; i < INFO_BUTTONS; ++i) {
        sendEventToChild("INFO" + std::to_string(i), shown ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF,
                         gui::Attributes::VISIBLE);
    }
}

void GameBottom::doVisibleSetup() {
    VContainer::doVisibleSetup();
    // Forgets what the buttons were told before, so that each set-up tells them again, even if a
    // corporation was shown last time too.
    mInfoShown.reset();
    followSelection();
}

void GameBottom::drawDefault(gui::VRK2D& g) {
    // Refreshes the fields for this drawing, including those that drawPostViewable uses
    // afterwards.
    readState();
    if (validSkin(mSkin)) g.drawImage(id::IdIndex::colorImage(id::ImageID::MFD_START, mSkin), getX(), getY());
    MFD::drawShade(g, 9, 479, 212, 20);
    MFD::drawShade(g, 113, 499, 103, 93);
    MFD::drawShade(g, 223, 499, 99, 93);
    // The shades above are drawn in any case. The frame and its marks need a skin for their colour
    // and are left out without one.
    if (!validSkin(mSkin)) return;
    g.setColor(MFD::color(mSkin));
    g.drawPolyline(mCorpLineX, mCorpLineY, mCorpLinePoints);
    if (mDrawInfoBox) {
        g.drawRect(742, 568, 52, 26);
        // CONFIRM's frame goes with the button: while an order is composed, its executive
        // being picked as well.
        const std::shared_ptr<gui::VComponent> confirm = getComponent("CONFIRM");
        if (confirm && confirm->getAttribute(gui::Attributes::VISIBLE)) g.drawRect(742, 541, 52, 26);
    }
    MFD::drawSmallCircle(g, 4, 496, 5);
    MFD::drawSmallCircle(g, 321, 591, 5);
    MFD::drawSmallCircle(g, 290, 491, 5);
    MFD::drawBang(g, 5, 483);
}

void GameBottom::drawPostViewable(gui::VRK2D& g) {
    const int32_t top = getY();
    const platform::Color& orange = MFD::color(GameColorID::SHELL_ORANGE);
    gui::VRKFont* title = MFD::font(FontID::DISORDER_20);
    if (mOwner == STARTUP_OWNER) {
        MFD::drawShadowed(g, title, gui::TextFit::head(title, MFD::text(id::StringID::STARTUP), TITLE_WIDTH), 13,
                          top + 16, orange);
    }
    // Comes before the return for a missing corporation, so the executive's block also appears
    // beside a startup.
    if (mExec) {
        gui::VRKFont* name = MFD::font(FontID::ARIAL_12);
        g.setFont(name);
        g.setColor(orange);
        g.drawString(gui::TextFit::head(name, mExec->getName(), EXEC_NAME_WIDTH), 227, top + 65);
        gui::VRKFont* bold = MFD::font(FontID::ARIAL_BOLD_12);
        g.setFont(bold);
        g.setColor(MFD::color(GameColorID::SHELL_TEXT));
        g.drawString("LVL:", 227, top + 34);
        g.drawString("XP:", 227, top + 49);
        g.setColor(MFD::color(GameColorID::WHITE));
        MFD::drawRight(g, bold, std::to_string(mExec->getLevel()), 275, top + 34);
        MFD::drawRight(g, bold, std::to_string(mExec->getExperience()), 275, top + 49);
    }
    if (!mCorp) return;
    MFD::drawShadowed(g, title, gui::TextFit::head(title, mCorp->getName(), TITLE_WIDTH), 13, top + 16, orange);
    gui::VRKFont* figures = MFD::font(FontID::ARIAL_BOLD_14);
    g.setColor(MFD::color(GameColorID::WHITE));
    const util::MoneyFormat& money = VCGame::mDF;
    // Asked by the corporation's own index and not by mOwner, because the two differ during the
    // initial placement.
    const int32_t visibleExecs = mQLZState ? mQLZState->getNumVisibleExecs(mCorp->getIndex()) : 0;
    const std::string lines[] = {
        std::to_string(mCorp->getNumIdeas()),
        std::to_string(visibleExecs),
        std::to_string(mCorp->getStockPrice()),
        std::to_string(mCorp->getMarketSharePct()) + "%",
        money.format(mCorp->getCash()),
        money.format(mCorp->getTotalUpkeep()),
    };
    // The position in the array is the row on the bar, 15 apart: the ideas stand at top + 34 and
    // the upkeep at top + 109. A figure added to the array needs the loop bound raised with it.
    for (int32_t i = 0; i < 6; ++i) MFD::drawRight(g, figures, lines[i], 103, top + 34 + 15 * i);
}

}  // namespace vrk::ge::screens
