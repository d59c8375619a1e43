#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"

using platform::Value;
using statetest::Bytes;
using statetest::EventLog;
using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats on the board, each with a headquarters that runs an acquisitions department;
// seat 0 also has a branch, which seats 1 and 2 bid for. A startup sells two ideas. The
// host is seat 0, the client seat 2.
class AuctionReplayTest : public statetest::StateFixture {
protected:
    void buildWorld(int32_t localSeat) {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        session().putParameter("rounds", 5);
        const std::array<std::pair<int32_t, int32_t>, 3> spots = {{{8, 10}, {12, 14}, {9, 15}}};
        for (int32_t seat = 0; seat < 3; ++seat) {
            Company* hq = onBoard(join(corp(seat), {CC::ADMIN, CC::PRODUCT, CC::ACQUISITIONS}), spots[static_cast<size_t>(seat)]);
            auto e = makeExec(2);
            hq->addExecutive(e.get());
            kept.push_back(e);
            hqs[static_cast<size_t>(seat)] = hq;
            corp(seat).setCash(30000);
        }
        branch = onBoard(join(corp(0), {CC::PRODUCT, CC::MARKETING}, hqs[0]), {10, 12});
        auto su = makeCompany({CC::PRODUCT, CC::RES_AND_DEV});
        onBoard(su.get(), {10, 7});
        state().changeToStartup(su.get());
        su->addIdea(true);
        su->addIdea(true);
        {
            iotest::LogCapture quiet;
            phases().createGame();
            phases().startGame();
        }
        seatPlayers(3, localSeat);
    }
    Company* onBoard(Company* c, std::pair<int32_t, int32_t> at) {
        c->setX(at.first);
        c->setY(at.second);
        EXPECT_TRUE(state().getMarket()->addCompany(at.first, at.second, c, false));
        return c;
    }
    void TearDown() override {
        log.reset();
        kept.clear();
        StateFixture::TearDown();
    }

    static vrk::ge::PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
    // The phase begins with the seats in play still to act, or only the one given. The
    // helpers below log: callers capture.
    static void enter(int32_t phase, int32_t onlySeat = -1) {
        phases().setPhase(phase);
        platform::BooleanArray& complete = *phases().getGamePhases()->getPlayerComplete();
        for (int32_t seat = 0; seat < complete.length(); ++seat) complete[seat] = seat >= 3 || (onlySeat >= 0 && seat != onlySeat);
    }
    EventLog& events() {
        if (!log) log = std::make_unique<EventLog>();
        return *log;
    }
    static bool execute(const std::shared_ptr<GameEvent>& e) { return rules().testAndExecuteGameEvent(e, true); }
    // The events of the id that this machine sent to the others, as they travel.
    std::vector<Bytes> sent(int32_t id) {
        std::vector<Bytes> out;
        for (const auto& e : events().wire())
            if (e->getID() == id) out.push_back(*e->serialize());
        return out;
    }
    // Each registered object's id and class: the same objects under the same ids. (The
    // registry's record also holds each machine's own seat and id counter.)
    static std::string registeredObjects() {
        std::string table = Mgr::getGameObjMgr()->toString();
        const size_t counter = table.find("mObjIDCounter");
        table.erase(counter, table.find('\n', counter) - counter);
        return table;
    }
    // The seat's bid for seat 0's branch.
    std::shared_ptr<Order> bidFor(int32_t seat, int32_t amount) const {
        const Company* hq = hqs[static_cast<size_t>(seat)];
        auto o = std::make_shared<Order>(Order::ACQUIRE_COMPANY);
        o->mExecId = hq->getExecutive()->getID();
        o->mTargetCompId = hq->getID();
        o->mParams->addWithKey(Value("enemyCompId"), branch->getID());
        o->mParams->addWithKey(Value("bid"), amount);
        o->mParams->addWithKey(Value("deptId"), hq->getDeptAt(2)->getID());
        return o;
    }
    // The orders resolved, the auctions sorted and the idea sale opened.
    static void runRound() {
        state().resetDepts();
        for (int32_t category = Order::HACKING; category >= Order::CORPORATE; --category)
            state().processOrderCategory(category);
        state().processIntelOrders();
        state().setIdeasForSale();
    }

    std::array<Company*, 3> hqs{};
    Company* branch = nullptr;
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
    std::unique_ptr<EventLog> log;
};

TEST_F(AuctionReplayTest, AClientReplayingTheHostsBiddingEventsEndsWithTheHostsWorld) {
    networked(true);
    buildWorld(0);
    for (int32_t seat : {1, 2}) {
        auto set = std::make_shared<OrderSet>();
        set->addOrder(bidFor(seat, seat == 1 ? 2500 : 3000));  // both below twice the price
        state().submitOrders(set, seat);
    }
    std::vector<Bytes> ideaBids, choice;
    int32_t phaseAfterBids = -1;
    Bytes orders, waiting;
    {
        iotest::LogCapture quiet;
        runRound();
        ASSERT_EQ(state().getNumCompsBidOn(), 1);
        orders = allOrdersOnWire();

        // The idea sale: each seat bids, the host awards and sends the bids.
        enter(QLZPhases::BID_IDEA);
        events();
        ASSERT_TRUE(execute(eventOf(QLZRules::SUBMIT_IDEA_BID, 0, 600)));
        ASSERT_TRUE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 1, 600), 1)));
        ASSERT_TRUE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 2, 400), 2)));
        // The last bid ends the phase: the results phase awards the ideas and sends the bids.
        phaseAfterBids = phases().getCurrentPhase();
        ideaBids = sent(QLZRules::IDEA_BIDS);
        // The auction phase opens the next auction.
        enter(QLZPhases::BID_COMPANY, 0);
    }
    EXPECT_EQ(phaseAfterBids, QLZPhases::IDEA_RESULTS);
    ASSERT_EQ(ideaBids.size(), 1u);
    EXPECT_EQ(corp(0).getNumIdeas() + corp(1).getNumIdeas(), 2);

    // The auction: a bidder cannot choose; the owner takes seat 2's bid and sends it once.
    waiting = stateBytes();
    {
        iotest::LogCapture quiet;
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::SUBMIT_COMP_BID, 1, 1), 1)));
    }
    EXPECT_EQ(stateBytes(), waiting);
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(execute(eventOf(QLZRules::SUBMIT_COMP_BID, 0, 2)));
        choice = sent(QLZRules::SUBMIT_COMP_BID);
        state().setNextBid();
    }
    ASSERT_EQ(choice.size(), 1u);
    EXPECT_EQ(branch->getOwner(), 2);
    EXPECT_EQ(corp(2).getCash(), 30000 - 3000);
    const Bytes hostState = stateBytes();
    const std::string hostObjects = registeredObjects();

    TearDown();
    SetUp();
    networked(false, 0);
    buildWorld(2);
    Mgr::getGameMgr()->getDice()->setSeed(424242);
    receiveAllOrders(orders);
    const auto fromHost = [](const Bytes& bytes) {
        return GameEvent::create(bytes, vrk::ge::event::VRKEvent::Origin{0, true});
    };
    {
        iotest::LogCapture replay;
        runRound();
        events();
        ASSERT_TRUE(execute(fromHost(ideaBids[0])));
        state().awardIdeas();
        enter(QLZPhases::BID_COMPANY, 0);
        ASSERT_TRUE(execute(fromHost(choice[0])));
        state().setNextBid();
        EXPECT_TRUE(sent(QLZRules::SUBMIT_COMP_BID).empty());  // a receiver does not pass it on
        EXPECT_EQ(replay.count("the host's results lack"), 0);
    }
    EXPECT_EQ(branch->getOwner(), 2);
    EXPECT_EQ(stateBytes(), hostState);
    EXPECT_EQ(registeredObjects(), hostObjects);
}

}  // namespace
