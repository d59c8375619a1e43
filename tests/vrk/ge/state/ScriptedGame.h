#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "support/PlacementThroughHost.h"
#include "support/WorldDigest.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/EventMgr.h"
#include "support/ClientRecords.h"

namespace statetest {

using platform::Value;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;

// The log of a run, captured but for the moments in which a record is taken (which
// captures on its own).
class RunLog {
public:
    RunLog() { mCapture.emplace(); }
    ~RunLog() { text(); }
    Bytes record(const std::function<Bytes()>& make) {
        text();
        Bytes bytes = make();
        mCapture.emplace();
        return bytes;
    }
    const std::string& text() {
        if (mCapture) mText += mCapture->text();
        mCapture.reset();
        return mText;
    }
    // What was logged so far; the capture goes on.
    const std::string& sofar() {
        text();
        mCapture.emplace();
        return mText;
    }

private:
    std::optional<iotest::LogCapture> mCapture;
    std::string mText;
};

// The built-in scenario played from CREATE_GAME to its end (single-player unless a test
// joins a session): this machine's seat and the computer seats are scripted, each acting in
// every input phase in which it is still to act, as the screens and the computer players
// would; the clock's ticks run the engine. One seat grows in one round: a takeover through an
// auction and a new company.
class ScriptedGame : public StateFixture {
protected:
    static constexpr int32_t RIVAL = 5;
    static constexpr int32_t COMPANIES = 3;
    // The seat that buys a rival's company and builds a new one in the round of expansion
    // (in a networked game one of the host's: the funds it is given at its set-up are more
    // than the set-up gives a client's seat).
    static constexpr int32_t EXPANDING = 2;
    static constexpr int32_t EXPANSION_ROUND = 2;
    static constexpr int32_t TAKEOVER_BID = 2000;
    static constexpr int32_t EXPANSION_CASH = 15000;
    // The two machines of a networked game: their seats.
    static constexpr int32_t HOST = 0;
    static constexpr int32_t CLIENT = 1;

    static vrk::ge::PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
    static bool inject(const std::shared_ptr<GameEvent>& e) { return Mgr::getGameMgr()->injectGameEvent(e); }
    static bool submit(int32_t id, int32_t seat, std::optional<int32_t> i = std::nullopt, const Value& v = Value()) {
        return inject(eventOf(id, seat, i, v));
    }

    // The expanding seat's companies once its round of growth has closed; -1 before.
    static void noteExpansion(int32_t& companies) {
        if (companies < 0 && phases().getCurrentRound() > EXPANSION_ROUND) companies = corp(EXPANDING).getNumCompanies();
    }
    // The takeovers that this machine's screens heard of.
    static int takeovers(const std::vector<EventLog::Seen>& seen) {
        int n = 0;
        for (const auto& e : seen)
            if (const auto h = e.id == QLZRules::HEADLINE ? e.payload.tryAs<vrk::ge::Headline>() : nullptr)
                n += h->mEventId == vrk::ge::Headline::TAKEOVER;
        return n;
    }

    // The test's own failures that a log capture took in, each with the log lines before.
    static std::string failuresIn(const std::string& log) {
        std::string found;
        for (size_t at = log.find("Failure\n"); at != std::string::npos; at = log.find("Failure\n", at + 1))
            found += log.substr(at > 400 ? at - 400 : 0, 600) + "\n";
        return found;
    }

    // What a test adds to a seat's corporation before the seat hands it in.
    using CorpExtras = std::function<void(Corporation&)>;

    // The seat's part of the corporations' set-up, as the set-up screens make it: its
    // companies founded, the first the headquarters with its administration and the chief
    // of a starter set, the scenario's departments between them; then handed in.
    static void setUpCorporation(int32_t seat, const CorpExtras& extras = {}) {
        for (int32_t i = 0; i < COMPANIES; ++i) ASSERT_TRUE(submit(QLZRules::CREATE_COMPANY, seat));
        Corporation& c = corp(seat);
        c.setName("Corp " + std::to_string(seat));
        if (seat == EXPANDING) c.setCash(EXPANSION_CASH);  // the seat's funds for its growth
        c.setTicker("CO" + std::to_string(seat));
        using C = CompanyConstants;
        // The expanding seat's headquarters can buy companies.
        const int32_t fourth = seat == EXPANDING ? C::ACQUISITIONS : C::PRODUCT;
        furnish(c, {{C::ADMIN, C::PRODUCT, C::MARKETING, fourth},
                    {C::PRODUCT, C::MARKETING, C::PRODUCT},
                    {C::PRODUCT, C::MARKETING, C::PRODUCT}});
        if (extras) extras(c);
        ASSERT_TRUE(submit(QLZRules::CORP_SETUP_COMPLETE, seat, std::nullopt, Value(c.shared_from_this())));
    }

    // The cells of the seat's home region, column by column.
    static test::PlacementThroughHost::Cells homeCells(int32_t seat) {
        const QLZState::PlacementMask home = state().getPlacementInfo(seat);
        test::PlacementThroughHost::Cells cells;
        for (int32_t x = 0; x < QLZState::GRID_SIZE; ++x)
            for (int32_t y = 0; y < QLZState::GRID_SIZE; ++y)
                if (home[static_cast<size_t>(x)][static_cast<size_t>(y)]) cells.emplace_back(x, y);
        return cells;
    }

    // The seat's companies on the first cells of its home region that take them.
    static void place(int32_t seat) {
        const test::PlacementThroughHost::Cells cells = homeCells(seat);
        for (Company* company : corp(seat).getCompVector()) {
            const bool placed = std::any_of(cells.begin(), cells.end(), [&](const auto& c) {
                return state().placeCompany(seat, c.first, c.second, company);
            });
            EXPECT_TRUE(placed) << "seat " << seat;
        }
    }

    // What the seat hands in for an input phase of a round, as its screens or its computer
    // player make it; null in the other phases.
    static std::shared_ptr<GameEvent> roundEvent(int32_t phase, int32_t seat) {
        switch (phase) {
            case QLZPhases::ORDER_SUBMISSION: {
                auto set = std::make_shared<OrderSet>();
                if (seat == EXPANDING && phases().getCurrentRound() == EXPANSION_ROUND) expand(*set);
                std::set<int32_t> busy;  // executives with an order already
                for (int32_t i = 0; i < set->getNumOrders(); ++i) busy.insert(set->getOrderAt(i)->mExecId);
                for (Company* company : corp(seat).getCompanies()) {
                    const vrk::ge::Executive* exec = company->getExecutive();
                    const vrk::ge::Dept* marketing = deptOf(*company, CompanyConstants::MARKETING);
                    if (!exec || !marketing || busy.count(exec->getID())) continue;
                    auto o = orderBy(*company, Order::CORPORATE_PR);
                    o->mParams->addWithKey(Value("numPct"), 5);
                    o->mParams->addWithKey(Value("deptId"), marketing->getID());
                    set->addOrder(o);
                }
                return eventOf(QLZRules::SUBMIT_ORDERS, seat, std::nullopt, Value(set));
            }
            case QLZPhases::BID_IDEA: return eventOf(QLZRules::SUBMIT_IDEA_BID, seat, 10 * (seat + 1));
            case QLZPhases::IDEA_RESULTS: return eventOf(QLZRules::IDEA_PROCEED, seat);
            case QLZPhases::BID_COMPANY: {
                // The owner takes the first bid it may take.
                const auto bid = state().getCurrentBid();
                int32_t taken = -1;
                for (int32_t bidder = 0; bid && taken < 0 && bidder < vrk::ge::CompBid::NUM_SEATS; ++bidder)
                    if (bid->mBids[static_cast<size_t>(bidder)] > 0 && bid->mOrders[static_cast<size_t>(bidder)]) taken = bidder;
                return eventOf(QLZRules::SUBMIT_COMP_BID, seat, taken);
            }
            default: return nullptr;
        }
    }

    static const vrk::ge::Dept* deptOf(const Company& company, int32_t type) {
        for (int32_t i = 0; i < company.getNumDepts(); ++i)
            if (company.getDeptTypeAt(i) == type) return company.getDeptAt(i);
        return nullptr;
    }

    static std::shared_ptr<Order> orderBy(const Company& company, int32_t id) {
        auto o = std::make_shared<Order>(id);
        o->mExecId = company.getExecutive()->getID();
        o->mTargetCompId = company.getID();
        return o;
    }

    // The expanding seat's round of growth, as its player picks what the order editor lets
    // through: its headquarters bids for the first rival branch at the end of a line that
    // it can reach, the first company with an executive (the headquarters' chief gives two
    // orders) builds a company on the first free tile near it.
    static void expand(OrderSet& set) {
        Corporation& own = corp(EXPANDING);
        Company& hq = *own.getCompany(0);
        bool bid = false;
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS && !bid; ++seat) {
            if (seat == EXPANDING) continue;
            for (Company* target : corp(seat).getCompanies()) {
                const vrk::ge::Node* node = target->getNode();
                if (bid || !node || !node->parent || node->getNumChildren() > 0) continue;
                auto o = orderBy(hq, Order::ACQUIRE_COMPANY);
                o->mParams->addWithKey(Value("enemyCompId"), target->getID());
                o->mParams->addWithKey(Value("bid"), TAKEOVER_BID);
                o->mParams->addWithKey(Value("deptId"), deptOf(hq, CompanyConstants::ACQUISITIONS)->getID());
                if ((bid = Order::testOrder(o))) set.addOrder(o);
            }
        }
        EXPECT_TRUE(bid) << "no rival company within reach";
        for (Company* builder : own.getCompanies()) {
            if (!builder->getExecutive()) continue;
            for (int32_t d = 1; d <= 3; ++d) {
                for (const auto& [dx, dy] : {std::pair{d, 0}, {0, d}, {-d, 0}, {0, -d}, {d, d}, {-d, -d}, {d, -d}, {-d, d}}) {
                    auto o = orderBy(*builder, Order::BUILD_NEW_COMPANY);
                    o->mParams->addWithKey(Value("deptType"), CompanyConstants::PRODUCT);
                    o->mParams->addWithKey(Value("destX"), builder->getX() + dx);
                    o->mParams->addWithKey(Value("destY"), builder->getY() + dy);
                    if (Order::testOrder(o)) {
                        set.addOrder(o);
                        return;
                    }
                }
            }
        }
        ADD_FAILURE() << "no free tile near the seat's companies";
    }

    // What the seat hands in for the input phase.
    static void act(int32_t phase, int32_t seat, const CorpExtras& extras = {}) {
        switch (phase) {
            case QLZPhases::SELECT_CEO: EXPECT_TRUE(submit(QLZRules::SELECT_CEO_COMPLETE, seat)); break;
            case QLZPhases::CORP_SETUP: setUpCorporation(seat, extras); break;
            case QLZPhases::INITIAL_PLACEMENT:
                place(seat);
                if (seat == RIVAL) shatterRival();
                EXPECT_TRUE(submit(QLZRules::PLACEMENT_COMPLETE, seat));
                break;
            default:
                if (auto e = roundEvent(phase, seat)) {
                    EXPECT_TRUE(inject(e)) << "phase " << phase << ", seat " << seat;
                }
                break;
        }
    }

    // The computer player breaks the rival up as soon as it stands, and tells the others.
    static void shatterRival() {
        corp(RIVAL).getNetwork()->comp->removeExecutive();
        state().shatterCorp(RIVAL);
        if (state().isSinglePlayer()) return;
        auto e = GameEvent::create(QLZRules::SHATTER_CORP, RIVAL);
        e->setExternal();
        e->setBroadcast();
        e->setOutput();
        Mgr::getEventMgr()->processGameEvent(e);
        e->destroy();
    }

    static bool isInputPhase(int32_t phase) {
        switch (phase) {
            case QLZPhases::SELECT_CEO:
            case QLZPhases::CORP_SETUP:
            case QLZPhases::INITIAL_PLACEMENT:
            case QLZPhases::ORDER_SUBMISSION:
            case QLZPhases::BID_IDEA:
            case QLZPhases::IDEA_RESULTS:
            case QLZPhases::BID_COMPANY: return true;
            default: return false;
        }
    }

    // CREATE_GAME, START_GAME, then every seat acts in each input phase it is still to act
    // in and the clock ticks the rest, until the game rests. The seats this machine plays act
    // through act; seatActs hands in for the seat (false: the run stops here). after runs
    // after every step.
    using SeatActs = std::function<bool(int32_t phase, int32_t seat)>;
    static void play(const SeatActs& seatActs = {}, const std::function<void()>& after = {}) {
        ASSERT_TRUE(inject(GameEvent::create(GameEvent::CREATE_GAME)));
        corp(RIVAL).setEvilSoft(true);  // the computer player takes the rival's seat
        ASSERT_TRUE(inject(GameEvent::create(GameEvent::START_GAME)));
        ASSERT_EQ(phases().getCurrentPhase(), QLZPhases::SELECT_CEO);
        for (int step = 0; step < 20000 && phases().getCurrentPhase() != PhaseMgr::NO_PHASE; ++step) {
            const int32_t phase = phases().getCurrentPhase();
            bool acted = false;
            if (isInputPhase(phase)) {
                for (int32_t seat = 0; seat < Mgr::getPlayerMgr()->getNumPlayers() && phases().getCurrentPhase() == phase;
                     ++seat) {
                    if (!phases().isPlayerActive(seat)) continue;
                    if (seatActs) {
                        if (!seatActs(phase, seat)) return;
                    } else {
                        act(phase, seat);
                    }
                    acted = true;
                }
            }
            if (!acted) rules().animate();
            if (after) after();
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
    }

    // The state's record as every machine of the game holds it: without the scenario's
    // settings that only the host loads (the seat limit, whether a rival plays), this
    // machine's own skin and the names of the skins' holders that this machine knows.
    static Bytes sharedStateBytes() { return asShared(stateBytes); }
    // What record gives while the state holds only what every machine holds (see above).
    static Bytes asShared(const std::function<Bytes()>& record) { return test::asShared(record); }

    static std::string nameOf(int32_t seat) { return "10.0.0." + std::to_string(seat) + ":2346"; }

    // The session as the network layer leaves it on the machine of the seat: two players
    // connected, the host's name known, no seat taken before the game starts.
    static void joinSession(int32_t me) {
        Mgr::getPlayerMgr()->reset();
        session().putParameter("single_player", false);
        session().notifyAllObservers("single_player");
        session().setIsCreator(me == HOST);
        session().setLocalIPAddress("10.0.0." + std::to_string(me));
        auto& clients = *session().getClientTable();
        clients.clear();
        for (int32_t seat : {HOST, CLIENT}) clients.addWithKey(Value(nameOf(seat)), test::clientRecord(nameOf(seat)));
        session().setCreatorName(nameOf(HOST));
    }
};

}  // namespace statetest
