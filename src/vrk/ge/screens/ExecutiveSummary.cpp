/*
 * Shows a corporation's executives with their orders in two switchable views, a page at a time.
 * The first doVisibleSetup of a showing calls buildLists, which fills both views from the world;
 * setLastTurn then picks one and returns to its first page. Clicks change mLastTurn and
 * mStartCount, and drawPostViewable reads them to choose the list and the rows. In each view the
 * executives and their record lists run parallel, so one index must fit both. doVisibleCleanup
 * empties everything, and the next showing builds it anew.
 */
#include "vrk/ge/screens/ExecutiveSummary.h"

#include <algorithm>
#include <exception>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(ExecutiveSummary);

using event::UIEvent;
using gui::Attributes;
using gui::MFD;
using id::FontID;
using id::GameColorID;
using id::ImageID;

bool ExecutiveSummary::init() {
    if (!SkinDialog::init()) return false;
    mOrderTbl = util::StrMgr::getTable("Order");
    return true;
}

std::shared_ptr<gui::VComponent> ExecutiveSummary::part(const std::string& name) const {
    // Children carry the dialog's ID as a prefix, so the same part name can occur in several
    // dialogs. setPart and the title event build their names the same way.
    return getComponent(getID().value_or("") + ":" + name);
}

void ExecutiveSummary::setPart(const std::string& name, int32_t attribute, bool on) {
    sendEventToChild(getID().value_or("") + ":" + name, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF,
                     attribute);
}

// ---- Views and buttons ------------------------------------------------------------------------

void ExecutiveSummary::setResultsMode(bool on) {
    mResultsMode = on;
    // Results are about the previous round, so the view follows the mode. Before a showing the
    // counts are still 0, which is why doVisibleSetup calls setLastTurn again once the lists
    // exist.
    setLastTurn(on);
}

void ExecutiveSummary::enableSubmit(bool on) {
    try {
        const PlayerMgr* players = Mgr::getPlayerMgr();
        const bool inGame = players && players->amAlive();
        // The outcome is remembered as well as sent to the button, so that doVisibleSetup can
        // apply it again when the dialog appears. Without a player manager the local player counts
        // as out of the game.
        mSubmitMode = inGame && !mResultsMode && on;
        setPart("SUBMIT", Attributes::ENABLED, mSubmitMode);
    } catch (const std::exception&) {
    }
}

// With PAGE at 4, four entries leave NEXT disabled and five enable it.
void ExecutiveSummary::enableNextScreen(int32_t entries) { setPart("NEXT", Attributes::ENABLED, entries > PAGE); }

void ExecutiveSummary::setLastTurn(bool lastTurn) {
    // Set first, because viewCount() and the drawing choose their list by this flag.
    mLastTurn = lastTurn;
    mLastTurnButton = std::dynamic_pointer_cast<gui::VButton>(part("LAST TURN"));
    sendEventToChild(getID().value_or("") + ":TITLE", UIEvent::SET_TEXT,
                     MFD::text(lastTurn ? id::StringID::EXEC_RESULTS : id::StringID::EXEC_SUMMARY));
    if (mLastTurnButton) {
        mLastTurnButton->setMainText(MFD::text(lastTurn ? id::StringID::THIS_TURN : id::StringID::LAST_TURN));
        mLastTurnButton->addUpdateRegion();
    }
    enableNextScreen(lastTurn ? mLastTurnCount : mThisTurnCount);
    // The two lists can differ in length, so a page offset from one view has no meaning in the
    // other.
    mStartCount = 0;
}

// ---- Showing ----------------------------------------------------------------------------------

void ExecutiveSummary::doVisibleSetup() {
    SkinDialog::doVisibleSetup();
    // A repeated set-up during the same showing ends here and keeps the snapshot, the view and the
    // page. The flag is cleared in doVisibleCleanup.
    if (mInitialized) return;
    mInitialized = true;
    buildLists();
    if (mResultsMode) {
        setPart("SUBMIT", Attributes::ENABLED, false);
        setPart("WIN SCREEN", Attributes::VISIBLE, false);
    } else {
        // Goes through enableSubmit again instead of setting the button directly, so a player who
        // has left the game since the request gets a disabled SUBMIT.
        if (mSubmitMode) enableSubmit(true);
        const PhaseMgr* phases = Mgr::getPhaseMgr();
        // A missing phase manager counts as NO_PHASE, which shows the WIN SCREEN button just as
        // GAME_OVER does.
        const int32_t phase = phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
        setPart("WIN SCREEN", Attributes::VISIBLE, phase == PhaseMgr::NO_PHASE || phase == PhaseMgr::GAME_OVER);
    }
    // The view asked for before the showing, with the counts just taken.
    setLastTurn(mLastTurn);
}

void ExecutiveSummary::buildLists() {
    mState = QLZState::current();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    mPlayer = players ? players->getMyPlayerIndex() : 0;
    // Each lookup from here on accepts that the one before found nothing. Without a state or a
    // corporation both lists stay empty and both counts are 0.
    mCorp = mState ? mState->getCorp(mPlayer) : nullptr;
    mExecutiveSummary = mCorp ? mCorp->getExecutiveSummary() : nullptr;
    mCorporateSummary = mCorp ? mCorp->getHistory() : nullptr;
    mLastTurnButton = std::dynamic_pointer_cast<gui::VButton>(part("LAST TURN"));
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    mRound = phases ? phases->getCurrentRound() : 0;
    mStartCount = 0;

    mThisTurnExecs.clear();
    mThisVector.clear();
    if (mCorp) {
        for (Executive* e : mCorp->getExecs()) {
            if (e) mThisTurnExecs.push_back(e);
        }
    }
    mThisTurnCount = static_cast<int32_t>(mThisTurnExecs.size());
    for (Executive* e : mThisTurnExecs) {
        // A record list is added for every executive, even when there is no summary to fill it
        // from. Skipping one would shift the later lists against their executives.
        HistorySet::List& records = mThisVector.emplace_back();
        if (mExecutiveSummary) mExecutiveSummary->getExecAndRound(e->getID(), mRound, records);
    }

    mLastTurnExecs.clear();
    mLastVector.clear();
    mLastTurnCount = 0;
    // Round 1 has no round before it. In round 5 the corporation's history names the executives of
    // round 4, and each one's own history then supplies the records of round 4.
    if (mRound > 1 && mCorporateSummary) {
        for (Executive* e : mCorporateSummary->getTheExecsInRound(mRound - 1)) {
            if (e) mLastTurnExecs.push_back(e);
        }
        mLastTurnCount = static_cast<int32_t>(mLastTurnExecs.size());
        for (Executive* e : mLastTurnExecs) {
            HistorySet::List& records = mLastVector.emplace_back();
            if (const auto& history = e->getHistory()) history->getRound(mRound - 1, records);
        }
    }
    setPart("LAST TURN", Attributes::ENABLED, mRound > 1);
}

void ExecutiveSummary::doVisibleCleanup() {
    SkinDialog::doVisibleCleanup();
    mInitialized = false;
    mResultsMode = false;
    // The snapshot goes with the showing: a world replaced while the dialog is hidden leaves
    // nothing of it behind.
    mThisTurnExecs.clear();
    mLastTurnExecs.clear();
    mThisVector.clear();
    mLastVector.clear();
    // The counts must be zero before setLastTurn(false) below, which derives the state of NEXT
    // from them and so disables it.
    mThisTurnCount = mLastTurnCount = 0;
    setLastTurn(false);
}

// ---- Events -----------------------------------------------------------------------------------

bool ExecutiveSummary::processEventFromChild(event::VRKEvent& e) {
    if (SkinDialog::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // Clicks that arrive while the dialog is hidden are ignored, as are events other than a
    // selection.
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    const std::string id = source ? source->getID().value_or("") : "";
    // Held until the handler returns, because the branches go on using members after hide() and
    // after the opener's own handling.
    auto keep = self();
    // Source IDs begin with the dialog's ID, so the branches compare endings. No ending tested
    // here is the tail of another, so the order of the tests does not matter.
    if (id.ends_with("CLOSE")) {
        hide();
    } else if (id.ends_with("SUBMIT")) {
        hide();
        // The opener receives the original event, with its source unchanged, after this dialog has
        // been told to hide.
        if (auto opener = getCameFrom()) opener->processEventFromChild(e);
        setPart("SUBMIT", Attributes::ENABLED, false);
        // Submitting uses up the permission: the next showing offers SUBMIT only after another
        // enableSubmit(true).
        mSubmitMode = false;
    } else if (id.ends_with("WIN SCREEN")) {
        hide();
        if (auto opener = getCameFrom()) opener->processEventFromChild(e);
    } else if (id.ends_with("HEADLINES")) {
        hide();
        auto opener = std::dynamic_pointer_cast<gui::VContainer>(getCameFrom());
        // An opener that is not a container, or has no HEADLINES component, leaves this click with
        // no effect but closing the dialog.
        if (auto headlines = opener ? opener->getComponent("HEADLINES") : nullptr) {
            VContainer::sendVisible(*headlines, this, true);
            opener->bringToFront(headlines.get());
        }
    } else if (id.ends_with("LAST TURN")) {
        setLastTurn(!mLastTurn);
        addUpdateRegion();
    } else if (id.ends_with("NEXT")) {
        // With 6 executives the first click moves from 0 to 4, which is within the list. The
        // second moves to 8, which the test below turns back to 0, so paging wraps round to the
        // start.
        mStartCount = mStartCount == 0 ? PAGE : mStartCount == PAGE ? 2 * PAGE : 0;
        if (mStartCount >= viewCount()) mStartCount = 0;
        addUpdateRegion();
    }
    return false;
}

// ---- Drawing ----------------------------------------------------------------------------------

void ExecutiveSummary::drawPostViewable(gui::VRK2D& g) {
    const int32_t x = getX(), y = getY();
    try {
        MFD::drawShadowed(g, MFD::font(FontID::DISORDER_24),
                          MFD::text(mLastTurn ? id::StringID::EXEC_RESULTS : id::StringID::EXEC_SUMMARY), x + 100,
                          y + 67, MFD::color(GameColorID::SHELL_TEXT), 2, 2);
        const auto& execs = mLastTurn ? mLastTurnExecs : mThisTurnExecs;
        const auto& records = mLastTurn ? mLastVector : mThisVector;
        // The smaller of the count and the real list size bounds the index used below.
        const int32_t count = std::min<int32_t>(viewCount(), static_cast<int32_t>(execs.size()));
        // k indexes the lists, while k - mStartCount is the row on the page. On the page starting
        // at 4, executive 5 is row 1 and is drawn at y + 80 + 75.
        for (int32_t k = mStartCount; k < count && k - mStartCount < PAGE; ++k) {
            const auto i = static_cast<size_t>(k);
            // An empty link leaves its row blank; the executives after it keep their places. Lists
            // out of step would make records.at() throw, which ends the page in the handler below.
            if (!execs[i]) continue;
            drawExecInfo(g, x + 100, y + 80 + EXEC_INFO_HEIGHT * (k - mStartCount), *execs[i], records.at(i));
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("drawPostViewable() ") + ex.what(), 0);
    }
}

int32_t ExecutiveSummary::resultIcon(int32_t success, bool coOpted) {
    // Co-opting outranks the success value. Otherwise 3 and -4 have icons of their own, and the
    // sign decides the rest: 0 is a success, -1 a failure.
    if (coOpted) return ImageID::RESULTS_REFUSAL;
    if (success == 3) return ImageID::RESULTS_BIG_SUCCESS;
    if (success == -4) return ImageID::RESULTS_BIG_FAIL;
    return success >= 0 ? ImageID::RESULTS_SUCCESS : ImageID::RESULTS_FAIL;
}

std::string ExecutiveSummary::costText(int32_t cost, int32_t orderId) {
    return SingleOrder::modifyCostText(VCGame::mDF.format(cost == -1 ? 0 : cost), orderId);
}

void ExecutiveSummary::drawExecInfo(gui::VRK2D& g, int32_t x, int32_t y, const Executive& exec,
                                    const HistorySet::List& records) {
    g.drawImage(ImageID::EXEC_PORTRAIT_FRAME, x - 2, y - 5);
    gui::ImageMgr* images = Mgr::getImageMgr();
    if (gui::VRKImage* photo = images ? images->getImage(ImageID::EXEC_START + exec.getImageIdx()) : nullptr) {
        const int32_t w = photo->getWidth(), h = photo->getHeight();
        // The whole picture is scaled into a rectangle of half its width and height. Odd sizes
        // round down, so 117 becomes 58.
        g.drawImage(photo, x, y, x + w / 2, y + h / 2, 0, 0, w, h);
    }
    // Built before the name is drawn, because its width decides how much room the name gets.
    std::string rest;
    if (const Company* company = exec.getCompany(); company && company->isHQ()) {
        rest += "(" + MFD::text(id::StringID::CEO) + ")";
    }
    rest += "  " + MFD::text(id::StringID::LEVEL) + std::to_string(exec.getLevel()) + "  " +
            MFD::text(id::StringID::EXP) + std::to_string(exec.getExperience());
    gui::VRKFont* bold = MFD::font(FontID::ARIAL_BOLD_14);
    g.setFont(bold);
    g.setColor(MFD::color(GameColorID::SHELL_TEXT));
    // A long name gives way to the level and experience after it.
    const int32_t nameWidth = std::max(EXEC_INFO_WIDTH - 85 - MFD::widthOf(bold, rest), 0);
    g.drawString(gui::TextFit::head(bold, gui::TextFit::head(bold, exec.getName(), nameWidth) + rest, EXEC_INFO_WIDTH - 85),
                 x + 85, y + 12);

    gui::VRKFont* font = MFD::font(FontID::ARIAL_14);
    // This belongs to the executive and not to a single order, so in the last-turn view a co-opted
    // executive gets the refusal icon on every line.
    const bool coOpted = exec.getCoOptedTo() == mPlayer;
    int32_t line = y + 30;
    for (const auto& record : records) {
        // Skipped without advancing the line, so the next record closes the gap.
        if (!record) continue;
        const int32_t skin = record->mDestCompSkin;
        // Skins 0 to 10 serve directly as colour numbers; anything else, such as -1, is painted
        // black.
        g.setColor(MFD::color(skin >= 0 && skin <= 10 ? skin : GameColorID::BLACK));
        g.fillRect(x + 92, line - 10, 6, 10);
        g.setColor(MFD::color(GameColorID::BLACK));
        g.drawRect(x + 92, line - 10, 6, 10);
        // The this-turn view draws the blank icon whatever the record's success value holds.
        g.drawImage(mLastTurn ? resultIcon(record->mSuccess, coOpted) : ImageID::RESULTS_BLANK, x + 81, line - 10);
        g.setFont(font);
        g.setColor(MFD::color(GameColorID::SHELL_ORANGE));
        // The line ends short of its cost.
        const std::string cost = costText(record->mCost, record->mOrderID);
        // The text starts 100 in, and 8 are kept free before the cost. A cost 40 wide thus leaves
        // 475 - 100 - 40 - 8 = 327 for the text.
        g.drawString(gui::TextFit::head(font, record->toString(HistoryObject::STRING_EXEC_SUMMARY),
                                        EXEC_INFO_WIDTH - 100 - MFD::widthOf(font, cost) - 8),
                     x + 100, line);
        MFD::drawRight(g, font, cost, x + EXEC_INFO_WIDTH, line);
        line += 15;
    }
}

}  // namespace vrk::ge::screens
