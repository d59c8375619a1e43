// The deal offer editor: a new offer's terms and their limits, what CONFIRM sends, the
// answers, the counter-offer, and received terms out of range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DealScreensFixture.h"
#include "support/NameFit.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/StringID.h"

using namespace screenstest;
using vrk::ge::id::StringID;

namespace {

class DealOfferTest : public DealScreens {
protected:
    // The editor opened for a new offer to the rival, through the list.
    void newOfferTo(int32_t seat) {
        openList();
        chooseRival(seat);
        clickIn(list(), "CONFIRM");
        ASSERT_TRUE(editor().getAttribute(VComponent::VISIBLE));
    }
    // The offer of the rival, opened from the list.
    void openOfferFrom(const Deal& d) {
        openList();
        for (int32_t i = 0; i < DealList::NUM_OFFER_BUTTONS; ++i) {
            auto b = in(list(), "OFFER" + std::to_string(i));
            if (b->getAttribute(VComponent::VISIBLE) && state().getCorp(ME)->getProposalWith(b->getValue()) == d.get()) {
                clickIn(list(), b->getID().value_or(""));
                return;
            }
        }
        ADD_FAILURE() << "no button for the deal";
    }
    std::vector<std::string> row(const std::string& r) {
        return {textIn(editor(), r + " ACTION"), textIn(editor(), r + " TARGET"), textIn(editor(), r + " NUMBER")};
    }
    int32_t agree(const std::string& r) { return in(editor(), r + " AGREE")->getState(); }
    // The editor's title as drawn: its strip of 24 rows above the sides' skin bars, left of
    // the answers' column.
    platform::Picture title() {
        h.moveTo(5, 5);
        h.run(100);
        const int32_t left = editor().getX();
        return h.frameOf(left, editor().getY(), in(editor(), "AGREE CONTRACT")->getX() - 1 - left, 24);
    }
    // The ids this machine has handed out.
    int32_t registered() { return Mgr::getGameObjMgr()->getObjIDCounter(); }
};

const Term kTruce{Proposal::LEGAL_ATTACK, false, 1};
const Term kNoHack{Proposal::HACKER_ATTACK, false, 0};

}  // namespace

// A new offer starts empty, agrees-to and one round; a transfer starts its amount at 0, any
// other action empties it; two transfers lock the rounds at 1 until one side changes.
TEST_F(DealOfferTest, ANewOfferAndItsActions) {
    newOfferTo(2);
    EXPECT_EQ(row("I"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(row("YOU"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(agree("I"), 1);
    EXPECT_EQ(agree("YOU"), 1);
    EXPECT_EQ(textIn(editor(), "ROUND"), "1");
    EXPECT_TRUE(enabledIn(editor(), "ROUND NEXT"));
    for (const char* id : {"I ACTION POPUP", "YOU NUMBER NEXT", "ROUND PREV", "CONFIRM", "CANCEL"}) EXPECT_TRUE(shownIn(editor(), id)) << id;
    for (const char* id : {"AGREE CONTRACT", "AGREE CANCEL"}) EXPECT_FALSE(shownIn(editor(), id)) << id;

    clickTimes(editor(), "ROUND NEXT", 2);
    pickIn("I", "ACTION", Proposal::TRANSFER_CASH);
    EXPECT_EQ(textIn(editor(), "I NUMBER"), "0");
    EXPECT_EQ(valueIn(editor(), "I NUMBER"), 0);
    EXPECT_EQ(textIn(editor(), "ROUND"), "3");
    pickIn("YOU", "ACTION", Proposal::TRANSFER_IDEAS);
    EXPECT_EQ(textIn(editor(), "ROUND"), "1");
    EXPECT_FALSE(enabledIn(editor(), "ROUND NEXT"));
    EXPECT_FALSE(enabledIn(editor(), "ROUND PREV"));
    pickIn("YOU", "ACTION", Proposal::VIRUS_SCAN);
    EXPECT_EQ(textIn(editor(), "YOU NUMBER"), "");
    EXPECT_EQ(valueIn(editor(), "YOU NUMBER"), -1);
    EXPECT_TRUE(enabledIn(editor(), "ROUND NEXT"));
    EXPECT_EQ(textIn(editor(), "YOU ACTION"), text(StringID::DEAL_VIRUS_SCAN));
    // A click beside an open menu only closes it.
    clickIn(editor(), "I TARGET POPUP");
    EXPECT_TRUE(editor().isMenuOpen());
    clickIn(editor(), "ROUND NEXT");
    EXPECT_FALSE(editor().isMenuOpen());
    EXPECT_EQ(textIn(editor(), "ROUND"), "1");
}

// Each amount steps within its range, never below 0; the rounds run from 1 to 20.
TEST_F(DealOfferTest, AmountsAndRoundsStayInTheirRanges) {
    newOfferTo(2);
    struct Case {
        int32_t action;
        int32_t step;
        int32_t max;
    };
    for (const Case& c : {Case{Proposal::TRANSFER_CASH, 100, 10000}, Case{Proposal::TRANSFER_IDEAS, 1, 10},
                          Case{Proposal::TRANSFER_LEGAL_POINTS, 100, 1000}}) {
        SCOPED_TRACE(c.action);
        pickIn("I", "ACTION", c.action);
        clickIn(editor(), "I NUMBER PREV");
        EXPECT_EQ(valueIn(editor(), "I NUMBER"), 0);
        clickIn(editor(), "I NUMBER NEXT");
        EXPECT_EQ(valueIn(editor(), "I NUMBER"), c.step);
        clickTimes(editor(), "I NUMBER NEXT", c.max / c.step);
        EXPECT_EQ(valueIn(editor(), "I NUMBER"), c.max);
    }
    EXPECT_EQ(textIn(editor(), "I NUMBER"), "1000");
    pickIn("I", "ACTION", Proposal::TRANSFER_CASH);
    clickTimes(editor(), "I NUMBER NEXT", 15);
    EXPECT_EQ(textIn(editor(), "I NUMBER"), VCGame::mDF.format(1500));
    // An action without an amount: the arrows do nothing.
    pickIn("YOU", "ACTION", Proposal::LEGAL_ATTACK);
    clickIn(editor(), "YOU NUMBER NEXT");
    EXPECT_EQ(valueIn(editor(), "YOU NUMBER"), -1);

    clickIn(editor(), "ROUND PREV");
    EXPECT_EQ(valueIn(editor(), "ROUND"), 1);
    clickTimes(editor(), "ROUND NEXT", 25);
    EXPECT_EQ(valueIn(editor(), "ROUND"), 20);
    EXPECT_EQ(textIn(editor(), "ROUND"), "20");
}

// CONFIRM needs both targets, then both actions; the deal is made and registered only as it
// is sent, with the terms shown; a cancelled offer leaves the registry as it was.
TEST_F(DealOfferTest, ConfirmSendsTheOfferAndCancelLeavesNothing) {
    const int32_t before = registered();
    newOfferTo(2);
    clickIn(editor(), "CANCEL");
    EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(registered(), before);

    newOfferTo(2);
    pickIn("I", "ACTION", Proposal::TRANSFER_CASH);
    clickTimes(editor(), "I NUMBER NEXT", 3);
    pickIn("I", "TARGET", 2);
    clickIn(editor(), "CONFIRM");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{text(StringID::CANT_HAVE_EMPTY_TARGET)});
    pickIn("YOU", "TARGET", ME);
    clickIn(editor(), "CONFIRM");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{text(StringID::CANT_HAVE_EMPTY_ACTION)});
    EXPECT_TRUE(editor().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(registered(), before);
    EXPECT_TRUE(spy.steps.empty());

    pickIn("YOU", "ACTION", Proposal::LEGAL_ATTACK);
    clickIn(editor(), "YOU AGREE");
    clickTimes(editor(), "ROUND NEXT", 2);
    clickIn(editor(), "CONFIRM");
    h.run(200);
    EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE));
    ASSERT_EQ(spy.steps.size(), 1u);
    const DealSpy::Step& s = spy.steps[0];
    EXPECT_EQ(s.mover, ME);
    EXPECT_EQ(s.sender, ME);
    ASSERT_NE(s.deal, nullptr);
    EXPECT_EQ(s.asSent->mAgreeValue, DiplomacyObject::INITIAL_OFFER);
    EXPECT_EQ(s.asSent->mRound, 3);
    const auto from = s.asSent->getProposal(DiplomacyObject::FROM);
    const auto to = s.asSent->getProposal(DiplomacyObject::TO);
    EXPECT_EQ(from->toString(), " RED agrees to action: " + text(StringID::DEAL_TRANSFER_CASH) + " GRN with value: 300  within 3 rounds.");
    EXPECT_EQ(to->toString(), " GRN agrees not to action: " + text(StringID::DEAL_LEGAL_ATTACK) + " RED within 3 rounds.");
    EXPECT_EQ(registered(), before + 1);
    // The rules took it: the offer waits with seat 2.
    EXPECT_EQ(state().getCorp(ME)->getProposalWith(2), s.deal.get());
}

// AGREE COUNTER turns the received offer round: the answering player's own promise in row
// "I", the offered terms as the start. Cancelling leaves the received deal as it was.
TEST_F(DealOfferTest, ACounterOfferWorksOnCopies) {
    const Deal offer = pending(3, ME, {Proposal::TRANSFER_IDEAS, true, ME, 2, 4}, {Proposal::CRIMINAL_ATTACK, false, 3, -1, 4});
    const std::vector<uint8_t> deal = bytesOf(offer);
    openOfferFrom(offer);
    EXPECT_EQ(editor().getMode(), DealOffer::MODE_RECEIVE);
    for (const char* id : {"I ACTION POPUP", "ROUND NEXT", "CONFIRM", "CANCEL"}) EXPECT_FALSE(shownIn(editor(), id)) << id;
    EXPECT_FALSE(enabledIn(editor(), "I AGREE"));
    EXPECT_EQ(row("I"), (std::vector<std::string>{text(StringID::DEAL_TRANSFER_IDEAS), "RED", "2"}));

    clickIn(editor(), "AGREE COUNTER");
    EXPECT_EQ(editor().getMode(), DealOffer::MODE_COUNTER);
    EXPECT_TRUE(editor().getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(row("I"), (std::vector<std::string>{text(StringID::DEAL_CRIMINAL_ATTACK), "YEL", ""}));
    EXPECT_EQ(row("YOU"), (std::vector<std::string>{text(StringID::DEAL_TRANSFER_IDEAS), "RED", "2"}));
    EXPECT_EQ(agree("I"), 0);
    EXPECT_EQ(textIn(editor(), "ROUND"), "4");
    EXPECT_TRUE(shownIn(editor(), "CONFIRM"));
    clickIn(editor(), "YOU NUMBER NEXT");
    clickIn(editor(), "I AGREE");
    clickIn(editor(), "CANCEL");
    EXPECT_EQ(bytesOf(offer), deal);
    EXPECT_EQ(offer->mAgreeValue, DiplomacyObject::INITIAL_OFFER);
    EXPECT_TRUE(spy.steps.empty());

    // Sent, the counter-offer is a deal of its own, made by the local player.
    openOfferFrom(offer);
    clickIn(editor(), "AGREE COUNTER");
    clickIn(editor(), "YOU NUMBER NEXT");
    clickIn(editor(), "CONFIRM");
    h.run(200);
    ASSERT_EQ(spy.steps.size(), 1u);
    const Deal sent = spy.steps[0].deal;
    EXPECT_NE(sent, offer);
    EXPECT_NE(sent->getID(), offer->getID());
    const Deal& asSent = spy.steps[0].asSent;
    EXPECT_EQ(asSent->mAgreeValue, DiplomacyObject::COUNTER);
    EXPECT_EQ(asSent->getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx, ME);
    EXPECT_EQ(asSent->getProposal(DiplomacyObject::TO)->mValue, 3);
    EXPECT_EQ(bytesOf(offer), deal);
    EXPECT_EQ(state().getCorp(ME)->getProposalWith(3), sent.get());
}

// An answer goes out as a copy of the received deal at its new stage; the rules make the
// change.
TEST_F(DealOfferTest, AnAnswerIsACopyAtItsStage) {
    struct Case {
        const char* button;
        int16_t stage;
    };
    for (const Case& c : {Case{"AGREE NOT NOW", DiplomacyObject::NOT_NOW}, Case{"AGREE CONTRACT", DiplomacyObject::CONTRACT}}) {
        SCOPED_TRACE(c.button);
        spy.steps.clear();
        const Deal offer = pending(4, ME, {Proposal::LEGAL_ATTACK, false, ME}, {Proposal::HACKER_ATTACK, false, 4});
        const std::vector<uint8_t> before = bytesOf(offer);
        openOfferFrom(offer);
        clickIn(editor(), c.button);
        EXPECT_FALSE(editor().getAttribute(VComponent::VISIBLE));
        EXPECT_EQ(bytesOf(offer), before);
        h.run(200);
        ASSERT_EQ(spy.steps.size(), 1u);
        EXPECT_NE(spy.steps[0].deal, offer);
        EXPECT_EQ(spy.steps[0].asSent->getID(), offer->getID());
        EXPECT_EQ(spy.steps[0].asSent->mAgreeValue, c.stage);
        EXPECT_EQ(spy.steps[0].asSent->mIsContract, c.stage == DiplomacyObject::CONTRACT);
    }
    ASSERT_EQ(state().getAllContracts().size(), 1u);
    EXPECT_EQ(state().getAllContracts()[0]->getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx, 4);
    EXPECT_EQ(state().getCorp(ME)->getProposalWith(4), nullptr);
}

// A received deal's terms outside their ranges are shown as unset and drawn without harm.
TEST_F(DealOfferTest, TermsOutOfRangeShowAsUnset) {
    const Deal odd = pending(2, ME, {Proposal::LEGAL_ATTACK, true, ME, 5, 3}, kNoHack);
    openOfferFrom(odd);
    auto from = odd->getProposal(DiplomacyObject::FROM);
    from->mAction = 9;
    from->mDestPlayerIdx = 7;
    from->mValue = -5;
    from->mRounds = 25;
    auto to = odd->getProposal(DiplomacyObject::TO);
    to->mAction = -3;
    to->mDestPlayerIdx = -100;
    to->mRounds = 0;
    clickIn(editor(), "AGREE CANCEL");
    openOfferFrom(odd);
    EXPECT_EQ(row("I"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(row("YOU"), (std::vector<std::string>{"", "", ""}));
    for (const char* id : {"I ACTION", "I TARGET", "I NUMBER", "ROUND", "YOU ACTION", "YOU TARGET"})
        EXPECT_EQ(valueIn(editor(), id), -1) << id;
    h.frame();
    clickIn(editor(), "AGREE COUNTER");
    clickIn(editor(), "ROUND NEXT");
    EXPECT_EQ(valueIn(editor(), "ROUND"), 1);
    h.frame();
}

// The editor's help line, by the end of the pointed widget's ID and the mode.
TEST_F(DealOfferTest, HelpTexts) {
    Mgr::getSessionMgr()->putParameter("tool_tips", true);
    const Deal offer = pending(2, ME, kTruce, kNoHack);
    auto help = [&] { return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText().value_or(""); };
    auto point = [&](const char* id) {
        auto c = in(editor(), id);
        h.moveTo(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.runPass();
        return help();
    };
    openOfferFrom(offer);
    EXPECT_EQ(point("I ACTION"), text(StringID::HELP_DEAL_ACTION2));
    EXPECT_EQ(point("AGREE NEVER"), text(StringID::HELP_DEAL_NEVER));
    EXPECT_EQ(point("AGREE CANCEL"), text(StringID::HELP_DEAL_CANCEL));
    clickIn(editor(), "AGREE COUNTER");
    EXPECT_EQ(point("I ACTION"), text(StringID::HELP_DEAL_ACTION));
    EXPECT_EQ(point("ROUND"), text(StringID::HELP_DEAL_TURNS));
    EXPECT_EQ(point("YOU AGREE"), text(StringID::HELP_DEAL_VERB));
    EXPECT_EQ(point("ROUND NEXT"), text(StringID::HELP_DEAL_GENERAL));
}

// The editor as the player sees it: a counter-offer being made.
TEST_F(DealOfferTest, Picture) {
    const Deal offer = pending(3, ME, {Proposal::TRANSFER_CASH, true, ME, 1200, 4}, {Proposal::HACKER_ATTACK, false, 3, -1, 4});
    openOfferFrom(offer);
    h.moveTo(5, 5);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/deal_offer_receive.png"));
    clickIn(editor(), "AGREE COUNTER");
    h.moveTo(5, 5);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/deal_offer_counter.png"));
}

// The title names the rival on whichever side of the deal the local player is: a deal that
// seat 3 offered, answered or looked at as a contract, is titled as a new offer to seat 3.
TEST_F(DealOfferTest, TheTitleNamesTheRivalOnEitherSide) {
    newOfferTo(3);
    const platform::Picture toRival = title();
    h.snapshot("offer_to_rival");
    clickIn(editor(), "CANCEL");

    const Deal offer = pending(3, ME, {Proposal::LEGAL_ATTACK, false, ME}, kNoHack);
    openOfferFrom(offer);
    ASSERT_EQ(editor().getMode(), DealOffer::MODE_RECEIVE);
    EXPECT_TRUE(title() == toRival) << "received";
    h.snapshot("received_from_rival");
    clickIn(editor(), "AGREE COUNTER");
    EXPECT_TRUE(title() == toRival) << "countered";
    clickIn(editor(), "CANCEL");

    contract(3, ME, {Proposal::LEGAL_ATTACK, false, ME}, kNoHack);
    openList();
    clickIn(list(), "DC0");
    ASSERT_EQ(editor().getMode(), DealOffer::MODE_LOOK);
    EXPECT_TRUE(title() == toRival) << "a contract the rival offered";
}

// The title's name of the widest letters gives way before the buttons' column (x 724).
TEST_F(DealOfferTest, AWidestNameStaysInTheTitle) {
    newOfferTo(3);
    h.moveTo(5, 5);
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        state().getCorp(3)->setName(test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::DISORDER_20), 32));
        editor().addUpdateRegion();
    }
    h.snapshot("widest_name");
    const int32_t top = editor().getY();
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{14, top, 740 - 2 - 14, 24}}));
}
