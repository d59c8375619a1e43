/*
 * Runs a pre-game waiting room whose content follows incoming events. Showing it registers for
 * chat and fetches the session manager, which both role tests read, so isHost and isController
 * give false before the first show. Events from the parent rewrite the player list, and the number
 * of names written decides whether START is enabled. Events from child widgets send chat or leave
 * for another screen; leaving by CANCEL or START also changes the session and sends events.
 */
#include "vrk/ge/screens/VCLimbo.h"

#include <exception>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/RoomSkins.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCLimbo);

using event::GameEvent;
using event::SystemEvent;
using event::UIEvent;

namespace {

constexpr const char* EXECUTIVE_SETUP = "EXECUTIVE SETUP";

}  // namespace

bool VCLimbo::isHost() const { return mSessionMgr && mSessionMgr->isCreator(); }

// The setting counts only above 0: 1 makes a machine that is not the host a controller, 0 does
// not. A null session gives false on both sides of the test.
bool VCLimbo::isController() const { return isHost() || (mSessionMgr && mSessionMgr->getParameterInt("server") > 0); }

void VCLimbo::doVisibleSetup() {
    VContainer::doVisibleSetup();
    if (event::EventMgr* events = Mgr::getEventMgr()) events->addChatEventProcessor(this);
    mSessionMgr = Mgr::getSessionMgr();
    if (isHost()) {
        const int32_t skin = mSessionMgr->getSkinPreferences()[0];
        if (auto* state = dynamic_cast<QLZState*>(Mgr::getGameState())) {
            state->setMySkin(skin);
            state->setSkinTaken(skin);
        }
        setPlayersColor(skin);
    }
    if (isController()) {
        // Disabling comes before showing, so START does not appear enabled ahead of a player
        // count. A machine that is no controller gets neither event.
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_ON, VISIBLE);
    }
}

// Undoes the chat registration before the container's own cleanup, the reverse of the set-up
// order. mSessionMgr is kept, because the CANCEL branch still reads it after leaveFor.
void VCLimbo::doVisibleCleanup() {
    if (event::EventMgr* events = Mgr::getEventMgr()) events->removeChatEventProcessor(this);
    VContainer::doVisibleCleanup();
}

void VCLimbo::setPlayersColor(int32_t skin) {
    auto players = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("PLAYERS"));
    if (!players) return;
    // A skin number doubles as a colour ID, but only from 0 to PLAYER_SKINS - 1; -1 or
    // PLAYER_SKINS itself falls back to SHELL_TEXT.
    const bool playerSkin = skin >= 0 && skin < RoomSkins::PLAYER_SKINS;
    players->setTextColor(id::GameColor::get(playerSkin ? skin : id::GameColorID::SHELL_TEXT));
    players->addUpdateRegion();
}

bool VCLimbo::processEventFromParent(event::VRKEvent& e) {
    // The container handles the event even while this room is hidden, and its result is dropped:
    // the return value tells only what the code below did.
    VContainer::processEventFromParent(e);
    if (!getAttribute(VISIBLE)) return false;
    if (auto* game = dynamic_cast<GameEvent*>(&e)) {
        switch (game->getID()) {
            case GameEvent::GAME_STARTED:
                ShellScreens::switchTo(*this, EXECUTIVE_SETUP);
                return true;
            case QLZRules::GET_SKIN:
                if (!isHost()) return true;
                if (RoomSkins::book(*game)) return true;
                VRK_DEBUG(CNAME, 0, "Exception in VCLimbo: GET_SKIN:  No skins left!");
                return false;
            case QLZRules::SET_SKIN:
                setPlayersColor(game->getPayloadInt());
                return false;
            default:
                return false;
        }
    }
    auto* system = dynamic_cast<SystemEvent*>(&e);
    if (!system) return false;
    switch (system->getID()) {
        case SystemEvent::CLIENT_CONNECT:
        case SystemEvent::CLIENT_RECONNECT:
        case SystemEvent::CLIENT_DISCONNECT: {
            // The list is rebuilt whole for arrivals and departures alike, so no single entry has
            // to be found or removed. With 2 names START is enabled; when one of them leaves, the
            // count is 1 and it is disabled again.
            const int32_t players = fillPlayerList();
            if (isController()) sendEventToChild("START", players >= 2 ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
            return true;
        }
        case SystemEvent::GAME_CANCELLED: {
            const gui::ResourceMgr* resources = Mgr::getResourceMgr();
            auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
            auto box = std::make_shared<gui::VMessageBox>();
            if (!dialogs || !box->init(CANCELLED_BOX)) {
                VRK_DEBUG(CNAME, 0, "processEventFromParent(): no box for the cancelled game");
                return true;
            }
            box->setTitle(util::StrMgr::get(id::StringID::TITLE_PLAYER_DISCONNECTED));
            // displayDialog is given only the ID, not the box, so the box must be added first.
            dialogs->add(box);
            dialogs->displayDialog(std::static_pointer_cast<gui::VContainer>(self()), CANCELLED_BOX, CANCELLED_TEXT);
            return true;
        }
        default:
            return false;
    }
}

bool VCLimbo::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    const std::string id = source ? source->getID().value_or("") : "";
    if (ui->getID() == UIEvent::COMPONENT_ACTIVATE && id == "CHAT ENTRY") {
        sendChat();
        return false;
    }
    if (!ShellScreens::selectedChild(*this, e)) return false;
    if (id == "CANCEL") {
        leaveFor(ShellScreens::MAIN);
        if (mSessionMgr) mSessionMgr->putParameter(isHost() ? "server" : "client", int32_t{0});
        auto quit = SystemEvent::create(SystemEvent::CLIENT_QUIT, mSessionMgr ? mSessionMgr->getMyUniversalName() : "");
        // Marked for broadcast before it is dispatched, and destroyed only after that, also when
        // there is no event manager to take it.
        quit->setBroadcast();
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processSystemEvent(quit);
        quit->destroy();
    } else if (id == "START") {
        if (mSessionMgr) mSessionMgr->setGameStarted(true);
        leaveFor(EXECUTIVE_SETUP);
        ShellScreens::sendGameEvent(GameEvent::CREATE_GAME);
        ShellScreens::sendGameEvent(GameEvent::START_GAME);
    } else if (id.starts_with(std::string(CANCELLED_BOX) + ":OK")) {
        // Reached by the OK button, whose ID begins with the box's own: "GAME CANCELLED:OK", with
        // or without more text after it.
        leaveFor(ShellScreens::MAIN);
    }
    return false;
}

void VCLimbo::leaveFor(const char* screen) { ShellScreens::switchTo(*this, screen); }

int32_t VCLimbo::fillPlayerList() {
    auto players = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("PLAYERS"));
    if (!players) {
        VRK_DEBUG(CNAME, 0, "couldn't find PLAYERS");
        return 0;
    }
    players->clearText();
    int32_t count = 0;
    if (SessionMgr* session = Mgr::getSessionMgr()) {
        try {
            // Held over the whole loop, so that the table cannot shrink between size() and
            // elementAt(). Being recursive, the lock may already be held by the calling thread.
            std::lock_guard<std::recursive_mutex> tables(session->getClientTableLock());
            const util::HashVector& clients = *session->getClientTable();
            for (int32_t i = 0; i < clients.size(); ++i) {
                const auto client = clients.elementAt(i).tryAs<net::ClientDescriptor>();
                // An entry of another type ends the loop through the catch below, but the names
                // already written stay and are counted: if the second of three entries is bad, the
                // result is 1.
                if (!client) throw platform::ClassCastException("not a ClientDescriptor");
                players->appendText(ContainerZero::displayName(client->getName().value_or("<unnamed>")));
                ++count;
            }
        } catch (const std::exception& ex) {
            VRK_DEBUG(CNAME, 0, "fillPlayerList(): " + platform::describe(ex));
        }
    }
    // Outside the try, so a list cut short by an exception is redrawn too.
    players->addUpdateRegion();
    return count;
}

void VCLimbo::sendChat() {
    auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"));
    const std::string text = entry ? entry->getText().value_or("") : "";
    // A missing entry widget yields an empty text as well, so entry is not null past this line.
    if (text.empty()) return;
    ChatLine::sendLine(text, std::nullopt);
    entry->setText(std::string());
}

bool VCLimbo::processChatEvent(const std::shared_ptr<event::ChatEvent>& e) {
    try {
        // The event manager's chat dispatch holds no graphics lock.
        auto lock = lockTree();
        auto chat = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT"));
        // Thrown to reach the catch below, so that a missing widget or a null event is logged and
        // answered with false like other failures. It also guards the dereference of e.
        if (!chat || !e) throw platform::IllegalStateException("no CHAT");
        chat->appendText(ChatLine::text(*e));
        return true;
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "processChatEvent(): " + platform::describe(ex));
        return false;
    }
}

}  // namespace vrk::ge::screens
