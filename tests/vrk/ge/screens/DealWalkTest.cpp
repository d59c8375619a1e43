// Deals in a game against the computer seats, made by clicks: the player's offer and the
// computer seat's answer, and the player's counter to a computer seat's offer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DealScreensFixture.h"
#include "ShellScreenTest.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/util/Dice.h"

namespace {

using screenstest::DealSpy;
using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;
using vrk::ge::Proposal;
using vrk::ge::QLZPhases;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::DealList;
using vrk::ge::screens::DealOffer;
using vrk::ge::screens::ScreenActions;

// Drives the real screens by clicks while a spy registered with the event manager records each
// deal step. The walk sets up a game, trades an offer for a contract, then turns an offer sent for
// another computer seat into a counter. Helpers wait on a condition, find widgets by ID and click
// their centres. The order matters: the contract from the first half is still in force in the
// second, and the recorded steps are cleared between them so that indexes start again at zero.
class DealWalkTest : public shelltest::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // Registered after the base set-up and before any screen is clicked, so the spy misses no
        // deal of the walk.
        Mgr::getEventMgr()->addInputGameEventProcessor(&deals);
    }
    // The event manager holds a pointer to a member of this fixture, so the spy is taken out
    // before the fixture goes; the check covers a manager that no longer exists.
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeInputGameEventProcessor(&deals);
        ShellScreenTest::TearDown();
    }
    // Tests the condition before each step of 100, so the default limit allows at most 200 steps.
    // Running out of time is silent: callers must assert the condition themselves afterwards.
    void runUntil(const std::function<bool()>& done, int32_t limitMillis = 20000) {
        for (int32_t t = 0; t < limitMillis && !done(); t += 100) h.run(100);
    }
    // The set-up screens with their defaults, then the game screen at the companies'
    // placement (deals are made at any time).
    void toTheBoard() {
        // A fixed seed, set before the game is started, keeps the dice rolls the same from run to
        // run.
        Mgr::getGameMgr()->getDice()->setSeed(31);
        choose("MAIN", "SCENARIO");
        choose("SCENARIO", "START");
        runUntil([&] { return h.visibleScreen() == "EXECUTIVE SETUP"; });
        choose("EXECUTIVE SETUP", "PROCEED");
        runUntil([&] { return h.visibleScreen() == "CORPORATION SETUP"; });
        choose("CORPORATION SETUP", "QUICK 1");
        choose("CORPORATION SETUP", "START");
        runUntil([&] { return h.visibleScreen() == "GAME"; });
        ASSERT_EQ(h.visibleScreen(), "GAME");
        h.run(500);
    }
    VContainer& list() { return *screen("DEAL LIST"); }
    VContainer& editor() { return *screen("DEAL OFFER"); }
    // Depth-first search: a container is compared by its own ID before its children are searched,
    // and the first match wins. Null means that no widget at any depth has the ID.
    static std::shared_ptr<VComponent> find(const VContainer& c, const std::string& id) {
        for (const auto& w : c.getComponents()) {
            if (w->getID() == std::optional<std::string>(id)) return w;
            if (auto* inner = dynamic_cast<const VContainer*>(w.get()))
                if (auto found = find(*inner, id)) return found;
        }
        return nullptr;
    }
    // A failed assertion here leaves only this helper, so the calling test goes on with its next
    // click.
    void clickIn(VContainer& panel, const std::string& id) {
        auto c = find(panel, id);
        ASSERT_NE(c, nullptr) << id;
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.runPass();
    }
    // Opens the popup first, then clicks the menu entry whose value matches, so tests name a seat
    // or an action and not a caption. The failure is reached only when no entry has that value.
    void pick(VContainer& panel, const std::string& popup, const std::string& menu, int32_t value) {
        clickIn(panel, popup);
        auto m = std::dynamic_pointer_cast<VContainer>(panel.getComponent(menu));
        for (const auto& e : m->getComponents())
            if (e->getValue() == value) return clickIn(panel, e->getID().value_or(""));
        FAIL() << "no " << value << " in " << menu;
    }
    static vrk::ge::QLZState& state() { return ScreenActions::state(); }
    static int32_t me() { return ScreenActions::myPlayerIndex(); }
    // A computer seat of the game.
    static int32_t rival() {
        // Takes the lowest computer seat, which lets the test look for a second one from the next
        // index up.
        for (int32_t s = 0; s < Mgr::getPlayerMgr()->getNumPlayers(); ++s)
            if (s != me() && Mgr::getPlayerMgr()->isAI(s)) return s;
        return -1;
    }

    DealSpy deals;
};

TEST_F(DealWalkTest, AnOfferToAComputerSeatIsAnsweredAndItsCounterOfferReachesTheRules) {
    toTheBoard();
    const int32_t seat = rival();
    ASSERT_GE(seat, 0);

    // The player offers cash for a promise not to be sued.
    ASSERT_TRUE(h.click("DIPLOMACY"));
    h.run(100);
    pick(list(), "PLAYER POPUP", DealList::MENU_ID, seat);
    clickIn(list(), "CONFIRM");
    ASSERT_TRUE(editor().getAttribute(VComponent::VISIBLE));
    pick(editor(), "I ACTION POPUP", "ACTION MENU", Proposal::TRANSFER_CASH);
    // Ten steps bring the amount to the 1000 that the contract is checked for below.
    for (int i = 0; i < 10; ++i) clickIn(editor(), "I NUMBER NEXT");
    pick(editor(), "I TARGET POPUP", "PLAYER MENU", seat);
    pick(editor(), "YOU ACTION POPUP", "ACTION MENU", Proposal::LEGAL_ATTACK);
    // Turns the computer seat's term into a promise not to act; the contract is later expected to
    // hold false in mAgreesTo.
    clickIn(editor(), "YOU AGREE");
    pick(editor(), "YOU TARGET POPUP", "PLAYER MENU", me());
    clickIn(editor(), "CONFIRM");
    // Step 0 is the player's offer and step 1 the answer, so two steps are needed before index 1
    // may be read.
    runUntil([&] { return deals.steps.size() >= 2; });
    ASSERT_GE(deals.steps.size(), 2u);
    const std::shared_ptr<DiplomacyObject> answer = deals.steps[1].deal;
    EXPECT_EQ(deals.steps[1].mover, seat);
    // Fatal unless accepted, since everything that follows reads the contract.
    ASSERT_EQ(answer->mAgreeValue, DiplomacyObject::CONTRACT) << answer->toString();
    h.run(300);

    // The answer on the list: the contract among the deals in force, with the rules' terms.
    ASSERT_TRUE(h.click("DIPLOMACY"));
    h.run(100);
    ASSERT_EQ(state().getAllContracts().size(), 1u);
    const auto held = state().getAllContracts()[0];
    ASSERT_NE(find(list(), "DC0"), nullptr);
    clickIn(list(), "DC0");
    auto& shown = dynamic_cast<DealOffer&>(editor());
    EXPECT_EQ(shown.getMode(), DealOffer::MODE_LOOK);
    // Compares pointers: the editor must show the very contract the game state holds, not an equal
    // copy.
    EXPECT_EQ(shown.getDeal(), held);
    const auto term = held->getProposal(DiplomacyObject::FROM);
    EXPECT_EQ(term->mSrcPlayerIdx, me());
    EXPECT_EQ(term->mAction, Proposal::TRANSFER_CASH);
    EXPECT_EQ(term->mValue, 1000);
    EXPECT_EQ(find(editor(), "I NUMBER")->getValue(), 1000);
    EXPECT_EQ(held->getProposal(DiplomacyObject::TO)->mAgreesTo, false);
    clickIn(editor(), "CANCEL");

    // A computer seat's offer, countered by the player.
    const int32_t other = [&] {
        for (int32_t s = seat + 1; s < Mgr::getPlayerMgr()->getNumPlayers(); ++s)
            if (s != me() && Mgr::getPlayerMgr()->isAI(s)) return s;
        return -1;
    }();
    ASSERT_GE(other, 0);
    auto offer = std::make_shared<DiplomacyObject>();
    {
        // The tree stays locked while the offer is built and sent; the block ends before the
        // harness runs again.
        auto lock = h.root()->lockTree();
        offer->init();
        auto give = std::make_shared<Proposal>();
        give->mSrcPlayerIdx = static_cast<int8_t>(other);
        give->mAction = Proposal::HACKER_ATTACK;
        give->mAgreesTo = false;
        give->mDestPlayerIdx = static_cast<int8_t>(me());
        give->mValue = 0;
        give->mRounds = 3;
        auto ask = std::make_shared<Proposal>();
        // Copies action, refusal and the three rounds, then swaps source and target, so both sides
        // make the same promise to each other.
        ask->copy(*give);
        ask->mSrcPlayerIdx = static_cast<int8_t>(me());
        ask->mDestPlayerIdx = static_cast<int8_t>(other);
        offer->setProposal(give, DiplomacyObject::FROM);
        offer->setProposal(ask, DiplomacyObject::TO);
        offer->mRound = 3;
        vrk::ge::ai::AIDiplomacy::sendDeal(offer, other);
    }
    runUntil([&] { return state().getCorp(me())->getProposalWith(other) != nullptr; });
    // Drops the steps recorded so far, so that index 0 below is the player's counter.
    deals.steps.clear();
    ASSERT_TRUE(h.click("DIPLOMACY"));
    h.run(100);
    clickIn(list(), "OFFER0");
    ASSERT_EQ(shown.getMode(), DealOffer::MODE_RECEIVE);
    clickIn(editor(), "AGREE COUNTER");
    // Changes the player's own side only, which makes the counter differ from the hacker term
    // offered.
    pick(editor(), "I ACTION POPUP", "ACTION MENU", Proposal::CRIMINAL_ATTACK);
    clickIn(editor(), "CONFIRM");
    runUntil([&] { return !deals.steps.empty(); });
    ASSERT_FALSE(deals.steps.empty());
    const auto counter = deals.steps[0].deal;
    EXPECT_EQ(counter->mAgreeValue, DiplomacyObject::COUNTER);
    // The sides change places in a counter: the player was TO in the offer and is FROM here.
    EXPECT_EQ(counter->getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx, me());
    EXPECT_EQ(counter->getProposal(DiplomacyObject::FROM)->mAction, Proposal::CRIMINAL_ATTACK);
    EXPECT_EQ(counter->getProposal(DiplomacyObject::TO)->mSrcPlayerIdx, other);
    // The rules filed it with both corporations (or the computer seat has answered it since).
    h.run(100);
    const DiplomacyObject* now = state().getCorp(other)->getProposalWith(me());
    // Three outcomes count as filed: the counter is still pending, a further step has followed it,
    // or it has already become the second contract beside the first.
    const bool filed = now == counter.get() || deals.steps.size() > 1 || state().getAllContracts().size() == 2;
    EXPECT_TRUE(filed);
    // The offer keeps its first state, which shows that the counter was made as a separate object.
    EXPECT_EQ(offer->mAgreeValue, DiplomacyObject::INITIAL_OFFER);
}

}  // namespace
