/*
 * Runs the board screen of a game: it binds the child widgets, follows the phases of the game,
 * turns clicks and keys into selections and orders, and keeps the local player's bookkeeping for
 * the round. Events from above go through processEventFromParent to gameEvent, which starts and
 * ends phases; events from children go to uiEvent and select, or to childGameEvent. Selections
 * pass through setCompanyAndExec, setCurrentMFD and redrawBottom, which keep company, executive,
 * info panel and bottom bar in step. boundChild finds nothing until the first showing has bound
 * the children. A saved game is first parsed into a Share that touches nothing, and only then
 * installed.
 */
#include "vrk/ge/screens/VCGame.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ExecButton.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/MFDBuildInfo.h"
#include "vrk/ge/gui/MFDExec.h"
#include "vrk/ge/gui/MFDTile.h"
#include "platform/KeyEvent.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/BiddingScreen.h"
#include "vrk/ge/screens/CorpReport.h"
#include "vrk/ge/screens/ExecutiveSummary.h"
#include "vrk/ge/screens/GameBottom.h"
#include "vrk/ge/screens/HeadlinesScreen.h"
#include "vrk/ge/screens/HireProspectScreen.h"
#include "vrk/ge/screens/HistoryDialog.h"
#include "vrk/ge/screens/QualityDialog.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCGame);

using event::UIEvent;
using gui::Attributes;
using gui::VComponent;

namespace {

// The panel the screen goes back to when the selection is reset: at placement, at a new round,
// after submitting and after a load.
constexpr const char* BUILD_INFO = "MFD BUILD INFO";

// Without a session the game counts as single player, so the networked controls (chat and the
// second diplomacy button) stay hidden.
bool singlePlayer() {
    const SessionMgr* session = Mgr::getSessionMgr();
    return !session || session->getParameterBoolean("single_player");
}

// Gives 0 without a session. Callers test for 0, which allows loading and saving from the start of
// a round, and for 2, which leaves the sixth seat off the ticker.
int32_t scenario() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session ? session->getParameterInt("scenario") : 0;
}

// Without a phase manager this gives NO_PHASE, a value that allowForCurrentPhase accepts and that
// makes setExec keep the orders button disabled.
int32_t currentPhase() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
}

// Asks the player manager on every call. mPlayer holds a copy taken at the once-per-game set-up
// and again when a saved game is installed.
int32_t localPlayer() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : 0;
}

// May be null, with or without a sound manager, so the result is tested before it is played.
gui::Audible* soundOf(int32_t id) {
    gui::SoundMgr* sounds = Mgr::getSoundMgr();
    return sounds ? sounds->getSound(id) : nullptr;
}

gui::VRKImage* imageOf(int32_t id) {
    gui::ImageMgr* images = Mgr::getImageMgr();
    return images ? images->getImage(id) : nullptr;
}

// Removes the last element equal to value, if any.
template <class T, class Eq>
void removeLast(std::vector<T>& v, Eq equal) {
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (equal(*it)) {
            // The base of a reverse iterator points one past the element it stands for, so the
            // iterator is advanced once before base() is taken. In {7, 3, 7} the match at index 2
            // has base() at the end, and next(it).base() is index 2 itself, which leaves {7, 3}.
            // The return must follow at once, because erase invalidates the loop's iterator.
            v.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace

VCGame::VCGame() = default;

VCGame::~VCGame() {
    // Takes the link down only while it still points here; a screen that has installed itself
    // since keeps its own.
    if (GameScreenLink::current() == this) GameScreenLink::install(nullptr);
}

// ---- Set-up --------------------------------------------------------------------------------

bool VCGame::init() {
    if (!VContainer::init()) return false;
    mSelectedCompany = nullptr;
    mInitialized = false;
    // A screen built anew binds its children at its first show: the class-wide help line and
    // once-per-game flag must not carry over from a screen built before.
    mHelp.reset();
    // Clears the once-per-game flag, so the first showing runs oncePerGameSetup, and with it the
    // binding of the children.
    resetForNewGame();
    mSelectMode = SELECT_NORMAL;
    mCurrentOrder = -1;
    mLayer = LAYER_CORP;
    mHeadlineVector.clear();
    mDealCutVector.clear();
    mUndoBuildings.clear();
    mUsedExecs.clear();
    mNewCompanies.clear();
    mSubmittedPlayers.fill(false);
    resetSubmittedPlayers();
    mNewCompanyCount = 0;
    // Must come after resetSubmittedPlayers, which turns loading and saving on for scenario 0;
    // before a game is set up they stay off.
    mAllowLoadSave = false;
    mNewTurnSound = soundOf(id::SoundID::THEME_STING);
    mNewGameSound = soundOf(id::SoundID::THEME_SMALL);
    mDF = util::MoneyFormat::forSession();
    return true;
}

// Makes the next full showing run oncePerGameSetup as for a new game. A loaded game needs
// markLoadedGame called after this, since mSaveGame is cleared here too. Until that showing,
// NEW_COMPANY events are ignored because mAcceptNewCompany is off.
void VCGame::resetForNewGame() {
    mDoOncePerGame = false;
    mAcceptNewCompany = false;
    mSaveGame = false;
}

// Has two paths. While mInitialized is still set, a showing only brings back the board parts that
// hideBoard may have hidden. After doVisibleCleanup the whole set-up runs, and its once-per-game
// part only if resetForNewGame has cleared the flag since.
void VCGame::doVisibleSetup() {
    try {
        if (mInitialized) {
            for (const auto& c : {boundChild("BOTTOM"), boundChild("COMPANY LAYER"), boundChild("MARQUEE"),
                                  boundChild("BOARD")}) {
                if (c) c->setVisible(true);
            }
            return;
        }
        mInitialized = true;
        GameScreenLink::install(this);
        // Read before oncePerGameSetup, which sets the flag; the placement test further down needs
        // the value from before.
        const bool newGame = !mDoOncePerGame;
        if (newGame) oncePerGameSetup();
        // oncePerGameSetup ends by disabling submission for new and loaded games alike, so a
        // loaded game, which goes on in the middle of a round, gets it back here. The selected
        // building was already set when the saved share was installed.
        if (mSaveGame) {
            enableSubmit(true);
            setCompanyAndExec(mSelectedBuilding, true);
        }
        setSelectMode(SELECT_NORMAL);
        const PlayerMgr* players = Mgr::getPlayerMgr();
        // A player who is out of the game cannot open the deal list, so the diplomacy button in
        // use is disabled.
        if (players && !players->amAlive()) {
            sendToSelf(singlePlayer() ? "DIPLOMACY" : "DIPLOMACY MP", UIEvent::SET_ATTRIBUTE_OFF, Attributes::ENABLED);
        }
        // The corporation set-up shows this screen when the placement starts, after the
        // screen heard that start (the root hands events to its last children first) and
        // after it cleared the board's squares: the placement starts here.
        if (newGame && !mSaveGame && currentPhase() == QLZPhases::INITIAL_PLACEMENT) {
            startPhase(QLZPhases::INITIAL_PLACEMENT);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("doVisibleSetup() ") + ex.what(), 0);
    }
}

// Prepares the screen for one game, new or loaded. The children are bound before any widget is
// used, and mPlayer is read before the skin that depends on it. The block under !mSaveGame forgets
// the last game; a loaded game skips it because installShare has already filled the same members.
void VCGame::oncePerGameSetup() {
    mDoOncePerGame = true;
    mAcceptNewCompany = true;
    mGotOrderSubmission = false;
    mSubmittedThisTurn = false;
    mPlayBuildingTileSound = true;
    mPlayer = localPlayer();
    bindChildren();

    const bool single = singlePlayer();
    // In single player the ticker takes the full 800 pixels. In a networked game it runs from x 40
    // to 40 + 710 = 750, which leaves 40 pixels free on the left and 50 on the right.
    if (mMarquee) {
        if (single) {
            mMarquee->setLocalLocation(0, 0);
            mMarquee->setSize(800, 20);
        } else {
            mMarquee->setLocalLocation(40, 0);
            mMarquee->setSize(710, 20);
        }
        mMarquee->calculateCoordinates(true);
    }
    sendToSelf("DIPLOMACY", single ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, Attributes::VISIBLE);
    for (const char* id : {"DIPLOMACY MP", "CHAT BUTTON"}) {
        sendToSelf(id, single ? UIEvent::SET_ATTRIBUTE_OFF : UIEvent::SET_ATTRIBUTE_ON, Attributes::VISIBLE);
    }

    if (!mSaveGame) {
        // A new game: nothing of the last one stays selected. The last game's order set and
        // what its orders took went with its world (a loaded game brings its own).
        mOrderSet.reset();
        mTakings.clear();
        mSelectedCompany = nullptr;
        mSelectedBuilding.reset();
        mSelectedBoardTile.reset();
        mNearestExecutive = nullptr;
        mExecMakingOrder = nullptr;
        mCompanyList.clear();
        mNextCompany = 0;
        // Passes true on to each building's changeMightBeUsed, so the marks of the last game's
        // planned orders are reverted while the buildings are still listed.
        cleanupUndoBuildings(true);
        mUndoBuildings.clear();
        // Reset before updateMarquee, so that the ticker is built with the round and the stock
        // prices only.
        mHeadlines.reset();
        updateMarquee();
        mAllowLoadSave = scenario() == 0;
    }
    // Nothing can be submitted until an ORDER_SUBMISSION phase starts, or until doVisibleSetup
    // enables it again for a loaded game.
    enableSubmit(false);

    if (auto chat = std::dynamic_pointer_cast<gui::VContainer>(boundChild("CHAT"))) {
        if (auto box = std::dynamic_pointer_cast<gui::VScrollableContainer>(chat->getComponent("TEXT BOX"))) {
            box->removeAllScrollableComponents();
        }
    }
    if (auto bidding = std::dynamic_pointer_cast<BiddingScreen>(boundChild("BIDDING"))) bidding->clearChat();

    for (int32_t i = 0; i < 4; ++i) {
        mLayerButtons[static_cast<size_t>(i)] =
            std::dynamic_pointer_cast<gui::VButton>(getComponent("LAYER " + std::to_string(i)));
    }
    // Needs the buttons collected just above, since it picks their pictures and stops at the first
    // one that is null.
    checkLayerButtons();
    for (const auto& c : {mGameBottom, std::shared_ptr<gui::VContainer>(mCompanyLayer),
                          std::shared_ptr<gui::VContainer>(mMarquee)}) {
        if (c) c->setVisible(true);
    }
    if (mBoard) mBoard->setVisible(true);

    // No seat yet (a networked game before the host gave one) keeps the skin: the set-up
    // must go on to register the screen for the keys.
    if (QLZState* s = state(); s && mPlayer >= 0) mSkinID = s->getSkin(mPlayer);
    mCurrentTileSound = nullptr;
    if (gui::DisplayBuffer* display = getDisplayBuffer()) {
        display->addKBListenerKeep(std::dynamic_pointer_cast<VContainer>(self()));
    }
    for (const char* id : {"DIPLOMACY", "DIPLOMACY MP", "CHAT BUTTON"}) sendToSelf(id, UIEvent::TURN_BLINK_OFF, 0);
}

// Rebuilds the whole id map from the CHILDREN table. The order of the table matters: an entry
// looked up in the dialog manager is found through mDialogMgr, which is set when the loop passes
// "DIALOG MGR", so such an entry must stand after it or it is sought in the manager of an earlier
// binding. A missing child is logged the first time only and is simply absent from the map.
void VCGame::bindChildren() {
    mChildren.clear();
    for (const ChildEntry& entry : CHILDREN) {
        std::shared_ptr<VComponent> c = lookUp(entry);
        if (c) {
            mChildren[entry.id] = c;
        } else if (mMissing.insert(entry.id).second) {
            util::Debug::out(CNAME, std::string("doVisibleSetup() no child \"") + entry.id + "\"", 0);
        }
        if (std::string_view(entry.id) == "DIALOG MGR") mDialogMgr = std::dynamic_pointer_cast<gui::DialogMgr>(c);
    }
    // The typed pointers are null when the widget is missing or of another class, so their users
    // test them.
    mMarquee = std::dynamic_pointer_cast<gui::QLZMarquee>(boundChild("MARQUEE"));
    mGameBottom = std::dynamic_pointer_cast<gui::VContainer>(boundChild("BOTTOM"));
    mBoard = std::dynamic_pointer_cast<gui::Board>(boundChild("BOARD"));
    mCompanyLayer = std::dynamic_pointer_cast<gui::CompanyLayer>(boundChild("COMPANY LAYER"));
    mHelp = std::dynamic_pointer_cast<gui::VTextComponent>(boundChild("HELP"));
}

std::shared_ptr<VComponent> VCGame::lookUp(const ChildEntry& entry) const {
    switch (entry.source) {
        case Source::OWN_TREE:
            return getComponent(entry.id);
        case Source::RESOURCES: {
            gui::ResourceMgr* resources = Mgr::getResourceMgr();
            return resources ? resources->getResource(entry.id) : nullptr;
        }
        case Source::DIALOG_MGR:
            return mDialogMgr ? mDialogMgr->getComponent(entry.id) : nullptr;
    }
    return nullptr;
}

// Returns what was bound last and does not search the widget tree. Null before the first binding
// and for a child that was not found then; code that must reach a widget made or replaced later
// uses getComponent, or stores it in mChildren first as enableSubmit does.
std::shared_ptr<VComponent> VCGame::boundChild(std::string_view id) const {
    auto it = mChildren.find(id);
    return it == mChildren.end() ? nullptr : it->second;
}

// Clearing mInitialized makes the next showing take the full set-up path. The other screens opened
// from here are turned off as well, so they do not stay up over whatever is shown next.
void VCGame::doVisibleCleanup() {
    mInitialized = false;
    for (const char* id : {"ORDERS SCREEN", "SINGLE ORDER", "DEAL LIST", "DEAL OFFER", "CORP REPORT", "BIDDING",
                           "HEADLINES", "GAME OVER", "CHAT", "LOAD SAVE", "OPTIONS", "GRAPH"}) {
        if (auto c = boundChild(id)) VContainer::sendVisible(*c, this, false);
    }
    if (GameScreenLink::current() == this) GameScreenLink::install(nullptr);
}

void VCGame::drawDefault(gui::VRK2D& g) {
    const int32_t x = getX(), y = getY(), w = getWidth(), h = getHeight();
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.fillRect(x, y, w, h);
    for (int32_t i = 0; i < 6; ++i) g.drawImage(id::ImageID::GAME_BG, x + 150 * i, y + 30);
    // The pictures and colours below are picked by the skin, so outside 0 to 7 only the background
    // is drawn.
    if (mSkinID < 0 || mSkinID > 7) return;
    if (gui::VRKImage* bar = imageOf(id::IdIndex::colorImage(id::ImageID::SKIN_BAR_START, mSkinID))) {
        g.drawImage(bar, x + w - bar->getWidth(), y + 22);
    }
    g.drawImage(id::IdIndex::colorImage(id::ImageID::BUTTON_HEAD_FIRE, mSkinID), 729, 42);
    g.setColor(id::GameColor::get(mSkinID));
    g.drawPolyline(mLineX, mLineY, mLinePoints);
    g.setColor(id::GameColor::get(id::IdIndex::darkColor(mSkinID)));
    g.drawPolyline(mLine2X, mLine2Y, mLine2Points);
    g.drawPolyline(mLine3X, mLine3Y, mLine3Points);
    gui::MFD::drawSmallCircle(g, 7, 31, 5);
}

// ---- Events ----------------------------------------------------------------------------------

bool VCGame::processEventFromParent(event::VRKEvent& e) {
    // The base class handles the event before this screen does. True is returned only for the two
    // cancellations, which leave for the main menu; after other events the caller may go on.
    // submit also uses this method to hand an event to the screen's own tree.
    VContainer::processEventFromParent(e);
    if (auto* game = dynamic_cast<event::GameEvent*>(&e)) {
        if (game->getID() == QLZRules::CANCEL_GAME) {
            leaveForMain();
            return true;
        }
        gameEvent(*game);
    } else if (auto* system = dynamic_cast<event::SystemEvent*>(&e)) {
        if (system->getID() == event::SystemEvent::GAME_CANCELLED) {
            leaveForMain();
            return true;
        }
    }
    return false;
}

// Events whose payload is missing or of the wrong kind are dropped, so the handlers can rely on
// having a value.
void VCGame::gameEvent(const event::GameEvent& e) {
    switch (e.getID()) {
        case event::GameEvent::START_PHASE:
            if (e.hasPayloadInt()) startPhase(e.getPayloadInt());
            break;
        case event::GameEvent::END_PHASE:
            if (e.hasPayloadInt() && e.getPayloadInt() == QLZPhases::INITIAL_PLACEMENT) endPlacement();
            break;
        case event::GameEvent::GAME_OVER:
            gameOver();
            break;
        case QLZRules::PLACEMENT_COMPLETE:
            placeRemainingCompanies();
            break;
        case QLZRules::PLACE_COMPANY:
            hostPlaced(e);
            break;
        case QLZRules::PLACEMENT_REFUSED:
            hostRefused(e);
            break;
        case QLZRules::BOUNDARY:
            boundary();
            break;
        case QLZRules::PLAYER_SUBMIT:
            if (e.hasPayloadInt()) setPlayerSubmitted(e.getPayloadInt());
            break;
        case QLZRules::DIPLOMACY:
            sendToSelf(singlePlayer() ? "DIPLOMACY" : "DIPLOMACY MP", UIEvent::TURN_BLINK_ON, 0);
            break;
        case QLZRules::NEW_COMPANY:
            // Only an id naming a company of the registry adds a building.
            if (mAcceptNewCompany && e.hasPayloadInt()) {
                if (auto* company = dynamic_cast<Company*>(Mgr::gameObjects().getObject(e.getPayloadInt()))) {
                    mCompanyLayer = std::dynamic_pointer_cast<gui::CompanyLayer>(getComponent("COMPANY LAYER"));
                    if (mCompanyLayer) mCompanyLayer->addCompany(company);
                }
            }
            break;
        case QLZRules::HEADLINE:
            if (auto headline = e.getPayload().tryAs<Headline>()) addHeadline(headline);
            break;
        default:
            break;
    }
}

// Placement and order submission return from their own cases. Bidding and every other phase go on
// to the code after the switch, which disables submission and the orders button until the next
// ORDER_SUBMISSION.
void VCGame::startPhase(int32_t phase) {
    switch (phase) {
        case QLZPhases::INITIAL_PLACEMENT: {
            // Before the game's first showing nothing is bound yet: the showing starts the
            // placement.
            if (!mDoOncePerGame) return;
            // The chat and bidding screens take chat lines from now on.
            for (const char* id : {"CHAT", "BIDDING"}) {
                auto c = getComponent(id);
                if (c) mChildren[id] = c;
                auto* processor = dynamic_cast<event::EventProcessor*>(c.get());
                if (event::EventMgr* events = Mgr::getEventMgr(); processor && events) {
                    events->addChatEventProcessor(processor);
                }
            }
            switchLayer(LAYER_CORP);
            if (mBoard) mBoard->setPlacementTiles();
            QLZState* s = state();
            Corporation* corp = s ? s->getCorp(mPlayer) : nullptr;
            // Null entries are left out, because setCompaniesToPlace takes a null selected company
            // to mean that nothing is left to place.
            std::vector<Company*> mine;
            if (corp) {
                for (Company* c : corp->getCompanies()) {
                    if (c) mine.push_back(c);
                }
            }
            setCompaniesToPlace(std::move(mine));
            // Follows setCompaniesToPlace, which has just selected the first company of the list.
            setExec(mSelectedCompany);
            setCurrentMFD(BUILD_INFO);
            showOnHelpLine(util::StrMgr::get(id::StringID::HELP_INITIAL_PLACEMENT).value_or(""));
            addUpdateRegion();
            return;
        }
        case QLZPhases::ORDER_SUBMISSION:
            // A second start event in the same round is ignored. Without this test it would run
            // startOrderSubmission again and empty the order set the player is filling. boundary
            // clears the flag for the next round.
            if (!mGotOrderSubmission) startOrderSubmission();
            return;
        case QLZPhases::BID_IDEA:
        case QLZPhases::BID_COMPANY:
            hideBoard();
            showChild("BIDDING", true);
            break;
        default:
            break;
    }
    if (gui::ResourceMgr* resources = Mgr::getResourceMgr()) {
        mDialogMgr = std::dynamic_pointer_cast<gui::DialogMgr>(resources->getResource("DIALOG MGR"));
    }
    mGameBottom = std::dynamic_pointer_cast<gui::VContainer>(getComponent("BOTTOM"));
    enableSubmit(false);
    redrawBottom();
}

// Opens a round for orders: the news of the last turn goes to the ticker, the board and the lists
// of planned things are reset, the order set is emptied and submission is enabled. From the second
// round on it also plays the sting, shows the headlines and, where set, offers the autosave. A
// failure on the way is logged, and the selection and the panel are still refreshed at the end.
void VCGame::startOrderSubmission() {
    mGotOrderSubmission = true;
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const bool laterRound = phases && phases->getCurrentRound() > 1;
    if (laterRound && mNewTurnSound) {
        gui::DisplayBuffer* display = getDisplayBuffer();
        if (gui::VRKAudio* audio = display ? display->getAudio() : nullptr) {
            if (audio->setCurrentAudible(mNewTurnSound)) audio->playAudible(mNewTurnSound, 1);
        }
    }
    try {
        resetSubmittedPlayers();
        // Moves the pending headlines into mHeadlines, from which updateMarquee builds the ticker,
        // so the two calls must stay in this order.
        sortAndFilterHeadlines();
        updateMarquee();
        checkLayerButtons();
        refreshProspects();
        setEvidenceList();
        resetBoardForRound();
        sendToSelf("CHAT BUTTON", UIEvent::TURN_BLINK_OFF, 0);
        // Dropping the cached set first makes getOrderSet fetch the one the game state holds for
        // this player now, and that one is emptied. The takings are forgotten without a call to
        // giveBack, so nothing of the last round is undone.
        mOrderSet.reset();
        mTakings.clear();
        if (std::shared_ptr<OrderSet> set = getOrderSet()) set->clear();
        mNewCompanies.clear();
        mNewCompanyCount = 0;
        mUsedExecs.clear();
        mPlayBuildingTileSound = true;
        const PlayerMgr* players = Mgr::getPlayerMgr();
        const Player* me = players ? players->getPlayer(mPlayer) : nullptr;
        const int32_t deals = me && me->mIsZombie ? UIEvent::SET_ATTRIBUTE_OFF : UIEvent::SET_ATTRIBUTE_ON;
        sendToSelf("DIPLOMACY", deals, Attributes::ENABLED);
        sendToSelf("DIPLOMACY MP", deals, Attributes::ENABLED);
        // A failure while clearing the summaries is swallowed here; caught further out, it would
        // skip enableSubmit below and leave the player unable to end the turn.
        try {
            if (QLZState* s = state()) {
                const auto& corps = s->getCorporations();
                for (auto it = corps.rbegin(); it != corps.rend(); ++it) {
                    if (*it) (*it)->clearExecSummary();
                }
            }
        } catch (const std::exception&) {
        }
        enableSubmit(true);
        if (laterRound) {
            if (auto headlines = boundChild("HEADLINES")) {
                bringToFront(headlines.get());
                // Set before the screen is shown, so that the flag already holds when its showing
                // starts.
                if (auto* screen = dynamic_cast<HeadlinesScreen*>(headlines.get())) screen->setAutomatic(true);
                showChild("HEADLINES", true);
            }
            const SessionMgr* session = Mgr::getSessionMgr();
            if (singlePlayer() && session && session->getParameterBoolean("autosave") && mDialogMgr) {
                mDialogMgr->displayDialog(receiver(), "AUTO SAVE");
            }
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("ORDER_SUBMISSION ") + ex.what(), 1);
    }
    sendToSelf("SUMMARY", UIEvent::SET_ATTRIBUTE_ON, Attributes::ENABLED);
    // enableSubmit has turned the orders button on for everybody. This call narrows it through
    // setExec to a company of the player whose executive has orders left.
    setCompanyAndExec(mSelectedBuilding, true);
    setupRightBottomButtons();
    setCurrentMFD(BUILD_INFO);
}

void VCGame::resetBoardForRound() {
    if (mCompanyLayer) {
        mCompanyLayer->resetBuildings();
        mCompanyLayer->updateDrawingOrder();
    }
    if (mBoard) mBoard->resetTiles();
}

// Leaves placement mode and selects the player's headquarters. The instruction on the help line is
// wiped here because setHelp does not write during the placement.
void VCGame::endPlacement() {
    showOnHelpLine("");
    if (mCompanyLayer) mCompanyLayer->initBuildings();
    if (mBoard) {
        mBoard->setTileMode(0);
        mBoard->addUpdateRegion();
    }
    // Assigned before setCompanyAndExec, which highlights the radius of the member
    // mSelectedBuilding and not of its argument.
    mSelectedBuilding = mCompanyLayer ? mCompanyLayer->getCEOBuilding(mPlayer) : nullptr;
    setCompanyAndExec(mSelectedBuilding, true);
    setCurrentMFD(BUILD_INFO);
}

void VCGame::gameOver() {
    try {
        hideBoard();
        showChild("GAME OVER", true);
        sortAndFilterHeadlines();
        updateMarquee();
        resetBoardForRound();
        sendToSelf("SUMMARY", UIEvent::SET_ATTRIBUTE_ON, Attributes::ENABLED);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("GAME_OVER ") + ex.what(), 1);
    }
}

// Closes the round before the next one starts. Both per-round flags are cleared, so the next
// ORDER_SUBMISSION is accepted and deals can be opened again. The layer is set to LAYER_BETWEEN,
// open screens and dialogs are turned off, and the deals made in the round join the pending news.
void VCGame::boundary() {
    mGotOrderSubmission = false;
    mSubmittedThisTurn = false;
    switchLayer(LAYER_BETWEEN);
    if (gui::DisplayBuffer* display = getDisplayBuffer()) display->fadeOut();
    if (mCompanyLayer) {
        mCompanyLayer->clearPendingAnimations();
        mCompanyLayer->clearActiveAnimations();
        mCompanyLayer->clearEventFlags();
    }
    for (const char* id : {"CORP REPORT", "GRAPH", "CHAT", "ORDERS SCREEN", "SINGLE ORDER", "OPTIONS", "DEAL LIST",
                           "DEAL OFFER", "HEADLINES"}) {
        showChild(id, false);
    }
    if (mDialogMgr) mDialogMgr->turnOffAllDialogs();
    releaseDealHeadlines();
    sendToSelf("SUMMARY", UIEvent::SET_ATTRIBUTE_OFF, Attributes::ENABLED);
}

// Writes whatever the phase and the tool-tip setting, unlike setHelp; the placement instruction
// has to appear even with tool tips off.
void VCGame::showOnHelpLine(const std::string& text) {
    // The own tree's line: the class-wide one may still be a former screen's.
    if (auto help = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("HELP"))) {
        help->setText(text);
        help->addUpdateRegion();
    }
}

// Hides the board parts for a screen that takes their place while this one stays set up; the short
// path of doVisibleSetup shows them again.
void VCGame::hideBoard() {
    for (const auto& id : {"BOARD", "COMPANY LAYER", "MARQUEE"}) {
        if (auto c = boundChild(id)) c->setVisible(false);
    }
}

void VCGame::leaveForMain() {
    VContainer::sendVisible(*this, this, false);
    gui::ResourceMgr* resources = Mgr::getResourceMgr();
    if (auto main = resources ? resources->getResource("MAIN") : nullptr) VContainer::sendVisible(*main, this, true);
}

void VCGame::showChild(std::string_view id, bool visible) {
    if (auto c = boundChild(id)) VContainer::sendVisible(*c, this, visible);
}

std::shared_ptr<HireProspectScreen> VCGame::hiringDialog() const {
    return std::dynamic_pointer_cast<HireProspectScreen>(getComponent("HIRE PROSPECT"));
}

void VCGame::refreshProspects() {
    if (auto dialog = hiringDialog()) dialog->setExecutiveList();
}

bool VCGame::childVisible(std::string_view id) const {
    auto c = boundChild(id);
    return c && c->getAttribute(Attributes::VISIBLE);
}

// Places what the player has left when the time is up. selectNextCompany sends the same event once
// its list is used up, but mSelectedCompany is null by then, so that call returns at once. Where
// the host does the placing, it sends the remaining companies itself and hostPlaced draws them.
void VCGame::placeRemainingCompanies() {
    QLZState* s = state();
    if (!mSelectedCompany || (s && s->placesThroughHost())) return;
    util::Dice* dice = nullptr;
    if (GameMgr* games = Mgr::getGameMgr()) dice = games->getDice();
    // Every square of the grid once, in an order drawn with the game's dice.
    std::vector<std::pair<int32_t, int32_t>> squares;
    for (int32_t x = 0; x < QLZState::GRID_SIZE; ++x) {
        for (int32_t y = 0; y < QLZState::GRID_SIZE; ++y) squares.emplace_back(x, y);
    }
    // Shuffles from the end: each square is swapped with one at or before it. This relies on
    // roll(1, i) giving 1 to i; for i = 3 the result less one is an index from 0 to 2. Without
    // dice the squares stay in column order.
    for (size_t i = squares.size(); i > 1 && dice; --i) {
        std::swap(squares[i - 1], squares[static_cast<size_t>(dice->roll(1, static_cast<int32_t>(i)) - 1)]);
    }
    // Ends because every pass moves the selection on: placeCompany does so through companyPlaced
    // when it succeeds, and the fallback below does so when no square takes the company. After the
    // last one the selection is null.
    while (Company* company = mSelectedCompany) {
        bool placed = false;
        for (const auto& [x, y] : squares) {
            auto tile = mBoard ? mBoard->getTile(x, y) : nullptr;
            if (tile && tile->canPlace() && placeCompany(x, y)) {
                placed = true;
                break;
            }
        }
        if (!placed) {
            util::Debug::out(CNAME, "PLACEMENT_COMPLETE no square takes company " + std::to_string(company->getID()), 0);
            selectNextCompany();
        }
    }
}

// An event that the base class consumes goes no further. Exceptions from the handlers are logged
// here, so a failing click does not reach the code that delivers events.
bool VCGame::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    try {
        if (auto* ui = dynamic_cast<UIEvent*>(&e)) {
            uiEvent(*ui);
        } else if (auto* game = dynamic_cast<event::GameEvent*>(&e)) {
            childGameEvent(*game);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("processEventFromChild() ") + ex.what(), 0);
    }
    return false;
}

void VCGame::uiEvent(UIEvent& e) {
    auto* source = dynamic_cast<VComponent*>(e.getSource());
    // A source without an ID, or one that is no component, gives an empty string, which matches
    // none of the tests in select or helpTextFor.
    const std::string id = source && source->getID() ? *source->getID() : std::string();
    const bool placing = currentPhase() == QLZPhases::INITIAL_PLACEMENT;
    switch (e.getID()) {
        case UIEvent::MOUSE_OVER:
            if (!placing) {
                // Hover help stays off during the placement, because the line then holds the
                // instruction for placing companies.
                if (const int32_t text = helpTextFor(id); text >= 0) setHelp(util::StrMgr::get(text).value_or(""));
            }
            return;
        case UIEvent::MOUSE_OFF:
            if (!placing) setHelp("");
            return;
        case UIEvent::COMPONENT_SELECT:
            if (getAttribute(Attributes::VISIBLE)) select(e, source, id, placing);
            return;
        default:
            return;
    }
}

// Returns -1 for a widget without help. The three state flags tested here also choose the pictures
// in checkLayerButtons, so that a layer button's help and picture change together.
int32_t VCGame::helpTextFor(const std::string& id) const {
    QLZState* s = state();
    if (id == "LAYER 0") return id::StringID::HELP_CORP_LAYER;
    if (id == "LAYER 1") return s && s->isJusticeDept() ? id::StringID::HELP_JUSTICE : id::StringID::HELP_LEGAL_LAYER;
    if (id == "LAYER 2") return s && s->isMafia() ? id::StringID::HELP_MAFIA : id::StringID::HELP_SECURITY_LAYER;
    if (id == "LAYER 3") return s && s->isPiracy() ? id::StringID::HELP_HACKER_NATION : id::StringID::HELP_COMP_LAYER;
    if (id.starts_with("DIPLOMACY")) return id::StringID::HELP_DEAL;
    if (id == "CHAT BUTTON") return id::StringID::HELP_CHAT;
    if (id == "SUMMARY") return id::StringID::HELP_PROCEED;
    return -1;
}

// Dispatches by widget ID, and the first test that matches wins. Suffix and prefix tests let one
// branch serve several widgets: an ID that ends in SUBMIT matches whatever stands before it, and
// "LAYER 2" matches through its prefix. A new ID has to be checked against all the earlier tests,
// or an unrelated branch may take it.
void VCGame::select(UIEvent& e, VComponent* source, const std::string& id, bool placing) {
    if (id.ends_with("SUBMIT")) {
        submit();
    } else if (id.ends_with("WIN SCREEN")) {
        hideBoard();
        if (auto over = boundChild("GAME OVER")) bringToFront(over.get());
        showChild("GAME OVER", true);
    } else if (id == "ESCAPE MENU:SAVE" || id == "ESCAPE MENU:LOAD") {
        saveOrLoadInGame(id == "ESCAPE MENU:SAVE");
    } else if (id == "ESCAPE MENU:PREF") {
        openOptions();
    } else if (id == "CONFIRM") {
        forwardToEditor(e);
    } else if (id == "CANCEL") {
        // CANCEL matters only while the order editor is waiting for a choice of building,
        // department or executive; in the other modes it is ignored.
        if (mSelectMode == SELECT_ORDERS || mSelectMode == SELECT_EXECS) forwardToEditor(e);
    } else if (id == "HISTORY") {
        openHistory();
    } else if (id == "CHEAT:OK") {
        addUpdateRegion();
    } else if (id == "ORDERS") {
        if (!placing) showChild("ORDERS SCREEN", true);
    } else if (id == "CORP REPORT") {
        if (!placing && CorpReport::reports(mSelectedCompany)) {
            // With this mode set, a click on another building refreshes the report instead of only
            // changing the selection.
            setSelectMode(SELECT_CORP_REPORT);
            if (auto report = boundChild("CORP REPORT")) bringToFront(report.get());
            showChild("CORP REPORT", true);
        }
    } else if (id == "EXEC") {
        if (!placing) {
            setCurrentMFD("MFD EXEC");
            const Company* company = mNearestExecutive ? mNearestExecutive->getCompany() : nullptr;
            // The executive's history is offered only if the player may see the company he is at;
            // without an executive or a company the button is disabled.
            setOn(mGameBottom, "HISTORY", Attributes::ENABLED, company && company->isVisibleTo(mPlayer));
        }
    } else if (id.starts_with("DEPT")) {
        if (mSelectMode == SELECT_ORDERS) forwardToEditor(e);
    } else if (id.starts_with("COMPANY")) {
        buildingClicked(e, source, placing);
    } else if (id.starts_with("BT:")) {
        tileClicked(e, source, placing);
    } else if (id.starts_with("LAYER")) {
        // switchLayer sends its synthetic click through here too. In a phase that does not allow
        // it, such as the placement, that click changes nothing, which is why switchLayer also
        // calls setLayer directly.
        if (allowForCurrentPhase() && source) {
            if (mCompanyLayer) mCompanyLayer->addUpdateRegion();
            setLayer(source->getValue());
            if (mCurrentMFD) mCurrentMFD->addUpdateRegion();
        }
    } else if (id.starts_with("DIPLOMACY")) {
        // Deals stay closed once the turn is submitted and while a single order is being edited.
        // The orders screen and the report give way to the list, and leaving the report also ends
        // its select mode.
        if (!mSubmittedThisTurn && !childVisible("SINGLE ORDER")) {
            sendToSelf(singlePlayer() ? "DIPLOMACY" : "DIPLOMACY MP", UIEvent::TURN_BLINK_OFF, 0);
            showChild("DEAL LIST", true);
            if (childVisible("ORDERS SCREEN")) showChild("ORDERS SCREEN", false);
            if (childVisible("CORP REPORT")) {
                showChild("CORP REPORT", false);
                setSelectMode(SELECT_NORMAL);
            }
        }
    } else if (id == "CHAT BUTTON") {
        toggleChat();
    } else if (id == "SUMMARY") {
        if (allowForCurrentPhase() && mDialogMgr) mDialogMgr->displayDialog(receiver(), "EXEC SUMMARY", mSkinID, 1);
    } else if (id == "GRAPH") {
        hideBoard();
        if (auto graph = boundChild("GRAPH")) {
            graph->setCameFrom(receiver());
            showChild("GRAPH", true);
        }
    }
}

std::shared_ptr<gui::ProcessEventInterface> VCGame::receiver() {
    return std::dynamic_pointer_cast<gui::ProcessEventInterface>(self());
}

void VCGame::forwardToEditor(event::VRKEvent& e) {
    if (auto editor = boundChild("SINGLE ORDER")) editor->processEventFromChild(e);
}

// Besides single player and a visible screen in the order phase, this needs mAllowLoadSave, which
// setPlayerSubmitted recomputes whenever a player submits.
bool VCGame::offersLoadSave() const {
    return mAllowLoadSave && mPlayBuildingTileSound && singlePlayer() &&
           currentPhase() == QLZPhases::ORDER_SUBMISSION && getAttribute(Attributes::VISIBLE);
}

void VCGame::saveOrLoadInGame(bool save) {
    // The load and save screen writes or reads the whole game with this screen's share; a
    // load that fails leaves the running game as it was, and the screen comes back here.
    if (offersLoadSave()) openInPlace("LOAD SAVE", save ? 1 : 0);
}

bool VCGame::openCheatDialog() {
    if (!singlePlayer() || !mDialogMgr) return false;
    mDialogMgr->displayDialog(receiver(), "CHEAT");
    return true;
}

void VCGame::openOptions() { openInPlace("OPTIONS", std::nullopt); }

// Replaces this screen by another that comes back here through setCameFrom. This screen must be
// hidden first: doVisibleCleanup turns LOAD SAVE and OPTIONS off, so the other order could close
// the screen just opened. A screen that is already visible is left alone, and without a state its
// own is kept.
void VCGame::openInPlace(std::string_view id, std::optional<int32_t> state) {
    auto screen = boundChild(id);
    if (!screen || screen->getAttribute(Attributes::VISIBLE)) return;
    VContainer::sendVisible(*this, this, false);
    if (state) screen->setState(*state);
    screen->setCameFrom(receiver());
    if (auto parent = screen->getParent()) parent->bringToFront(screen.get());
    VContainer::sendVisible(*screen, this, true);
}

void VCGame::toggleChat() {
    if (childVisible("CHAT")) {
        showChild("CHAT", false);
    } else if (auto chat = boundChild("CHAT")) {
        bringToFront(chat.get());
        showChild("CHAT", true);
    }
    sendToSelf("CHAT BUTTON", UIEvent::TURN_BLINK_OFF, 0);
}

// What the button opens depends on the panel in view: the selected company's history for the
// building panel, the nearest executive's for the executive panel, and the quality dialog for a
// square. With any other panel nothing happens.
void VCGame::openHistory() {
    if (!mDialogMgr) return;
    QLZState* s = state();
    const auto skinOf = [s](int32_t owner) { return s && owner >= 0 ? s->getSkin(owner) : -1; };
    // Sets both subjects on every call, one of them null, so that the dialog does not keep the
    // company or executive of an earlier showing. False means there is no dialog to show.
    const auto history = [this](Company* company, Executive* executive) {
        auto dialog = std::dynamic_pointer_cast<HistoryDialog>(boundChild("HISTORY DIALOG"));
        if (!dialog) return false;
        dialog->setCompany(company);
        dialog->setExec(executive);
        return true;
    };
    if (dynamic_cast<gui::MFDBuildInfo*>(mCurrentMFD.get())) {
        if (mSelectedCompany && mSelectedCompany->isVisibleTo(mPlayer) && history(mSelectedCompany, nullptr)) {
            mDialogMgr->displayDialog(receiver(), "HISTORY DIALOG", skinOf(mSelectedCompany->getOwner()), 1);
        }
    } else if (dynamic_cast<gui::MFDExec*>(mCurrentMFD.get())) {
        const Company* company = mNearestExecutive ? mNearestExecutive->getCompany() : nullptr;
        if (company && history(nullptr, mNearestExecutive)) {
            mDialogMgr->displayDialog(receiver(), "HISTORY DIALOG", skinOf(company->getOwner()), 1);
        }
    } else if (dynamic_cast<gui::MFDTile*>(mCurrentMFD.get())) {
        auto dialog = std::dynamic_pointer_cast<QualityDialog>(boundChild("QUALITY DIALOG"));
        if (mSelectedBoardTile && dialog) {
            dialog->setBoardTile(mSelectedBoardTile);
            mDialogMgr->displayDialog(receiver(), "QUALITY DIALOG", skinOf(mSelectedBoardTile->getOwner()), 1);
        }
    }
}

// Ends the player's turn. The screen first goes back to plain browsing with the order screens
// closed, so that nothing can still be edited, and then the order set is sent through the event
// manager. Without an order set nothing is sent and the failure is logged.
void VCGame::submit() {
    setSelectMode(SELECT_NORMAL);
    mSelectedBuilding = mCompanyLayer ? mCompanyLayer->getCEOBuilding(mPlayer) : nullptr;
    setCompanyAndExec(mSelectedBuilding, true);
    setCurrentMFD(BUILD_INFO);
    for (const char* id : {"ORDERS SCREEN", "SINGLE ORDER", "CORP REPORT", "OPTIONS", "DEAL LIST", "DEAL OFFER"}) {
        showChild(id, false);
    }
    // setCompanyAndExec above ran while mSubmittedThisTurn was still false and may have enabled
    // the button, so it is disabled by hand here. Once the flag is set, later setExec calls keep
    // it disabled.
    setOn(mGameBottom, "ORDERS", Attributes::ENABLED, false);
    setOn(mGameBottom, "ORDERS", Attributes::VISIBLE, true);
    sendTo(mGameBottom, "ORDERS", UIEvent::REDRAW, 0);
    mSubmittedThisTurn = true;
    auto hide = event::GameEvent::create(QLZRules::HIDE_TIMER);
    // Handed straight to this screen and its tree, not through the event manager. Events made with
    // create are destroyed again by whoever made them, as here and below.
    processEventFromParent(*hide);
    hide->destroy();
    try {
        std::shared_ptr<OrderSet> set = getOrderSet();
        if (!set) throw platform::NullPointerException("no order set");
        auto orders = event::GameEvent::create(QLZRules::SUBMIT_ORDERS, platform::Value(set));
        orders->addReceiver(event::VRKEventConstants::INTERNAL);
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(orders);
        orders->destroy();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("SUBMIT:") + ex.what(), 0);
    }
}

// A click on a building always changes the selection; the select mode then decides whether it also
// answers the order editor, refreshes the report or just opens the building panel. Clicks are
// ignored during the placement, while the orders screen is up, and on a building whose
// getMovedBuilding is 1.
void VCGame::buildingClicked(event::VRKEvent& e, VComponent* source, bool placing) {
    if (placing || childVisible("ORDERS SCREEN")) return;
    auto* building = dynamic_cast<gui::Building*>(source);
    if (!building || !building->getCompany() || building->getMovedBuilding() == 1) return;
    // The member is set before setCompanyAndExec, which takes the radius to highlight from it.
    mSelectedBuilding = std::dynamic_pointer_cast<gui::Building>(building->self());
    setCompanyAndExec(mSelectedBuilding, true);
    setupRightBottomButtons();
    switch (mSelectMode) {
        case SELECT_ORDERS:
            setCurrentMFD("MFD SELECT DEPT");
            forwardToEditor(e);
            break;
        case SELECT_EXECS:
            setCurrentMFD("MFD EXEC ORDER");
            forwardToEditor(e);
            break;
        case SELECT_CORP_REPORT:
            // Shown again, the report reads the new selection.
            if (CorpReport::reports(mSelectedCompany)) {
                showChild("CORP REPORT", true);
                if (auto report = boundChild("CORP REPORT")) report->addUpdateRegion();
            }
            setCurrentMFD(BUILD_INFO);
            break;
        default:
            setCurrentMFD(BUILD_INFO);
            break;
    }
}

void VCGame::tileClicked(event::VRKEvent& e, VComponent* source, bool placing) {
    const QLZState* s = state();
    // During the placement a square counts only if a company is left to place and no earlier
    // request is still waiting for the host's answer.
    if (childVisible("ORDERS SCREEN") || (placing && (!mSelectedCompany || (s && s->placementAwaited())))) return;
    auto* tile = dynamic_cast<gui::BoardTile*>(source);
    if (!tile) return;
    mSelectedBoardTile = std::dynamic_pointer_cast<gui::BoardTile>(tile->self());
    const int32_t x = tile->getMapX(), y = tile->getMapY();
    if (mBoard) mBoard->clearTileHighlights();
    tile->setTileHighlight(true);
    playTileSound(tile);
    if (placing) {
        // In a game placed through the host, true only says that the request went out; a refusal
        // comes later as an event and is shown by hostRefused.
        if (!(tile->canPlace() && placeCompany(x, y)) && mDialogMgr) {
            mDialogMgr->displayMessageBoxOK(receiver(), util::StrMgr::get(id::StringID::CANT_PLACE_COMPANY).value_or(""));
        }
        return;
    }
    setupRightBottomButtons();
    // The product company's building, else the headquarters of the square's owner; a square
    // of nobody selects no building.
    std::shared_ptr<gui::Building> building;
    const int32_t owner = tile->getOwner();
    if (mCompanyLayer) {
        if (Company* product = tile->getProdCompany()) {
            building = mCompanyLayer->getBuilding(product);
        } else if (owner >= 0) {
            building = mCompanyLayer->getCEOBuilding(owner);
        }
    }
    // Passes false because highlightProductRadius clears all highlights and would wipe the one
    // just put on the clicked square. mSelectedBuilding is not changed either, so the next round
    // starts from the building chosen before.
    setCompanyAndExec(building, false);
    setCurrentMFD("MFD TILE");
    if (mSelectMode == SELECT_ORDERS) {
        forwardToEditor(e);
    } else {
        tile->incomingPulse(-1);
    }
    // Overrides what setCompanyAndExec decided: with the square panel open, HISTORY shows the
    // quality of the square, which is offered for any square that has an owner.
    setOn(mGameBottom, "HISTORY", Attributes::ENABLED, owner != -1);
}

void VCGame::childGameEvent(event::GameEvent& e) {
    switch (e.getID()) {
        case QLZRules::CONFIRM_ON:
        case QLZRules::CONFIRM_OFF:
            enableConfirm(e.getID() == QLZRules::CONFIRM_ON);
            // The current panel gets the event as well, after the confirm button has been
            // switched.
            if (mCurrentMFD) mCurrentMFD->processEventFromParent(e);
            break;
        case QLZRules::SET_SELECT_MODE:
            if (e.hasPayloadInt()) setSelectMode(e.getPayloadInt());
            break;
        case QLZRules::HIRE_PROSPECT:
            if (auto dialog = hiringDialog()) {
                bringToFront(dialog.get());
                VContainer::sendVisible(*dialog, this, true);
            }
            break;
        case QLZRules::NEW_EXEC:
            if (auto editor = boundChild("SINGLE ORDER")) editor->processEventFromParent(e);
            break;
        default:
            break;
    }
}

// Keys count only while orders are given or the turn is processed, and only with the screen
// visible.
void VCGame::keyReleased(const platform::KeyEvent& e) {
    const int32_t phase = currentPhase();
    if ((phase != QLZPhases::ORDER_SUBMISSION && phase != QLZPhases::TURN_PROCESSING) ||
        !getAttribute(Attributes::VISIBLE)) {
        return;
    }
    const bool single = singlePlayer();
    if (!single && e.getKeyCode() == KEY_C && e.isAltDown()) {
        toggleChat();
        return;
    }
    switch (e.getKeyCode()) {
        case platform::KeyEvent::VK_F1:
            if (mDialogMgr) mDialogMgr->displayDialog(receiver(), "HELP DIALOG");
            break;
        // Function-key codes are consecutive, so VK_F1 + 1, + 2 and + 3 are F2, F3 and F4: save,
        // load and options. Saving and loading still pass the test in offersLoadSave.
        case platform::KeyEvent::VK_F1 + 1:
        case platform::KeyEvent::VK_F1 + 2:
            saveOrLoadInGame(e.getKeyCode() == platform::KeyEvent::VK_F1 + 1);
            break;
        case KEY_CHEAT:
            if (gui::DisplayBuffer::ALLOW_CHEAT) openCheatDialog();
            break;
        case platform::KeyEvent::VK_F1 + 3:
            if (single) {
                auto options = boundChild("OPTIONS");
                if (options && !options->getAttribute(Attributes::VISIBLE)) {
                    // Open dialogs are closed before the options replace this screen, so that none
                    // stays up over them.
                    if (mDialogMgr) mDialogMgr->turnOffAllDialogs();
                    openOptions();
                }
            }
            break;
        default:
            break;
    }
}

// ---- Round bookkeeping -------------------------------------------------------------------------

QLZState* VCGame::state() const { return QLZState::current(); }

// Keeps the set after the first fetch. Resetting mOrderSet is how the other methods force a new
// fetch, and installShare puts the loaded set here. Null while there is no game state.
std::shared_ptr<OrderSet> VCGame::getOrderSet() {
    if (!mOrderSet) {
        if (QLZState* s = state()) mOrderSet = s->getOrderSet(mPlayer);
    }
    return mOrderSet;
}

// Takes over the takings, meaning all that was set aside for the order, such as money, executives
// and sites. If the order is null or refused they are given back here, so the caller has nothing
// to undo. Otherwise they are kept beside a weak reference to the order until removeOrder needs
// them.
int32_t VCGame::addOrder(const std::shared_ptr<Order>& order, OrderTakings takings) {
    if (!order) {
        giveBack(takings);
        return ADD_ORDER_NOTHING;
    }
    std::shared_ptr<OrderSet> set = getOrderSet();
    if (!set || !set->addOrder(order)) {
        util::Debug::out(CNAME, "addOrder() the order set refused the order", 0);
        giveBack(takings);
        return ADD_ORDER_REFUSED;
    }
    auto* exec = Mgr::gameObjects().getObjectAs<Executive>(order->mExecId);
    // Counted before getNumOrders is read below, so the result already includes this order.
    if (exec) exec->useOrder();
    // Entries whose order no longer exists are dropped here, so the list does not grow with orders
    // that can no longer be removed.
    std::erase_if(mTakings, [](const auto& entry) { return entry.first.expired(); });
    mTakings.emplace_back(order, std::move(takings));

    // An executive the registry does not know counts as having no orders left.
    const bool execDone = !exec || exec->getNumOrders() <= 0;
    setOn(mGameBottom, "ORDERS", Attributes::ENABLED, !execDone);
    const int32_t result = execDone ? ADD_ORDER_EXEC_DONE : ADD_ORDER_NOTHING;
    // The strongest answer wins. If this executive has no orders left but another of the
    // corporation has, the result is ADD_ORDER_EXEC_DONE; if none has any left, it is
    // ADD_ORDER_ALL_DONE.
    return anyOrdersLeft() ? result : ADD_ORDER_ALL_DONE;
}

bool VCGame::anyOrdersLeft() const {
    QLZState* s = state();
    Corporation* corp = s ? s->getCorp(mPlayer) : nullptr;
    if (!corp) return false;
    for (Executive* e : corp->getExecs()) {
        if (e && e->getNumOrders() > 0) return true;
    }
    return false;
}

// Undoes addOrder: the order leaves the set, the executive gets the order back through
// cancelOrder, and the takings are returned. The history entry is then taken out of the executive
// summary and the company, even when it carries no order.
void VCGame::removeOrder(const std::shared_ptr<HistoryObject>& entry) {
    if (!entry) return;
    GameObjMgr& objects = Mgr::gameObjects();
    if (std::shared_ptr<Order> order = entry->getOrder()) {
        std::shared_ptr<OrderSet> set = getOrderSet();
        if (set) set->removeOrder(order);
        if (auto* exec = objects.getObjectAs<Executive>(order->mExecId)) exec->cancelOrder();
        // Matches the same order object, not an equal one, so of two identical orders the right
        // one's takings are returned.
        const auto it = std::find_if(mTakings.begin(), mTakings.end(),
                                     [&](const auto& entry) { return entry.first.lock() == order; });
        if (it != mTakings.end()) {
            giveBack(it->second);
            mTakings.erase(it);
        }
    }
    if (auto* exec = objects.getObjectAs<Executive>(entry->mSrcExecID)) {
        if (Corporation* corp = exec->getCorp()) corp->removeFromExecSummary(entry);
    }
    if (auto* company = objects.getObjectAs<Company>(entry->mDestCompID)) company->notifyRemoveHistory(entry);
}

// Returns the money, then the executives and sites, then runs the undo steps from last to first,
// so that each finds the state it left behind. An outlay of 500 is booked as -500. Each undo step
// is guarded by itself, so one that throws does not stop the rest.
void VCGame::giveBack(OrderTakings& takings) {
    if (takings.outlayCorp && takings.outlay != 0) takings.outlayCorp->addToOutlay(-takings.outlay);
    for (int32_t id : takings.usedExecs) removeLast(mUsedExecs, [id](int32_t e) { return e == id; });
    for (const util::VRKPoint& p : takings.plannedSites) {
        const size_t before = mNewCompanies.size();
        removeLast(mNewCompanies, [&p](const util::VRKPoint& q) { return q.x == p.x && q.y == p.y; });
        // Lowered only if a site was really removed, which keeps the count in step with the list.
        if (mNewCompanies.size() < before) --mNewCompanyCount;
    }
    for (auto it = takings.giveBack.rbegin(); it != takings.giveBack.rend(); ++it) {
        try {
            if (*it) (*it)();
        } catch (const std::exception& ex) {
            util::Debug::out(CNAME, std::string("removeOrder() ") + ex.what(), 0);
        }
    }
    // Emptied at the end, so a second call with the same object returns nothing twice.
    takings = {};
}

bool VCGame::hasPlayerSubmitted(int32_t player) const {
    return player >= 0 && player < 6 && mSubmittedPlayers[static_cast<size_t>(player)];
}

// Records the seat and, in single player, recomputes whether saving is allowed. The AI seats that
// have submitted, or are zombies, must number all players but one: with four players saving comes
// on at the third such AI, since 3 == 4 - 1, and is off before that.
void VCGame::setPlayerSubmitted(int32_t player) {
    if (player < 0 || player >= 6) return;
    mSubmittedPlayers[static_cast<size_t>(player)] = true;
    if (!singlePlayer()) return;
    const PlayerMgr* players = Mgr::getPlayerMgr();
    if (!players) return;
    const int32_t n = players->getNumPlayers();
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < 6; ++i) {
        const Player* p = players->getPlayer(i);
        if (p && players->isAI(i) && (mSubmittedPlayers[static_cast<size_t>(i)] || p->mIsZombie)) ++count;
    }
    mAllowLoadSave = count == n - 1;
}

void VCGame::resetSubmittedPlayers() {
    mSubmittedPlayers.fill(false);
    // Applies from the start of a round until the first submission, when setPlayerSubmitted
    // computes the value anew.
    mAllowLoadSave = scenario() == 0;
}

// Deals are kept in a list of their own until boundary calls releaseDealHeadlines, which puts them
// behind the other pending headlines.
void VCGame::addHeadline(const std::shared_ptr<Headline>& h) {
    if (!h) return;
    (h->mEventId == Headline::MAKE_DEAL ? mDealCutVector : mHeadlineVector).push_back(h);
}

void VCGame::releaseDealHeadlines() {
    mHeadlineVector.insert(mHeadlineVector.end(), mDealCutVector.begin(), mDealCutVector.end());
    mDealCutVector.clear();
}

// ---- Class-wide lists --------------------------------------------------------------------------

void VCGame::setHelp(const std::string& text) {
    // During the placement the line keeps its instruction. Hover texts also need the tool-tip
    // setting, and without a session none is written.
    if (currentPhase() == QLZPhases::INITIAL_PLACEMENT) return;
    const SessionMgr* session = Mgr::getSessionMgr();
    if (!session || !session->getParameterBoolean("tool_tips")) return;
    if (mHelp) mHelp->setText(text);
}

void VCGame::showHelp(const std::string& text) { setHelp(text); }

bool VCGame::isExecUsed(int32_t execId) {
    return std::find(mUsedExecs.rbegin(), mUsedExecs.rend(), execId) != mUsedExecs.rend();
}

// An id may stand in the list several times. giveBack removes one occurrence for each taking, so
// an executive counts as used until the last of his orders is removed.
void VCGame::addUsedExec(int32_t execId) { mUsedExecs.push_back(execId); }

void VCGame::addUndoBuilding(const std::shared_ptr<gui::Building>& b) { mUndoBuildings.push_back(b); }

// Goes from the last building to the first and catches failures one by one, so a null entry does
// not stop the others. The list is empty afterwards in any case.
void VCGame::cleanupUndoBuildings(bool revert) {
    for (auto it = mUndoBuildings.rbegin(); it != mUndoBuildings.rend(); ++it) {
        try {
            if (!*it) throw platform::NullPointerException("no building");
            (*it)->changeMightBeUsed(revert);
        } catch (const std::exception& ex) {
            util::Debug::out(CNAME, std::string("cleanupUndoBuildings() ") + ex.what(), 0);
        }
    }
    mUndoBuildings.clear();
}

// List and count grow together here and shrink together in giveBack; a saved game stores both.
void VCGame::addNewCompanyLocation(int32_t x, int32_t y) {
    mNewCompanies.emplace_back(x, y);
    ++mNewCompanyCount;
}

// Looks only at sites planned in this round, since startOrderSubmission clears the list; companies
// already on the board are not in it.
bool VCGame::alreadyBuildingThere(int32_t x, int32_t y) {
    return std::any_of(mNewCompanies.rbegin(), mNewCompanies.rend(),
                       [&](const util::VRKPoint& p) { return p.x == x && p.y == y; });
}

// Rebuilds the six lists from nothing: list i holds the evidence against corporation i that the
// local player's corporation may see. If there is no game state or no own corporation, all of them
// stay empty.
void VCGame::setEvidenceList() {
    for (auto& v : mEvidenceList) v.clear();
    try {
        auto* s = QLZState::current();
        if (!s) throw platform::IllegalStateException("no game state");
        Corporation* mine = s->getCorp(localPlayer());
        if (!mine) throw platform::NullPointerException("no corporation of the local player");
        for (int32_t i = 0; i < 6; ++i) {
            Corporation* corp = s->getCorp(i);
            if (!corp) continue;
            for (auto& ev : corp->getVisibleEvidence(mine->getIndex(), false)) {
                mEvidenceList[static_cast<size_t>(i)].push_back(ev);
            }
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("setEvidenceList() Exception: ") + ex.what(), 0);
    }
}

bool VCGame::anyEvidenceOn(int32_t corpIndex) {
    return corpIndex >= 0 && corpIndex < 6 && !mEvidenceList[static_cast<size_t>(corpIndex)].empty();
}

bool VCGame::anyEvidenceOnAnyone() {
    // Leaves out the local player's own seat, so evidence against oneself does not count.
    const int32_t me = localPlayer();
    for (int32_t i = 0; i < 6; ++i) {
        if (i != me && !mEvidenceList[static_cast<size_t>(i)].empty()) return true;
    }
    return false;
}

void VCGame::sleep(int32_t millis) {
    if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

// ---- Selection, layers and bottom-bar controls ----------------------------------------------

void VCGame::sendTo(const std::shared_ptr<VComponent>& holder, std::string_view id, int32_t eventId, int32_t attr) {
    // Does nothing if the holder is null or no container, so the many setOn calls on mGameBottom
    // need no test of their own.
    if (auto* container = dynamic_cast<gui::VContainer*>(holder.get())) container->sendEventToChild(id, eventId, attr);
}

void VCGame::sendToSelf(std::string_view id, int32_t eventId, int32_t attr) { sendEventToChild(id, eventId, attr); }

void VCGame::setOn(const std::shared_ptr<VComponent>& holder, std::string_view id, int32_t attr, bool on) {
    sendTo(holder, id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, attr);
}

std::shared_ptr<VComponent> VCGame::bottomChild(std::string_view id) const {
    return mGameBottom ? mGameBottom->getComponent(id) : nullptr;
}

void VCGame::redrawBottom() {
    if (!mGameBottom) return;
    // The bar's info buttons follow the selection here, on the event side.
    if (auto* bar = dynamic_cast<GameBottom*>(mGameBottom.get())) bar->followSelection();
    mGameBottom->addUpdateRegion();
}

// The mode decides where later clicks on buildings and squares go, and whether the bar shows
// HISTORY or the CONFIRM and CANCEL pair.
void VCGame::setSelectMode(int32_t mode) {
    mSelectMode = mode;
    setupRightBottomButtons();
}

// The layer number is held in three places, the screen, the company layer and the open panel, and
// is changed in all of them here.
void VCGame::setLayer(int32_t layer) {
    mLayer = layer;
    if (mCompanyLayer) mCompanyLayer->setValue(layer);
    if (mCurrentMFD) mCurrentMFD->setLayer(layer);
}

// Changes the layer as if its button had been clicked. The layer is set directly first, because
// the click sent at the end is ignored while the screen is hidden or the phase does not allow it.
void VCGame::switchLayer(int32_t layer) {
    setLayer(layer);
    const auto& first = mLayerButtons[0];
    if (!first) return;
    const int32_t slot = first->getSelectedObjectIndex();
    if (layer == LAYER_BETWEEN) {
        // Between turns no layer button is shown as selected, and no click is sent.
        gui::DisplayBuffer::replaceSelectedObject(nullptr, slot);
        return;
    }
    if (layer < 0 || layer > 3) return;
    const auto& button = mLayerButtons[static_cast<size_t>(layer)];
    if (!button) return;
    gui::DisplayBuffer::replaceSelectedObject(button, slot);
    auto e = UIEvent::create(button.get(), UIEvent::COMPONENT_SELECT);
    processEventFromChild(*e);
    e->destroy();
}

// Opens the panel with this ID in the bottom bar. The old one is hidden only if it is a different
// panel. If the ID names none, the old panel is still hidden, mCurrentMFD becomes null and the
// failure is logged, so users of mCurrentMFD have to test it.
void VCGame::setCurrentMFD(const std::string& id) {
    try {
        std::shared_ptr<gui::MFD> old = mCurrentMFD;
        mGameBottom = std::dynamic_pointer_cast<gui::VContainer>(getComponent("BOTTOM"));
        auto holder = std::dynamic_pointer_cast<gui::VContainer>(bottomChild("MFD"));
        mCurrentMFD = holder ? std::dynamic_pointer_cast<gui::MFD>(holder->getComponent(id)) : nullptr;
        if (old && old != mCurrentMFD) VContainer::sendVisible(*old, this, false);
        if (auto exec = bottomChild("EXEC")) exec->setHighlight(id == "MFD EXEC");
        if (!mCurrentMFD) throw platform::NullPointerException("no panel " + id);
        VContainer::sendVisible(*mCurrentMFD, this, true);
        redrawBottom();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("setCurrentMFD():") + ex.what(), 0);
    }
}

// Picks the executive who acts for the company and sets the bar to match. During the placement
// this is the company's own executive, afterwards the nearest one. The orders button is shown only
// for the player's own company and enabled only if that executive has orders left.
void VCGame::setExec(Company* company) {
    mGameBottom = std::dynamic_pointer_cast<gui::VContainer>(getComponent("BOTTOM"));
    if (!company) {
        mNearestExecutive = nullptr;
    } else if (currentPhase() == QLZPhases::INITIAL_PLACEMENT) {
        mNearestExecutive = company->getExecutive();
    } else {
        mNearestExecutive = company->getNearestExecutive();
    }
    bool show = false, enable = false;
    auto execButton = std::dynamic_pointer_cast<gui::ExecButton>(bottomChild("EXEC"));
    if (mNearestExecutive) {
        show = company->getOwner() == mPlayer;
        enable = show && mNearestExecutive->getNumOrders() > 0;
        setOn(mGameBottom, "CORP REPORT", Attributes::VISIBLE, true);
        if (execButton) {
            execButton->setViewable(imageOf(id::ImageID::EXEC_START + mNearestExecutive->getImageIdx()));
            execButton->setExec(mNearestExecutive);
            execButton->setVisible(true);
            execButton->addUpdateRegion();
        }
    } else {
        setOn(mGameBottom, "CORP REPORT", Attributes::VISIBLE, false);
        if (execButton) {
            execButton->setViewable(nullptr);
            execButton->setExec(nullptr);
            execButton->setVisible(false);
        }
    }
    const int32_t phase = currentPhase();
    // After submitting, outside a game and once it is over no order can be given, whatever the
    // executive has left.
    if (mSubmittedThisTurn || phase == PhaseMgr::NO_PHASE || phase == PhaseMgr::GAME_OVER) enable = false;
    setOn(mGameBottom, "ORDERS", Attributes::ENABLED, enable);
    setOn(mGameBottom, "ORDERS", Attributes::VISIBLE, show);
}

// Selects the building's company, or nothing for null, and brings executive, buttons and board in
// line with it. The highlight follows the member mSelectedBuilding, so a caller that passes true
// sets the member first.
void VCGame::setCompanyAndExec(const std::shared_ptr<gui::Building>& building, bool highlight) {
    // Reads the company selected until now, so that object must still exist; releaseWorld
    // therefore calls this before the old game's objects go.
    const Corporation* oldCorp = mSelectedCompany ? mSelectedCompany->getCorp() : nullptr;
    const Executive* oldExec = mNearestExecutive;
    mSelectedCompany = building ? building->getCompany() : nullptr;
    setExec(mSelectedCompany);
    // The bar is redrawn only if the corporation or the executive changed or nothing is selected;
    // another company with the same two needs no redraw.
    if (!mSelectedCompany || mSelectedCompany->getCorp() != oldCorp || mNearestExecutive != oldExec) redrawBottom();
    if (highlight) highlightProductRadius(mSelectedBuilding.get());
    if (mSelectedCompany) setOn(mGameBottom, "HISTORY", Attributes::ENABLED, mSelectedCompany->isVisibleTo(mPlayer));
}

void VCGame::setupRightBottomButtons() {
    // While the report is open the buttons stay as they were.
    if (mSelectMode == SELECT_CORP_REPORT) return;
    const bool browsing = mSelectMode == SELECT_NORMAL;
    setOn(mGameBottom, "HISTORY", Attributes::VISIBLE, browsing);
    setOn(mGameBottom, "CANCEL", Attributes::VISIBLE, !browsing);
    setOn(mGameBottom, "CONFIRM", Attributes::VISIBLE, !browsing);
}

// Reached through the CONFIRM_ON and CONFIRM_OFF events of the children, which tell whether the
// choice made so far can be confirmed.
void VCGame::enableConfirm(bool on) {
    if (auto confirm = getConfirmButton()) {
        confirm->setAttribute(Attributes::ENABLED, on);
        confirm->addUpdateRegion();
    }
}

std::shared_ptr<VComponent> VCGame::getConfirmButton() const { return bottomChild("CONFIRM"); }

void VCGame::enableSubmit(bool on) {
    // Bound again here: the turn summary dialog may be made after the game screen.
    if (mDialogMgr) {
        if (auto summary = mDialogMgr->getComponent("EXEC SUMMARY")) mChildren["EXEC SUMMARY"] = summary;
    }
    if (auto* summary = dynamic_cast<ExecutiveSummary*>(boundChild("EXEC SUMMARY").get())) summary->enableSubmit(on);
    setOn(mGameBottom, "ORDERS", Attributes::ENABLED, on);
}

void VCGame::checkLayerButtons() {
    try {
        QLZState* s = state();
        if (!s) throw platform::IllegalStateException("no game state");
        // One row for each of the layer buttons 1 to 3, with the picture for a set flag first and
        // the normal one second. Button 0 has only one picture, hence the i + 1 below: row 0
        // belongs to mLayerButtons[1].
        const std::array<std::pair<bool, std::pair<int32_t, int32_t>>, 3> images = {{
            {s->isJusticeDept(), {id::ImageID::BUTTON_LEGAL_GB, id::ImageID::BUTTON_LEGAL}},
            {s->isMafia(), {id::ImageID::BUTTON_SECURITY_GB, id::ImageID::BUTTON_SECURITY}},
            {s->isPiracy(), {id::ImageID::BUTTON_COMPUTER_GB, id::ImageID::BUTTON_COMPUTER}},
        }};
        for (size_t i = 0; i < images.size(); ++i) {
            const auto& button = mLayerButtons[i + 1];
            if (!button) throw platform::NullPointerException("no button LAYER " + std::to_string(i + 1));
            const auto& [active, ids] = images[i];
            button->setAndDrawViewable(imageOf(active ? ids.first : ids.second));
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("checkLayerButtons() Exception: ") + ex.what(), 0);
    }
}

// Holds for order submission, turn processing and outside a running game; in the placement and
// bidding phases layers and the turn summary stay closed.
bool VCGame::allowForCurrentPhase() const {
    const int32_t phase = currentPhase();
    return phase == PhaseMgr::NO_PHASE || phase == PhaseMgr::GAME_OVER || phase == QLZPhases::ORDER_SUBMISSION ||
           phase == QLZPhases::TURN_PROCESSING;
}

// Missing parts are thrown and logged before anything is cleared, so without a building the old
// highlights stay. A radius below -1 clears them and sets no new ones.
void VCGame::highlightProductRadius(const gui::Building* b) {
    try {
        if (!b) throw platform::NullPointerException("no building");
        Company* company = b->getCompany();
        if (!company) throw platform::NullPointerException("no company");
        const int32_t radius = company->getProductRadius();
        if (!mBoard) throw platform::NullPointerException("no board");
        mBoard->clearTileHighlights();
        if (radius >= -1) mBoard->highlightTileRadius(company->getX(), company->getY(), radius);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("highlightProductRadius()") + ex.what(), 0);
    }
}

// Silent during the placement and while an order is being made. An unowned square stops the sound
// of the one before, and an owned one plays the sound of its owner's skin.
void VCGame::playTileSound(const gui::BoardTile* tile) {
    if (!tile || currentPhase() == QLZPhases::INITIAL_PLACEMENT) return;
    for (const char* id : {"ORDERS SCREEN", "SINGLE ORDER"}) {
        if (auto c = boundChild(id); c && c->getAttribute(Attributes::VISIBLE)) return;
    }
    gui::DisplayBuffer* display = getDisplayBuffer();
    gui::VRKAudio* audio = display ? display->getAudio() : nullptr;
    const int32_t owner = tile->getOwner();
    if (owner == -1) {
        if (audio) audio->setCurrentAudible(nullptr);
        mCurrentTileSound = nullptr;
        return;
    }
    QLZState* s = state();
    if (!s) return;
    mCurrentTileSound = soundOf(id::IdIndex::skinSound(s->getSkin(owner), 4));
    if (audio && mCurrentTileSound && audio->setCurrentAudible(mCurrentTileSound)) {
        audio->playAudible(mCurrentTileSound, 1);
    }
}

void VCGame::setExecMakingOrder(Executive* e) { mExecMakingOrder = e; }

// mNextCompany is the index of the company after the selected one. With three companies the first
// is selected and the index is 1; with an empty list the selection is null and the index stays 0.
void VCGame::setCompaniesToPlace(std::vector<Company*> companies) {
    mCompanyList.assign(companies.begin(), companies.end());
    mNextCompany = 0;
    mSelectedCompany = mCompanyList.empty() ? nullptr : mCompanyList[mNextCompany++];
}

// Without a host the company is placed at once and the next one is selected. With one this only
// sends a request, one at a time, and true means the state now awaits the answer for this company;
// the selection moves on when hostPlaced hears of it.
bool VCGame::placeCompany(int32_t x, int32_t y) {
    QLZState* s = state();
    if (!s || !mSelectedCompany) return false;
    if (s->placesThroughHost()) {
        if (s->placementAwaited()) return false;
        s->placeCompany(mPlayer, x, y, mSelectedCompany);
        return s->placementAwaited() == mSelectedCompany;
    }
    if (!s->placeCompany(mPlayer, x, y, mSelectedCompany)) return false;
    companyPlaced();
    return true;
}

// The building is added for the company still selected, so this must come before selectNextCompany
// changes it.
void VCGame::companyPlaced() {
    if (mCompanyLayer) mCompanyLayer->addCompany(mSelectedCompany);
    if (mBoard) mBoard->addUpdateRegion();
    selectNextCompany();
}

namespace {

// The company that a placement event's four entries name, of the seat; null for any other.
Company* placedCompany(const event::GameEvent& e, int32_t seat) {
    // Entry 0 holds the seat and entry 3 the company's id. The owner is compared as well, so an id
    // that names another seat's company is turned away.
    const auto entries = e.getPayload(0).tryAs<platform::ShortArray>();
    if (!entries || entries->length() != 4 || (*entries)[0] != seat) return nullptr;
    auto* company = dynamic_cast<Company*>(Mgr::gameObjects().getObject((*entries)[3]));
    return company && company->getOwner() == seat ? company : nullptr;
}

}  // namespace

void VCGame::hostPlaced(const event::GameEvent& e) {
    QLZState* s = state();
    Company* company = s && s->placesThroughHost() ? placedCompany(e, mPlayer) : nullptr;
    // The company must already have its node, so the event is acted on only once the placement
    // stands in the game state.
    if (!company || !company->getNode()) return;
    // The selected company, or one that the host placed for this player when its time ran
    // out: each of the list is drawn once, as it comes.
    if (company != mSelectedCompany) {
        const auto listed = std::find(mCompanyList.begin(), mCompanyList.end(), company);
        // Companies before mNextCompany have already had their turn. With mNextCompany 2, an event
        // for index 0 is ignored because 0 < 2, while one for index 3 is drawn here ahead of its
        // turn.
        if (listed == mCompanyList.end() || listed - mCompanyList.begin() < static_cast<std::ptrdiff_t>(mNextCompany)) return;
        if (mCompanyLayer) mCompanyLayer->addCompany(company);
        if (mBoard) mBoard->addUpdateRegion();
        return;
    }
    // Companies drawn ahead of their turn have a node by now, so the loop below steps over them
    // and the player is not asked to place them again.
    companyPlaced();
    while (mSelectedCompany && mSelectedCompany->getNode()) selectNextCompany();
}

void VCGame::hostRefused(const event::GameEvent& e) {
    QLZState* s = state();
    Company* company = s && s->placesThroughHost() ? placedCompany(e, mPlayer) : nullptr;
    // The selection is left as it is, so the player can try another square with the same company.
    if (company && company == mSelectedCompany && mDialogMgr)
        mDialogMgr->displayMessageBoxOK(receiver(), util::StrMgr::get(id::StringID::CANT_PLACE_COMPANY).value_or(""));
}

void VCGame::selectNextCompany() {
    if (mNextCompany < mCompanyList.size()) {
        mSelectedCompany = mCompanyList[mNextCompany++];
        setCurrentMFD(BUILD_INFO);
    } else {
        // Cleared before the event goes out: PLACEMENT_COMPLETE comes back to
        // placeRemainingCompanies, which would otherwise go on with the last company.
        mSelectedCompany = nullptr;
        // The receiver is this machine: every seat, the sixth one too, announces its own end.
        auto e = event::GameEvent::create(QLZRules::PLACEMENT_COMPLETE);
        e->addReceiver(event::VRKEventConstants::INTERNAL);
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(e);
        e->destroy();
    }
}

// ---- Saved game --------------------------------------------------------------------------------

namespace {

// The fewest bytes a headline record takes: its fixed fields and two null strings.
constexpr int64_t MIN_HEADLINE_BYTES = 1 + 4 + 4 + 1 + 1 + 1 + 1 + 2 + 2 + 4 + 4 + 4;

void writeHeadlines(io::VRKDataOutputStream& out, const std::vector<std::shared_ptr<Headline>>& list) {
    // Counts only the entries that are written below. A count that included null entries would
    // make the reader take the bytes that follow for headlines.
    out.writeInt(static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](const auto& h) { return h != nullptr; })));
    for (const auto& h : list) {
        if (h) h->write(out);
    }
}

// Throws on the first record that is cut short or out of range, so a list that comes back is
// complete. Only the target corporation may be -1, meaning none.
std::vector<std::shared_ptr<Headline>> readHeadlines(io::VRKDataInputStream& in, const char* what) {
    const int32_t n = in.readInt();
    // The bytes are computed in 64 bits, so a large count cannot overflow. At 29 bytes for the
    // shortest record, a count of 10 needs at least 290 bytes.
    in.checkCount(n, n * MIN_HEADLINE_BYTES, what);
    std::vector<std::shared_ptr<Headline>> list;
    for (int32_t i = 0; i < n; ++i) {
        auto h = std::make_shared<Headline>();
        h->read(in);
        if (in.hasFailed()) throw platform::IOException(std::string(what) + " cut short");
        if (h->mEventId < 0 || h->mEventId > VCGame::LAST_HEADLINE_KIND) {
            throw platform::IOException("headline kind " + std::to_string(h->mEventId));
        }
        if (h->mSrcCorpIdx < 0 || h->mSrcCorpIdx > VCGame::LAST_CORP_INDEX || h->mDestCorpIdx < -1 ||
            h->mDestCorpIdx > VCGame::LAST_CORP_INDEX) {
            throw platform::IOException("headline corporation " + std::to_string(h->mSrcCorpIdx) + "/" +
                                        std::to_string(h->mDestCorpIdx));
        }
        list.push_back(std::move(h));
    }
    return list;
}

}  // namespace

// The share as read, before it is installed: its buildings still name their companies by
// id, its undo entries name buildings by widget ID.
struct VCGame::Share {
    // All of this is read before the screen is touched. headlines becomes the ticker's list and
    // pending the list for the next turn. An undo entry without a string matches no building and
    // is passed over in installShare.
    gui::CompanyLayer::SavedBuildings buildings;
    int32_t newCompanyCount = 0;
    std::vector<util::VRKPoint> sites;
    std::vector<int32_t> usedExecs;
    std::vector<std::optional<std::string>> undo;
    std::vector<std::shared_ptr<Headline>> headlines, pending;
    std::shared_ptr<OrderSet> orders;
};

// Writes the company layer and then the round's lists, the order in which readShare takes them
// back. On failure the stream is marked, so the caller sees that the record cannot be used.
bool VCGame::saveGameState(io::VRKDataOutputStream& out) {
    // A save between layers ends on the corporate layer: switched first, so that the
    // buildings are written where the loaded game shows them and writes them again.
    if (mLayer == LAYER_BETWEEN) switchLayer(LAYER_CORP);
    try {
        auto layer = std::dynamic_pointer_cast<gui::CompanyLayer>(getComponent("COMPANY LAYER"));
        if (!layer) throw platform::NullPointerException("no company layer");
        layer->saveGameState(out);
        std::vector<std::string> undo;
        for (const auto& b : mUndoBuildings) {
            // Buildings are saved by widget ID because the loaded game makes new ones;
            // installShare looks the IDs up among those. A building without an ID could not be
            // found again and is left out.
            if (b && b->getID()) undo.push_back(*b->getID());
        }
        std::shared_ptr<OrderSet> set = getOrderSet();
        // No ticker built yet: no headlines.
        writeRound(out, mNewCompanyCount, mNewCompanies, mUsedExecs, undo,
                   mHeadlines.value_or(std::vector<std::shared_ptr<Headline>>{}), mHeadlineVector,
                   mCurrentMFD && mCurrentMFD->getID() ? *mCurrentMFD->getID() : std::string("null"), set.get());
        if (out.hasFailed()) throw platform::IOException("the stream failed");
    } catch (const std::exception& ex) {
        out.markFailed();
        util::Debug::out(CNAME, std::string("saveGameState() ") + ex.what(), 0);
        return false;
    }
    for (const char* id : {"BOARD", "COMPANY LAYER"}) {
        if (auto c = getComponent(id)) c->setVisible(true);
    }
    return true;
}

// Writes the same record for a game that has no round behind it, from a temporary company layer
// and empty lists, so loadGameState reads it like any other.
bool VCGame::saveNewGameState(io::VRKDataOutputStream& out) {
    try {
        QLZState* s = QLZState::current();
        // The company layer as the placement leaves it: a building for each company that
        // stands on the board.
        auto layer = std::make_shared<gui::CompanyLayer>();
        layer->init();
        layer->setValue(LAYER_CORP);
        if (const Market* market = s ? s->getMarket() : nullptr) {
            for (Company* company : s->getAllCompanies()) {
                const Tile* tile = company ? market->getTile(company->getX(), company->getY()) : nullptr;
                // The square must name this very company; one that is not on the board has
                // coordinates too, but no tile that points back to it.
                if (tile && tile->getCompany() == company) layer->addCompany(company);
            }
        }
        layer->saveGameState(out);
        layer->clearBuildings();
        std::shared_ptr<OrderSet> set = s ? s->getOrderSet(localPlayer()) : nullptr;
        writeRound(out, 0, {}, {}, {}, {}, {}, "null", set.get());
        if (out.hasFailed()) throw platform::IOException("the stream failed");
        return true;
    } catch (const std::exception& ex) {
        out.markFailed();
        util::Debug::out(CNAME, std::string("saveGameState() ") + ex.what(), 0);
        return false;
    }
}

// Fixes the order of the round's record, which readShare must match field by field. Each list is
// preceded by its count: a site takes two ints, an executive one.
void VCGame::writeRound(io::VRKDataOutputStream& out, int32_t newCompanyCount, const std::vector<util::VRKPoint>& sites,
                        const std::vector<int32_t>& usedExecs, const std::vector<std::string>& undo,
                        const std::vector<std::shared_ptr<Headline>>& headlines,
                        const std::vector<std::shared_ptr<Headline>>& pending, const std::string& panel,
                        OrderSet* orders) {
    out.writeInt(newCompanyCount);
    out.writeInt(static_cast<int32_t>(sites.size()));
    for (const util::VRKPoint& p : sites) {
        out.writeInt(p.x);
        out.writeInt(p.y);
    }
    out.writeInt(static_cast<int32_t>(usedExecs.size()));
    for (int32_t id : usedExecs) out.writeInt(id);
    out.writeInt(static_cast<int32_t>(undo.size()));
    for (const std::string& id : undo) out.writeUTF(id);
    writeHeadlines(out, headlines);
    writeHeadlines(out, pending);
    // Written although the reader discards it; leaving it out would shift everything after it.
    // Without an order set an empty one is written, so the record keeps its shape.
    out.writeUTF(panel);
    (orders ? *orders : OrderSet()).write(out);
}

// Parses the record without changing the screen or looking anything up in the game. On any failure
// the stream is marked and null is returned, so a half-read share does not get out.
std::shared_ptr<const VCGame::Share> VCGame::readShare(io::VRKDataInputStream& in) {
    auto share = std::make_shared<Share>();
    try {
        std::optional<gui::CompanyLayer::SavedBuildings> buildings = gui::CompanyLayer::readSavedBuildings(in);
        if (!buildings) throw platform::IOException("the company layer did not read");
        share->buildings = std::move(*buildings);
        share->newCompanyCount = in.readInt();
        if (share->newCompanyCount < 0 || share->newCompanyCount > MAX_SAVED_SITES) {
            throw platform::IOException("new-company count " + std::to_string(share->newCompanyCount));
        }
        const int32_t nSites = in.readInt();
        // Checks the count against the least size of its entries before the loop starts: 3 sites
        // need 24 bytes. The executives below take 4 bytes each, and a string at least the 2 of
        // its length.
        in.checkCount(nSites, int64_t{nSites} * 8, "new-company positions");
        if (nSites > MAX_SAVED_SITES) throw platform::IOException(std::to_string(nSites) + " new-company positions");
        for (int32_t i = 0; i < nSites; ++i) {
            const int32_t x = in.readInt();
            const int32_t y = in.readInt();
            share->sites.emplace_back(x, y);
        }
        const int32_t nExecs = in.readInt();
        in.checkCount(nExecs, int64_t{nExecs} * 4, "used executives");
        for (int32_t i = 0; i < nExecs; ++i) share->usedExecs.push_back(in.readInt());
        const int32_t nUndo = in.readInt();
        in.checkCount(nUndo, int64_t{nUndo} * 2, "undo buildings");
        // An undo building is one of the buildings saved just before, so there cannot be more of
        // them than buildings.
        if (static_cast<size_t>(nUndo) > share->buildings.size()) {
            throw platform::IOException(std::to_string(nUndo) + " undo buildings of " +
                                        std::to_string(share->buildings.size()));
        }
        for (int32_t i = 0; i < nUndo; ++i) share->undo.push_back(in.readUTF());
        share->headlines = readHeadlines(in, "ticker headlines");
        share->pending = readHeadlines(in, "pending headlines");
        in.readUTF();  // the panel shown: the building panel is reopened whatever it was
        share->orders = std::make_shared<OrderSet>();
        share->orders->read(in);
        if (in.hasFailed()) throw platform::IOException("cut short");
    } catch (const std::exception& ex) {
        in.markFailed();
        util::Debug::out(CNAME, std::string("loadGameState() ") + ex.what(), 0);
        return nullptr;
    }
    return share;
}

// Reads and installs in one step for a caller that already has the game's objects in place. The
// methods on blocks further down split the same work, so a saved game can be checked before the
// running one is given up.
bool VCGame::loadGameState(io::VRKDataInputStream& in) {
    const std::shared_ptr<const Share> share = readShare(in);
    if (!share) return false;
    if (!installShare(*share)) {
        in.markFailed();
        return false;
    }
    return true;
}

// Puts a share into the screen. What can turn it down, the company layer and the buildings'
// companies, is tried before a member changes, so false leaves the screen as it was. Companies are
// looked up in the game's registry, so the loaded world must already be in place. A failure in the
// later redrawing is only logged.
bool VCGame::installShare(const Share& share) {
    auto layer = std::dynamic_pointer_cast<gui::CompanyLayer>(getComponent("COMPANY LAYER"));
    std::optional<std::vector<std::shared_ptr<gui::Building>>> buildings;
    if (layer) buildings = gui::CompanyLayer::makeBuildings(share.buildings);
    if (!buildings) {
        util::Debug::out(CNAME, layer ? "loadGameState() a building names no company of the game"
                                      : "loadGameState() no company layer",
                         0);
        return false;
    }
    std::vector<std::shared_ptr<gui::Building>> undo;
    for (const std::optional<std::string>& id : share.undo) {
        // An ID naming no building adds nothing.
        const auto it = std::find_if(buildings->begin(), buildings->end(),
                                     [&](const auto& b) { return b && id && b->getID() == id; });
        if (it != buildings->end()) undo.push_back(*it);
    }
    // Read anew because the saved game may give the player another seat, and the headquarters and
    // orders button depend on it.
    mPlayer = localPlayer();
    mCompanyLayer = layer;
    mCompanyLayer->installBuildings(*buildings);
    mNewCompanyCount = share.newCompanyCount;
    mNewCompanies = share.sites;
    mUsedExecs = share.usedExecs;
    mUndoBuildings = std::move(undo);
    mHeadlines = share.headlines;
    mHeadlineVector = share.pending;
    if (mCurrentMFD) VContainer::sendVisible(*mCurrentMFD, this, false);
    // The orders' objects are the world's from now on.
    mOrderSet = share.orders;
    mOrderSet->restoreParamLinks();
    // What an order took in the game before must not be given back to the loaded one.
    mTakings.clear();
    try {
        rebuildAfterLoad();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("loadGameState() ") + ex.what(), 0);
    }
    return true;
}

// ---- GameScreenBlock -----------------------------------------------------------------------------

bool VCGame::checkGameState(const std::vector<uint8_t>& block) {
    // Keeps the parsed share until takeGameState installs it or dropGameState discards it; a block
    // that does not parse leaves none pending.
    mPendingShare = checkShare(block);
    return mPendingShare != nullptr;
}

std::shared_ptr<const VCGame::Share> VCGame::checkShare(const std::vector<uint8_t>& block) {
    io::UnsyncByteArrayInputStream source(block);
    io::VRKDataInputStream in(source);
    std::shared_ptr<const Share> share = readShare(in);
    // A block must hold exactly one record, so bytes left over mean it is something else.
    // loadGameState has no such test, since its stream may go on with other data.
    if (share && in.remaining() != 0) {
        util::Debug::out(CNAME, "loadGameState() " + std::to_string(in.remaining()) + " bytes after the record", 0);
        return nullptr;
    }
    return share;
}

bool VCGame::isShare(const std::vector<uint8_t>& block) { return checkShare(block) != nullptr; }

// Looks in the world it is given, which need not be the running one, so a misfit shows before
// anything is replaced. False without a pending share, so checkGameState has to come first. A
// building with company id -1 names none and passes.
bool VCGame::fitsWorld(const GameObjMgr& world) const {
    if (!mPendingShare) return false;
    try {
        for (const auto& record : mPendingShare->buildings) {
            const int32_t id = record ? gui::Building::companyIdOf(*record) : -1;
            if (id != -1 && !world.getObjectAs<Company>(id)) {
                throw platform::IOException("a building names company " + std::to_string(id) + ", which the game lacks");
            }
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("loadGameState() ") + ex.what(), 0);
        return false;
    }
    return true;
}

// Drops everything here that refers to objects of the game about to go: selection, executive
// button, company list, undo buildings, orders with their takings, and the layer's buildings. Must
// run while those objects still exist, because setCompanyAndExec reads the corporation of the old
// selection.
void VCGame::releaseWorld() {
    setExec(nullptr);
    setCompanyAndExec(nullptr, false);
    mSelectedCompany = nullptr;
    mSelectedBuilding.reset();
    mSelectedBoardTile.reset();
    mExecMakingOrder = nullptr;
    mCompanyList.clear();
    mNextCompany = 0;
    mUndoBuildings.clear();
    mOrderSet.reset();
    mTakings.clear();
    if (auto layer = std::dynamic_pointer_cast<gui::CompanyLayer>(getComponent("COMPANY LAYER"))) layer->clearBuildings();
}

void VCGame::takeGameState() {
    // Moved out, so that one checked block is installed at most once, whether this succeeds or
    // not.
    const std::shared_ptr<const Share> share = std::move(mPendingShare);
    mPendingShare.reset();
    if (!share || !installShare(*share)) util::Debug::out(CNAME, "takeGameState() nothing was taken", 0);
}

void VCGame::dropGameState() { mPendingShare.reset(); }

// The next full showing then keeps the loaded selection and enables submission instead of starting
// a new game. resetForNewGame clears the flag, so it has to be called before this.
void VCGame::markLoadedGame() { mSaveGame = true; }

// Builds again what the record does not hold. The board comes first, since the patent marks and
// the highlighted radius need it; the selection comes before the panel that shows it.
void VCGame::rebuildAfterLoad() {
    mBoard = std::dynamic_pointer_cast<gui::Board>(getComponent("BOARD"));
    if (mBoard) {
        mBoard->initTiles();
        mBoard->setTileMode(0);
        gui::Building::setBoard(mBoard.get());
        markPatents();
    }
    updateMarquee();
    setEvidenceList();
    mSelectedBuilding = mCompanyLayer ? mCompanyLayer->getCEOBuilding(mPlayer) : nullptr;
    setCompanyAndExec(mSelectedBuilding, true);
    setCurrentMFD(BUILD_INFO);
    // Nothing of the game before stays on the help line (its placement's instruction).
    showOnHelpLine("");
    mAllowLoadSave = true;
    switchLayer(LAYER_CORP);
    if (auto editor = std::dynamic_pointer_cast<SingleOrder>(getComponent("SINGLE ORDER"))) {
        // forwardToEditor finds the editor in mChildren, so the entry is renewed along with the
        // reset.
        mChildren["SINGLE ORDER"] = editor;
        editor->reset();
    }
    refreshProspects();
    for (const char* id : {"BOARD", "COMPANY LAYER"}) {
        if (auto c = getComponent(id)) c->setVisible(true);
    }
    sendToSelf("DIPLOMACY", UIEvent::TURN_BLINK_OFF, 0);
    if (mLayer == LAYER_BETWEEN) switchLayer(LAYER_CORP);
}

// Marks the squares of patent orders that are still to be carried out, taken from the "tiles"
// parameter of the loaded orders. Needs mBoard, which the caller tests; positions for which the
// board has no tile are passed over.
void VCGame::markPatents() {
    for (int32_t i = 0; mOrderSet && i < mOrderSet->getNumOrders(); ++i) {
        std::shared_ptr<Order> order = mOrderSet->getOrderAt(i);
        if (!order || order->mOrderNum != OrderConstants::ESTABLISH_PATENT || !order->mParams) continue;
        const auto tiles = order->mParams->getWithKey(platform::Value("tiles")).tryAs<platform::Vector>();
        if (!tiles) continue;
        for (const platform::Value& v : tiles->items()) {
            if (const auto p = v.tryAs<util::VRKPoint>()) {
                if (auto tile = mBoard->getTile(p->x, p->y)) tile->setWillBePatented(true);
            }
        }
    }
}

// ---- Ticker ------------------------------------------------------------------------------------

void VCGame::sortAndFilterHeadlines() {
    // Turns the pending headlines into the ticker's list and leaves the pending list empty for the
    // next turn. With nothing pending, a single NO_NEWS entry takes their place.
    const int32_t me = localPlayer();
    std::vector<std::shared_ptr<Headline>>& v = mHeadlineVector;
    if (v.empty()) {
        v.push_back(std::make_shared<Headline>(Headline::NO_NEWS));
    } else {
        try {
            // Each death, from the last to the first, drops one promotion: the deaths are
            // taken first, so a removal that shifts the list cannot bring one round twice.
            std::vector<int32_t> deaths;
            for (auto it = v.rbegin(); it != v.rend(); ++it) {
                if (*it && (*it)->mEventId == Headline::EXEC_DEAD) deaths.push_back((*it)->mSrcCorpIdx);
            }
            for (int32_t corp : deaths) {
                // Takes out one promotion for each death in the same corporation: one death and
                // two promotions there leave the earlier promotion.
                removeLast(v, [corp](const std::shared_ptr<Headline>& h) {
                    return h && h->mEventId == Headline::EXEC_PROMOTED && h->mSrcCorpIdx == corp;
                });
            }
        } catch (const std::exception& ex) {
            util::Debug::out(CNAME, std::string("sortAndFilterHeadlines()") + ex.what(), 0);
        }
    }
    // The sort key: the local corporation first after the outside forces (highest first),
    // then the others by index; equal keys keep their order.
    const auto key = [me](const std::shared_ptr<Headline>& h) {
        // With the local corporation 2, the sources 0, 2, 9, 8, 1 get the keys 0, -1, -9, -8, 1
        // and come out as 9, 8, 2, 0, 1. A null entry counts as corporation 0.
        const int32_t idx = h ? h->mSrcCorpIdx : 0;
        if (idx == me) return -1;
        return idx >= 8 ? -idx : idx;
    };
    std::vector<std::shared_ptr<Headline>> sorted = std::move(v);
    v.clear();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    mHeadlines = std::move(sorted);
}

// Throws for a seat without a corporation, so updateMarquee tests getCorp before it asks.
std::string VCGame::createStockTicker(int32_t corpIndex) const {
    QLZState* s = state();
    Corporation* corp = s ? s->getCorp(corpIndex) : nullptr;
    if (!corp) throw platform::NullPointerException("no corporation " + std::to_string(corpIndex));
    return "[" + corp->getTicker() + " " + std::to_string(corp->getStockPrice()) + "]";
}

// The seats on the ticker, in ascending order, without players who are out of the game. In
// scenario 2 seat 5 is left out as well, so with six players in the game the result is 0 to 4.
std::vector<int32_t> VCGame::quotedPlayers() {
    std::vector<int32_t> quoted;
    const PlayerMgr* players = Mgr::getPlayerMgr();
    if (!players) return quoted;
    const bool sweepUp = scenario() == 2;
    for (int32_t i = 0; i < players->getNumPlayers() && i < 6; ++i) {
        if (players->isStillInGame(i) && !(i == 5 && sweepUp)) quoted.push_back(i);
    }
    return quoted;
}

// Builds the ticker's texts anew from the round number, the stock prices and mHeadlines, with the
// marquee stopped meanwhile. The marquee is looked up in the tree and not in the bound children,
// because a load can call this before the first showing.
void VCGame::updateMarquee() {
    mMarquee = std::dynamic_pointer_cast<gui::QLZMarquee>(getComponent("MARQUEE"));
    if (!mMarquee) return;
    mMarquee->stop();
    const auto label = [](const std::string& id, const std::string& text, int32_t colour) {
        auto t = std::make_shared<gui::VStaticText>();
        t->init();
        t->setID(id);
        t->setText(text);
        t->setTextColor(id::GameColor::get(colour));
        // Measured after the text is set, since the label is made just 2 pixels wider than its
        // text.
        t->updateStringWidth();
        t->setSize(t->getStringWidth() + 2, 20);
        return t;
    };
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const int32_t round = phases ? phases->getCurrentRound() : 0;
    mMarquee->setRoundText(
        label("ROUND", util::StrMgr::get(id::StringID::ROUND, std::to_string(round)).value_or(""), id::GameColorID::WHITE));

    QLZState* s = state();
    for (int32_t i : quotedPlayers()) {
        if (s && s->getCorp(i)) {
            mMarquee->addStockText(label("STOCK" + std::to_string(i), createStockTicker(i), s->getSkin(i)));
        }
    }
    // Unset until the first headlines of a game are sorted or loaded; the ticker then shows the
    // round and the prices alone.
    if (mHeadlines) {
        for (size_t i = 0; i < mHeadlines->size(); ++i) {
            const auto& h = (*mHeadlines)[i];
            if (!h) continue;
            auto t = std::make_shared<gui::VTextComponent>();
            t->init();
            t->setTextColor(id::GameColor::get(id::GameColorID::WHITE));
            t->setID("HEADLINE" + std::to_string(i));
            const std::string text = h->titleToString(Headline::HEADLINE_FULL_HTML);
            t->setText(text);
            t->setStyle(gui::VTextComponent::NO_BACKGROUND);
            t->setStyle(gui::VTextComponent::HTML_NO_WRAP);
            t->setSize(t->stringWidth(text) + 2, 20);
            mMarquee->addHeadlineText(t);
        }
    }
    mMarquee->start();
}

}  // namespace vrk::ge::screens
