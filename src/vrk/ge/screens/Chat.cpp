/*
 * Links the panel's child widgets to chat events in both directions. Typed keys go to the entry
 * widget, whose activation comes back through processEventFromChild to sendChat and from there to
 * ChatLine::send. Received events enter through processChatEvent, which takes text and colour from
 * ChatLine and appends a line widget to the list; sending by itself adds nothing there.
 * doVisibleSetup must run before the local skin and the name slots are meaningful, since sendChat
 * and drawDefault use the skin it stores.
 */
#include "vrk/ge/screens/Chat.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "platform/KeyEvent.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(Chat);

using event::UIEvent;
using gui::VComponent;

namespace {
constexpr int32_t LINE_HEIGHT = 18;
constexpr int32_t LINE_MARGIN = 20;
constexpr int32_t SCROLL_STEP = 18;
}  // namespace

Chat::Chat() = default;

Chat::~Chat() = default;

bool Chat::init() {
    if (!VContainer::init()) return false;
    mPlayers = {};
    return true;
}

bool Chat::processEventFromParent(event::VRKEvent& e) {
    VContainer::processEventFromParent(e);
    return false;
}

bool Chat::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // By now the container has declined the event; an activation that arrives while the panel is
    // hidden sends nothing.
    if (!ui || ui->getID() != UIEvent::COMPONENT_ACTIVATE || !getAttribute(VComponent::VISIBLE)) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    if (source && source->getID() == std::optional<std::string>("CHAT ENTRY")) sendChat();
    return false;
}

// Looked up afresh on each call; null when the child is absent or not a text widget, so callers
// test the result.
std::shared_ptr<gui::VTextComponent> Chat::entry() const {
    return std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("CHAT ENTRY"));
}

void Chat::doVisibleSetup() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    mPlayer = players ? players->getMyPlayerIndex() : 0;
    mQLZState = dynamic_cast<QLZState*>(Mgr::getGameState());
    mSkinID = ChatLine::skinOf(mPlayer);
    // The skin is -1 when the seat has none, and it must not reach darkColor or the picture lookup
    // in that case.
    const bool skinned = mSkinID >= 0;

    mScroll = std::dynamic_pointer_cast<gui::VDynamicScroll>(getComponent("TEXT BOX"));
    if (auto field = entry(); field && skinned) field->setBorderColor(id::GameColor::get(id::IdIndex::darkColor(mSkinID)));
    mImageMgr = Mgr::getImageMgr();
    if (mScroll && skinned) ChatLine::skinBox(*mScroll, mSkinID, SCROLL_STEP);
    if (gui::DisplayBuffer* display = getDisplayBuffer()) {
        // The registration outlasts a showing, which is why both key handlers test VISIBLE
        // themselves.
        display->addKBListenerKeep(std::dynamic_pointer_cast<VContainer>(self()));
    }

    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        mPlayers[static_cast<size_t>(i)] =
            std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("PLAYER" + std::to_string(i)));
    }
    mNumPlayers = players ? players->getNumPlayers() : 0;
    mCount = 0;
    // p walks the seats and mCount the slots, so names are packed without gaps: with a human at
    // seat 0, an AI at 1 and a human at 2, slots 0 and 1 are filled and slot 1 carries the value
    // 2. The bound keeps mCount within the array, and without a player manager the count is 0, so
    // players is not dereferenced.
    for (int32_t p = 0; p < std::min(mNumPlayers, NUM_SLOTS); ++p) {
        const Player* player = players->getPlayer(p);
        if (!player || player->mIsAI || player->mIsDisconnected) continue;
        if (const auto& slot = mPlayers[static_cast<size_t>(mCount)]) {
            slot->setText(player->mName);
            // The colour belongs to the seat p, not to the slot the name lands in.
            const int32_t skin = ChatLine::skinOf(p);
            slot->setTextColor(id::GameColor::get(skin >= 0 ? skin : id::GameColorID::SHELL_TEXT));
            slot->setVisible(true);
            slot->setValue(p);
        }
        ++mCount;
    }
    // Slots beyond the count may still show names from an earlier showing.
    for (int32_t i = mCount; i < NUM_SLOTS; ++i) {
        if (const auto& slot = mPlayers[static_cast<size_t>(i)]) slot->setVisible(false);
    }
}

void Chat::keyTyped(const platform::KeyEvent& e) {
    if (e.isControlDown() || e.isAltDown() || !getAttribute(VComponent::VISIBLE)) return;
    if (auto field = entry()) {
        if (!field->getDrawCursor()) field->setDrawCursor(true);
        field->keyTyped(e);
    }
}

void Chat::keyReleased(const platform::KeyEvent& e) {
    if (!getAttribute(VComponent::VISIBLE)) return;
    if (auto field = entry()) field->keyReleased(e);
}

void Chat::sendChat() {
    try {
        auto field = entry();
        // The entry is emptied only after a successful send, so a refused line stays there to be
        // sent again.
        if (field && ChatLine::send(field->getText().value_or(""), mSkinID)) {
            field->setText(std::string());
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "sendChat() " + platform::describe(ex), 0);
    }
}

bool Chat::processChatEvent(const std::shared_ptr<event::ChatEvent>& e) {
    if (!e) return false;
    try {
        // Bound again here because a line can arrive before the panel was ever shown, when
        // doVisibleSetup has not yet set mScroll.
        mScroll = std::dynamic_pointer_cast<gui::VDynamicScroll>(getComponent("TEXT BOX"));
        if (!mScroll) return false;
        const std::string text = ChatLine::text(*e);
        auto line = ChatLine::makeLine(ChatLine::colorId(*e),
                                       gui::VTextComponent::NO_BACKGROUND | gui::VTextComponent::ADJUST_HEIGHT_TO_TEXT);
        // The width is the text's plus 2, capped at the list's width less the margin: in a list
        // 600 wide, a text of 100 gets 102 and one of 700 gets 580. The lower bound of 1 keeps a
        // very narrow list from giving a zero or negative width.
        const int32_t w = std::min(line->stringWidth(text) + 2, mScroll->getWidth() - LINE_MARGIN);
        line->setSize(std::max(w, 1), LINE_HEIGHT);
        line->setText(text);
        mScroll->listboxAdd(line);
        line->addUpdateRegion();
        if (!getAttribute(VComponent::VISIBLE)) {
            if (auto parent = getParent()) parent->sendEventToChild("CHAT BUTTON", UIEvent::TURN_BLINK_ON, -1);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processChatEvent() " + platform::describe(ex), 0);
    }
    return false;
}

void Chat::drawDefault(gui::VRK2D& g) {
    const int32_t x = getX(), y = getY();
    // The cached pointer is null until the first doVisibleSetup, so drawing falls back to the
    // manager itself.
    gui::ImageMgr* images = mImageMgr ? mImageMgr : Mgr::getImageMgr();
    gui::VRKImage* background =
        images && mSkinID >= 0 ? images->getImage(id::IdIndex::colorImage(id::ImageID::MFD_START, mSkinID)) : nullptr;
    if (background) {
        g.drawImage(background, x, y);
    } else {
        // Without the skin's picture the panel is still opaque: nothing under it shows through.
        g.setColor(id::GameColor::get(id::GameColorID::BLACK));
        g.fillRect(x, y, getWidth(), getHeight());
    }
    // A half-opaque black layer dims the picture; opacity goes back to 100 before the frame, which
    // would otherwise be drawn faint too.
    g.setOpacity(50);
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.fillRect(x, y, getWidth(), getHeight());
    g.setOpacity(100);
    g.setColor(id::GameColor::get(mSkinID >= 0 ? mSkinID : id::GameColorID::SHELL_TEXT));
    g.drawRect(3, y + 3, 604, 115);
}

}  // namespace vrk::ge::screens
