// The deal list: its offers, its contracts in force, its menu of rivals and the editor
// modes its entries open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DealScreensFixture.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::id::StringID;

namespace {

class DealListTest : public DealScreens {
protected:
    std::vector<bool> allowed() {
        std::vector<bool> out;
        for (int32_t p = 0; p < 6; ++p) out.push_back(list().allowMakeDeal(p));
        return out;
    }
    std::vector<std::string> offerButtons() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < DealList::NUM_OFFER_BUTTONS; ++i) {
            auto b = in(list(), "OFFER" + std::to_string(i));
            if (b->getAttribute(VComponent::VISIBLE)) out.push_back(std::to_string(b->getValue()));
        }
        return out;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        auto scroll = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(in(list(), "LIST"));
        for (const auto& r : scroll->getInternalContainer()->getComponents()) out.push_back(r->getID().value_or(""));
        return out;
    }
};

const Term kTruce{Proposal::LEGAL_ATTACK, false, 1};
const Term kNoHack{Proposal::HACKER_ATTACK, false, 0};

}  // namespace

// Offers fill the buttons in slot order and forbid a second offer only where the local
// player's own offer waits; contracts of the local player are rows named by their index in
// the game's list, gaps and all.
TEST_F(DealListTest, OffersAndContractsFillTheBoxes) {
    openList();
    EXPECT_TRUE(offerButtons().empty());
    EXPECT_EQ(allowed(), std::vector<bool>(6, true));
    EXPECT_TRUE(rows().empty());
    clickIn(list(), "CANCEL");

    pending(ME, 3, {Proposal::TRANSFER_CASH, true, 3, 500}, {Proposal::LEGAL_ATTACK, false, ME});
    pending(2, ME, {Proposal::LEGAL_ATTACK, false, ME}, {Proposal::HACKER_ATTACK, false, 2});
    pending(4, ME, kTruce, kNoHack, DiplomacyObject::NOT_NOW);
    contract(ME, 1, kTruce, kNoHack);
    contract(2, 4, kTruce, kNoHack);
    contract(5, ME, kTruce, kNoHack);
    openList();
    EXPECT_EQ(offerButtons(), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(allowed(), (std::vector<bool>{true, true, true, false, true, true}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"DC0", "DC2"}));
    auto offer = std::dynamic_pointer_cast<vrk::ge::gui::VButton>(in(list(), "OFFER1"));
    EXPECT_EQ(offer->getMainText(), vrk::ge::WorldText::defaultEntry(StringID::FROM_OFFER, {"RED/YEL"}));
}

// A deal in the local player's own slot too: six deals, five buttons; the sixth is skipped.
TEST_F(DealListTest, ASixthDealHasNoButtonAndIsSkipped) {
    for (int8_t seat = 1; seat < 6; ++seat) pending(ME, seat, kTruce, kNoHack);
    const Deal own = made(ME, 1, kTruce, kNoHack, DiplomacyObject::INITIAL_OFFER);
    state().getCorp(ME)->setProposalWith(ME, own.get(), true);
    openList();
    EXPECT_EQ(offerButtons(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

// The menu lists the rivals still in the game; CONFIRM waits for a pick; a click on the
// popup while the menu is open closes it without a pick.
TEST_F(DealListTest, TheRivalMenuAndConfirm) {
    Mgr::getPlayerMgr()->getPlayer(4)->mIsZombie = true;
    openList();
    auto menu = std::dynamic_pointer_cast<VContainer>(in(list(), DealList::MENU_ID));
    std::vector<int32_t> rivals;
    for (const auto& e : menu->getComponents()) rivals.push_back(e->getValue());
    EXPECT_EQ(rivals, (std::vector<int32_t>{1, 2, 3, 5}));
    EXPECT_FALSE(enabledIn(list(), "CONFIRM"));
    clickIn(list(), "CONFIRM");
    EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE));

    clickIn(list(), "PLAYER POPUP");
    EXPECT_TRUE(list().isMenuOpen());
    clickIn(list(), "PLAYER POPUP");
    EXPECT_FALSE(list().isMenuOpen());
    EXPECT_FALSE(menu->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(list().getSelectedPlayer(), -1);

    chooseRival(3);
    EXPECT_EQ(list().getSelectedPlayer(), 3);
    EXPECT_EQ(textIn(list(), "PLAYER SELECT"), "YEL");
    EXPECT_TRUE(enabledIn(list(), "CONFIRM"));
    clickIn(list(), "CONFIRM");
    EXPECT_FALSE(list().getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(editor().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(editor().getMode(), DealOffer::MODE_OFFER);
}

// A second offer to a rival whose answer is awaited is refused with a message; the list
// stays.
TEST_F(DealListTest, ASecondOfferToTheSameRivalIsRefused) {
    pending(ME, 3, kTruce, kNoHack);
    openList();
    chooseRival(3);
    clickIn(list(), "CONFIRM");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{text(StringID::ALREADY_SENT_DEAL)});
    EXPECT_TRUE(list().getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE));
}

// Each entry opens the editor in the mode its state calls for.
TEST_F(DealListTest, EachEntryOpensTheEditorInItsMode) {
    const Deal mine = pending(ME, 1, kTruce, kNoHack, DiplomacyObject::COUNTER);
    pending(2, ME, kTruce, kNoHack, DiplomacyObject::COUNTER);
    pending(3, ME, kTruce, kNoHack);
    pending(ME, 5, kTruce, kNoHack, DiplomacyObject::NEVER);
    const Deal c = contract(4, ME, kTruce, kNoHack);
    struct Case {
        const char* id;
        int32_t mode;
    };
    for (const Case& k : {Case{"OFFER0", DealOffer::MODE_COUNTER}, Case{"OFFER1", DealOffer::MODE_RECEIVE},
                          Case{"OFFER2", DealOffer::MODE_RECEIVE}, Case{"OFFER3", DealOffer::MODE_LOOK},
                          Case{"DC0", DealOffer::MODE_LOOK}}) {
        openList();
        clickIn(list(), k.id);
        EXPECT_FALSE(list().getAttribute(VComponent::VISIBLE)) << k.id;
        EXPECT_TRUE(editor().getAttribute(VComponent::VISIBLE)) << k.id;
        EXPECT_EQ(editor().getMode(), k.mode) << k.id;
        clickIn(editor(), k.mode == DealOffer::MODE_RECEIVE ? "AGREE CANCEL" : "CANCEL");
        EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE)) << k.id;
    }
    EXPECT_EQ(editor().getDeal(), c);
    // The counter-offer of the local player shows its own promise in row "I".
    openList();
    clickIn(list(), "OFFER0");
    EXPECT_EQ(textIn(editor(), "I TARGET"), "BLU");
    EXPECT_EQ(valueIn(editor(), "I ACTION"), Proposal::LEGAL_ATTACK);
    EXPECT_EQ(mine->mAgreeValue, DiplomacyObject::COUNTER);
}

// An entry whose deal has gone since the list was filled does nothing.
TEST_F(DealListTest, AnEntryWhoseDealHasGoneIsIgnored) {
    pending(2, ME, kTruce, kNoHack);
    contract(3, ME, kTruce, kNoHack);
    openList();
    state().getCorp(ME)->setProposalWith(2, nullptr, true);
    state().getAllContracts().clear();
    for (const char* id : {"OFFER0", "DC0"}) {
        clickIn(list(), id);
        EXPECT_TRUE(list().getAttribute(VComponent::VISIBLE)) << id;
        EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE)) << id;
    }
}

// A DIPLOMACY event refreshes the open list without closing its menu or losing the rival.
TEST_F(DealListTest, ADiplomacyEventRefreshesTheOpenList) {
    openList();
    chooseRival(2);
    clickIn(list(), "PLAYER POPUP");
    pending(5, ME, kTruce, kNoHack);
    auto e = vrk::ge::event::GameEvent::create(vrk::ge::QLZRules::DIPLOMACY);
    {
        auto lock = h.root()->lockTree();
        game->processEventFromParent(*e);
    }
    e->destroy();
    EXPECT_EQ(offerButtons(), std::vector<std::string>{"5"});
    EXPECT_TRUE(list().isMenuOpen());
    EXPECT_EQ(list().getSelectedPlayer(), 2);
}

// The help line names each box. (A row of the contracts is pointed at inside the scrolling
// list, which hands only clicks up to the deal list.)
TEST_F(DealListTest, HelpTexts) {
    pending(2, ME, kTruce, kNoHack);
    Mgr::getSessionMgr()->putParameter("tool_tips", true);
    openList();
    auto help = [&] { return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText().value_or(""); };
    for (const auto& [id, t] : std::vector<std::pair<std::string, int32_t>>{{"CONFIRM", StringID::HELP_DEAL_CHECKMARK_BOX},
                                                                           {"PLAYER SELECT", StringID::HELP_DEAL_OFFER_TO_BOX},
                                                                           {"OFFER0", StringID::HELP_DEAL_OFFERS_BOX}}) {
        auto c = in(list(), id);
        h.moveTo(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.runPass();
        EXPECT_EQ(help(), text(t)) << id;
    }
}

// The list as the player sees it: an offer, a contract, a rival chosen.
TEST_F(DealListTest, Picture) {
    pending(2, ME, kTruce, kNoHack);
    contract(ME, 3, kTruce, kNoHack);
    openList();
    chooseRival(1);
    h.moveTo(5, 5);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/deal_list.png"));
}
