#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "CompanyFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/VRKPoint.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/Proposal.h"

namespace worldtest {

// The registry's managers with the game's dice seeded and six seats in play, and
// corporations, companies, network trees, executives and deals made the way the game makes
// them.
class CorporationFixture : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        vrk::ge::Executive::initPhotos();
        seatPlayers(6);
    }
    void TearDown() override {
        vrk::ge::Corporation::setNewProposalHook(nullptr);
        vrk::ge::Executive::initPhotos();
        CompanyFixture::TearDown();
    }

    // n seats in play (this machine's is local), with six registered players linked to the
    // player manager as a loaded game links them.
    static void seatPlayers(int32_t n, int32_t local = 0) {
        vrk::ge::PlayerMgr* players = vrk::ge::Mgr::getPlayerMgr();
        auto ids = std::make_shared<platform::IntArray>(6);
        for (int32_t i = 0; i < 6; ++i) {
            auto p = std::make_shared<vrk::ge::Player>();
            p->init();
            p->mIndex = i;
            (*ids)[i] = p->getID();
        }
        auto links = std::make_shared<platform::Hashtable>();
        links->put(platform::Value("PLAYERS"), platform::Value(ids));
        const Bytes record = bytesOf([&](auto& out) {
            out.writeInt(players->getID());
            out.writeBoolean(true);
            serial().writeToStream(out, platform::Value(links));
            out.writeInt(n);
            out.writeInt(local);
            out.writeBoolean(true);
        });
        ASSERT_TRUE(readFrom(record, [&](auto& in) { players->read(in); }));
        players->restoreObjectLinks();
        ASSERT_EQ(players->getNumPlayers(), n);
        ASSERT_NE(players->getPlayer(0), nullptr);
    }
    static void leave(int32_t seat) { vrk::ge::Mgr::getPlayerMgr()->getPlayer(seat)->mIsZombie = true; }

    // A registered corporation of the seat.
    std::shared_ptr<vrk::ge::Corporation> makeCorp(int32_t seat = 0, const std::string& ticker = "ABC") {
        auto corp = std::make_shared<vrk::ge::Corporation>();
        corp->init();
        corp->setIndex(seat);
        corp->setTicker(ticker);
        corp->setStockPrice(20);
        return corp;
    }

    // A company of the corporation with departments of the given types, its node made; with
    // a parent it hangs under the parent's node (no route laid), without one it becomes the
    // headquarters and the network root.
    vrk::ge::Company* join(vrk::ge::Corporation& corp, std::initializer_list<int32_t> types,
                           vrk::ge::Company* parent = nullptr) {
        return link(corp, *makeCompany(types), parent);
    }
    // The company joins the corporation and its network as join leaves it.
    static vrk::ge::Company* link(vrk::ge::Corporation& corp, vrk::ge::Company& company, vrk::ge::Company* parent) {
        vrk::ge::Company* c = &company;
        c->setOwner(corp.getIndex());
        corp.gainOwnershipOf(c);
        auto node = vrk::ge::Node::create();
        node->comp = c;
        c->setNode(node.get());
        if (parent) {
            EXPECT_TRUE(parent->getNode()->addChild(node.get(), nullptr));
        } else {
            c->setHQ(true);
            corp.setNetwork(node.get());
        }
        return c;
    }

    // A registered executive of the level, with the traits.
    static std::shared_ptr<vrk::ge::Executive> makeExec(int32_t level, std::initializer_list<int32_t> traits = {}) {
        auto e = std::make_shared<vrk::ge::Executive>();
        e->init();
        vrk::ge::Mgr::getGameObjMgr()->addObject(e.get());
        e->setLevel(level);
        for (int32_t t : traits) e->addTrait(t);
        return e;
    }

    // A registered deal between two seats.
    static vrk::ge::DiplomacyObject* makeDeal(int8_t a, int8_t b) {
        auto d = std::make_shared<vrk::ge::DiplomacyObject>();
        d->init();
        auto from = std::make_shared<vrk::ge::Proposal>();
        from->mSrcPlayerIdx = a;
        from->mDestPlayerIdx = b;
        auto to = std::make_shared<vrk::ge::Proposal>();
        to->mSrcPlayerIdx = b;
        to->mDestPlayerIdx = a;
        d->mProposal = {from, to};
        vrk::ge::Mgr::getGameObjMgr()->replaceObject(d.get());
        return d.get();
    }
};

// Collects the headlines that the game state publishes.
class HeadlineLog : public vrk::ge::event::EventProcessor {
public:
    HeadlineLog() { vrk::ge::Mgr::getEventMgr()->addOutputGameEventProcessor(this); }
    ~HeadlineLog() override { vrk::ge::Mgr::getEventMgr()->removeOutputGameEventProcessor(this); }
    // The headlines published since the last call.
    std::vector<std::shared_ptr<vrk::ge::Headline>> take() {
        vrk::ge::Mgr::getEventMgr()->flushGameEvents();
        return std::move(mSeen);
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        if (auto h = e->getPayload().tryAs<vrk::ge::Headline>()) mSeen.push_back(h);
        return true;
    }
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return true; }

private:
    std::vector<std::shared_ptr<vrk::ge::Headline>> mSeen;
};

// Corporations of a running game: the game state made as at start-up (the clock stopped
// again at once, so that nothing but the test touches the world), with its board (every
// square active), its six corporations and its executive pool.
class CorporationGameFixture : public CorporationFixture {
protected:
    void SetUp() override {
        CorporationFixture::SetUp();
        {
            iotest::LogCapture quiet;
            vrk::ge::Mgr::init();
            vrk::ge::Mgr::getClockMgr()->stop();
            vrk::ge::Mgr::getClockMgr()->join();
        }
        state = dynamic_cast<vrk::ge::QLZState*>(vrk::ge::Mgr::getGameState());
        ASSERT_NE(state, nullptr);
        market = state->getMarket();
        ASSERT_NE(market, nullptr);
        seatPlayers(6);
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(11);
        headlines = std::make_unique<HeadlineLog>();
    }
    void TearDown() override {
        headlines.reset();
        CorporationFixture::TearDown();
    }

    // The game's corporation of the seat, named after its ticker.
    vrk::ge::Corporation* seat(int32_t s, const std::string& ticker) {
        vrk::ge::Corporation* corp = state->getCorp(s);
        corp->setIndex(s);
        corp->setTicker(ticker);
        corp->setName(ticker + " Inc");
        corp->setStockPrice(20);
        return corp;
    }

    // A company of the corporation standing at (x, y) with departments of the given types.
    // With a parent it hangs under the parent's node along the shortest route, which is
    // laid; without one it becomes the headquarters and the network root.
    vrk::ge::Company* place(vrk::ge::Corporation& corp, int32_t x, int32_t y, std::initializer_list<int32_t> types,
                            vrk::ge::Company* parent = nullptr) {
        auto c = makeCompany(types);
        c->setOwner(corp.getIndex());
        c->setX(x);
        c->setY(y);
        EXPECT_TRUE(market->addCompany(x, y, c.get(), false)) << x << "," << y;
        corp.gainOwnershipOf(c.get());
        auto node = vrk::ge::Node::create();
        node->comp = c.get();
        c->setNode(node.get());
        if (parent) {
            const auto route = market->getShortestPath(vrk::ge::util::VRKPoint(parent->getX(), parent->getY()),
                                                       vrk::ge::util::VRKPoint(x, y), corp.getIndex());
            EXPECT_NE(route, nullptr) << "no route to " << x << "," << y;
            if (route) market->connectTiles(route.get(), corp.getIndex());
            EXPECT_TRUE(parent->getNode()->addChild(node.get(), route.get()));
        } else {
            c->setHQ(true);
            corp.setNetwork(node.get());
        }
        return c.get();
    }

    // The code that the order's last refusal left, if any.
    static std::optional<int32_t> errCode(const vrk::ge::Order& o) {
        const platform::Value key(vrk::ge::Preconditions::ERR_CODE_KEY);
        if (!o.mParams->containsKey(key)) return std::nullopt;
        return o.mParams->getIntWithKey(key);
    }
    // The registry's record: the whole world, to see that a test changed nothing.
    static Bytes registryBytes() {
        iotest::LogCapture quiet;
        return bytesOf([](auto& out) { serial().writeToStream(out, *vrk::ge::Mgr::getGameObjMgr()); });
    }

    vrk::ge::QLZState* state = nullptr;
    vrk::ge::Market* market = nullptr;
    std::unique_ptr<HeadlineLog> headlines;
};

}  // namespace worldtest
