/*
 * Turns a click on a menu button into one deferred piece of work: wipe the previous game, then
 * open the chosen target. processEventFromChild maps the button's ID to a Selection, stores it in
 * mPending and registers with the clock; animate then hands it to run, which sets the session's
 * role where needed, calls resetGameStuff and ends in act. mPending carries the selection between
 * the two threads under its own mutex and stays set until run has returned, so a second click
 * meanwhile is refused. Without a clock, run is called directly.
 */
#include "vrk/ge/screens/VCMainScreen.h"

#include <array>
#include <exception>
#include <memory>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCMainScreen);

using gui::VComponent;

namespace {

// Runs f as one step of the reset: a failure is logged and ends only this step.
template <class F>
void step(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        VRK_DEBUG(VCMainScreen::CNAME, 0, std::string("resetGameStuff() ") + what + ": " + platform::describe(e));
    }
}

}  // namespace

VCMainScreen::~VCMainScreen() {
    // The clock was given this object's raw address, so that must be withdrawn before the object
    // goes.
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
}

// IDs are compared whole or by their ending, and case matters. "NET CREATE" fails the exact rows
// and the "JOIN" ending, then matches "CREATE" and gives HOST with the target "MULTIPLAYER".
VCMainScreen::Selection VCMainScreen::selectionOf(std::string_view id) {
    enum class Match { EXACT, SUFFIX };
    struct Row {
        Match match;
        const char* id;
        Action action;
        const char* target;
    };
    // In this order; the first match wins.
    static constexpr std::array<Row, 10> TABLE{{
        {Match::EXACT, "SCENARIO", Action::SINGLE_PLAYER, "SCENARIO"},
        {Match::EXACT, "CAMPAIGN", Action::SINGLE_PLAYER, "CAMPAIGN"},
        {Match::EXACT, "LOAD GAME", Action::LOAD, "LOAD SAVE"},
        {Match::EXACT, "MULTIPLAYER", Action::NETWORK_CHOICES, ""},
        {Match::SUFFIX, "JOIN", Action::JOIN, "JOIN GAME"},
        {Match::SUFFIX, "CREATE", Action::HOST, "MULTIPLAYER"},
        {Match::SUFFIX, "M PLAYER", Action::NETWORK_CHOICES, ""},
        {Match::EXACT, "TUTORIAL", Action::DIALOG, "TUT"},
        {Match::EXACT, "OPTIONS", Action::SWITCH, "OPTIONS"},
        {Match::EXACT, "CREDITS", Action::SWITCH, "CREDITS"},
    }};
    for (const Row& row : TABLE) {
        const bool matches = row.match == Match::EXACT ? id == row.id : id.ends_with(row.id);
        if (matches) return Selection{row.action, row.target};
    }
    // An unknown ID still gives a Selection, with action NONE, so run clears the old game and the
    // menu stays.
    return Selection{};
}

void VCMainScreen::setVisible(bool visible) {
    VContainer::setVisible(visible);
    try {
        if (auto root = std::dynamic_pointer_cast<ContainerZero>(getParent())) root->clearSquares();
    } catch (const std::exception&) {
        // The overlays stay as they are; the menu shows or hides all the same.
    }
}

bool VCMainScreen::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    const VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    // Taken before the pending check, so the program can be ended while another selection waits.
    if (id == "QUIT") {
        Mgr::shutdown(true);
        return false;
    }
    const Selection selection = selectionOf(id);
    ClockMgr* clock = Mgr::getClockMgr();
    {
        // Test, store and registration form one step under the lock. animate takes the same lock
        // before it reads mPending and unregisters, so a tick cannot slip in between storing and
        // registering.
        std::lock_guard<std::mutex> guard(mPendingLock);
        if (mPending) {
            VRK_DEBUG(CNAME, 1, "processEventFromChild(): " + id + " while a selection is under way; ignored");
            return false;
        }
        if (clock) {
            mPending = selection;
            // Due in the clock's next pass; permanent, so that a clock reset cannot lose it.
            clock->registerListener(this, 0, true);
        }
    }
    // Without a clock no tick runs the world: the selection runs here.
    if (!clock) run(selection);
    return false;
}

void VCMainScreen::animate(int64_t /*now*/) {
    std::optional<Selection> selection;
    {
        std::lock_guard<std::mutex> guard(mPendingLock);
        // Copied, not moved: mPending has to stay set while run works, as it is what makes
        // processEventFromChild refuse further clicks.
        selection = mPending;
        // The registration is permanent, so without this the menu would be ticked again in later
        // passes.
        if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
    }
    // Run without the lock: the mutex is not recursive, and the input thread would otherwise wait
    // in processEventFromChild for the whole reset.
    if (selection) run(*selection);
    std::lock_guard<std::mutex> guard(mPendingLock);
    mPending.reset();
}

bool VCMainScreen::isSelectionPending() const {
    std::lock_guard<std::mutex> guard(mPendingLock);
    return mPending.has_value();
}

void VCMainScreen::run(const Selection& s) {
    SessionMgr* session = Mgr::getSessionMgr();
    net::NetworkMgr* network = Mgr::getNetworkMgr();
    switch (s.action) {
        case Action::SINGLE_PLAYER:
            if (network) network->reset();
            util::Debug::reset();
            if (session) session->putParameter("single_player", true);
            break;
        case Action::JOIN:
        case Action::HOST:
            // A network game of this machine's own: nothing of an earlier one survives.
            if (network) network->reset();
            if (session) {
                session->putParameter("single_player", false);
                // HOST gives true and JOIN false, so a creator flag from an earlier game does not
                // carry over into a joined one.
                session->setIsCreator(s.action == Action::HOST);
            }
            break;
        default:
            break;
    }
    ShellScreens::clearSetUpFlags(true);
    resetGameStuff();
    // Must follow the reset: this machine's own player arrives once the server launches, and a
    // reset after that would free the skins and drop the objects of the new game.
    if (s.action == Action::HOST && session) {
        session->setGameValid(true);
        // The network manager starts the server, the LAN finder that answers the join
        // screens' searches, and this machine's own player, whose entry in the client table
        // arrives as its CLIENT_CONNECT: the room lists it then.
        session->putParameter("server", net::NetworkConstants::SERVER_LAN_LAUNCH);
    }
    act(s);
}

void VCMainScreen::act(const Selection& s) {
    // Taken only after the reset, and held for the whole switch, so that no other thread holding
    // the lock sees it half done.
    auto lock = lockTree();
    try {
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        switch (s.action) {
            case Action::NONE:
                break;
            case Action::NETWORK_CHOICES:
                showNetworkChoices();
                break;
            case Action::LOAD:
                // The load and save screen opens to load.
                if (auto screen = resources ? resources->getResource(s.target) : nullptr) screen->setState(0);
                // The state is set before the switch, so the screen is already set to load when it
                // is shown. If the resource is missing, that is skipped and the switch is tried
                // all the same.
                [[fallthrough]];
            case Action::SINGLE_PLAYER:
            case Action::JOIN:
            case Action::HOST:
            case Action::SWITCH:
                ShellScreens::switchTo(*this, s.target);
                break;
            case Action::DIALOG: {
                auto dialogs =
                    std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
                if (dialogs)
                    dialogs->displayDialog(std::static_pointer_cast<VContainer>(self()), s.target);
                else
                    VRK_DEBUG(CNAME, 0, "processEventFromChild(): no DIALOG MGR for " + s.target);
                break;
            }
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "processEventFromChild(): " + s.target + ": " + platform::describe(e));
    }
}

void VCMainScreen::showNetworkChoices() {
    for (const auto& child : getComponents()) {
        const std::string id = child->getID().value_or("");
        // The same endings as in selectionOf, so the buttons shown here are those that lead to
        // JOIN and HOST.
        if (id.ends_with("JOIN") || id.ends_with("CREATE")) {
            child->setVisible(true);
            child->addUpdateRegion();
        }
    }
}

void VCMainScreen::resetGameStuff() {
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    // Steps that need the graphics lock take it inside their own lambda and release it at the end,
    // so it is not held over from them when the game objects are reset.
    step("closing the dialogs", [&] {
        auto lock = lockTree();
        if (auto dialogs =
                std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr))
            dialogs->turnOffAllDialogs();
    });
    step("game_length", [] {
        SessionMgr* session = Mgr::getSessionMgr();
        if (!session) return;
        session->putParameter("game_length", 0);
        // The set-up screens act on the game's phases only in a valid game.
        session->setGameValid(true);
    });
    // The game screen shows nothing of the old world (its links to it let go by themselves
    // when the registry resets), and runs its once-per-game set-up again at its next show.
    step("the game screen", [&] {
        VCGame::resetForNewGame();
        auto lock = lockTree();
        // The game screen is looked up through the parent, as it stands beside the menu and not
        // inside it. Without a parent or a "GAME" container the rest of this step is skipped.
        const auto root = getParent();
        const auto game = std::dynamic_pointer_cast<VContainer>(root ? root->getComponent("GAME") : nullptr);
        if (!game) return;
        if (auto* screen = dynamic_cast<VCGame*>(game.get())) screen->setExec(nullptr);
        if (auto layer = std::dynamic_pointer_cast<gui::CompanyLayer>(game->getComponent("COMPANY LAYER")))
            layer->clearBuildings();
        if (auto bottom = std::dynamic_pointer_cast<VContainer>(game->getComponent("BOTTOM"))) {
            if (auto exec = bottom->getComponent("EXEC")) {
                exec->setViewable(nullptr);
                exec->addUpdateRegion();
            }
        }
    });
    step("the players' colours", [] {
        if (auto* state = QLZState::current()) state->freeAllSkins();
    });
    // Comes after the game screen's step, so the buildings and the executive button are emptied
    // before the objects go. If that step failed, this one runs regardless.
    step("the game objects", [] {
        if (GameObjMgr* objects = Mgr::getGameObjMgr()) objects->reset();
    });
    step("the squares", [&] {
        if (auto root = std::dynamic_pointer_cast<ContainerZero>(getParent())) root->clearSquares();
    });
}

// Eight frames are drawn, then the logo, which therefore lies on top wherever they overlap. The
// large slots stand at x 192, 60 pixels apart from y 300 to 480; the small ones at x 520, 42 apart
// from y 402 to 486, with one more at 547.
void VCMainScreen::drawPostViewable(gui::VRK2D& g) {
    for (int32_t y : LARGE_SLOT_Y) ShellScreens::drawImage(g, id::ImageID::MAIN_LARGE_SLOT, LARGE_SLOT_X, y);
    for (int32_t y : SMALL_SLOT_Y) ShellScreens::drawImage(g, id::ImageID::MAIN_SMALL_SLOT, SMALL_SLOT_X, y);
    ShellScreens::drawImage(g, id::ImageID::SHELL_MAIN_LOGO, LOGO_X, LOGO_Y);
}

}  // namespace vrk::ge::screens
