/*
 * Runs the screen where a player fills the starting companies with departments before the initial
 * placement. The CORP_SETUP phase resets the counters and sends one CREATE_COMPANY per starting
 * company; each accepted SETUP_COMPANY appends a company to mCompanyList, and the last one shows
 * the screen. Presses then change departments through a popup menu or a quick setting, while
 * mCurrentDepts counts those still to place. START, or the end of the time in multiplayer, sends
 * CORP_SETUP_COMPLETE, and INITIAL_PLACEMENT hands over to the screen GAME. A company's index in
 * mCompanyList is also its block in the grid.
 */
#include "vrk/ge/screens/CorporationSetup.h"

#include <algorithm>
#include <iostream>

#include "platform/Exceptions.h"
#include "platform/KeyEvent.h"
#include "platform/Strings.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/FramePiece.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(CorporationSetup);

using event::GameEvent;
using event::UIEvent;
using gui::VComponent;
using id::ImageID;
using id::ShellID;
using id::StringID;
using C = CompanyConstants;

namespace {

// Writes each index as plain digits: slotID("DEPT ", 2, 3) is "DEPT 23". parseSlot reads exactly
// one digit for each, so both indices must stay below 10.
std::string slotID(const char* prefix, int32_t c, int32_t s) { return prefix + std::to_string(c) + std::to_string(s); }
std::string upkeepID(int32_t c) { return "UPKEEP " + std::to_string(c); }

// A missing game manager or missing dice becomes an exception, so the quick settings can use the
// reference without a null check.
util::Dice& dice() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* d = game ? game->getDice() : nullptr;
    if (!d) throw platform::IllegalStateException("no game dice");
    return *d;
}

// The default table's name of the department kind (0..8).
std::string kindName(int32_t kind) {
    // The kind is an offset from the first department name, so a value out of range would fetch
    // some unrelated string; it gives an empty name instead.
    if (kind < 0 || kind >= QuickSettings::NUM_KINDS) return "";
    return util::StrMgr::get(id::IdIndex::DEPARTMENT_NAMES.first + kind).value_or("");
}

gui::VRKFont* font(int32_t id) {
    const gui::FontMgr* fonts = Mgr::getFontMgr();
    return fonts ? fonts->get(id) : nullptr;
}

// The text centred in the band of the portrait.
void drawCentred(gui::VRK2D& g, gui::VRKFont* f, const std::string& text, int32_t y) {
    if (!f) return;
    g.setFont(f);
    // The band starts at x 168 and is 140 wide: a text 60 wide starts at 168 + 40 = 208. A text
    // wider than the band hangs over on both sides, as one of 160 starts at 158.
    g.drawString(text, 168 + (140 - f->stringWidth(text)) / 2, y);
}

}  // namespace

CorporationSetup::~CorporationSetup() = default;

bool CorporationSetup::init() {
    if (!SkinContainer::init()) return false;
    mShellTbl = util::StrMgr::getTable("Shell");
    mBack = mImageMgr ? mImageMgr->getImage(ImageID::CORP_SETUP_BG) : nullptr;
    mSlotBlock = mImageMgr ? mImageMgr->getImage(ImageID::CORP_SETUP_SLOT_BLOCK) : nullptr;
    mCompanyAvailable.fill(false);
    mQuick = QuickSettings();
    mCompanyList.clear();
    // A screen built anew (a new resource tree) starts from no game.
    mExecutive = nullptr;
    // With this flag false the next CORP_SETUP phase runs corpSetupStart again; left true, the new
    // screen would ignore it.
    mBeenHereBefore.store(false);
    mInitialized.store(false);
    return true;
}

// Has to be called before the CORP_SETUP phase starts, because corpSetupStart sets nothing up
// without a chief executive.
void CorporationSetup::setExecutive(std::shared_ptr<Executive> executive) { mExecutive = std::move(executive); }

std::shared_ptr<Executive> CorporationSetup::getExecutive() { return mExecutive; }

std::string CorporationSetup::shellText(int32_t id) const {
    return mShellTbl ? mShellTbl->get(id).value_or("") : std::string();
}

void CorporationSetup::message(const std::string& text) { ScreenActions::showMessage(*this, text); }

// ---- Events from above ----------------------------------------------------------------------------

bool CorporationSetup::processEventFromParent(event::VRKEvent& e) {
    if (auto* game = dynamic_cast<GameEvent*>(&e)) {
        if (!ScreenActions::inValidGame(CNAME)) return true;
        try {
            switch (game->getID()) {
                case GameEvent::START_PHASE:
                    // The flag turns true once the last starting company has arrived. From then on
                    // a repeated CORP_SETUP leaves the grid, and the departments already placed,
                    // as they are.
                    if (game->getPayloadInt() == QLZPhases::CORP_SETUP && !mBeenHereBefore.load()) corpSetupStart();
                    else if (game->getPayloadInt() == QLZPhases::INITIAL_PLACEMENT) initialPlacementStart();
                    return false;
                case QLZRules::SETUP_COMPANY:
                    if (game->hasPayloadInt()) setupCompany(game->getPayloadInt());
                    return true;
                case QLZRules::CORP_SETUP_COMPLETE:
                    // In single player the event is passed over here, since start() has done all
                    // the work before sending it.
                    if (!ScreenActions::isSinglePlayer()) timerComplete();
                    return false;
                default:
                    return false;
            }
        } catch (const std::exception& ex) {
            // After an exception the event is reported as not handled, even a SETUP_COMPANY, which
            // otherwise returns true.
            VRK_DEBUG(CNAME, 0, "processEventFromParent() " + e.toString() + ": " + platform::describe(ex));
        }
        return false;
    }
    ScreenActions::cancelIfHostLeft(*this, e);
    return false;
}

// Prepares everything setupCompany relies on before it asks for companies: the limits, the quick
// settings, the department shares, the empty list and mInitialized. The CREATE_COMPANY events
// therefore have to stay last.
void CorporationSetup::corpSetupStart() {
    if (!mExecutive) {
        VRK_DEBUG(CNAME, 0, "CORP_SETUP started without a chief executive chosen; nothing is set up");
        return;
    }
    const int32_t me = ScreenActions::myPlayerIndex();
    ScreenActions::state().setSkin(me, mSkinID);
    // Arriving companies are filled by quick setting 0, which does not touch this count, so
    // nothing is left to place at the start.
    mCurrentDepts = 0;
    mHowManyCompanies = 0;
    SessionMgr* session = Mgr::getSessionMgr();
    mStartCompanies = QuickSettings::clampCompanies(session->getParameterInt("start_companies"));
    // The limit on departments depends on the number of companies, so the companies must be
    // clamped first.
    mStartDepts = QuickSettings::clampDepts(session->getParameterInt("start_depts"), mStartCompanies);
    calcQuickSettings();
    calcDeptCount();
    mCompanyList.clear();
    enableButtons(true);
    // setupCompany ignores companies and openMenu stays shut while this is false.
    mInitialized.store(true);
    mCurrentSound = nullptr;

    const bool single = ScreenActions::isSinglePlayer();
    if (!single) {
        // Matches cancel(), which in multiplayer leaves the network game instead of going back one
        // screen.
        ScreenActions::setButtonText(*this, "CANCEL", shellText(ShellID::QUIT));
    }
    // The skin is the player's own choice only in single player.
    if (auto skinCycle = getComponent("SKIN CYCLE")) skinCycle->setAudible(nullptr);
    const std::shared_ptr<UIEvent> skinControls =
        UIEvent::create(this, single ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, VISIBLE);
    for (const char* id : {"SKIN CYCLE", "CORP SKIN TITLE"})
        if (auto c = getComponent(id)) c->processEventFromParent(*skinControls);
    // One event serves both components, so it may be destroyed only after the loop.
    skinControls->destroy();

    sendEventToChild("NUM DEPTS", UIEvent::SET_TEXT, std::string("0"));
    nameMenuItems();
    if (auto m = menu()) m->setVisible(false);
    mPressedCount = 0;
    mCurrentText = nullptr;
    setSkin(mSkinID);
    enableAllCompanies(false);
    for (int32_t i = 0; i < mStartCompanies; ++i) ShellScreens::sendGameEvent(QLZRules::CREATE_COMPANY);
}

// Takes over one newly created company. An id that is no company, or a company of another player,
// is passed over silently; a repeated or surplus one is logged and changes nothing.
void CorporationSetup::setupCompany(int32_t id) {
    const GameObjMgr* registry = Mgr::getGameObjMgr();
    auto* company = dynamic_cast<Company*>(registry && id != GameObjectImpl::NO_ID ? registry->getObject(id) : nullptr);
    if (!company || company->getOwner() != ScreenActions::myPlayerIndex()) return;
    const bool known = std::any_of(mCompanyList.begin(), mCompanyList.end(),
                                   [&](const std::shared_ptr<Company>& c) { return c.get() == company; });
    if (known || !mInitialized.load() || mHowManyCompanies >= mStartCompanies || !mExecutive) {
        VRK_DEBUG(CNAME, 0, "SETUP_COMPANY of company " + std::to_string(id) + " ignored: repeated or beyond the " +
                                std::to_string(mStartCompanies) + " starting companies");
        return;
    }
    // The list shares ownership of the company. It must be appended before quickSettingForCompany
    // runs, which finds the company's block by searching this list.
    mCompanyList.push_back(std::static_pointer_cast<Company>(company->shared_from_this()));
    const int32_t i = static_cast<int32_t>(mCompanyList.size()) - 1;
    // The first company to arrive becomes the headquarters and takes the chief executive. The
    // executive gets its corporation here, and start() and timerComplete() do nothing useful until
    // it has one.
    if (i == 0) {
        company->setHQ(true);
        company->addExecutive(mExecutive.get());
        mExecutive->setCorp(ScreenActions::state().getCorp(ScreenActions::myPlayerIndex()));
    }
    enableCompany(i, true);
    quickSettingForCompany(*company, 0);
    // With three starting companies the first two are filled while this condition is false; the
    // third shows the screen and enables START and CANCEL, so the player meets a complete grid.
    if (++mHowManyCompanies == mStartCompanies) {
        sendVisible(*this, this, true);
        mBeenHereBefore.store(true);
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
        sendEventToChild("CANCEL", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
    }
}

void CorporationSetup::initialPlacementStart() {
    if (ScreenActions::isSinglePlayer()) {
        // The player's skin is marked as taken before the computer players get theirs, so that
        // their choice can take it into account.
        ScreenActions::state().setSkinTaken(mSkinID);
        ExecutiveSetup::setAISkins();
    }
    sendVisible(*this, this, false);
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto game = std::dynamic_pointer_cast<gui::VContainer>(resources ? resources->getResource("GAME") : nullptr);
    if (!game) {
        VRK_DEBUG(CNAME, 0, "INITIAL_PLACEMENT: no screen GAME");
        return;
    }
    // The board prepares its tiles before the game screen is made visible.
    if (auto board = std::dynamic_pointer_cast<gui::Board>(game->getComponent("BOARD"))) board->initTiles();
    sendVisible(*game, this, true);
}

void CorporationSetup::timerComplete() {
    // No corporation means that no company has been set up yet, so there is nothing to complete or
    // send.
    if (!mExecutive || !mExecutive->getCorp()) return;
    // The time ran out: what is unfinished is completed with quick setting 0.
    if (mCurrentDepts != 0 || anyEmptyCompanies()) {
        // One department left over is enough to redo everything: the shares are calculated anew,
        // all companies are emptied except for the headquarters' first slot, and setting 0 fills
        // them. Departments placed by hand are lost. A finished layout skips this and is sent as
        // it stands.
        calcDeptCount();
        clearAll();
        quickSetting(0);
    }
    ScreenActions::sendGameEvent(QLZRules::CORP_SETUP_COMPLETE,
                                 platform::Value(mExecutive->getCorp()->shared_from_this()));
    addUpdateRegion();
}

// ---- Presses --------------------------------------------------------------------------------------------

bool CorporationSetup::processEventFromChild(event::VRKEvent& e) {
    if (SkinContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(VISIBLE)) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    if (!source || !source->getID()) return false;
    const std::string& id = *source->getID();
    try {
        // While the menu is open, a press outside its items just closes it. Pressing START then,
        // for example, takes a second press to start.
        if (mPressedCount != 0) {
            if (platform::str::endsWith(id, MENU_ID)) menuPick(*source);
            else closeMenu();
            return false;
        }
        // Has to be tested before the "DEPT" prefix below, which matches this id too and would
        // open the menu on it.
        if (id == "DEPT 00") {
            // The headquarters' administration department stays.
        } else if (platform::str::startsWith(id, "DEPT")) {
            openMenu(*source);
        } else if (id == "START") {
            start();
        } else if (id == "CANCEL") {
            cancel();
        } else if (platform::str::startsWith(id, "QUICK")) {
            const int32_t q = source->getValue();
            if (q >= 0 && q < QuickSettings::NUM_SETTINGS)
                ScreenActions::runOnClock(*this, [this, q] {
                    // The order matters: the shares come first because the filling reads them, and
                    // clearing must precede filling because the new departments need free slots.
                    calcDeptCount();
                    clearAll();
                    quickSetting(q);
                });
        } else if (id == "CLEAR ALL") {
            clearAll();
        } else if (id == "HELP") {
            const gui::ResourceMgr* resources = Mgr::getResourceMgr();
            if (auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr))
                dialogs->displayDialog(std::static_pointer_cast<gui::VContainer>(self()), "HELP DEPTS");
        } else if (id == "SKIN CYCLE") {
            cycleSkin();
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "processEventFromChild() " + id + ": " + platform::describe(ex));
    }
    return false;
}

void CorporationSetup::start() {
    if (mCurrentDepts != 0) {
        // "%0 %1 still to place": the count and the word in its singular or plural form.
        const util::StrTbl::Arg word = util::StrMgr::get(StringID::DEPARTMENT, mCurrentDepts);
        message(mShellTbl ? mShellTbl->get(ShellID::ERR_NOT_FINISHED_SETTING_UP, std::to_string(mCurrentDepts), word)
                                .value_or("")
                          : "");
        return;
    }
    // A count of 0 does not rule this out: with two companies and five departments, all five can
    // sit in the headquarters while the second company has none.
    if (anyEmptyCompanies()) {
        message(shellText(ShellID::ERR_CANT_HAVE_EMPTY_COMPANY));
        return;
    }
    if (!mExecutive || !mExecutive->getCorp()) {
        VRK_DEBUG(CNAME, 0, "START without a chief executive's corporation");
        return;
    }
    // From here on openMenu refuses to open and the quick, clear and skin buttons are off, so the
    // companies no longer change while the completion is under way.
    mInitialized.store(false);
    enableButtons(false);
    if (!ScreenActions::isSinglePlayer()) {
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
        ScreenActions::setButtonText(*this, "START", shellText(ShellID::WAITING));
    }
    // The lambda holds its own shared pointer, so it keeps working on this executive even if
    // mExecutive is replaced or reset before it runs.
    const std::shared_ptr<Executive> chief = mExecutive;
    ScreenActions::runOnClock(*this, [chief] {
        for (const auto& candidate : ExecutiveSetup::getExecutiveList()) {
            // The chosen executive is kept; the other candidates lose their corporation and are
            // removed before the completion event goes out.
            if (!candidate || candidate == chief) continue;
            candidate->setCorp(nullptr);
            Executive::removeExec(candidate.get());
        }
        ScreenActions::sendGameEvent(QLZRules::CORP_SETUP_COMPLETE, platform::Value(chief->getCorp()->shared_from_this()));
    });
    addUpdateRegion();
}

void CorporationSetup::cancel() {
    if (ScreenActions::isSinglePlayer()) {
        // The companies and departments stay; PROCEED there comes back here.
        ShellScreens::switchTo(*this, "EXECUTIVE SETUP");
        return;
    }
    // The client leaves the network game before the main screen comes up.
    if (net::NetworkMgr* network = Mgr::getNetworkMgr()) network->doClientQuit();
    ShellScreens::switchTo(*this, "MAIN");
}

void CorporationSetup::cycleSkin() {
    mSkinID = mSkinID + 1 >= NUM_SKINS ? 0 : mSkinID + 1;
    // setSkin has already looked up the sound of the following skin: on skin 0 mNextSound belongs
    // to skin 1. It must be read before setSkin is called below, which replaces it with the sound
    // after that. The last skin wraps to 0.
    mCurrentSound = mNextSound;
    if (gui::VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr) {
        audio->setCurrentAudible(mCurrentSound);
        audio->playAudible(mCurrentSound, 1);
    }
    setSkin(mSkinID);
    addUpdateRegion();
}

void CorporationSetup::setSkin(int32_t s) {
    mSkinID = s;
    const int32_t me = ScreenActions::myPlayerIndex();
    ScreenActions::runOnClock(*this, [me, s] { ScreenActions::state().setSkin(me, s); });
    // Calls the base version by name to apply the skin, so the override in this class, which also
    // hands the executive to the headquarters, does not run.
    SkinContainer::doVisibleSetup();
    const gui::SoundMgr* sounds = Mgr::getSoundMgr();
    const int32_t next = s + 1 >= NUM_SKINS ? 0 : s + 1;
    mNextSound = sounds ? sounds->getSound(id::IdIndex::skinSound(next, 0)) : nullptr;
}

// START and CANCEL are left out on purpose of the list: setupCompany, start and resetGameStuff
// switch them at other moments.
void CorporationSetup::enableButtons(bool on) {
    for (const char* id : {"QUICK 0", "QUICK 1", "QUICK 2", "CLEAR ALL", "SKIN CYCLE"})
        sendEventToChild(id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
}

// ---- Showing, keys and the reset -----------------------------------------------------------------------

void CorporationSetup::doVisibleSetup() {
    SkinContainer::doVisibleSetup();
    // The chief executive may have been exchanged on the executive screen while the companies
    // stayed, so each showing gives the current one to the headquarters, the first in the list.
    // After START mInitialized is false and this is skipped.
    if (mInitialized.load() && mExecutive && !mCompanyList.empty()) mCompanyList.front()->addExecutive(mExecutive.get());
}

void CorporationSetup::notifySelected(bool selected) {
    if (selected && mPressedCount != 0) closeMenu();
}

void CorporationSetup::keyReleased(const platform::KeyEvent& e) {
    if (getAttribute(VISIBLE) && e.getKeyCode() == platform::KeyEvent::VK_F1) {
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        if (auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr))
            dialogs->displayDialog(std::static_pointer_cast<gui::VContainer>(self()), "HELP DEPTS");
        return;
    }
    SkinContainer::keyReleased(e);
}

void CorporationSetup::resetGameStuff() {
    if (ScreenActions::isSinglePlayer()) {
        const SessionMgr* session = Mgr::getSessionMgr();
        // A preference outside 0 to NUM_SKINS - 1 falls back to skin 0.
        const int32_t preferred = session ? session->getSkinPreferences()[0] : 0;
        const int32_t skin = preferred >= 0 && preferred < NUM_SKINS ? preferred : 0;
        // The seat itself takes the skin chosen in the options: the screen reads it back
        // below, and the computer seats draw theirs among the others at the placement.
        ScreenActions::state().setMySkin(skin);
        ScreenActions::state().setSkin(ScreenActions::myPlayerIndex(), skin);
    }
    // In multiplayer nothing was written above, so this takes the skin the game state already
    // holds for the player.
    mSkinID = ScreenActions::state().getSkin(ScreenActions::myPlayerIndex());
    if (auto m = menu()) m->setVisible(false);
    mPressedCount = 0;
    mCurrentText = nullptr;
    // An earlier game may have left WAITING on START and QUIT on CANCEL. Both get their normal
    // text back and stay disabled until setupCompany has received the last company.
    const std::pair<const char*, int32_t> buttons[] = {{"START", ShellID::START}, {"CANCEL", ShellID::CANCEL}};
    for (const auto& [id, text] : buttons) {
        ScreenActions::setButtonText(*this, id, shellText(text));
        sendEventToChild(id, UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void CorporationSetup::drawPostViewable(gui::VRK2D& g) {
    using gui::FramePiece;
    // The background and the covers over unused blocks are drawn before the base class draws, the
    // portrait and texts after it, so each layer lies over the one before.
    FramePiece::draw(g, mBack, 152, 145);
    for (int32_t c = 0; c < MAX_BLOCKS; ++c)
        if (!mCompanyAvailable[static_cast<size_t>(c)])
            FramePiece::draw(g, mSlotBlock, mSlotBlockXY[static_cast<size_t>(c)].x, mSlotBlockXY[static_cast<size_t>(c)].y);
    SkinContainer::drawPostViewable(g);
    gui::VRKImage* slot = mImageMgr ? mImageMgr->getImage(ImageID::SCENARIO_SMALL_SLOT) : nullptr;
    FramePiece::draw(g, slot, 649, 526);
    FramePiece::draw(g, slot, 649, 562);
    const std::shared_ptr<Executive> chief = mExecutive;
    if (chief && mImageMgr)
        FramePiece::draw(g, mImageMgr->getImage(id::IdIndex::EXECUTIVE_PORTRAITS.first + chief->getImageIdx()), 165, 169);
    ScreenActions::drawScenarioTitle(*this, g);
    if (!chief) return;
    if (const Corporation* corp = chief->getCorp(); corp && font(id::FontID::DISORDER_24)) {
        g.setFont(font(id::FontID::DISORDER_24));
        g.setColor(id::GameColor::get(id::GameColorID::BLACK));
        // The name is drawn in black one pixel right and down, then in the text colour over it,
        // which gives it a shadow. Swapping the two would put the shadow on top.
        g.drawString(corp->getName(), 199, 369);
        g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
        g.drawString(corp->getName(), 198, 368);
    }
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    drawCentred(g, font(id::FontID::ARIAL_12), chief->getName(), 299);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    drawCentred(g, font(id::FontID::ARIAL_BOLD_12),
                util::StrMgr::get(StringID::SALARY).value_or("") + " " + std::to_string(chief->getSalary()), 319);
}

// ---- The grid -----------------------------------------------------------------------------------------------

bool CorporationSetup::parseSlot(std::string_view id, int32_t& c, int32_t& s) {
    // "DEPT 23" gives c = 2 and s = 3; "UP_DEPT 23" fails on its length. On false c and s are
    // unchanged. The block is checked against MAX_BLOCKS, not against the companies present, so
    // callers must check that themselves.
    if (id.size() != 7 || id.substr(0, 5) != "DEPT ") return false;
    const char cc = id[5], sc = id[6];
    if (cc < '0' || cc >= '0' + MAX_BLOCKS || sc < '0' || sc >= '0' + C::MAX_DEPTS) return false;
    c = cc - '0';
    s = sc - '0';
    return true;
}

std::shared_ptr<gui::VMenu> CorporationSetup::menu() const {
    return std::dynamic_pointer_cast<gui::VMenu>(getComponent(MENU_ID));
}

void CorporationSetup::nameMenuItems() {
    const std::shared_ptr<gui::VMenu> m = menu();
    if (!m) return;
    // The items are named by position: one per department kind in order, then CLEAR as the last.
    // menuPick recognises that item by its text, so both must use the same string.
    for (int32_t k = 0; k <= QuickSettings::NUM_KINDS; ++k) {
        auto item = std::dynamic_pointer_cast<gui::VTextComponent>(m->getComponent(k));
        if (item)
            item->setText(k < QuickSettings::NUM_KINDS ? kindName(k) : util::StrMgr::get(StringID::CLEAR).value_or(""));
    }
}

// Switching a block off also empties its texts; switching it on leaves them to changeDept.
void CorporationSetup::enableCompany(int32_t c, bool on) {
    if (c < 0 || c >= MAX_BLOCKS) return;
    mCompanyAvailable[static_cast<size_t>(c)] = on;
    const int32_t attribute = on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
    for (int32_t s = 0; s < C::MAX_DEPTS; ++s) {
        sendEventToChild(slotID("DEPT ", c, s), attribute, ENABLED);
        if (!on) {
            sendEventToChild(slotID("DEPT ", c, s), UIEvent::SET_TEXT, std::string());
            sendEventToChild(slotID("UP_DEPT ", c, s), UIEvent::SET_TEXT, std::string());
        }
    }
    sendEventToChild(upkeepID(c), attribute, ENABLED);
    if (!on) sendEventToChild(upkeepID(c), UIEvent::SET_TEXT, std::string());
}

void CorporationSetup::enableAllCompanies(bool on) {
    for (int32_t c = 0; c < MAX_BLOCKS; ++c) enableCompany(c, on);
}

// Rewrites the whole row instead of one slot, because a removal moves the last department into the
// gap and so changes two slots.
void CorporationSetup::changeDept(int32_t c, int32_t /*dept*/) {
    if (c < 0 || c >= static_cast<int32_t>(mCompanyList.size())) return;
    const int32_t total = computeTotalCash();
    const Company& company = *mCompanyList[static_cast<size_t>(c)];
    const Executive* exec = company.getExecutive();
    // The row shows the upkeep without the executive's salary, while TOTAL CASH keeps it. With a
    // headquarters at 900 including a salary of 300 and a second company at 400, the rows read 600
    // and 400 and the total 1300.
    sendEventToChild(upkeepID(c), UIEvent::SET_TEXT, std::to_string(company.getUpkeep() - (exec ? exec->getSalary() : 0)));
    const auto kinds = company.getDepts();
    for (int32_t s = 0; s < C::MAX_DEPTS; ++s) {
        const int32_t kind = kinds[static_cast<size_t>(s)];
        const bool built = kind != C::NO_DEPT;
        sendEventToChild(slotID("DEPT ", c, s), UIEvent::SET_TEXT, built ? kindName(kind) : std::string());
        // An empty slot gets value 0, which is also a valid kind, so the value cannot tell whether
        // a slot is taken; menuPick looks at the text for that.
        sendEventToChild(slotID("DEPT ", c, s), UIEvent::SET_VALUE, built ? kind : 0);
        sendEventToChild(slotID("UP_DEPT ", c, s), UIEvent::SET_TEXT,
                         built ? std::to_string(company.getDeptUpkeep(s)) : std::string());
    }
    sendEventToChild("TOTAL CASH", UIEvent::SET_TEXT, std::to_string(total));
}

void CorporationSetup::changeNumDepts(int32_t n) {
    mCurrentDepts += n;
    sendEventToChild("NUM DEPTS", UIEvent::SET_TEXT, std::to_string(mCurrentDepts));
}

void CorporationSetup::clearAll() {
    // The headquarters' administration department stays and counts as placed: of 8 starting
    // departments, 7 are left to place.
    mCurrentDepts = mStartDepts - 1;
    sendEventToChild("NUM DEPTS", UIEvent::SET_TEXT, std::to_string(mCurrentDepts));
    for (int32_t c = static_cast<int32_t>(mCompanyList.size()) - 1; c >= 0; --c) {
        Company& company = *mCompanyList[static_cast<size_t>(c)];
        // In the headquarters slot 0 is skipped, here and when the texts are emptied below.
        const int32_t first = c == 0 ? 1 : 0;
        // Each removal moves the last department into the slot, so this ends with the slot
        // empty, at most six removals later.
        for (int32_t n = 0; n < C::MAX_DEPTS && company.getDepts()[static_cast<size_t>(first)] != C::NO_DEPT; ++n)
            company.removeDept(first);
        const Executive* exec = company.getExecutive();
        sendEventToChild(upkeepID(c), UIEvent::SET_TEXT,
                         std::to_string(company.getUpkeep() - (exec ? exec->getSalary() : 0)));
        for (int32_t s = first; s < C::MAX_DEPTS; ++s) {
            sendEventToChild(slotID("DEPT ", c, s), UIEvent::SET_TEXT, std::string());
            sendEventToChild(slotID("DEPT ", c, s), UIEvent::SET_VALUE, 0);
            sendEventToChild(slotID("UP_DEPT ", c, s), UIEvent::SET_TEXT, std::string());
        }
    }
    sendEventToChild("TOTAL CASH", UIEvent::SET_TEXT, std::to_string(computeTotalCash()));
}

int32_t CorporationSetup::computeTotalCash() const {
    int32_t total = 0;
    for (const auto& c : mCompanyList) total += c->getUpkeep();
    return total;
}

bool CorporationSetup::anyEmptyCompanies() const {
    return std::any_of(mCompanyList.begin(), mCompanyList.end(),
                       [](const std::shared_ptr<Company>& c) { return c->getNumDepts() == 0; });
}

void CorporationSetup::openMenu(VComponent& slot) {
    int32_t c = 0, s = 0;
    if (!parseSlot(slot.getID().value_or(""), c, s)) return;
    if (!mCompanyAvailable[static_cast<size_t>(c)] || !mInitialized.load()) return;
    const std::shared_ptr<gui::VMenu> m = menu();
    if (!m) return;
    // Remembers the slot the menu was opened on, which menuPick needs to know where the choice
    // goes.
    mCurrentText = slot.self();
    int32_t x = slot.getX() + slot.getWidth() + 2;
    int32_t y = slot.getY() + slot.getHeight() + 2;
    // The menu normally opens right of and below the slot and flips on each axis by itself when it
    // would leave the screen. On a screen 800 wide, a slot at 700 of width 60 and a menu of width
    // 120 would end at 882, so the menu moves to 700 - 120 - 2 = 578.
    if (x + m->getWidth() > gui::DisplayBuffer::SCREEN_WIDTH) x = slot.getX() - m->getWidth() - 2;
    if (y + m->getHeight() > gui::DisplayBuffer::SCREEN_HEIGHT) y = slot.getY() - m->getHeight() - 2;
    m->setLocalLocation(x, y);
    m->calculateCoordinates(true);
    m->setVisible(true);
    mPressedCount = 1;
}

void CorporationSetup::menuPick(VComponent& item) {
    // Copied before closeMenu, which resets mCurrentText.
    const std::shared_ptr<VComponent> slot = mCurrentText;
    closeMenu();
    const std::string itemID = item.getID().value_or("");
    const size_t colon = itemID.find(':');
    int32_t c = 0, s = 0;
    // The item id must have exactly one character before the colon: "3:" at its start means kind
    // 3, while "12:" is rejected.
    if (!slot || colon == std::string::npos || colon == 0 || colon > 1 || !parseSlot(slot->getID().value_or(""), c, s) ||
        c >= static_cast<int32_t>(mCompanyList.size()))
        return;
    const int32_t kind = itemID[0] - '0';
    Company& company = *mCompanyList[static_cast<size_t>(c)];
    auto* itemText = dynamic_cast<gui::VTextComponent*>(&item);
    auto* slotText = dynamic_cast<gui::VTextComponent*>(slot.get());
    const bool occupied = slotText && !slotText->getText().value_or("").empty();
    const std::string clear = util::StrMgr::get(StringID::CLEAR).value_or("");
    if (itemText && itemText->getText().value_or("") == clear) {
        if (occupied) {
            // The department goes back to the count of those to place. CLEAR on an empty slot
            // changes nothing, so the count cannot grow beyond what was removed.
            changeNumDepts(1);
            company.removeDept(s);
            changeDept(c, s);
        }
    } else if (kind < 0 || kind >= QuickSettings::NUM_KINDS) {
        return;
    } else if (occupied) {
        // One department goes and one comes, so the count stays the same, and a replacement is
        // possible even with nothing left to place.
        if (company.replaceDept(kind, s)) changeDept(c, s);
        else refuse(kind, company);
    } else if (mCurrentDepts <= 0) {
        message(shellText(ShellID::ERR_NOT_ENUF_DEPTS));
    } else if (company.canAddDept(kind)) {
        changeNumDepts(-1);
        // The slot pressed is not passed on: the company decides where the department goes, and
        // changeDept then shows it at its real place.
        company.addDept(kind);
        changeDept(c, s);
    } else {
        refuse(kind, company);
    }
    slot->addUpdateRegion();
}

void CorporationSetup::refuse(int32_t kind, const Company& company) {
    if (kind == C::ADMIN)
        message(shellText(company.isHQ() ? ShellID::ERR_CANT_HAVE_2_ADMIN_HQ : ShellID::ERR_CANT_HAVE_2_ADMIN));
    else
        message(shellText(ShellID::ERR_TOO_MANY_DEPARTMENTS));
}

// Clears the menu state even when the menu is hidden or absent, so that the next press reaches the
// buttons again.
void CorporationSetup::closeMenu() {
    if (auto m = menu(); m && m->getAttribute(VISIBLE)) m->setVisible(false);
    addUpdateRegion();
    mCurrentText = nullptr;
    mPressedCount = 0;
}

// ---- Quick settings -------------------------------------------------------------------------------------------

void CorporationSetup::calcQuickSettings() { mQuick.calcQuickSettings(mStartDepts, dice()); }

void CorporationSetup::calcDeptCount() { mQuick.calcDeptCount(mStartCompanies, mStartDepts, dice()); }

// Expects the companies to have been emptied by clearAll and the shares to have been set by
// calcDeptCount. The headquarters, first in the list, is filled last.
void CorporationSetup::quickSetting(int32_t q) {
    calcQuickSettings();
    mCurrentDepts = 0;
    sendEventToChild("NUM DEPTS", UIEvent::SET_TEXT, std::string("0"));
    for (auto it = mCompanyList.rbegin(); it != mCompanyList.rend(); ++it) quickSettingForCompany(**it, q);
}

void CorporationSetup::quickSettingForCompany(Company& company, int32_t q) {
    const auto at = std::find_if(mCompanyList.begin(), mCompanyList.end(),
                                 [&](const std::shared_ptr<Company>& c) { return c.get() == &company; });
    if (at == mCompanyList.end()) return;
    const int32_t i = static_cast<int32_t>(at - mCompanyList.begin());
    int32_t placed = 0;
    if (i == 0) {
        // Refused when the headquarters has its administration department already.
        company.addDept(C::ADMIN);
        changeDept(0, C::ADMIN);
        placed = 1;
    }
    // The headquarters' administration department counts towards its share: with a share of 4 it
    // gets three more, another company all four. A negative kind ends the filling early.
    for (; placed < mQuick.getDeptCount(i); ++placed) {
        const int32_t kind = mQuick.getNewDept(company, q, dice());
        if (kind < 0) break;
        company.addDept(kind);
        changeDept(i, kind);
    }
}

}  // namespace vrk::ge::screens
