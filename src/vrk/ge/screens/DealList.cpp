/*
 * Builds and runs the panel that lists the local player's pending deals and contracts and starts a
 * new offer to a rival. Showing the panel runs doVisibleSetup, which resets the menu and the
 * chosen rival and then fills buttons and rows; a DIPLOMACY event repeats just the two fills.
 * Clicks pass through processEventFromChild to select, which spends them on the open menu or hands
 * them on by widget ID. Widgets carry plain indices as values, so the handlers check the range,
 * and whether the deal is still held, before they open the editor. The editor gets its data first
 * and is shown last.
 */
#include "vrk/ge/screens/DealList.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DealOffer.h"
#include "vrk/ge/screens/DealTerms.h"
#include "vrk/ge/screens/DiplomacyComponent.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DealList);

using event::UIEvent;
using gui::VComponent;
using id::GameColor;
using id::GameColorID;

namespace {

// Turns a raw pointer from the corporation's table into an owning one. A null entry gives null,
// and so does a deal that no shared_ptr owns, for which shared_from_this throws bad_weak_ptr;
// fillOfferButtons skips both alike.
std::shared_ptr<DiplomacyObject> held(DiplomacyObject* deal) {
    if (!deal) return nullptr;
    try {
        return std::dynamic_pointer_cast<DiplomacyObject>(deal->shared_from_this());
    } catch (const std::bad_weak_ptr&) {
        return nullptr;
    }
}

// The player who made the proposal in the given slot (FROM or TO), or UNSET when the deal has no
// proposal there, so callers can compare without a null check of their own.
int32_t sourceOf(const DiplomacyObject& deal, int32_t slot) {
    const std::shared_ptr<Proposal> p = deal.getProposal(slot);
    return p ? p->mSrcPlayerIdx : DealTerms::UNSET;
}

}  // namespace

DealList::DealList() = default;
DealList::~DealList() = default;

// ---- Set-up -----------------------------------------------------------------------------------------

void DealList::doVisibleSetup() {
    // The look-ups in this block can throw. The catch ends the block early, but the two fills
    // after it run in either case.
    try {
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        mGame = dynamic_cast<VCGame*>(resources ? resources->getResource("GAME").get() : nullptr);
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mSkinID = DealTerms::skinOf(mPlayer);
        mCorp = mQLZState->getCorp(mPlayer);
        mImageMgr = Mgr::getImageMgr();
        // A negative skin means the player has no usable one; the popup then keeps the picture it
        // has, because the picture is derived from the skin number.
        if (auto popup = getComponent("PLAYER POPUP"); popup && mImageMgr && mSkinID >= 0)
            popup->setViewable(mImageMgr->getImage(id::IdIndex::colorImage(id::ImageID::MFD_DEALS_PICK_RED, mSkinID)));
        // The rival's text, mSelectedPlayer and the ENABLED state of CONFIRM belong together: they
        // are reset here and below, and pickFromMenu sets the three of them after a valid pick.
        // Change one and the others must follow.
        sendEventToChild("PLAYER SELECT", UIEvent::SET_TEXT, std::string());
        closeMenu();
        mSelectedPlayer = -1;
        if (auto menu = std::dynamic_pointer_cast<gui::VMenu>(getComponent(MENU_ID))) {
            // Entries from the last showing go first, since players may have dropped out since
            // then and the loop below appends.
            menu->removeAll();
            const PlayerMgr* players = Mgr::getPlayerMgr();
            const int32_t count = players ? players->getNumPlayers() : 0;
            // Capped at NUM_PLAYERS because an entry's value later indexes mAllowMakeDeal, which
            // has that many elements.
            for (int32_t i = 0; i < count && i < NUM_PLAYERS; ++i) {
                const Player* p = players->getPlayer(i);
                if (i != mPlayer && p && !p->mIsZombie) menu->add(getPlayerTC(i, 174, 20));
            }
            menu->finish();
        }
        sendEventToChild("CONFIRM", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
        sendEventToChild("CONFIRM", UIEvent::REDRAW, -1);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "doVisibleSetup() Exception: " + platform::describe(ex), 0);
    }
    // Outside the try on purpose of order: both fills fetch the game state and the player again,
    // so they do not depend on how far the block above came.
    fillOfferButtons();
    fillContracts();
}

// The text takes the colour of the player shown, the border the dark colour of the local player;
// either falls back to white without a skin. The editor builds its target menu from these entries
// too.
std::shared_ptr<gui::VTextComponent> DealList::getPlayerTC(int32_t player, int32_t width, int32_t height) {
    auto tc = std::make_shared<gui::VTextComponent>();
    tc->init();
    tc->setSize(width, height);
    const int32_t skin = DealTerms::skinOf(player);
    tc->setTextColor(GameColor::get(skin >= 0 ? skin : GameColorID::WHITE));
    tc->setHighlightColor(GameColor::get(GameColorID::WHITE));
    tc->setBackgroundColor(GameColor::get(GameColorID::BLACK));
    const int32_t mySkin = DealTerms::skinOf(ScreenActions::myPlayerIndex());
    tc->setBorderColor(GameColor::get(mySkin >= 0 ? id::IdIndex::darkColor(mySkin) : GameColorID::WHITE));
    tc->setText(DealTerms::tickerOf(player).value_or(""));
    tc->setStyle(gui::VTextComponent::BACKGROUND_WITH_BORDER);
    tc->setStyle(gui::VTextComponent::HIGHLIGHT_ON_MOUSE_MOVE);
    tc->setStyle(gui::VTextComponent::CENTER_X);
    // The value is how a pick is recognised: pickFromMenu here and DealOffer::pickTarget read the
    // player's index back from it, not from the ticker text.
    tc->setValue(player);
    tc->setFont(DealTerms::font(id::FontID::ARIAL_BOLD_12));
    return tc;
}

// Hides the buttons, then hands them out in table order to the slots that hold a deal. With deals
// in slots 1 and 4, OFFER0 gets value 1 and OFFER1 gets value 4, and the rest stay hidden.
void DealList::fillOfferButtons() {
    // Permission starts as granted and is withdrawn per slot below. If the corporation can't be
    // read, the table stays empty, so no button shows and no rival is barred.
    mAllowMakeDeal.fill(true);
    mProposals = {};
    Corporation::DealTable table{};
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mCorp = mQLZState->getCorp(mPlayer);
        if (mCorp) table = mCorp->getProposals();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "fillOfferButtons() Exception: " + platform::describe(ex), 0);
    }
    for (int32_t i = 0; i < NUM_OFFER_BUTTONS; ++i) {
        mOfferButtons[static_cast<size_t>(i)] = std::dynamic_pointer_cast<gui::VButton>(getComponent("OFFER" + std::to_string(i)));
        // Hidden up front, so a button whose deal has gone since the last fill does not stay on
        // screen.
        if (const auto& b = mOfferButtons[static_cast<size_t>(i)]) b->setVisible(false);
    }
    int32_t k = 0;
    for (int32_t j = 0; j < NUM_PLAYERS; ++j) {
        const std::shared_ptr<DiplomacyObject> deal = held(table[static_cast<size_t>(j)]);
        if (!deal) continue;
        // Holding a shared pointer keeps the deal's address from being reused, which openOffer
        // relies on when it compares pointers.
        mProposals[static_cast<size_t>(j)] = deal;
        // One slot per player and the local player's own among them: a sixth deal has no
        // button of its own.
        if (k >= NUM_OFFER_BUTTONS) {
            util::Debug::out(CNAME, "fillOfferButtons(): no button left for the deal with player " + std::to_string(j), 0);
            continue;
        }
        if (const auto& b = mOfferButtons[static_cast<size_t>(k)]) {
            b->setMainText(deal->offerToString());
            b->setSize(0, 0);
            b->finish();
            // The value is the table slot j, not the button number k, since openOffer looks the
            // deal up in mProposals by slot.
            b->setValue(j);
            b->setTextColor(deal->getColor());
            b->setVisible(true);
        }
        ++k;
        // The other party of a deal is the slot's player: an offer or counter-offer of the
        // local player waiting there forbids a second one to that player.
        const bool waiting = deal->mAgreeValue == DiplomacyObject::INITIAL_OFFER || deal->mAgreeValue == DiplomacyObject::COUNTER;
        // If the local player's initial offer waits in slot 3, entry 3 turns false and confirm
        // refuses another offer to player 3. An offer made by the rival leaves the entry true.
        if (waiting && sourceOf(*deal, DiplomacyObject::FROM) == mPlayer) mAllowMakeDeal[static_cast<size_t>(j)] = false;
    }
}

// Rebuilds the rows from a fresh list of contracts. Row values are indices into mContracts, so
// rows and list must be replaced together.
void DealList::fillContracts() {
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mSkinID = DealTerms::skinOf(mPlayer);
        mImageMgr = Mgr::getImageMgr();
        mScroll = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("LIST"));
        // Leaves through the catch below, before mContracts is replaced.
        if (!mScroll) throw platform::NullPointerException("no LIST");
        // A DIPLOMACY event comes here while rows exist; without this they would be listed twice.
        mScroll->removeAllScrollableComponents();
        if (mSkinID >= 0) {
            const auto picture = [this](int32_t first) {
                return mImageMgr ? mImageMgr->getImage(id::IdIndex::colorImage(first, mSkinID)) : nullptr;
            };
            if (gui::VRKImage* up = picture(id::ImageID::ARROW_UP_RED)) mScroll->setPrev1Viewable(up);
            if (gui::VRKImage* down = picture(id::ImageID::ARROW_DN_RED)) mScroll->setNext1Viewable(down);
            if (gui::VRKImage* thumb = picture(id::ImageID::THUMB_RED)) mScroll->setThumb1Viewable(thumb);
            mScroll->setSlider1BorderColor(GameColor::get(id::IdIndex::darkColor(mSkinID)));
        }
        mScroll->setSlider1Increment(15);
        // A list of the panel's own, so the row indices keep their meaning when the game's list
        // changes before the next fill.
        mContracts = mQLZState->getAllContracts();
        for (size_t i = 0; i < mContracts.size(); ++i) {
            const std::shared_ptr<DiplomacyObject>& deal = mContracts[i];
            // Being either party is enough. Skipped contracts still count in i, so IDs can have
            // gaps: if contracts 0 and 2 are the player's, the rows are DC0 and DC2.
            if (!deal || (sourceOf(*deal, DiplomacyObject::FROM) != mPlayer && sourceOf(*deal, DiplomacyObject::TO) != mPlayer))
                continue;
            auto row = std::make_shared<DiplomacyComponent>(deal);
            row->init();
            row->setID("DC" + std::to_string(i));
            row->setSize(mScroll->getWidth() - 15, 15);
            row->setValue(static_cast<int32_t>(i));
            mScroll->listboxAdd(row);
        }
        mScroll->calcRanges();
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "fillContracts() stopped: " + platform::describe(ex));
    }
}

// An index outside the table answers false, as if the offer were barred.
bool DealList::allowMakeDeal(int32_t player) const {
    return player >= 0 && player < NUM_PLAYERS && mAllowMakeDeal[static_cast<size_t>(player)];
}

// ---- Events ------------------------------------------------------------------------------------------

bool DealList::processEventFromParent(event::VRKEvent& e) {
    auto* game = dynamic_cast<event::GameEvent*>(&e);
    if (game && game->getID() == QLZRules::DIPLOMACY) {
        // The chosen rival may become barred by this refresh while CONFIRM stays enabled; confirm
        // tests mAllowMakeDeal at the click for that reason.
        fillOfferButtons();
        fillContracts();
        addUpdateRegion();
    }
    return false;
}

// routeChildEvent gets two callbacks: the first maps a widget ID to its help string, with UNSET
// for IDs that have none, and the second passes a selection with the widget's value to select.
bool DealList::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    DealTerms::routeChildEvent(
        *this, e, DealTerms::UNSET,
        [](const std::string& id) {
            if (id == "CONFIRM") return id::StringID::HELP_DEAL_CHECKMARK_BOX;
            if (id == "PLAYER SELECT") return id::StringID::HELP_DEAL_OFFER_TO_BOX;
            if (platform::str::startsWith(id, "DC")) return id::StringID::HELP_DEAL_CURRENT_BOX;
            if (platform::str::startsWith(id, "OFFER")) return id::StringID::HELP_DEAL_OFFERS_BOX;
            return DealTerms::UNSET;
        },
        [this](VComponent& source, const std::string& id) { select(source, id, source.getValue()); });
    return false;
}

// While the menu is open, a click that arrives here picks an entry or just closes the menu.
// CANCEL, for example, then closes the menu and leaves the panel open.
void DealList::select(VComponent& source, const std::string& id, int32_t value) {
    try {
        // The count stays 0 or 1: openMenu is reached only past this return, and closeMenu sets it
        // back to 0.
        if (mPressedCount == 1) {
            if (platform::str::endsWith(id, MENU_ID)) pickFromMenu(source, id);
            closeMenu();
            return;
        }
        if (id == "CANCEL") {
            closeSelf();
        } else if (id == "CONFIRM") {
            confirm();
        } else if (id == "PLAYER POPUP") {
            openMenu();
        } else if (platform::str::startsWith(id, "OFFER")) {
            openOffer(value);
        } else if (platform::str::startsWith(id, "DC")) {
            openContract(value);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processEventFromChild() " + id + ": " + platform::describe(ex), 0);
    }
}

// The checks come before any change, so a bad value or the player's own index leaves the earlier
// choice and CONFIRM as they were.
void DealList::pickFromMenu(VComponent& source, const std::string& /*id*/) {
    const int32_t player = source.getValue();
    if (player < 0 || player >= NUM_PLAYERS || player == mPlayer) return;
    mSelectedPlayer = player;
    auto* entry = dynamic_cast<gui::VTextComponent*>(&source);
    sendEventToChild("PLAYER SELECT", UIEvent::SET_TEXT, entry ? entry->getText().value_or("") : std::string());
    sendEventToChild("CONFIRM", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
    addUpdateRegion();
}

void DealList::openMenu() {
    auto menu = std::dynamic_pointer_cast<gui::VMenu>(getComponent(MENU_ID));
    auto popup = getComponent("PLAYER POPUP");
    if (!menu || !popup) return;
    // Lines the menu up with the ticker box at x 550 and leaves two pixels above the popup button.
    // A popup at y 90 and a menu 60 high give y 28.
    menu->setLocalLocation(550, popup->getLocalY() - menu->getHeight() - 2);
    menu->calculateCoordinates(true);
    menu->setVisible(true);
    // Counted last, so a missing menu or popup button leaves the panel in its normal state and
    // later clicks are not swallowed.
    ++mPressedCount;
}

// Resets the count even when the menu is missing or already hidden, so it can be called at any
// time.
void DealList::closeMenu() {
    if (auto menu = getComponent(MENU_ID); menu && menu->getAttribute(VISIBLE)) menu->setVisible(false);
    mPressedCount = 0;
}

void DealList::notifySelected(bool selected) {
    // A press inside the open menu deselects the list as the menu's parent: only a
    // selection of the list itself (a click beside the menu) closes it.
    if (selected && mPressedCount != 0) closeMenu();
}

void DealList::confirm() {
    if (mSelectedPlayer < 0 || mSelectedPlayer >= NUM_PLAYERS) return;
    if (!mAllowMakeDeal[static_cast<size_t>(mSelectedPlayer)]) {
        ScreenActions::showMessage(*this, DealTerms::text(id::StringID::ALREADY_SENT_DEAL));
        return;
    }
    // Looked up before the list closes: without an editor the list stays on screen.
    auto offer = editor();
    if (!offer) return;
    closeSelf();
    // Target and mode come before the editor is shown, because its set-up branches on the mode
    // and, for a new offer, keeps the target given here.
    offer->setOfferTo(mSelectedPlayer);
    offer->setMode(DealOffer::MODE_OFFER);
    VContainer::sendVisible(*offer, this, true);
}

void DealList::openOffer(int32_t slot) {
    if (slot < 0 || slot >= NUM_PLAYERS) return;
    const std::shared_ptr<DiplomacyObject> deal = mProposals[static_cast<size_t>(slot)];
    // A deal the corporation no longer holds (answered or replaced since the last fill).
    const Corporation::DealTable now = mCorp ? mCorp->getProposals() : Corporation::DealTable{};
    // The click counts only if the slot still holds the very same object. When a newer deal has
    // taken slot 2, the pointers differ and the old button does nothing.
    if (!deal || now[static_cast<size_t>(slot)] != deal.get()) return;
    // Stages not named in the switch open the deal for viewing only.
    int32_t mode = DealOffer::MODE_LOOK;
    switch (deal->mAgreeValue) {
        case DiplomacyObject::INITIAL_OFFER: mode = DealOffer::MODE_RECEIVE; break;
        case DiplomacyObject::COUNTER:
            // The player's own counter-offer opens for editing again, a rival's opens to be
            // answered.
            mode = sourceOf(*deal, DiplomacyObject::FROM) == mPlayer ? DealOffer::MODE_COUNTER : DealOffer::MODE_RECEIVE;
            break;
        default: break;
    }
    openEditor(mode, deal);
}

void DealList::openContract(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= mContracts.size() || !mQLZState) return;
    const std::shared_ptr<DiplomacyObject> contract = mContracts[static_cast<size_t>(index)];
    // Searched by identity and not by index, so a contract that has moved within the game's list
    // still opens.
    bool inForce = false;
    for (const auto& c : mQLZState->getAllContracts()) inForce = inForce || c == contract;
    if (!contract || !inForce) return;
    openEditor(DealOffer::MODE_LOOK, contract);
}

void DealList::openEditor(int32_t mode, const std::shared_ptr<DiplomacyObject>& deal) {
    auto offer = editor();
    if (!offer) return;
    closeSelf();
    offer->setDiplomacyObject(deal);
    offer->setMode(mode);
    // In this mode the editor's set-up reads the two proposals and not the deal, so they are
    // handed over separately; it makes its own copies of them.
    if (mode == DealOffer::MODE_COUNTER) {
        offer->setProposalFrom(deal->getProposal(DiplomacyObject::FROM));
        offer->setProposalTo(deal->getProposal(DiplomacyObject::TO));
    }
    VContainer::sendVisible(*offer, this, true);
}

// Found through the parent by ID at each use. A list without a parent, or a sibling of another
// type, gives null and a log entry.
std::shared_ptr<DealOffer> DealList::editor() const {
    auto parent = getParent();
    auto offer = parent ? std::dynamic_pointer_cast<DealOffer>(parent->getComponent("DEAL OFFER")) : nullptr;
    if (!offer) util::Debug::out(CNAME, "no DEAL OFFER beside the list", 0);
    return offer;
}

void DealList::closeSelf() { VContainer::sendVisible(*this, this, false); }

// ---- Drawing -----------------------------------------------------------------------------------------

void DealList::drawDefault(gui::VRK2D& g) {
    DealTerms::drawBackground(g, mSkinID, getX(), getY());
    g.setColor(GameColor::get(GameColorID::BLACK));
    g.setOpacity(50);
    g.fillRect(10, 502, 157, 88);
    g.fillRect(180, 502, 266, 88);
    // Back to full opacity, or everything drawn after the two dim panels would be half transparent
    // too.
    g.setOpacity(100);
    // False means there is no skin colour to draw with, and the outlines are left out.
    if (DealTerms::setSkinColor(g, mSkinID, false)) {
        g.drawPolygon(mBox1X, mBox1Y, mBox1Points);
        g.drawPolygon(mBox2X, mBox2Y, mBox2Points);
        g.drawPolygon(mBox3X, mBox3Y, mBox3Points);
        g.drawRect(742, 568, 52, 26);
        g.drawRect(742, 541, 52, 26);
        // Each circle stands two pixels left of its box's left edge: 6, 176 and 466 give 4, 174
        // and 464.
        for (int32_t x : {4, 174, 464}) gui::MFD::drawSmallCircle(g, x, 496, 5);
        for (int32_t x : {5, 175, 465}) gui::MFD::drawBang(g, x, 483);
    }
    if (DealTerms::setSkinColor(g, mSkinID, true)) {
        // One pixel outside the dim fill on each side: 10, 502, 157 x 88 becomes 9, 501, 159 x 90.
        gui::MFD::drawRoundRect(g, 9, 501, 159, 90, 3);
        gui::MFD::drawRoundRect(g, 179, 501, 268, 90, 3);
    }
    drawPlayerSpecific(g);
}

void DealList::drawPlayerSpecific(gui::VRK2D& g) {
    const int32_t top = getY();
    g.setColor(GameColor::get(GameColorID::BLACK));
    g.fillRect(550, top + 55, 158, 21);
    if (DealTerms::setSkinColor(g, mSkinID, true)) {
        g.drawRect(550, top + 55, 158, 21);
        g.drawRect(469, top + 32, 70, 70);
    }
    // With no rival chosen, or one without a skin, the neutral portrait is drawn. It starts one
    // pixel inside the 70 x 70 frame above.
    const int32_t skin = mSelectedPlayer < 0 ? DealTerms::UNSET : DealTerms::skinOf(mSelectedPlayer);
    g.drawImage(skin < 0 ? id::ImageID::BUTTON_HEAD_NONE : id::IdIndex::colorImage(id::ImageID::BUTTON_HEAD_FIRE, skin),
                470, top + 33);
}

}  // namespace vrk::ge::screens
