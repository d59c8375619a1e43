/*
 * Runs the editor in which a deal between two players is composed, countered, answered or just
 * viewed. The mode steers it: doVisibleSetup loads two proposals, writes them into the rows "I "
 * and "YOU " and switches the buttons, so mode and data must be set before the editor is shown.
 * Clicks pass through processEventFromChild to select, and editing changes the widgets' values
 * alone until confirm reads them back into the proposals. confirm builds a new deal and answer a
 * changed copy of the received one; both close the editor and pass the result to send, which
 * raises a DIPLOMACY event.
 */
#include "vrk/ge/screens/DealOffer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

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
#include "vrk/ge/WorldText.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DealList.h"
#include "vrk/ge/screens/DealTerms.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DealOffer);

using event::UIEvent;
using gui::VComponent;
using id::GameColor;
using id::GameColorID;
using id::StringID;
using platform::str::endsWith;
using platform::str::startsWith;

namespace {

// A null proposal gives a default one, so the result can be dereferenced without a check.
std::shared_ptr<Proposal> copyOf(const std::shared_ptr<Proposal>& p) {
    auto c = std::make_shared<Proposal>();
    if (p) c->copy(*p);
    return c;
}

// The step and the largest amount of a transfer; step 0 for an action without an amount.
struct AmountRule {
    int32_t step;
    int32_t max;
};
// An empty action field, valued UNSET, also lands in the default, so stepAmount does nothing until
// a transfer is chosen.
AmountRule amountRule(int32_t action) {
    switch (action) {
        case Proposal::TRANSFER_CASH: return {DealOffer::CASH_INCREMENT, DealOffer::CASH_MAX};
        case Proposal::TRANSFER_IDEAS: return {DealOffer::IDEA_INCREMENT, DealOffer::IDEA_MAX};
        case Proposal::TRANSFER_LEGAL_POINTS: return {DealOffer::LP_INCREMENT, DealOffer::LP_MAX};
        default: return {0, 0};
    }
}

// The buttons shown in MODE_RECEIVE in place of CANCEL and CONFIRM. Their common prefix matters:
// select tests the CANCEL and COUNTER IDs first and treats the rest that start with "AGREE" as
// answers.
const char* const kAnswerButtons[] = {"AGREE CONTRACT", "AGREE COUNTER", "AGREE NOT NOW", "AGREE NEVER", "AGREE CANCEL"};

}  // namespace

DealOffer::DealOffer() = default;
DealOffer::~DealOffer() = default;

// The mode is set after the container's own init has succeeded; an editor shown without setMode
// starts as a new offer.
bool DealOffer::init() {
    if (!VContainer::init()) return false;
    mMode = MODE_OFFER;
    return true;
}

// ---- Set-up -----------------------------------------------------------------------------------------

void DealOffer::doVisibleSetup() {
    // pickAction may have disabled the round arrows for a pair of transfers in an earlier showing,
    // so each set-up enables them again.
    setOn("ROUND PREV", ENABLED, true);
    setOn("ROUND NEXT", ENABLED, true);
    closeMenus();
    mMenuForFrom = true;
    try {
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        mGame = dynamic_cast<VCGame*>(resources ? resources->getResource("GAME").get() : nullptr);
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mSkin = DealTerms::skinOf(mPlayer);
        // Each case must leave both proposals non-null and both seats matching them, because the
        // code after the switch dereferences the proposals and derives skins and corporations from
        // the seats.
        switch (mMode) {
            case MODE_OFFER:
                // The deal itself is made when it is sent: a cancelled offer leaves nothing.
                mDeal = nullptr;
                mProposalFrom = std::make_shared<Proposal>();
                mProposalTo = std::make_shared<Proposal>();
                // mOfferTo is not touched here: the deal list sets it before it shows the editor.
                mOfferFrom = mPlayer;
                break;
            case MODE_COUNTER:
                // Copies: the terms answered stay as the rules filed them.
                mProposalFrom = copyOf(mProposalFrom);
                mProposalTo = copyOf(mProposalTo);
                // The seats come from the proposals themselves. After counter has swapped them,
                // the answering player is the one in row "I".
                mOfferFrom = mProposalFrom->mSrcPlayerIdx;
                mOfferTo = mProposalTo->mSrcPlayerIdx;
                break;
            default: {
                // Shown only: the game state's own terms are read, never written.
                const std::shared_ptr<Proposal> from = mDeal ? mDeal->getProposal(DiplomacyObject::FROM) : nullptr;
                const std::shared_ptr<Proposal> to = mDeal ? mDeal->getProposal(DiplomacyObject::TO) : nullptr;
                // A deal without this proposal is shown as empty fields. When there is one, the
                // member points at the deal's own object, which is why counter copies before
                // anything is edited.
                mProposalFrom = from ? from : std::make_shared<Proposal>();
                mProposalTo = to ? to : std::make_shared<Proposal>();
                mOfferFrom = mProposalFrom->mSrcPlayerIdx;
                mOfferTo = mProposalTo->mSrcPlayerIdx;
                break;
            }
        }
        fillOffer(true, *mProposalFrom);
        fillOffer(false, *mProposalTo);
        mOfferFromSkin = DealTerms::skinOf(mOfferFrom);
        setupButtons();
        mOfferToSkin = DealTerms::skinOf(mOfferTo);
        // The seat is checked first, so a proposal without a valid source gives no corporation
        // instead of a look-up with a bad index.
        mFromCorp = DealTerms::validTarget(mOfferFrom) ? mQLZState->getCorp(mOfferFrom) : nullptr;
        mToCorp = DealTerms::validTarget(mOfferTo) ? mQLZState->getCorp(mOfferTo) : nullptr;

        mActionMenu = std::dynamic_pointer_cast<gui::VMenu>(getComponent("ACTION MENU"));
        mPlayerMenu = std::dynamic_pointer_cast<gui::VMenu>(getComponent("PLAYER MENU"));
        if (mPlayerMenu) {
            mPlayerMenu->removeAll();
            const PlayerMgr* players = Mgr::getPlayerMgr();
            const int32_t count = players ? std::min(players->getNumPlayers(), DealTerms::SEATS) : 0;
            for (int32_t i = 0; i < count; ++i) {
                const Player* p = players->getPlayer(i);
                // Unlike the deal list's menu, this one includes the local player, who can be the
                // target of a term as well.
                if (p && !p->mIsZombie) mPlayerMenu->add(DealList::getPlayerTC(i, 55, 20));
            }
            mPlayerMenu->finish();
        }

        const gui::ImageMgr* images = Mgr::getImageMgr();
        // Leaves a button's picture alone when the widget, the image manager or the side's skin is
        // missing.
        const auto picker = [&](const char* id, int32_t first, int32_t skin) {
            auto c = getComponent(id);
            if (c && images && skin >= 0) c->setViewable(images->getImage(id::IdIndex::colorImage(first, skin)));
        };
        for (const char* id : {"I ACTION POPUP", "I TARGET POPUP"}) picker(id, id::ImageID::MFD_DEALS_PICK_RED, mOfferFromSkin);
        // There is one pair of round arrows for both rows; it takes the colour of the "I" side.
        for (const char* id : {"I NUMBER PREV", "ROUND PREV"}) picker(id, id::ImageID::MFD_DEALS_PICK_L_RED, mOfferFromSkin);
        for (const char* id : {"I NUMBER NEXT", "ROUND NEXT"}) picker(id, id::ImageID::MFD_DEALS_PICK_R_RED, mOfferFromSkin);
        for (const char* id : {"YOU ACTION POPUP", "YOU TARGET POPUP"}) picker(id, id::ImageID::MFD_DEALS_PICK_RED, mOfferToSkin);
        picker("YOU NUMBER PREV", id::ImageID::MFD_DEALS_PICK_L_RED, mOfferToSkin);
        picker("YOU NUMBER NEXT", id::ImageID::MFD_DEALS_PICK_R_RED, mOfferToSkin);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "doVisibleSetup() Exception: " + platform::describe(ex), 0);
    }
    addUpdateRegion();
}

// Writes one proposal into its row. Each field gets a text to show and a value to work with; a
// term that is out of range gets an empty text and UNSET, the state that confirm refuses for
// target and action.
void DealOffer::fillOffer(bool isI, const Proposal& p) {
    const std::string prefix = isI ? "I " : "YOU ";
    if (auto agree = getComponent(prefix + "AGREE")) {
        // State 1 means agreed; readRow tests for the same number.
        agree->setState(p.mAgreesTo ? 1 : 0);
        agree->addUpdateRegion();
    }
    const std::optional<std::string> action = DealTerms::actionText(p.mAction);
    if (action) setField(prefix + "ACTION", *action, p.mAction);
    else setField(prefix + "ACTION", "", DealTerms::UNSET);
    const std::optional<std::string> ticker = DealTerms::tickerOf(p.mDestPlayerIdx);
    if (ticker) setField(prefix + "TARGET", *ticker, p.mDestPlayerIdx);
    else setField(prefix + "TARGET", "", DealTerms::UNSET);
    if (DealTerms::validAmount(p.mValue)) setField(prefix + "NUMBER", std::to_string(p.mValue), p.mValue);
    else setField(prefix + "NUMBER", "", DealTerms::UNSET);
    // Both rows share this field, so the call for row "YOU", which comes second, decides what it
    // shows. readRow later gives both proposals the same rounds.
    if (DealTerms::validRounds(p.mRounds)) setField("ROUND", std::to_string(p.mRounds), p.mRounds);
    else setField("ROUND", "", DealTerms::UNSET);
}

// Offer and counter-offer can be edited, with CANCEL and CONFIRM. MODE_RECEIVE shows the answer
// buttons, MODE_LOOK just CANCEL.
void DealOffer::setupButtons() {
    const bool editing = mMode == MODE_OFFER || mMode == MODE_COUNTER;
    setPopupsVisible(editing);
    setOn("I AGREE", ENABLED, editing);
    setOn("YOU AGREE", ENABLED, editing);
    for (const char* id : kAnswerButtons) setOn(id, VISIBLE, mMode == MODE_RECEIVE);
    // Hidden while answering, when AGREE CANCEL does the same job.
    setOn("CANCEL", VISIBLE, mMode != MODE_RECEIVE);
    setOn("CONFIRM", VISIBLE, editing);
}

void DealOffer::setPopupsVisible(bool visible) {
    // A list held locally, so the loop's iterators stay valid whatever setVisible does to the
    // container.
    const std::vector<std::shared_ptr<VComponent>> children = getComponents();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const std::string id = (*it)->getID().value_or("");
        // The suffix covers both rows and the rounds at once, for example "I ACTION POPUP", "YOU
        // NUMBER PREV" and "ROUND NEXT". The menus end in "MENU" and are not affected.
        if (endsWith(id, "POPUP") || endsWith(id, "PREV") || endsWith(id, "NEXT")) (*it)->setVisible(visible);
    }
}

// ---- Events ------------------------------------------------------------------------------------------

bool DealOffer::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    // The viewing modes use a second set of help texts for the fields that can't be changed there.
    const bool shown = mMode == MODE_RECEIVE || mMode == MODE_LOOK;
    DealTerms::routeChildEvent(
        *this, e, StringID::HELP_DEAL_GENERAL,
        [shown](const std::string& id) {
            // Matches "I AGREE" and "YOU AGREE"; the answer buttons begin with the word and are
            // told apart by their endings below.
            if (endsWith(id, "AGREE")) return StringID::HELP_DEAL_VERB;
            if (endsWith(id, "ACTION")) return shown ? StringID::HELP_DEAL_ACTION2 : StringID::HELP_DEAL_ACTION;
            if (endsWith(id, "TARGET")) return shown ? StringID::HELP_DEAL_TARGET2 : StringID::HELP_DEAL_TARGET;
            if (endsWith(id, "NUMBER")) return shown ? StringID::HELP_DEAL_AMOUNT2 : StringID::HELP_DEAL_AMOUNT;
            if (endsWith(id, "ROUND")) return shown ? StringID::HELP_DEAL_TURNS2 : StringID::HELP_DEAL_TURNS;
            if (endsWith(id, "CONTRACT")) return StringID::HELP_DEAL_CONTRACT;
            if (endsWith(id, "COUNTER")) return StringID::HELP_DEAL_COUNTER;
            if (endsWith(id, "NOT NOW")) return StringID::HELP_DEAL_NOT_NOW;
            if (endsWith(id, "NEVER")) return StringID::HELP_DEAL_NEVER;
            if (endsWith(id, "CANCEL")) return StringID::HELP_DEAL_CANCEL;
            return StringID::HELP_DEAL_GENERAL;
        },
        [this](VComponent& source, const std::string& id) { select(source, id, source.getValue()); });
    return false;
}

void DealOffer::select(VComponent& source, const std::string& id, int32_t value) {
    try {
        // An open menu takes the click: an entry is applied to the row that mMenuForFrom names,
        // anything else just closes the menu.
        if (mPressedCount == 1) {
            const std::string row = mMenuForFrom ? "I " : "YOU ";
            // The "\n" stands in for a menu without an ID, so that ordinary widget IDs do not
            // match it and no click is taken for a pick.
            if (mActionMenu && endsWith(id, mActionMenu->getID().value_or("\n"))) pickAction(row, source);
            else if (mPlayerMenu && endsWith(id, mPlayerMenu->getID().value_or("\n"))) pickTarget(row, source);
            closeMenus();
            return;
        }
        // The order of these tests matters. "ROUND PREV" would fall to the general PREV test and
        // step the amount of row "YOU", and AGREE COUNTER or AGREE CANCEL would be sent as an
        // answer by the last test.
        if (id == "CANCEL" || id == "AGREE CANCEL") {
            closeSelf();
        } else if (id == "CONFIRM") {
            confirm();
        } else if (endsWith(id, "ACTION POPUP")) {
            openMenu(mActionMenu, source, id);
        } else if (endsWith(id, "TARGET POPUP")) {
            openMenu(mPlayerMenu, source, id);
        } else if (id == "ROUND PREV" || id == "ROUND NEXT") {
            stepRounds(id == "ROUND NEXT" ? ROUND_INCREMENT : -ROUND_INCREMENT);
        } else if (endsWith(id, "PREV") || endsWith(id, "NEXT")) {
            stepAmount(startsWith(id, "I ") ? "I " : "YOU ", endsWith(id, "NEXT") ? 1 : -1);
        } else if (id == "AGREE COUNTER") {
            counter();
        } else if (startsWith(id, "AGREE")) {
            // The button's value is the stage to answer with; answer checks it.
            answer(value);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processEventFromChild() " + id + ": " + platform::describe(ex), 0);
    }
}

void DealOffer::pickAction(const std::string& row, VComponent& entry) {
    const int32_t action = entry.getValue();
    const std::optional<std::string> name = DealTerms::actionText(action);
    // A value that names no action leaves the row as it was.
    if (!name) return;
    auto* item = dynamic_cast<gui::VTextComponent*>(&entry);
    setField(row + "ACTION", item ? item->getText().value_or(*name) : *name, action);
    // The old amount belongs to the old action, so it never carries over: a transfer starts at 0,
    // and other actions have no amount at all.
    if (DealTerms::isTransfer(action)) setField(row + "NUMBER", "0", 0);
    else setField(row + "NUMBER", "", DealTerms::UNSET);
    // Two transfers are made at once: such a deal runs one round.
    const bool locked = DealTerms::isTransfer(valueOf("I ACTION")) && DealTerms::isTransfer(valueOf("YOU ACTION"));
    // The fields were set above, so the new pick counts in the test. A cash transfer against an
    // ideas transfer sets ROUND to 1 and disables the arrows; changing either to another action
    // enables them again and leaves ROUND at 1.
    if (locked) setField("ROUND", "1", 1);
    setOn("ROUND PREV", ENABLED, !locked);
    setOn("ROUND NEXT", ENABLED, !locked);
}

void DealOffer::pickTarget(const std::string& row, VComponent& entry) {
    const int32_t target = entry.getValue();
    const std::optional<std::string> ticker = DealTerms::tickerOf(target);
    // A player without a ticker can't be shown in the field, so the former target stays.
    if (!ticker) return;
    setField(row + "TARGET", *ticker, target);
}

void DealOffer::openMenu(const std::shared_ptr<gui::VMenu>& menu, VComponent& popup, const std::string& id) {
    if (!menu) return;
    // Remembers which row asked, because both rows share the two menus and the later click carries
    // just the entry. IDs of the second row start with "YOU", so the single letter is enough.
    mMenuForFrom = startsWith(id, "I");
    // Puts the menu to the left of the button and two pixels above it. A button at (180, 90) and a
    // menu of 100 x 60 give (80, 28).
    menu->setLocalLocation(popup.getLocalX() - menu->getWidth(), popup.getLocalY() - menu->getHeight() - 2);
    menu->calculateCoordinates(true);
    const int32_t skin = mMenuForFrom ? mOfferFromSkin : mOfferToSkin;
    if (skin >= 0) menu->changeBorderColor(GameColor::get(id::IdIndex::darkColor(skin)));
    menu->setVisible(true);
    ++mPressedCount;
}

// Looks the menus up by ID instead of using the members, since doVisibleSetup calls this before it
// assigns them. The count is reset even if neither menu was open.
void DealOffer::closeMenus() {
    for (const char* id : {"ACTION MENU", "PLAYER MENU"})
        if (auto menu = getComponent(id); menu && menu->getAttribute(VISIBLE)) menu->setVisible(false);
    mPressedCount = 0;
}

void DealOffer::notifySelected(bool selected) {
    // As in the deal list: a press inside an open menu deselects the editor as the menu's
    // parent and must not close it.
    if (selected && mPressedCount != 0) closeMenus();
}

void DealOffer::stepRounds(int32_t by) {
    // Unset rounds (a received term out of range) step from 0.
    const int32_t next = std::max(valueOf("ROUND"), 0) + by;
    // A step out of 1..ROUND_MAX is dropped and not clamped, so the field keeps its last value.
    if (next < 1 || next > ROUND_MAX) return;
    setField("ROUND", std::to_string(next), next);
}

void DealOffer::stepAmount(const std::string& row, int32_t direction) {
    const AmountRule rule = amountRule(valueOf(row + "ACTION"));
    if (rule.step == 0) return;
    // An UNSET amount counts as 0, so the first step up gives exactly one step of the rule.
    const int32_t next = std::max(valueOf(row + "NUMBER"), 0) + direction * rule.step;
    if (next < 0 || next > rule.max) return;
    // Cash is recognised by its limit, so the format depends on CASH_MAX differing from IDEA_MAX
    // and LP_MAX. The field's value stays the plain number whatever the text looks like.
    const bool cash = rule.max == CASH_MAX;
    setField(row + "NUMBER", cash ? VCGame::mDF.format(next) : std::to_string(next), next);
}

// The reverse of fillOffer: takes the terms from the widgets' values, not their texts. The source
// has no widget of its own and comes from the caller.
void DealOffer::readRow(const std::string& row, int32_t source, Proposal& p) const {
    p.mSrcPlayerIdx = static_cast<int8_t>(source);
    auto agree = getComponent(row + "AGREE");
    p.mAgreesTo = agree && agree->getState() == 1;
    p.mAction = static_cast<int16_t>(valueOf(row + "ACTION"));
    // The proposal stores 16 bits here, so the limits in amountRule have to stay within 32767.
    p.mValue = static_cast<int16_t>(valueOf(row + "NUMBER"));
    p.mRounds = static_cast<int16_t>(valueOf("ROUND"));
    p.mDestPlayerIdx = static_cast<int8_t>(valueOf(row + "TARGET"));
}

void DealOffer::confirm() {
    // In the other modes the proposals can be the received deal's own objects, which readRow would
    // overwrite.
    if ((mMode != MODE_OFFER && mMode != MODE_COUNTER) || !mProposalFrom || !mProposalTo) return;
    readRow("I ", mOfferFrom, *mProposalFrom);
    readRow("YOU ", mOfferTo, *mProposalTo);
    // Targets are tested before actions, so with both missing the player sees the message about
    // the target. Either refusal leaves the editor open with its fields untouched.
    if (mProposalFrom->mDestPlayerIdx == DealTerms::UNSET || mProposalTo->mDestPlayerIdx == DealTerms::UNSET) {
        ScreenActions::showMessage(*this, DealTerms::text(StringID::CANT_HAVE_EMPTY_TARGET));
        return;
    }
    if (mProposalFrom->mAction == DealTerms::UNSET || mProposalTo->mAction == DealTerms::UNSET) {
        ScreenActions::showMessage(*this, DealTerms::text(StringID::CANT_HAVE_EMPTY_ACTION));
        return;
    }
    closeSelf();
    // The deal takes its id now; it enters the game state when the rules take its step.
    auto deal = std::make_shared<DiplomacyObject>();
    deal->init();
    // The deal shares these two objects with the editor. The next set-up in an editing mode
    // replaces the members with new or copied proposals, so later edits do not reach a deal
    // already sent.
    deal->setProposal(mProposalFrom, DiplomacyObject::FROM);
    deal->setProposal(mProposalTo, DiplomacyObject::TO);
    // Either proposal would do, since readRow filled both from the one ROUND field.
    deal->mRound = mProposalFrom->mRounds;
    deal->mAgreeValue = static_cast<int16_t>(mMode == MODE_COUNTER ? DiplomacyObject::COUNTER : DiplomacyObject::INITIAL_OFFER);
    mDeal = deal;
    send(deal);
}

// Turns a received deal into a counter-offer by swapping its sides. If player 2 made the offer to
// player 0, row "I" afterwards holds player 0's term and row "YOU" player 2's.
void DealOffer::counter() {
    if (mMode != MODE_RECEIVE || !mProposalFrom || !mProposalTo) return;
    // The answering player's term goes into row "I"; the received deal and its terms stay
    // as the rules filed them, and the counter-offer owns its copies.
    std::shared_ptr<Proposal> mine = copyOf(mProposalTo);
    std::shared_ptr<Proposal> theirs = copyOf(mProposalFrom);
    // Assigned after both copies exist; replacing a member earlier would make the second copy come
    // from the wrong side.
    mProposalFrom = std::move(mine);
    mProposalTo = std::move(theirs);
    // The mode must change before doVisibleSetup, which picks its branch by it. The editor is
    // already on screen, so the set-up is called directly.
    setMode(MODE_COUNTER);
    doVisibleSetup();
    addUpdateRegion();
}

void DealOffer::answer(int32_t stage) {
    if (mMode != MODE_RECEIVE || !mDeal) return;
    // Accepts the three final answers. A button with another value does nothing, and the editor
    // stays open.
    if (stage != DiplomacyObject::CONTRACT && stage != DiplomacyObject::NOT_NOW && stage != DiplomacyObject::NEVER) return;
    // The answer is the received deal at its new stage, as a copy under the same id: the
    // game state's record changes when the rules take the step, not before.
    std::shared_ptr<DiplomacyObject> answered = mDeal->snapshot();
    answered->mAgreeValue = static_cast<int16_t>(stage);
    // Kept in step with the stage: true for CONTRACT, false for either refusal, whatever the
    // received deal held.
    answered->mIsContract = stage == DiplomacyObject::CONTRACT;
    closeSelf();
    send(answered);
}

// Failures do not reach the caller. A missing event manager, an event that is not taken and an
// exception on the way all end in the catch, which logs them and tells the player. The editor is
// closed by then.
void DealOffer::send(const std::shared_ptr<DiplomacyObject>& deal) {
    try {
        event::EventMgr* events = Mgr::getEventMgr();
        if (!events) throw platform::IllegalStateException("no event manager");
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::DIPLOMACY);
        e->setPayload(platform::Value(deal));
        // The second payload is the acting player's index, following the deal itself.
        e->setPayload(mPlayer);
        e->setSenderPlayerNum(mPlayer);
        // Internal: this machine's rules take the step (and send it on), as they take the
        // computer players' steps.
        e->setInternal();
        e->setInput();
        // The result is kept so that the event is destroyed after a refusal too, before the throw
        // reports it.
        const bool taken = events->processGameEvent(e);
        e->destroy();
        if (!taken) throw platform::IllegalStateException("the event manager did not take the event");
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "DIPLOMACY not sent: " + platform::describe(ex), 0);
        ScreenActions::showMessage(*this, DealTerms::text(StringID::DEAL_NOT_SENT));
    }
}

void DealOffer::closeSelf() {
    closeMenus();
    VContainer::sendVisible(*this, this, false);
}

// ---- Widgets -----------------------------------------------------------------------------------------

std::shared_ptr<gui::VTextComponent> DealOffer::field(const std::string& id) const {
    return std::dynamic_pointer_cast<gui::VTextComponent>(getComponent(id));
}

// A missing widget reads like an empty field, so confirm refuses it with a message for target or
// action.
int32_t DealOffer::valueOf(const std::string& id) const {
    auto f = field(id);
    return f ? f->getValue() : DealTerms::UNSET;
}

// Sets text and value together, because valueOf and readRow see the value alone while the player
// sees the text.
void DealOffer::setField(const std::string& id, const std::string& text, int32_t value) {
    auto f = field(id);
    if (!f) return;
    f->setText(text);
    f->setValue(value);
    f->addUpdateRegion();
}

void DealOffer::setOn(const char* id, int32_t attribute, bool on) {
    sendEventToChild(id, on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, attribute);
}

// ---- Drawing -----------------------------------------------------------------------------------------

int32_t DealOffer::rivalSeat() const { return mOfferTo == mPlayer ? mOfferFrom : mOfferTo; }

void DealOffer::drawDefault(gui::VRK2D& g) {
    const int32_t left = getX(), top = getY();
    DealTerms::drawBackground(g, mSkin, left, top);
    if (DealTerms::setSkinColor(g, mSkin, false)) {
        g.drawPolygon(mBox1X, mBox1Y, mBox1Points);
        gui::MFD::drawSmallCircle(g, 4, 496, 5);
        gui::MFD::drawBang(g, 5, 483);
    }
    g.setColor(GameColor::get(GameColorID::BLACK));
    g.setOpacity(50);
    g.fillRect(10, 502, 673, 88);
    // Ends the half-transparent fill; the frames and texts that follow need full opacity.
    g.setOpacity(100);
    if (DealTerms::setSkinColor(g, mSkin, true)) gui::MFD::drawRoundRect(g, 9, 501, 675, 90, 3);

    const gui::ImageMgr* images = Mgr::getImageMgr();
    if (gui::VRKImage* bar = images ? images->getImage(id::ImageID::MFD_DEALS_SKIN_BAR) : nullptr) {
        // Row "YOU" lies 45 pixels below row "I" throughout: 27 and 72 here, 42 and 87 for the
        // boxes, 535 and 580 for the tickers.
        if (mOfferFromSkin >= 0) bar->draw(g, left + 14, top + 27, 0, mOfferFromSkin);
        if (mOfferToSkin >= 0) bar->draw(g, left + 14, top + 72, 0, mOfferToSkin);
    }

    // Left edge and width of each field box. The second row uses the first four, as the fifth has
    // no counterpart there: ROUND is one field for both rows.
    static constexpr std::array<std::pair<int32_t, int32_t>, 5> kBoxes = {{{75, 100}, {190, 184}, {405, 49}, {501, 68}, {615, 38}}};
    g.setColor(GameColor::get(GameColorID::BLACK));
    for (const auto& [x, w] : kBoxes) g.fillRect(x, top + 42, w, 21);
    for (size_t i = 0; i < 4; ++i) g.fillRect(kBoxes[i].first, top + 87, kBoxes[i].second, 21);
    if (DealTerms::setSkinColor(g, mOfferFromSkin, true))
        for (const auto& [x, w] : kBoxes) g.drawRect(x, top + 42, w, 21);
    if (DealTerms::setSkinColor(g, mOfferToSkin, true))
        for (size_t i = 0; i < 4; ++i) g.drawRect(kBoxes[i].first, top + 87, kBoxes[i].second, 21);

    if (DealTerms::setSkinColor(g, mSkin, true)) {
        if (mMode == MODE_RECEIVE) {
            // One frame for each of the five answer buttons. They stand 21 apart and are 22 high,
            // so neighbours overlap instead of leaving a gap.
            for (int32_t y : {488, 509, 530, 551, 572}) g.drawRect(692, y, 102, 22);
        } else {
            g.drawRect(742, 568, 52, 26);
            // The upper frame goes with CONFIRM, which setupButtons hides in MODE_LOOK.
            if (mMode != MODE_LOOK) g.drawRect(742, 541, 52, 26);
        }
    }

    if (gui::VRKFont* title = DealTerms::font(id::FontID::DISORDER_20)) {
        // The side that is not the local player: for an offer received from a rival, mOfferTo is
        // the player himself and the title names mOfferFrom.
        const int32_t rival = rivalSeat();
        const std::string name =
            DealTerms::validTarget(rival) ? WorldText::corpNameOrPlaceholder(rival) : std::string(WorldText::PLACEHOLDER);
        // The name gives way so that the whole title ends before the buttons' column.
        const int32_t rest = title->stringWidth(WorldText::defaultEntry(StringID::OFFER_TO, {""}));
        const std::string line =
            WorldText::defaultEntry(StringID::OFFER_TO, {gui::TextFit::head(title, name, 740 - 2 - 14 - rest)});
        g.setFont(title);
        // The black copy is drawn first, two pixels right and down, so the coloured text covers it
        // and leaves a shadow.
        g.setColor(GameColor::get(GameColorID::BLACK));
        g.drawString(line, 16, top + 18);
        g.setColor(GameColor::get(GameColorID::SHELL_TEXT));
        g.drawString(line, 14, top + 16);
    }
    if (gui::VRKFont* small = DealTerms::font(id::FontID::ARIAL_12)) {
        g.setFont(small);
        const auto ticker = [&](int32_t seat, int32_t skin, int32_t y) {
            const std::optional<std::string> t = DealTerms::tickerOf(seat);
            // A seat without a ticker draws nothing, not even the shadow.
            if (!t) return;
            g.setColor(GameColor::get(GameColorID::BLACK));
            g.drawString(*t, 31, y + 1);
            if (DealTerms::setSkinColor(g, skin, false)) g.drawString(*t, 30, y);
        };
        ticker(mOfferFrom, mOfferFromSkin, 535);
        ticker(mOfferTo, mOfferToSkin, 580);
    }
}

}  // namespace vrk::ge::screens
