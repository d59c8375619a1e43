/*
 * Carries the choice of a chief from the phase events to the local player's corporation.
 * selectCEOStart finds the corporation, fills the fields and generates the candidates; presses
 * then change the table or mSelectedCEO, and proceed or corpSetupStart write name, ticker and
 * chief into the corporation and hand the chief to CorporationSetup. Until then the player's edits
 * live only in the text fields. The candidates and the two flags are static and so shared by all
 * instances, while the selection and the corporation belong to one screen; without a corporation
 * from selectCEOStart nothing is bound.
 */
#include "vrk/ge/screens/ExecutiveSetup.h"

#include <iostream>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/CorporationSetup.h"
#include "vrk/ge/screens/ExecutiveSlots.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(ExecutiveSetup);

using event::GameEvent;
using event::UIEvent;
using gui::VComponent;
using id::ShellID;
using id::StringID;

namespace {

std::string numbered(const char* prefix, int32_t i) { return prefix + std::to_string(i); }

// The default table's text of the id ("" without it).
std::string text(int32_t id) { return util::StrMgr::get(id).value_or(""); }

}  // namespace

bool ExecutiveSetup::init() {
    if (!VContainer::init()) return false;
    mSelectedCEO = 0;
    mCorp = nullptr;
    mShellTbl = util::StrMgr::getTable("Shell");
    // A screen built anew (a new resource tree) starts from no game.
    mExecutiveList = Candidates{};
    mInitialized.store(false);
    mHasProceeded.store(false);
    return true;
}

// Returned by value: the caller's copy shares ownership of the executives, so they stay alive when
// the table is refilled.
ExecutiveSetup::Candidates ExecutiveSetup::getExecutiveList() { return mExecutiveList; }

// ---- Events from above ---------------------------------------------------------------------------

bool ExecutiveSetup::processEventFromParent(event::VRKEvent& e) {
    if (auto* game = dynamic_cast<GameEvent*>(&e)) {
        // The other game events go down to the children. hideTimer relies on this branch to get
        // its own event to them.
        if (game->getID() != GameEvent::START_PHASE) return VContainer::processEventFromParent(e);
        if (!ScreenActions::inValidGame(CNAME)) return true;
        try {
            // Both handlers may throw, for instance when the player has no corporation. The
            // exception ends here in the log, and the steps of the handler that were still to come
            // are not done.
            if (game->getPayloadInt() == QLZPhases::SELECT_CEO) selectCEOStart();
            else if (game->getPayloadInt() == QLZPhases::CORP_SETUP) corpSetupStart();
        } catch (const std::exception& ex) {
            VRK_DEBUG(CNAME, 0, "processEventFromParent() " + e.toString() + ": " + platform::describe(ex));
        }
        return false;
    }
    ScreenActions::cancelIfHostLeft(*this, e);
    return false;
}

// The order matters in a networked game: the skins and the candidates both draw on the game's
// dice, so swapping the two calls would change what each of them gets. The screen is made visible
// only near the end, so an exception before that leaves it unshown.
void ExecutiveSetup::selectCEOStart() {
    const bool single = ScreenActions::isSinglePlayer();
    if (!single) setAISkins();
    generateExecs();
    const int32_t me = ScreenActions::myPlayerIndex();
    mCorp = ScreenActions::state().getCorp(me);
    if (!mCorp) throw platform::IllegalStateException("no corporation for player " + std::to_string(me));
    mSelectedCEO = 0;

    const SessionMgr* session = Mgr::getSessionMgr();
    const auto pref = [&](const char* key) {
        return ContainerZero::displayName(platform::str::trim(session->getParameterString(key).value_or("")),
                                          MAX_NAME_UNITS);
    };
    std::string name = pref("corp_name_pref");
    // The length is taken after trimming and cleaning. A preference of "AB" has 2 units, fewer
    // than 3, so the rules' name for this seat is used instead.
    const bool defaultName = platform::str::utf16Length(name) < MIN_NAME_UNITS;
    if (defaultName) name = QLZRules::getCorpName(me);
    sendEventToChild("CORP NAME", UIEvent::SET_TEXT, name);
    mCorp->setName(name);
    mCorp->setCultureId(Corporation::HUMAN);

    std::string ticker = pref("corp_ticker_pref");
    // A default name brings its own ticker, even when the preferences hold a valid one; a ticker
    // chosen for another name is not mixed with it.
    if (defaultName || !Corporation::isValidTicker(ticker)) ticker = Corporation::tickerFromName(name);
    sendEventToChild("TICKER", UIEvent::SET_TEXT, ticker);
    // The derived ticker is checked too. If it fails, the field shows it but the corporation keeps
    // the ticker it had.
    if (Corporation::isValidTicker(ticker)) mCorp->setTicker(ticker);

    // Keeps the radio group in step with mSelectedCEO, which was set to 0 above.
    sendEventToChild("SELECT 0", UIEvent::REPLACE_SELECTED_OBJECT, 0);
    enableComponents(true);
    sendVisible(*this, this, true);
    // Must follow sendVisible: doVisibleSetup switches CANCEL off for a showing before PROCEED,
    // and would undo an earlier enabling.
    sendEventToChild("CANCEL", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
}

bool ExecutiveSetup::corpSetupStart() {
    // An index outside 0..2 gives null here, which the next check treats like an empty slot.
    const std::shared_ptr<Executive> chosen =
        mSelectedCEO >= 0 && mSelectedCEO < NUM_CANDIDATES ? mExecutiveList[static_cast<size_t>(mSelectedCEO)] : nullptr;
    if (!mCorp || !chosen) {
        VRK_DEBUG(CNAME, 0, "CORP_SETUP started without a corporation and a chosen candidate; nothing is bound");
        return false;
    }
    const std::string name = fieldValue("CORP NAME");
    // No message is shown at this point, because the phase has already moved on. A name or ticker
    // that fails its check is passed over and the corporation keeps its former one; the two are
    // judged separately, so a good name is taken even beside a bad ticker.
    if (platform::str::utf16Length(name) >= MIN_NAME_UNITS) mCorp->setName(name);
    const std::string ticker = fieldValue("TICKER");
    if (Corporation::isValidTicker(ticker)) mCorp->setTicker(ticker);
    CorporationSetup::setExecutive(chosen);
    chosen->setCorp(mCorp);
    // The chief's id is stored in the corporation here, not in proceed, which links only the
    // executive to the corporation.
    mCorp->setCeoId(chosen->getID());
    if (!ScreenActions::isSinglePlayer()) {
        hideTimer();
        ScreenActions::setButtonText(*this, "PROCEED", mShellTbl ? mShellTbl->get(ShellID::WAITING).value_or("") : "");
        enableComponents(false);
    }
    sendVisible(*this, this, false);
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    // Reset only after setExecutive above, so the corporation screen already has the chosen chief
    // when it starts afresh. Without such a screen in the registry the step is left out.
    if (auto corpScreen =
            std::dynamic_pointer_cast<CorporationSetup>(resources ? resources->getResource("CORPORATION SETUP") : nullptr))
        corpScreen->resetGameStuff();
    return true;
}

// Feeds the event to this screen's own handler as if it came from above; not being a START_PHASE,
// it passes on to the children.
void ExecutiveSetup::hideTimer() {
    const std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::HIDE_TIMER);
    processEventFromParent(*e);
    e->destroy();
}

// ---- Presses ---------------------------------------------------------------------------------------

bool ExecutiveSetup::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // A hidden screen ignores presses, so a late one cannot change the choice after the screen has
    // gone.
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(VISIBLE)) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    if (!source || !source->getID()) return false;
    const std::string& id = *source->getID();
    const int32_t value = source->getValue();
    try {
        if (id == "MORE EXECS") {
            ScreenActions::runOnClock(*this, [this] {
                // The old candidates are removed while the table still holds them; generateExecs
                // empties it, and their pointers would then be lost to removeExec.
                for (const auto& candidate : mExecutiveList)
                    if (candidate) Executive::removeExec(candidate.get());
                generateExecs();
            });
        } else if (platform::str::startsWith(id, "CYCLE EXEC")) {
            if (value >= 0 && value < NUM_CANDIDATES) cycleExec(value);
        } else if (platform::str::startsWith(id, "SELECT")) {
            // The range check keeps mSelectedCEO within 0..2, and proceed indexes the table with
            // it unchecked.
            if (value >= 0 && value < NUM_CANDIDATES) mSelectedCEO = value;
        } else if (id == "PROCEED") {
            proceed(*source);
        } else if (id == "CANCEL") {
            cancel();
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "processEventFromChild() " + id + ": " + platform::describe(ex));
    }
    return false;
}

void ExecutiveSetup::cycleExec(int32_t i) {
    if (const std::shared_ptr<Executive>& candidate = mExecutiveList[static_cast<size_t>(i)]) {
        const int32_t p = candidate->getPhotoIdx();
        // The photos go round: after NUM_PHOTOS - 1 comes 0. The new photo comes with a new name,
        // while the trait box is not rewritten.
        candidate->setPhotoIdx(p == Executive::NUM_PHOTOS - 1 ? 0 : p + 1);
        candidate->createName();
        setExecName(*candidate, i);
        using S = ExecutiveSlots;
        addUpdateRegion(S::PORTRAIT_X, S::PORTRAIT_Y + S::STEP * i, S::PORTRAIT_AREA_W, S::PORTRAIT_AREA_H);
    }
    // Cycling a candidate also chooses it, by pressing the SELECT button of the same slot. This
    // happens for an empty slot as well.
    ScreenActions::pressOwnButton(*this, numbered("SELECT ", i), -1);
}

// A missing field, or one that is not a text component, reads as empty, so a missing name field
// fails the length check like a blank name.
std::string ExecutiveSetup::fieldValue(const char* id) const {
    auto field = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent(id));
    return field ? platform::str::trim(field->getText().value_or("")) : std::string();
}

// The checks run from name to ticker form to ticker use, and the first failure wins: with the name
// "Ab" and a blank ticker only the name is reported. The caller takes any id from 0 up as a fault,
// which is why -1 stands for none.
int32_t ExecutiveSetup::nameOrTickerFault(const std::string& name, const std::string& ticker) const {
    if (platform::str::utf16Length(name) < MIN_NAME_UNITS) return StringID::CORP_NAME_CANT_BE_EMPTY;
    switch (Corporation::checkTicker(ticker)) {
        case Corporation::TickerFault::BLANK: return StringID::CORP_TICKER_NO_SPACES;
        case Corporation::TickerFault::LENGTH: return StringID::CORP_TICKER_MUST_BE_3;
        case Corporation::TickerFault::NONE: break;
    }
    // A corporation named before this one holds it: the rules would refuse the corporation.
    if (!ScreenActions::state().isTickerFree(ticker, ScreenActions::myPlayerIndex())) return StringID::CORP_TICKER_TAKEN;
    return -1;
}

void ExecutiveSetup::proceed(VComponent& button) {
    const std::string name = fieldValue("CORP NAME");
    const std::string ticker = fieldValue("TICKER");
    const int32_t fault = nameOrTickerFault(name, ticker);
    if (fault >= 0) {
        ScreenActions::showMessage(*this, text(fault));
        return;
    }
    const std::shared_ptr<Executive> chosen = mExecutiveList[static_cast<size_t>(mSelectedCEO)];
    if (!mCorp || !chosen) {
        VRK_DEBUG(CNAME, 0, "PROCEED without a corporation and a chosen candidate");
        return;
    }
    // The task captures copies of the corporation, chief, name and ticker. It binds what was
    // checked at this press, even if the fields, the selection or mCorp change before the clock
    // thread runs it.
    Corporation* corp = mCorp;
    const bool single = ScreenActions::isSinglePlayer();
    // Back from the corporation screen (single player): the phase is done already, and that
    // screen shows again once the chosen chief is bound, so that its headquarters takes him.
    const bool back = single && mHasProceeded.load();
    ScreenActions::runOnClock(*this, [this, corp, chosen, name, ticker, back] {
        corp->setName(name);
        corp->setTicker(ticker);
        CorporationSetup::setExecutive(chosen);
        chosen->setCorp(corp);
        if (back) ShellScreens::switchTo(*this, "CORPORATION SETUP");
    });
    // In a networked game the player now waits for the others: the fields and PROCEED are
    // disabled, which also keeps PROCEED from being pressed twice, since the flag below is set
    // only in single player.
    if (!single) {
        hideTimer();
        ScreenActions::setButtonText(*this, button.getID().value_or(""),
                                     mShellTbl ? mShellTbl->get(ShellID::WAITING).value_or("") : "");
        enableComponents(false);
        addUpdateRegion();
    }
    // On a first PROCEED in single player the flag is still false, so the event is sent; on a
    // later one it is true and only the binding above runs. The flag is set before sending, so
    // that code handling the event already sees it, and after "back" was read, or the first press
    // would count as a return.
    if (!mHasProceeded.load()) {
        if (single) mHasProceeded.store(true);
        ShellScreens::sendGameEvent(QLZRules::SELECT_CEO_COMPLETE);
    }
}

void ExecutiveSetup::setStartedFrom(const std::string& screenId) { mStartedFrom = screenId; }

std::string ExecutiveSetup::getStartedFrom() { return mStartedFrom; }

// The game is cancelled first in both cases. Single player returns to the set-up screen that
// started it; a networked player also leaves the session and lands on the main menu.
void ExecutiveSetup::cancel() {
    ShellScreens::sendGameEvent(QLZRules::CANCEL_GAME);
    if (ScreenActions::isSinglePlayer()) {
        ShellScreens::switchTo(*this, getStartedFrom());
        return;
    }
    hideTimer();
    if (net::NetworkMgr* network = Mgr::getNetworkMgr()) network->doClientQuit();
    ShellScreens::switchTo(*this, "MAIN");
}


// CANCEL is not in the list, so a player who is waiting for the others can still leave.
void ExecutiveSetup::enableComponents(bool on) {
    for (const char* id : {"CORP NAME", "TICKER", "SELECT 0", "SELECT 1", "SELECT 2", "PROCEED"})
        sendEventToChild(id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
}

// ---- Showing ----------------------------------------------------------------------------------------

void ExecutiveSetup::doVisibleSetup() {
    // The exchange lets only the first call of a showing through; doVisibleCleanup clears the flag
    // for the next one.
    if (mInitialized.exchange(true)) return;
    const int32_t shown = ScreenActions::isSinglePlayer() ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
    for (const char* id : {"MORE", "EXECS", "MORE EXECS", "CYCLE EXEC 0", "CYCLE EXEC 1", "CYCLE EXEC 2"})
        sendEventToChild(id, shown, VISIBLE);
    // After PROCEED the player may come back from the corporation screen without a new start of
    // SELECT_CEO, and nothing would enable CANCEL again; so it is left as it is.
    if (!mHasProceeded.load()) sendEventToChild("CANCEL", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    ExecutiveSlots::prepareBoxes(*this);
}

void ExecutiveSetup::doVisibleCleanup() { mInitialized.store(false); }

// ---- Candidates --------------------------------------------------------------------------------------

void ExecutiveSetup::resetGameStuff() {
    for (int32_t i = 0; i < NUM_CANDIDATES; ++i) {
        mExecutiveList[static_cast<size_t>(i)] = nullptr;
        sendEventToChild(numbered("EXEC NAME ", i), UIEvent::SET_TEXT, std::string());
        auto box = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent(numbered("EXEC BOX ", i)));
        if (auto textBox = std::dynamic_pointer_cast<gui::VTextComponent>(box ? box->getInternalComponent("TEXT") : nullptr))
            textBox->setText(std::string());
    }
    // The selection and the corporation go together with the candidates, so proceed and
    // corpSetupStart find nothing to bind until the next selectCEOStart.
    mSelectedCEO = 0;
    mCorp = nullptr;
    sendEventToChild("CORP NAME", UIEvent::SET_TEXT, std::string());
    sendEventToChild("TICKER", UIEvent::SET_TEXT, std::string());
    // Takes back the WAITING text of a networked game. The button stays disabled until
    // selectCEOStart enables it.
    ScreenActions::setButtonText(*this, "PROCEED", mShellTbl ? mShellTbl->get(ShellID::PROCEED).value_or("") : "");
    sendEventToChild("PROCEED", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
}

void ExecutiveSetup::generateExecs() {
    const std::vector<std::shared_ptr<Executive>> set = Executive::generateStarterSet();
    // Emptied first, so that a set with fewer than three leaves null slots rather than old
    // candidates; one with more is cut to three. Either case is logged and the screen goes on.
    mExecutiveList = Candidates{};
    for (size_t i = 0; i < set.size() && i < mExecutiveList.size(); ++i) mExecutiveList[i] = set[i];
    if (set.size() != mExecutiveList.size()) VRK_DEBUG(CNAME, 0, "generateExecs(): no three candidates");
    for (int32_t i = 0; i < NUM_CANDIDATES; ++i)
        if (const auto& candidate = mExecutiveList[static_cast<size_t>(i)]) setExecInfo(*candidate, i);
    addUpdateRegion();
}

void ExecutiveSetup::setExecName(const Executive& e, int32_t i) {
    sendEventToChild(numbered("EXEC NAME ", i), UIEvent::SET_TEXT, e.getName());
}

void ExecutiveSetup::setExecInfo(const Executive& e, int32_t i) {
    setExecName(e, i);
    ExecutiveSlots::setTraitBox(*this, i, ExecutiveSlots::traitText(e, " "));
}

// Failures are caught inside, so selectCEOStart still goes on to the candidates when the skins
// could not be given out.
void ExecutiveSetup::setAISkins() {
    try {
        QLZState& state = ScreenActions::state();
        const PlayerMgr* players = Mgr::getPlayerMgr();
        const GameMgr* game = Mgr::getGameMgr();
        if (!players || !game || !game->getDice()) throw platform::IllegalStateException("no players or dice");
        // The start-ups' slot takes the start-ups' skin.
        state.setSkin(Corporation::STARTUP, Corporation::STARTUP);
        for (int32_t i = 0; i < players->getNumPlayers(); ++i) {
            const Corporation* corp = state.getCorp(i);
            // Seats that this machine does not play are passed over, as is the corporation for
            // which isEvilSoft holds; their skins are not touched.
            if (!players->IControlAI(i) || !corp || corp->isEvilSoft()) continue;
            // Drawn among the skins still free: one draw, and none when all are taken.
            std::vector<int32_t> free;
            // The list is built again for each seat, because the seat before may have taken one of
            // the skins.
            for (int32_t s = 0; s < CorporationSetup::NUM_SKINS; ++s)
                if (!state.isSkinTaken(s)) free.push_back(s);
            if (free.empty()) {
                VRK_DEBUG(CNAME, 0, "setAISkins(): no skin is free for player " + std::to_string(i));
                return;
            }
            // The roll counts from 1 and the list from 0. With skins 1, 3 and 4 free, a roll of 2
            // gives index 1 and so skin 3.
            const int32_t s = free[static_cast<size_t>(game->getDice()->roll(1, static_cast<int32_t>(free.size())) - 1)];
            state.setSkin(i, s);
            // Without this mark the next seat could draw the same skin.
            state.setSkinTaken(s);
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "setAISkins(): " + platform::describe(ex));
        std::cerr << util::Debug::getStackTrace(ex) << std::endl;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------

void ExecutiveSetup::drawPostViewable(gui::VRK2D& g) {
    try {
        ExecutiveSlots::Shown shown{};
        // Plain pointers are enough for one frame, since the table keeps the executives alive; an
        // empty slot is passed on as null.
        for (size_t i = 0; i < shown.size(); ++i) shown[i] = mExecutiveList[i].get();
        ExecutiveSlots::draw(g, shown);
        ScreenActions::drawScenarioTitle(*this, g);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "drawPostViewable(): " + platform::describe(ex));
        std::cerr << util::Debug::getStackTrace(ex) << std::endl;
    }
}

}  // namespace vrk::ge::screens
