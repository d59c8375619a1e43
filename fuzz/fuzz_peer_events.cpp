// Reads arbitrary bytes as a game event that a peer sent to the host: decoded with the
// sender that the connection proves (seat 2, not the creator) and handed to the host's
// rules. An input that begins with kFromHost holds instead an event that the host (seat 0,
// the creator) sent to a client, the machine of seat 2: the same world, seen from there;
// one that begins with kFromOtherPeer, an event that reached that client from seat 1, a
// peer that is not the host.
// No receiver hands on more bytes than a game event's payload holds.
// The host runs a small networked game of three seats, each corporation with a company of
// every department type (and a second security department) and its executive;
// seat 0 hides evidence that the peer has seen; each branch has an administration but nobody
// to run it; in the orders phase the peer's headquarters stands on the board, its branch
// hanging below it along a laid line, the peer holds a suit ready to be filed against seat
// 0's branch and seat 0's offer of a deal waits for the peer's answer. The world stands in the phase that the
// event belongs to: the orders phase, or a set-up phase (CORP_SETUP, where the peer's
// corporation is still to arrive; INITIAL_PLACEMENT, where the peer's companies wait off
// the board; BID_COMPANY, where the peer owns the branch that seats 0 and 1 bid for). An
// event that is refused must leave the game as it was (its save before and after is the
// same); the orders of an accepted submission are resolved as the order processing does,
// after a few of its orders were checked: testing one changes nothing, and one whose
// preconditions fail changes nothing but history.
// On the host, the host's settings (GAME_SETUP) go to the game state as a client takes them;
// on the client the game manager takes them. The client takes the engine's ids and the
// host's own events (phase results, round ends) from the host.
// The game events go to the host's game manager, which refuses the engine's own ids
// (creating, starting and ending the game, rounds and phases) from anybody but the
// creator; bytes of a system event (connections, the session's re-forming) reach the game
// manager's queue as a peer's and must change nothing at all.
//
// Later events and order kinds join this target: a seed maker in seedMakers() and, where
// they need more of the world, a step in buildWorld(). With the environment variable
// PEER_EVENTS_WRITE_SEEDS set to a folder, the target writes its seeds there (made on this
// world, so the ids in them are right) and exits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Collections.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameSetupTable.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/resolve/OrderResolvers.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"
#include "vrk/ge/net/ClientDescriptor.h"

namespace {

using namespace vrk::ge;
using Bytes = std::vector<uint8_t>;
using platform::Value;

constexpr int32_t SEATS = 3;
// The peer whose events the host reads, and the seat of the client that reads the host's.
constexpr int32_t PEER = 2;
// The host's seat.
constexpr int32_t HOST_SEAT = 0;
// The first bytes of an input that holds an event from the host to the client.
constexpr uint8_t kFromHost[] = {0xC1, 0x1E};
// The first bytes of an input that holds an event to the client from OTHER_PEER, not the host.
constexpr uint8_t kFromOtherPeer[] = {0xC1, 0x1F};
constexpr int32_t OTHER_PEER = 1;

// The machine that reads the events: the host, from the peer, or the client, from the host.
enum class Side { HOST, CLIENT };
constexpr Side SIDES[] = {Side::HOST, Side::CLIENT};
// Events a handler may queue for this machine's game manager, run after the peer's.
constexpr int32_t MAX_FOLLOW_UPS = 8;
// Events still queued on this machine after them, run before the world is built again.
constexpr int32_t MAX_LEFTOVERS = 64;

QLZState& state() { return QLZState::get(); }

// What the world's seats hold, by seat: the company, its departments by type, the executive.
struct Seat {
    int32_t company = -1;
    int32_t depts[9] = {};
    int32_t exec = -1;
    // The company of the legal, security and computer departments, and its second
    // security department.
    int32_t branch = -1;
    int32_t purgeable = -1;
};
Seat seats[SEATS];
// The tile of the peer's headquarters in the orders phase.
constexpr int32_t PEER_HQ_X = 6;
constexpr int32_t PEER_HQ_Y = 6;

// The phase the world stands in for an event.
enum class Stage { ORDERS, CORP_SETUP, PLACEMENT, AUCTION };
constexpr Stage STAGES[] = {Stage::ORDERS, Stage::CORP_SETUP, Stage::PLACEMENT, Stage::AUCTION};

Stage stageOf(int32_t id) {
    switch (id) {
        case QLZRules::CREATE_COMPANY:
        case QLZRules::CORP_SETUP_COMPLETE:
        case QLZRules::CORP_SETUP_INFO: return Stage::CORP_SETUP;
        case QLZRules::PLACE_COMPANY:
        case QLZRules::PLACEMENT_REFUSED:
        case QLZRules::PLACEMENT_COMPLETE:
        case QLZRules::SHATTER_CORP:
        case QLZRules::END_PLACEMENT_PHASE:
        case QLZRules::NEW_STARTUP:
        case QLZRules::END_STARTUP_PHASE: return Stage::PLACEMENT;
        case QLZRules::SUBMIT_COMP_BID: return Stage::AUCTION;
        default: return Stage::ORDERS;
    }
}

// The host's settings of every world (and the state's settings that a peer's GAME_SETUP
// may have changed put back): the placement regions 1..3 in turn along the diagonals, so
// each seat has home cells everywhere on the board.
GameSetupTable settings() {
    GameSetupTable t;
    t.scenario = QLZState::TAKEDOWN;
    t.numTurns = 5;
    t.instantWin = QLZState::NONE;
    t.gameOverWin = QLZState::LARGEST;
    t.numDepts = 6;
    t.numCompanies = 2;
    t.ceoLevel = 2;
    t.stockValue = 20;
    t.difficulty = QLZState::MEDIUM;
    t.aiSetting = 1;
    t.gameLength = 1;
    for (int32_t x = 0; x < GameSetupTable::GRID_SIZE; ++x)
        for (int32_t y = 0; y < GameSetupTable::GRID_SIZE; ++y)
            t.grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = static_cast<int8_t>(1 + (x + y) % SEATS);
    return t;
}

std::shared_ptr<event::GameEvent> setupEvent(const GameSetupTable& t) {
    auto e = event::GameEvent::create(event::GameEvent::GAME_SETUP);
    e->addPayload(Value(t.toHashVector()));
    e->addPayload(t.gridValue());
    return e;
}

// The phase begins: every seat is still to act.
void enterPhase(int32_t phase) {
    GamePhases& table = *Mgr::getPhaseMgr()->getGamePhases();
    table.setCurrentPhase(phase);
    table.setCurrentPlayer(PhaseMgr::SIMULTANEOUS);
    platform::BooleanArray& complete = *table.getPlayerComplete();
    for (int32_t seat = 0; seat < complete.length(); ++seat) complete[seat] = seat >= SEATS;
}

Company* companyOf(Corporation& corp, std::initializer_list<int32_t> types, bool hq) {
    auto c = Company::generateCompany();
    c->setName(corp.getTicker() + " " + std::to_string(corp.getNumCompanies() + 1), 1);
    for (int32_t t : types) c->addDept(t);
    c->setOwner(corp.getIndex());
    corp.gainOwnershipOf(c.get());
    auto node = Node::create();
    node->comp = c.get();
    c->setNode(node.get());
    if (hq) {
        c->setHQ(true);
        corp.setNetwork(node.get());
    }
    return c.get();
}

// The bidding phase of an auction for the peer's branch, in which seats 0 and 1 bid through
// their acquisitions departments and only the peer, the owner, is still to choose.
void openAuction() {
    auto auction = std::make_shared<CompBid>();
    auction->init();
    auction->mCompId = seats[PEER].branch;
    auction->mOwner = PEER;
    for (int32_t s = 0; s < 2; ++s) {
        auto o = std::make_shared<Order>(Order::ACQUIRE_COMPANY);
        o->mExecId = seats[s].exec;
        o->mTargetCompId = seats[s].company;
        o->mParams->addWithKey(Value("enemyCompId"), seats[PEER].branch);
        o->mParams->addWithKey(Value("bid"), 2000 + 500 * s);
        o->mParams->addWithKey(Value("deptId"), seats[s].depts[CompanyConstants::ACQUISITIONS]);
        auction->mBids[static_cast<size_t>(s)] = 2000 + 500 * s;
        auction->mOrders[static_cast<size_t>(s)] = o;
        ++auction->mNumBidders;
    }
    state().addCompBid(auction);
    state().setNextBid();
    enterPhase(QLZPhases::BID_COMPANY);
    platform::BooleanArray& complete = *Mgr::getPhaseMgr()->getGamePhases()->getPlayerComplete();
    for (int32_t seat = 0; seat < complete.length(); ++seat) complete[seat] = seat != PEER;
}

// A deal between two seats: a promises b the first term, b promises a the second.
std::shared_ptr<DiplomacyObject> dealOf(int8_t a, int8_t b, int16_t firstAction, int16_t firstValue, int16_t secondAction,
                                        bool registered) {
    auto d = std::make_shared<DiplomacyObject>();
    if (registered) d->init();
    auto term = [](int8_t src, int8_t dest, int16_t action, int16_t value) {
        auto p = std::make_shared<Proposal>();
        p->mSrcPlayerIdx = src;
        p->mDestPlayerIdx = dest;
        p->mAction = action;
        p->mValue = value;
        p->mAgreesTo = value > 0;
        p->mRounds = 2;
        return p;
    };
    d->mProposal = {term(a, b, firstAction, firstValue), term(b, a, secondAction, 0)};
    d->mRound = 2;
    // A deal enters the registry only when the rules take its step; this one stands there
    // already, as a step taken earlier.
    if (registered) Mgr::getGameObjMgr()->replaceObject(d.get());
    return d;
}

// Seat 0 offers the peer 100 cash for a promise not to sue it: pending on both sides.
std::shared_ptr<DiplomacyObject> offerToPeer() {
    auto offer = dealOf(0, PEER, Proposal::TRANSFER_CASH, 100, Proposal::LEGAL_ATTACK, true);
    state().getCorp(0)->setProposalWith(PEER, offer.get(), true);
    state().getCorp(PEER)->setProposalWith(0, offer.get(), false);
    return offer;
}

// The line from the seat's headquarters to its branch, laid and registered under the id of
// the branch's route, as a placement gives it. (Only the peer's: the other seats' branches
// stand in its way.)
void linkBranch(const Seat& seat) {
    GameObjMgr& registry = *Mgr::getGameObjMgr();
    auto* hq = registry.getObjectAs<Company>(seat.company);
    auto* branch = registry.getObjectAs<Company>(seat.branch);
    Node& top = *hq->getNode();
    const std::shared_ptr<Path> route =
        state().getMarket()->findRoute(hq->getX(), hq->getY(), branch->getX(), branch->getY());
    if (!route) std::abort();
    QLZState::takePlacementIds(*branch, nullptr, route.get());
    for (size_t i = 0; i < top.next.size(); ++i)
        if (top.next[i] == branch->getNode()) top.routes[i] = route.get();
    top.redrawConnections();
}

// The same world of the stage on every call: the registry is reset first, so the ids
// repeat. The side decides only whose machine it is: the host's, or the client's of seat
// PEER.
void buildWorld(Side side, Stage stage) {
    // The settings first: the reset lays the board out by their market behaviour.
    if (!state().gameSetup(setupEvent(settings()))) std::abort();
    Mgr::reset();
    // The state has dropped the last world, as a new game does: the registry frees it.
    Mgr::getGameObjMgr()->worldReplaced();
    // This machine's choice of skin and the skins taken in the session outlive games (the
    // host's SET_SKIN and GAME_SETUP set them), and the game's start gives the choice to this
    // machine's seat.
    state().setMySkin(0);
    state().freeAllSkins();
    // The squares keep whose products reached them until the territory is counted again.
    Market& market = *state().getMarket();
    for (int32_t x = 0; x < Market::MARKET_WIDTH; ++x)
        for (int32_t y = 0; y < Market::MARKET_HEIGHT; ++y)
            if (Tile* tile = market.getTile(x, y)) tile->clearTouches();
    SessionMgr& session = *Mgr::getSessionMgr();
    session.putParameter("debug_to_file", false);
    session.putParameter("single_player", false);
    session.notifyAllObservers("single_player");
    session.setIsCreator(side == Side::HOST);
    session.putParameter("number_of_players", SEATS);
    session.putParameter("rest_are_ai", false);
    session.putParameter("rounds", 5);
    auto& clients = *session.getClientTable();
    clients.clear();
    const int32_t mySeat = side == Side::HOST ? HOST_SEAT : PEER;
    for (int32_t i = 0; i < SEATS; ++i) {
        const std::string name = i == mySeat ? session.getMyUniversalName() : "10.0.0." + std::to_string(i) + ":2346";
        clients.addWithKey(Value(name), Value(std::make_shared<vrk::ge::net::ClientDescriptor>(name, i == HOST_SEAT ? "host" : name)));
    }
    session.setCreatorName(clients.getKeyAt(HOST_SEAT).asString());
    Mgr::getPlayerMgr()->newGame();
    PhaseMgr& phases = *Mgr::getPhaseMgr();
    phases.createGame();
    phases.startGame();

    // What a new game keeps of the corporations (Corporation::reset), which the orders of
    // the last input changed. A corporation record that the peer founded brings its own of
    // all of these, the suits of parties 6 and 7 too.
    for (int32_t s = 0; s < QLZState::MAX_PLAYERS; ++s) {
        Corporation& corp = *state().getCorp(s);
        corp.setExpenses(0);
        corp.setIncome(0);
        corp.setCeoId(0);
        corp.setSkin(0);
        corp.setColor(0);
        corp.setCashFlow(false);
        corp.resetOutlay();
        for (int32_t party = QLZState::MAX_PLAYERS; party < Corporation::NUM_PARTIES; ++party) corp.setBeingSuedBy(party, false);
    }
    state().setPositions();
    for (int32_t s = 0; s < SEATS; ++s) {
        Corporation& corp = *state().getCorp(s);
        corp.setTicker("C" + std::to_string(s));
        corp.setCash(20000);
        // In the set-up the peer's corporation is still to arrive (CORP_SETUP) or has its
        // companies off the board (INITIAL_PLACEMENT).
        if (s == PEER && stage == Stage::CORP_SETUP) continue;
        if (s == PEER && stage == Stage::PLACEMENT) {
            for (int32_t i = 0; i < 2; ++i) state().createCompany(s);
            continue;
        }
        Company* hq = companyOf(corp, {0, 1, 2, 3, 4, 5}, true);
        // The second security department serves the purge.
        // Its administration (after the others, so their slots stay) takes executives.
        Company* other = companyOf(corp, {6, 7, 8, 7, 3}, false);
        hq->getNode()->addChild(other->getNode(), nullptr);
        hq->setLegalPts(500);
        other->setLegalPts(500);
        other->setHackingPts(500);
        auto exec = std::make_shared<Executive>();
        exec->init();
        Mgr::getGameObjMgr()->addObject(exec.get());
        exec->setLevel(3);
        hq->addExecutive(exec.get());
        Seat& seat = seats[s];
        seat.company = hq->getID();
        seat.exec = exec->getID();
        for (int32_t i = 0; i < 6; ++i) seat.depts[i] = hq->getDeptAt(i)->getID();
        for (int32_t i = 0; i < 3; ++i) seat.depts[6 + i] = other->getDeptAt(i)->getID();
        seat.branch = other->getID();
        seat.purgeable = other->getDeptAt(3)->getID();
        // In the orders phase both companies stand on the board, the branch two squares
        // south of the headquarters (no line between them: moves lay the first).
        if (stage == Stage::ORDERS) {
            for (auto [c, y] : {std::pair{hq, 8}, std::pair{other, 10}}) {
                if (!state().getMarket()->addCompany(8 + 2 * s, y, c, false)) std::abort();
                c->setX(8 + 2 * s);
                c->setY(y);
            }
        }
    }
    // Evidence against seat 0 that the peer has seen: a leak of it reaches the jail.
    auto evidence = std::make_shared<Evidence>();
    evidence->mPerpetrator = 0;
    evidence->mHushMoney = 1000;
    evidence->setVisibleTo(PEER);
    dynamic_cast<Dept*>(Mgr::getGameObjMgr()->getObject(seats[0].depts[7]))->addEvidence(evidence);
    // The peer's suit against seat 0's branch is ready to be filed.
    if (stage == Stage::ORDERS) {
        auto suit = std::make_shared<Lawsuit>();
        suit->mTargetCompany = seats[0].branch;
        suit->mResearchPts = Corporation::SUIT_READY_PTS;
        state().getCorp(PEER)->addLawsuit(suit);
    }
    // The peer has scoped seat 0's headquarters: its attacks there reach the break-in.
    dynamic_cast<Company*>(Mgr::getGameObjMgr()->getObject(seats[0].company))->setVisibleTo(PEER);
    // The peer's headquarters stands on the board: a new company can be built next to it.
    if (stage == Stage::ORDERS) {
        auto* hq = dynamic_cast<Company*>(Mgr::getGameObjMgr()->getObject(seats[PEER].company));
        hq->setX(PEER_HQ_X);
        hq->setY(PEER_HQ_Y);
        if (!state().getMarket()->addCompany(PEER_HQ_X, PEER_HQ_Y, hq, false)) std::abort();
    }
    if (stage == Stage::ORDERS) {
        offerToPeer();
        linkBranch(seats[PEER]);
    }
    if (stage == Stage::CORP_SETUP) enterPhase(QLZPhases::CORP_SETUP);
    if (stage == Stage::PLACEMENT) enterPhase(QLZPhases::INITIAL_PLACEMENT);
    if (stage == Stage::AUCTION) openAuction();
}

std::optional<Bytes> save() {
    io::UnsyncByteArrayOutputStream sink;
    io::VRKDataOutputStream out(sink);
    if (!Mgr::saveGameState(out)) return std::nullopt;
    return sink.toByteArray();
}

// Stops the run when two saves that must be equal differ, saying which check failed and
// where the bytes part, so a crash found once can be understood without its predecessors.
void expectSame(const std::optional<Bytes>& a, const std::optional<Bytes>& b, const char* check) {
    if (a == b) return;
    std::fprintf(stderr, "fuzz_peer_events: %s: the saves differ", check);
    if (a && b) {
        size_t at = 0;
        while (at < a->size() && at < b->size() && (*a)[at] == (*b)[at]) ++at;
        std::fprintf(stderr, " (sizes %zu and %zu, first difference at byte %zu)", a->size(), b->size(), at);
        for (const Bytes* bytes : {&*a, &*b}) {
            std::fprintf(stderr, "\n ");
            for (size_t i = at > 16 ? at - 16 : 0; i < std::min(bytes->size(), at + 32); ++i)
                std::fprintf(stderr, " %02x", (*bytes)[i]);
        }
    } else {
        std::fprintf(stderr, " (a save failed)");
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

// Checks of the security, criminal and hacking orders against the world as it stands, before the
// round (a few per input: each check saves the world).
constexpr int32_t MAX_ORDER_CHECKS = 4;

// The history records that the order's resolution left, taken back: those linked to the
// order on the executive's resume and in the histories of the companies it names.
void unrecord(const Order& o) {
    auto unlink = [&](const std::shared_ptr<HistorySet>& history) {
        std::vector<std::shared_ptr<HistoryObject>> mine;
        for (const auto& h : *history->getVector())
            if (h && h->getOrder().get() == &o) mine.push_back(h);
        for (const auto& h : mine) history->removeHistory(h);
    };
    GameObjMgr& registry = *Mgr::getGameObjMgr();
    if (auto* e = dynamic_cast<Executive*>(registry.getObject(o.mExecId))) unlink(e->getHistory());
    std::vector<int32_t> companies = {o.mTargetCompId};
    for (const char* key : {"destCompId", "enemyCompId"})
        if (o.mParams->containsKey(Value(key)) && o.mParams->getWithKey(Value(key)).is(Value::Kind::Int))
            companies.push_back(o.mParams->getIntWithKey(Value(key)));
    for (int32_t id : companies)
        if (auto* c = dynamic_cast<Company*>(registry.getObject(id))) unlink(c->getHistory());
}

// A test of an order changes nothing; an order whose preconditions fail, carried out,
// changes nothing but the history records and the error code it leaves. Both leave the
// world as it was.
void checkOrders() {
    const Value errCode(Preconditions::ERR_CODE_KEY);
    int32_t checked = 0;
    for (const auto& set : state().getAllOrders()) {
        for (int32_t i = 0; set && i < set->getNumOrders() && checked < MAX_ORDER_CHECKS; ++i) {
            const std::shared_ptr<Order> o = set->getOrderAt(i);
            const resolve::OrderResolvers::Entry* entry = o ? resolve::OrderResolvers::find(o->mOrderNum) : nullptr;
            if (!entry || !entry->resolve) continue;
            ++checked;
            // Every resolution starts by dropping an old code; the checks compare without one.
            o->mParams->removeWithKey(errCode);
            const std::optional<Bytes> before = save();
            bool holds = false;
            try {
                holds = Order::testOrder(o);
            } catch (const std::exception&) {
                continue;  // a broken order: the round logs it
            }
            // The code of a refusal for the order builders is all a test may leave.
            o->mParams->removeWithKey(errCode);
            expectSame(save(), before, "testing an order changed the world");
            if (holds) continue;
            if (Order::testAndExecuteOrder(o, true)) {
                std::fprintf(stderr, "fuzz_peer_events: order %d executed after its test failed\n", o->mOrderNum);
                std::abort();
            }
            unrecord(*o);
            o->mParams->removeWithKey(errCode);
            expectSame(save(), before, "an order whose test failed changed more than its history");
        }
    }
}

// Every order of the round, resolved as the order-processing phase resolves them.
void resolveOrders() {
    QLZState& s = state();
    s.resetDepts();
    checkOrders();
    for (int32_t category = Order::HACKING; category >= Order::CORPORATE; --category) s.processOrderCategory(category);
    s.processIntelOrders();
}

// ---- Seeds -------------------------------------------------------------------------------------------

std::shared_ptr<Order> order(int32_t id, int32_t target, std::initializer_list<std::pair<const char*, Value>> params) {
    auto o = std::make_shared<Order>(id);
    o->mExecId = seats[PEER].exec;
    o->mTargetCompId = target;
    for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
    return o;
}

Value ints(std::initializer_list<int32_t> values) {
    auto a = std::make_shared<platform::IntArray>(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values) (*a)[i++] = v;
    return Value(a);
}

Bytes submission(std::initializer_list<std::shared_ptr<Order>> orders) {
    auto set = std::make_shared<OrderSet>();
    for (const auto& o : orders) set->addOrder(o);
    auto e = event::GameEvent::create(QLZRules::SUBMIT_ORDERS, Value(set));
    e->setSenderPlayerNum(PEER);
    return *e->serialize();
}

// The peer's corporation as the set-up screens on the peer's machine found it: the
// scenario's companies and departments, the headquarters with its administration and the
// chief of a starter set; its objects numbered in the peer's block of ids, its colour and
// cash flow its own. forge then changes what it likes.
Bytes corpSetupInfo(const std::function<void(Corporation&)>& forge = {}) {
    Corporation& corp = *state().getCorp(PEER);
    corp.setName("Peer");
    corp.setColor(0x5100);
    corp.setCashFlow(true);
    const PlayerSetupInfo& setup = state().getPlayerSetup();
    std::vector<Company*> companies;
    for (int32_t i = 0; i < setup.mNumCompanies; ++i)
        companies.push_back(Mgr::getGameObjMgr()->getObjectAs<Company>(state().createCompany(PEER)));
    if (companies.empty()) std::abort();
    companies[0]->setHQ(true);
    const auto candidates = Executive::generateStarterSet();
    if (candidates.empty()) std::abort();
    for (size_t i = 1; i < candidates.size(); ++i) Executive::removeExec(candidates[i].get());
    Executive& chief = *candidates[0];
    companies[0]->addExecutive(&chief);
    companies[0]->addDept(CompanyConstants::ADMIN);
    for (int32_t d = 1; d < setup.mNumDepts; ++d)
        companies[static_cast<size_t>(d) % companies.size()]->addDept(d % 2 ? CompanyConstants::PRODUCT
                                                                            : CompanyConstants::MARKETING);
    int32_t id = GameObjMgr::PLYR_RANGE_SIZE * PEER + 600;
    for (Company* c : companies) {
        c->setID(id++);
        for (int32_t d = 0; d < Company::MAX_DEPTS; ++d) c->getDeptSlot(d).setID(id++);
    }
    chief.setID(id++);
    corp.setCeoId(chief.getID());
    if (forge) forge(corp);
    auto e = event::GameEvent::create(QLZRules::CORP_SETUP_INFO, PEER);
    e->setSenderPlayerNum(PEER);
    e->addPayload(Value(corp.shared_from_this()));
    return *e->serialize();
}

// The peer's first company placed on a cell of its home region (region 3 where (x + y) % 3
// is 2): as the peer sends it (sender and originator PEER), or, of the event id, as another
// machine sends it.
Bytes placement(int16_t x, int16_t y, int32_t id = QLZRules::PLACE_COMPANY, int32_t sender = PEER) {
    const int32_t company = state().getCorp(PEER)->getCompany(0)->getID();
    auto entries = std::make_shared<platform::ShortArray>(std::vector<int16_t>{PEER, x, y, static_cast<int16_t>(company)});
    auto e = event::GameEvent::create(id, sender);
    e->setSenderPlayerNum(sender);
    e->addPayload(Value(entries));
    return *e->serialize();
}

// A step of the peer in a negotiation: the deal as it stands after the step.
Bytes diplomacy(const std::shared_ptr<DiplomacyObject>& d, int16_t stage, int32_t mover) {
    d->mAgreeValue = stage;
    d->mIsContract = stage == DiplomacyObject::CONTRACT;
    auto e = event::GameEvent::create(QLZRules::DIPLOMACY, mover);
    e->setSenderPlayerNum(PEER);
    e->addPayload(Value(d));
    return *e->serialize();
}

// The pending offer of seat 0 as the peer's machine holds it.
std::shared_ptr<DiplomacyObject> pendingOffer() {
    const DiplomacyObject& pending = *state().getCorp(PEER)->getProposalWith(0);
    auto copy = dealOf(0, PEER, 0, 0, 0, false);
    for (int32_t slot : {DiplomacyObject::FROM, DiplomacyObject::TO}) copy->getProposal(slot)->copy(*pending.getProposal(slot));
    copy->mRound = pending.mRound;
    copy->setID(pending.getID());
    return copy;
}

Bytes engineEvent(int32_t id, std::optional<int32_t> value = std::nullopt) {
    auto e = event::GameEvent::create(id);
    e->setSenderPlayerNum(PEER);
    if (value) e->setPayload(*value);
    return *e->serialize();
}

Bytes systemEvent(int32_t id, const std::string& text) {
    auto e = event::SystemEvent::create(id, text);
    e->setSenderPlayerNum(PEER);
    return *e->serialize();
}

// ---- The host's events to the client ----------------------------------------------------------

Bytes fromHost(const std::shared_ptr<event::GameEvent>& e) {
    e->setSenderPlayerNum(HOST_SEAT);
    return *e->serialize();
}

// The host's results of an engine phase; those of the order phase carry every seat's orders,
// here one of the host's seat and one of the client's.
Bytes phaseResults(int32_t phase) {
    auto e = event::GameEvent::create(QLZRules::MULTIPLAYER);
    e->setPayload(phase);
    auto results = util::HashVector::create();
    results->addWithKey(Value("pct"), Value::integer(50));
    e->addPayload(Value(results));
    if (phase == QLZPhases::ORDER_PROCESSING) {
        auto sets = std::make_shared<platform::Vector>();
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
            auto set = std::make_shared<OrderSet>();
            if (seat < SEATS && seat != 1) {
                auto o = order(Order::CORPORATE_PR, seats[seat].company, {{"numPct", Value::integer(3)}, {"deptId", Value::integer(seats[seat].depts[1])}});
                o->mExecId = seats[seat].exec;
                set->addOrder(o);
            }
            sets->add(Value(set));
        }
        e->addPayload(Value(sets));
    }
    return fromHost(e);
}

// A game event of exactly size bytes, its payload mostly byte arrays.
Bytes eventOfSize(size_t size) {
    auto e = event::GameEvent::create(QLZRules::SUBMIT_ORDERS);
    e->setSenderPlayerNum(PEER);
    for (int i = 0; i < 2; ++i) e->addPayload(Value(std::make_shared<platform::ByteArray>(32767)));
    const size_t base = e->serialize()->size() + 4;  // with a third array's code and count
    if (size < base) std::abort();
    e->addPayload(Value(std::make_shared<platform::ByteArray>(static_cast<int32_t>(size - base))));
    Bytes bytes = *e->serialize();
    if (bytes.size() != size) std::abort();
    return bytes;
}

struct SeedMaker {
    std::string name;
    Stage stage;  // the world the seed is made on
    std::function<Bytes()> make;
    Side side = Side::HOST;  // the machine that reads it (CLIENT: written after kFromHost)
    bool otherPeer = false;  // CLIENT: from OTHER_PEER instead (written after kFromOtherPeer)
};

// One maker per seed: its file name, its world and its bytes. Each later kind of event
// adds its own.
std::vector<SeedMaker> seedMakers() {
    const Seat& me = seats[PEER];
    const Seat& rival = seats[0];
    auto I = [](int32_t v) { return Value::integer(v); };
    return {
        {"submit_orders_each_category", Stage::ORDERS,
         [&] {
             auto tiles = std::make_shared<platform::Vector>();
             tiles->add(Value(std::make_shared<util::VRKPoint>(4, 5)));
             return submission({
                 order(Order::BUILD_SECURITY, me.company, {}),
                 order(Order::CORPORATE_PR, me.company, {{"numPct", I(3)}, {"deptId", I(me.depts[1])}}),
                 order(Order::CREATE_IDEA, me.company, {{"deptId", I(me.depts[2])}, {"auction", Value::boolean(true)}}),
                 order(Order::HIRE_OUTSIDE_FIRM, me.company, {{"LPs", I(200)}, {"enemyCorpId", I(0)}}),
                 order(Order::FIND_PROSPECT, me.company, {{"numProspects", I(2)}, {"deptId", I(me.depts[4])}}),
                 order(Order::DUE_DILIGENCE, rival.company, {{"deptId", I(me.depts[5])}}),
                 order(Order::ESTABLISH_PATENT, me.company, {{"deptId", I(me.depts[6])}, {"tiles", Value(tiles)}}),
                 order(Order::SABOTAGE, rival.company,
                       {{"deptId", I(me.depts[7])}, {"cashAmount", I(500)}, {"targetDeptId", I(rival.depts[0])}}),
                 order(Order::SIMPLE_VIRUS, rival.company,
                       {{"targetDeptId", I(rival.depts[2])}, {"srcCompId", I(me.company)}, {"ccId", I(me.depts[8])},
                        {"virusType", I(1)}}),
             });
         }},
        {"submit_orders_multi_department", Stage::ORDERS,
         [&] {
             return submission({
                 order(Order::AD_CAMPAIGN, me.company, {{"depts", ints({me.depts[1], -1, me.depts[1]})}}),
                 order(Order::NETWORK_FIREWALL, me.company, {{"depts", ints({me.depts[8]})}}),
             });
         }},
        {"submit_orders_security", Stage::ORDERS,
         [&] {
             const int32_t security = me.depts[7];
             return submission({
                 order(Order::SECURITY_FORCE, rival.company, {{"deptId", I(security)}}),
                 order(Order::SECURITY_FORCE, me.company, {{"deptId", I(security)}}),
                 order(Order::PURGE, rival.branch, {{"deptId", I(security)}, {"targetDeptId", I(rival.depts[7])}}),
                 order(Order::PURGE, me.branch, {{"deptId", I(security)}, {"targetDeptId", I(me.purgeable)}}),
                 order(Order::BODYGUARDS, me.branch, {{"deptId", I(security)}}),
                 order(Order::LOCKDOWN, me.branch, {{"deptId", I(me.purgeable)}}),
                 order(Order::LOCKDOWN, me.company, {{"deptId", I(security)}}),
             });
         }},
        {"submit_orders_corporate", Stage::ORDERS,
         [&] {
             return submission({
                 order(Order::BUILD_PRODUCT, me.branch, {}),
                 order(Order::BUILD_MARKETING, me.branch, {}),
                 order(Order::BUILD_ADMIN, me.company, {}),
                 order(Order::DOWNSIZE_DEPT, me.company, {{"deptNo", I(rival.depts[1])}}),
                 order(Order::DOWNSIZE_DEPT, me.branch, {{"deptNo", I(me.purgeable)}}),
                 order(Order::TRANSFER_DEPT, me.company, {{"srcDeptId", I(me.depts[1])}, {"destCompId", I(rival.branch)}}),
                 order(Order::TRANSFER_DEPT, me.company, {{"srcDeptId", I(me.depts[3])}, {"destCompId", I(me.branch)}}),
                 order(Order::TRANSFER_DEPT, me.company, {{"srcDeptId", I(me.depts[1])}, {"destCompId", I(me.company)}}),
                 order(Order::TRANSFER_DEPT, me.company, {{"srcDeptId", I(me.depts[1])}, {"destCompId", I(me.branch)}}),
             });
         }},
        {"submit_orders_new_company", Stage::ORDERS,
         [&] {
             auto build = [&](int32_t target, int32_t deptType, int32_t x, int32_t y) {
                 return order(Order::BUILD_NEW_COMPANY, target, {{"deptType", I(deptType)}, {"destX", I(x)}, {"destY", I(y)}});
             };
             return submission({
                 build(me.company, 8, PEER_HQ_X + 1, PEER_HQ_Y),
                 build(me.branch, 9, 2, 2),
                 build(me.company, -1, 2, 2),
                 build(me.company, 3, 400, 2),
                 build(me.company, 3, 2, -1),
                 order(Order::BUILD_NEW_COMPANY, me.company, {{"deptType", I(3)}}),
                 build(rival.company, 2, 2, 1),
                 build(me.branch, 0, 1, 1),
             });
         }},
        {"submit_orders_leaks", Stage::ORDERS,
         [&] {
             auto leak = [&](int32_t corp, int32_t dept) {
                 return order(Order::LEAK_EVIDENCE, -1, {{"targetCorp", I(corp)}, {"deptId", I(dept)}});
             };
             return submission({leak(1, me.depts[7]), leak(9, me.purgeable), leak(0, me.purgeable), leak(0, me.depts[7])});
         }},
        {"submit_orders_attacks_on_companies", Stage::ORDERS,
         [&] {
             const int32_t security = me.depts[7];
             const Seat& other = seats[1];
             return submission({
                 order(Order::THEFT, rival.company,
                       {{"deptId", I(security)}, {"targetDeptId", I(other.depts[6])}, {"cashAmount", I(400)}}),
                 order(Order::SABOTAGE, rival.company,
                       {{"deptId", I(security)}, {"cashAmount", I(500)}, {"targetDeptId", I(rival.depts[0])}}),
                 order(Order::CASE, rival.branch, {{"deptId", I(me.depts[0])}}),
                 order(Order::FIREBOMB, rival.branch, {{"deptId", I(me.purgeable)}, {"cashAmount", I(900)}}),
                 order(Order::THEFT, rival.branch,
                       {{"deptId", I(security)}, {"targetDeptId", I(rival.depts[6])}, {"cashAmount", I(600)}}),
                 order(Order::INFILTRATE_COMP, rival.company, {{"deptId", I(security)}, {"cashAmount", I(700)}}),
                 order(Order::CASE, rival.company, {{"deptId", I(me.purgeable)}}),
             });
         }},
        {"submit_orders_lawsuits", Stage::ORDERS,
         [&] {
             auto research = [&](int32_t enemy) {
                 return order(Order::RESEARCH_LAWSUIT, me.company, {{"deptId", I(me.depts[6])}, {"enemyCompId", I(enemy)}});
             };
             auto sue = [&](int32_t enemy) { return order(Order::SUE, me.company, {{"enemyCompId", I(enemy)}}); };
             return submission({research(me.exec), research(rival.company), sue(rival.branch), sue(rival.company),
                                sue(99999), sue(me.exec)});
         }},
        {"submit_orders_legal_and_research", Stage::ORDERS,
         [&] {
             const int32_t legal = me.depts[6];
             auto tiles = std::make_shared<platform::Vector>();
             tiles->add(Value(std::make_shared<util::VRKPoint>(4, 5)));
             tiles->add(Value(std::make_shared<util::VRKPoint>(-3, 40)));
             auto onBoard = std::make_shared<platform::Vector>();
             onBoard->add(Value(std::make_shared<util::VRKPoint>(9, 9)));
             return submission({
                 order(Order::LEGAL_DEFENSE, me.company, {{"LPs", I(0)}, {"enemyCorpIdx", I(-1)}}),
                 order(Order::HIRE_OUTSIDE_FIRM, me.company, {{"LPs", I(-500)}, {"enemyCorpId", I(8)}}),
                 order(Order::RESEARCH_DEFENSE, me.company, {{"deptId", I(rival.depts[6])}, {"enemyCorpIdx", I(0)}}),
                 order(Order::LEGAL_SCRUTINY, me.branch, {{"deptId", I(legal)}}),
                 order(Order::CLEAR_SCRUTINY, me.company, {{"deptId", I(legal)}}),
                 order(Order::DISPUTE_PATENT, me.company, {{"deptId", I(legal)}, {"tiles", Value(tiles)}}),
                 order(Order::DISPUTE_PATENT, me.company, {{"deptId", I(legal)}, {"tiles", Value(onBoard)}}),
                 order(Order::PATENT_RULING, me.company, {{"depts", ints({legal, legal, legal, rival.depts[6]})}}),
                 order(Order::LEGAL_DEFENSE, me.branch, {{"LPs", I(0)}, {"enemyCorpIdx", I(0)}}),
                 order(Order::RELEASE_SOURCE, me.company, {{"deptId", I(me.depts[2])}}),
                 order(Order::BUILD_QA_LAB, me.company, {{"deptId", I(me.depts[2])}}),
                 order(Order::CORPORATE_PR, me.company, {{"numPct", I(0)}, {"deptId", I(me.depts[1])}}),
             });
         }},
        {"submit_orders_attacks_on_executives", Stage::ORDERS,
         [&] {
             const int32_t security = me.depts[7];
             const int32_t target = rival.exec;
             return submission({
                 order(Order::INFILTRATE_GRD, rival.company, {{"deptId", I(security)}}),
                 order(Order::BRIBE_EXEC, rival.branch,
                       {{"deptId", I(security)}, {"cashAmount", I(1500)}, {"targetExecId", I(target)}}),
                 order(Order::INVESTIGATE, rival.company, {{"deptId", I(security)}, {"targetExecId", I(seats[1].exec)}}),
                 order(Order::ASSASSINATE, rival.company,
                       {{"deptId", I(security)}, {"cashAmount", I(5000)}, {"targetExecId", I(-1)}}),
                 order(Order::BLACKMAIL, rival.company, {{"deptId", I(security)}, {"targetExecId", I(target)}}),
                 order(Order::FRAME_EXEC, rival.company,
                       {{"deptId", I(me.purgeable)}, {"targetExecId", I(target)}, {"flawNum", I(19)}}),
                 order(Order::KIDNAP_EXEC, rival.company,
                       {{"deptId", I(security)}, {"cashAmount", I(6000)}, {"targetExecId", I(target)}}),
                 order(Order::ASSASSINATE, rival.company,
                       {{"deptId", I(security)}, {"cashAmount", I(5000)}, {"targetExecId", I(target)}}),
                 order(Order::INVESTIGATE, rival.company, {{"deptId", I(security)}, {"targetExecId", I(target)}}),
             });
         }},
        {"submit_orders_hacking_defences", Stage::ORDERS,
         [&] {
             const int32_t core = me.depts[8];
             return submission({
                 order(Order::FIREWALL, me.company,
                       {{"deptId", I(core)}, {"falseWall", Value::boolean(false)}, {"virus", Value::boolean(true)},
                        {"damage", Value::boolean(true)}}),
                 order(Order::FIREWALL, me.branch, {{"deptId", I(core)}, {"falseWall", Value::boolean(true)}}),
                 order(Order::CHANGE_PASSWORDS, me.company, {{"deptId", I(core)}}),
                 order(Order::SECURE_PASSWORDS, me.company, {{"deptId", I(core)}}),
                 order(Order::VIRUS_SCAN, me.company, {{"deptId", I(rival.depts[8])}}),
                 order(Order::NETWORK_FIREWALL, me.company, {{"depts", ints({core, core, core, core})}}),
             });
         }},
        {"submit_orders_hacking_attacks", Stage::ORDERS,
         [&] {
             const int32_t core = me.depts[8];
             auto attack = [&](int32_t id, int32_t target, int32_t targetDept) {
                 return order(id, target, {{"ccId", I(core)}, {"srcCompId", I(me.branch)}, {"targetDeptId", I(targetDept)},
                                           {"virusType", I(1)}, {"pct", I(1)}, {"pct1", I(1)}});
             };
             return submission({
                 attack(Order::DATA_RUN, rival.company, rival.depts[2]),
                 attack(Order::DATA_BOMB, rival.company, rival.depts[0]),
                 attack(Order::SIMPLE_VIRUS, rival.company, rival.depts[1]),
                 attack(Order::LOCKOUT, rival.branch, rival.depts[8]),
                 attack(Order::DESTROY_FIREWALL, rival.company, -1),
                 order(Order::SCOPE, rival.branch, {{"deptId", I(core)}}),
             });
         }},
        {"submit_orders_forged", Stage::ORDERS,
         [&] {
             auto stolen = order(Order::FIRE_EXEC, me.company, {{"deptId", I(rival.depts[4])}});
             auto seeded = order(Order::THEFT, rival.company,
                                 {{"deptId", I(me.depts[7])}, {"targetDeptId", I(rival.depts[2])}, {"cashAmount", I(100)},
                                  {"pct", I(1)}, {"newComp", I(rival.company)}});
             auto foreign = order(Order::SUE, rival.company, {{"enemyCompId", I(rival.company)}});
             foreign->mExecId = rival.exec;
             return submission({stolen, seeded, foreign, order(77, me.company, {})});
         }},
        {"game_setup", Stage::ORDERS,
         [] {
             GameSetupTable t = settings();
             t.scnName = "Sweep";
             t.mktBehavior = QLZState::SLOW_GROWTH;
             t.numTurns = 20;
             t.grid[4][9] = -1;
             auto e = setupEvent(t);
             e->setSenderPlayerNum(PEER);
             return *e->serialize();
         }},
        {"submit_orders_acquisitions", Stage::ORDERS,
         [&] {
             const int32_t acq = me.depts[CompanyConstants::ACQUISITIONS];
             return submission({
                 order(Order::ACQUIRE_COMPANY, me.company, {{"enemyCompId", I(rival.branch)}, {"bid", I(3000)}, {"deptId", I(acq)}}),
                 order(Order::ACQUIRE_COMPANY, me.company, {{"enemyCompId", I(rival.company)}, {"bid", I(0)}, {"deptId", I(acq)}}),
                 order(Order::ACQUIRE_COMPANY, me.company, {{"enemyCompId", I(me.branch)}, {"bid", I(500)}, {"deptId", I(acq)}}),
                 order(Order::ACQUIRE_COMPANY, me.company, {{"enemyCompId", I(acq)}, {"bid", I(500)}, {"deptId", I(acq)}}),
                 order(Order::BUY_BACK_STOCK, me.company, {{"multiplier", I(2)}, {"deptId", I(acq)}}),
                 order(Order::POISON_PILL, me.company, {{"targetDeptId", I(me.depts[1])}, {"deptId", I(acq)}}),
             });
         }},
        {"submit_orders_computer_amounts", Stage::ORDERS,
         [&] {
             // Numbers that the computer players set beyond the sliders: the host takes them
             // at the resolvers' bounds.
             const int32_t acq = me.depts[CompanyConstants::ACQUISITIONS];
             return submission({
                 order(Order::HIRE_OUTSIDE_FIRM, me.company, {{"LPs", I(2500)}, {"enemyCorpId", I(0)}}),
                 order(Order::BUY_BACK_STOCK, me.company, {{"multiplier", I(25)}, {"deptId", I(acq)}}),
                 order(Order::BUY_BACK_STOCK, me.company, {{"multiplier", I(0)}, {"deptId", I(-1)}}),
                 order(Order::BUY_BACK_STOCK, me.company, {{"multiplier", I(1000000000)}, {"deptId", I(-1)}}),
             });
         }},
        {"idea_bids", Stage::ORDERS,
         [] {
             auto e = event::GameEvent::create(QLZRules::IDEA_BIDS);
             e->setSenderPlayerNum(PEER);
             e->addPayload(ints({-500, 0, 40, 0, 0, 7}));
             return *e->serialize();
         }},
        {"idea_bids_seven", Stage::ORDERS,
         [] {
             auto e = event::GameEvent::create(QLZRules::IDEA_BIDS);
             e->setSenderPlayerNum(PEER);
             e->addPayload(ints({1, 2, 3, 4, 5, 6, 7}));
             return *e->serialize();
         }},
        {"submit_comp_bid_accept", Stage::AUCTION,
         [] {
             auto e = event::GameEvent::create(QLZRules::SUBMIT_COMP_BID, 1);
             e->setSenderPlayerNum(PEER);
             return *e->serialize();
         }},
        {"submit_comp_bid_none", Stage::AUCTION,
         [] {
             auto e = event::GameEvent::create(QLZRules::SUBMIT_COMP_BID, -1);
             e->setSenderPlayerNum(PEER);
             return *e->serialize();
         }},
        {"corp_setup_info", Stage::CORP_SETUP, [] { return corpSetupInfo(); }},
        {"corp_setup_info_all_cash", Stage::CORP_SETUP,
         [] { return corpSetupInfo([](Corporation& c) { c.setCash(2147483647); }); }},
        {"corp_setup_info_suits_6_7", Stage::CORP_SETUP,
         [] {
             return corpSetupInfo([](Corporation& c) {
                 c.setBeingSuedBy(6, true);
                 c.setBeingSuedBy(7, true);
             });
         }},
        {"place_company", Stage::PLACEMENT, [] { return placement(10, 10); }},
        {"place_company_away", Stage::PLACEMENT, [] { return placement(10, 11); }},
        {"diplomacy_accept", Stage::ORDERS, [] { return diplomacy(pendingOffer(), DiplomacyObject::CONTRACT, PEER); }},
        {"diplomacy_refuse", Stage::ORDERS, [] { return diplomacy(pendingOffer(), DiplomacyObject::NEVER, PEER); }},
        {"diplomacy_counter", Stage::ORDERS,
         [] {
             auto counter = dealOf(PEER, 0, Proposal::TRANSFER_IDEAS, 1, Proposal::HACKER_ATTACK, false);
             counter->setID(pendingOffer()->getID());
             return diplomacy(counter, DiplomacyObject::COUNTER, PEER);
         }},
        {"diplomacy_offer_other_seat", Stage::ORDERS,
         [] {
             auto offer = dealOf(PEER, 1, Proposal::TRANSFER_LEGAL_POINTS, 200, Proposal::VIRUS_SCAN, false);
             offer->setID(GameObjMgr::PLYR_RANGE_SIZE * PEER + 700);
             return diplomacy(offer, DiplomacyObject::INITIAL_OFFER, PEER);
         }},
        {"diplomacy_forged_acceptance", Stage::ORDERS, [] { return diplomacy(pendingOffer(), DiplomacyObject::CONTRACT, 0); }},
        {"submit_orders_reposition", Stage::ORDERS,
         [&] {
             auto move = [&](int32_t target, int32_t x, int32_t y, int32_t numDepts, const Value& depts) {
                 return order(Order::REPOSITION_COMP, target,
                              {{"destX", I(x)}, {"destY", I(y)}, {"numDepts", I(numDepts)}, {"depts", depts}});
             };
             const Value marketing = ints({me.depts[1]});
             return submission({
                 move(me.branch, 13, 11, 0, marketing),
                 move(me.company, 12, 7, 1, marketing),
                 move(me.company, 11, 9, 1, ints({me.depts[1], -1})),
                 move(rival.branch, 9, 11, 1, marketing),
                 move(me.branch, -3, 40, 1, marketing),
                 move(me.branch, 12, 11, 2, ints({me.depts[1], rival.depts[1]})),
             });
         }},
        {"submit_orders_administration", Stage::ORDERS,
         [&] {
             const int32_t admin = me.depts[CompanyConstants::ADMIN];
             auto restructure = [&](int32_t company, int32_t parent) {
                 return order(Order::RESTRUCTURE_CORP, company, {{"parentCompId", I(parent)}, {"deptId", I(admin)}});
             };
             auto train = [&](int32_t trainee) {
                 return order(Order::EXEC_TRAINING, me.company, {{"numXPs", I(15)}, {"deptId", I(admin)}, {"targetExecId", I(trainee)}});
             };
             return submission({
                 restructure(me.branch, me.company),
                 restructure(me.branch, rival.company),
                 restructure(me.company, me.branch),
                 train(rival.exec),
                 order(Order::SWAP_EXECS, me.company, {{"comp2Id", I(me.branch)}, {"deptId", I(admin)}}),
                 order(Order::MOVE_EXEC, me.company, {{"destCompId", I(me.branch)}, {"deptId", I(admin)}}),
                 order(Order::MOVE_EXEC, rival.company, {{"destCompId", I(me.branch)}, {"deptId", I(admin)}}),
                 train(me.exec),
             });
         }},
        {"submit_orders_human_resources", Stage::ORDERS,
         [&] {
             const int32_t hr = me.depts[CompanyConstants::HR];
             auto steal = [&](int32_t target, int32_t offer) {
                 return order(Order::STEAL_EXEC, me.branch,
                              {{"deptId", I(hr)}, {"enemyExecId", I(target)}, {"offerAmount", I(offer)}});
             };
             return submission({
                 steal(me.exec, 600),
                 order(Order::FIRE_EXEC, me.company, {{"deptId", I(hr)}}),
                 order(Order::HIRE_PROSPECT, me.branch, {{"deptId", I(hr)}, {"newExecId", I(seats[1].exec)}}),
                 steal(rival.company, 600),
                 steal(rival.exec, 600),
                 order(Order::FIRE_EXEC, me.branch, {{"deptId", I(hr)}}),
             });
         }},
        {"submit_orders_prospects", Stage::ORDERS,
         [&] {
             const int32_t hr = me.depts[CompanyConstants::HR];
             return submission({
                 order(Order::FIND_PROSPECT, me.company, {{"numProspects", I(3)}, {"deptId", I(hr)}}),
                 order(Order::FIND_PROSPECT, me.company, {{"numProspects", I(12)}, {"deptId", I(hr)}}),
                 order(Order::HIRE_PROSPECT, me.branch, {{"deptId", I(hr)}, {"newExecId", I(99999)}}),
             });
         }},
        // The engine's own ids and the session's system events, which a peer may not send.
        {"engine_start_round", Stage::ORDERS, [] { return engineEvent(event::GameEvent::START_ROUND, 1); }},
        {"engine_create_game", Stage::ORDERS, [] { return engineEvent(event::GameEvent::CREATE_GAME); }},
        {"engine_end_game", Stage::ORDERS, [] { return engineEvent(event::GameEvent::END_GAME); }},
        {"engine_start_game", Stage::ORDERS, [] { return engineEvent(event::GameEvent::START_GAME); }},
        {"engine_game_started", Stage::ORDERS, [] { return engineEvent(event::GameEvent::GAME_STARTED, 5); }},
        {"engine_start_phase", Stage::ORDERS, [] { return engineEvent(event::GameEvent::START_PHASE, QLZPhases::STOCK); }},
        {"engine_end_phase", Stage::ORDERS, [] { return engineEvent(event::GameEvent::END_PHASE, QLZPhases::INITIAL_PLACEMENT); }},
        {"system_client_disconnect", Stage::ORDERS, [] { return systemEvent(event::SystemEvent::CLIENT_DISCONNECT, "10.0.0.1:2346"); }},
        {"system_client_connect", Stage::ORDERS, [] { return systemEvent(event::SystemEvent::CLIENT_CONNECT, Mgr::getSessionMgr()->getMyUniversalName()); }},
        {"system_recreate_start", Stage::ORDERS, [] { return systemEvent(event::SystemEvent::RECREATE_START, ""); }},
        {"system_recreate_start_creator", Stage::ORDERS,
         [] { return systemEvent(event::SystemEvent::RECREATE_START_CREATOR, ""); }},
        {"system_recreate_end", Stage::ORDERS, [] { return systemEvent(event::SystemEvent::RECREATE_END, ""); }},
        // Payloads of one byte and of more than any receiver hands on.
        {"payload_of_one_byte", Stage::ORDERS, [] { return Bytes{0x00}; }},
        {"payload_of_70000_bytes", Stage::ORDERS, [] { return eventOfSize(70000); }},
        // The host's events to the client.
        {"host_to_client_order_results", Stage::ORDERS, [] { return phaseResults(QLZPhases::ORDER_PROCESSING); }, Side::CLIENT},
        {"host_to_client_order_modification", Stage::ORDERS, [] { return phaseResults(QLZPhases::ORDER_MODIFICATION); }, Side::CLIENT},
        {"host_to_client_hazards", Stage::ORDERS, [] { return phaseResults(QLZPhases::HAZARDS); }, Side::CLIENT},
        {"host_to_client_corp_ops", Stage::ORDERS, [] { return phaseResults(QLZPhases::CORP_OPS); }, Side::CLIENT},
        {"host_to_client_stock", Stage::ORDERS, [] { return phaseResults(QLZPhases::STOCK); }, Side::CLIENT},
        {"host_to_client_turn_results", Stage::ORDERS, [] { return fromHost(event::GameEvent::create(QLZRules::TURN_RESULTS)); }, Side::CLIENT},
        {"host_to_client_idea_bids", Stage::ORDERS,
         [] {
             auto e = event::GameEvent::create(QLZRules::IDEA_BIDS);
             e->addPayload(ints({500, 0, 40, 0, 0, 0}));
             return fromHost(e);
         },
         Side::CLIENT},
        {"host_to_client_start_timer", Stage::ORDERS,
         [] { return fromHost(event::GameEvent::create(QLZRules::START_TIMER, Mgr::getPlayerMgr()->getMyPlayer()->mUniversalName)); },
         Side::CLIENT},
        {"host_to_client_set_skin", Stage::ORDERS, [] { return fromHost(event::GameEvent::create(QLZRules::SET_SKIN, 3)); }, Side::CLIENT},
        // The host drops a lost player (seat 1); a peer's word to drop the host is refused.
        {"host_to_client_drop_player", Stage::ORDERS,
         [] {
             auto e = event::GameEvent::create(QLZRules::DROP_PLAYER, 1);
             e->setPayload(std::string("10.0.0.1:2346"));
             return fromHost(e);
         },
         Side::CLIENT},
        {"drop_player_from_peer", Stage::ORDERS, [] { return engineEvent(QLZRules::DROP_PLAYER, HOST_SEAT); }},
        {"host_to_client_session_settings", Stage::ORDERS,
         [] {
             auto values = util::HashVector::create();
             for (const char* key : {"scenario", "difficulty", "ai_setting", "game_length"}) values->addWithKey(Value(key), Value::integer(1));
             return fromHost(event::GameEvent::create(QLZRules::SESS_MGR_CONNECT, Value(values)));
         },
         Side::CLIENT},
        {"host_to_client_game_setup", Stage::ORDERS,
         [] {
             GameSetupTable t = settings();
             t.numTurns = 9;
             return fromHost(setupEvent(t));
         },
         Side::CLIENT},
        {"host_to_client_start_round", Stage::ORDERS, [] { return fromHost(event::GameEvent::create(event::GameEvent::START_ROUND, 2)); }, Side::CLIENT},
        {"host_to_client_start_phase", Stage::ORDERS,
         [] { return fromHost(event::GameEvent::create(event::GameEvent::START_PHASE, QLZPhases::TURN_PROCESSING)); }, Side::CLIENT},
        {"host_to_client_game_started", Stage::ORDERS, [] { return fromHost(event::GameEvent::create(event::GameEvent::GAME_STARTED, 5)); }, Side::CLIENT},
        {"host_to_client_diplomacy", Stage::ORDERS, [] { return diplomacy(pendingOffer(), DiplomacyObject::CONTRACT, 0); }, Side::CLIENT},
        {"host_to_client_corp_setup_info", Stage::CORP_SETUP, [] { return corpSetupInfo(); }, Side::CLIENT},
        {"host_to_client_place_company", Stage::PLACEMENT, [] { return placement(10, 10); }, Side::CLIENT},
        // The host passes the client's placement back, or refuses one that the client does not
        // await; a placement from a peer that is not the host is refused, as is a refusal.
        {"host_to_client_place_company_passed_back", Stage::PLACEMENT,
         [] { return placement(10, 10, QLZRules::PLACE_COMPANY, HOST_SEAT); }, Side::CLIENT},
        {"host_to_client_placement_refused", Stage::PLACEMENT,
         [] { return placement(10, 10, QLZRules::PLACEMENT_REFUSED, HOST_SEAT); }, Side::CLIENT},
        {"peer_to_client_place_company", Stage::PLACEMENT,
         [] { return placement(10, 10, QLZRules::PLACE_COMPANY, OTHER_PEER); }, Side::CLIENT, true},
        {"peer_to_client_placement_refused", Stage::PLACEMENT,
         [] { return placement(10, 10, QLZRules::PLACEMENT_REFUSED, OTHER_PEER); }, Side::CLIENT, true},
        {"placement_refused_from_peer", Stage::PLACEMENT, [] { return placement(10, 10, QLZRules::PLACEMENT_REFUSED); }},
        {"host_to_client_shatter_corp", Stage::PLACEMENT, [] { return fromHost(event::GameEvent::create(QLZRules::SHATTER_CORP, 1)); }, Side::CLIENT},
        {"host_to_client_end_placement", Stage::PLACEMENT,
         [] { return fromHost(event::GameEvent::create(QLZRules::END_PLACEMENT_PHASE)); }, Side::CLIENT},
        {"host_to_client_end_startup_placement", Stage::PLACEMENT,
         [] { return fromHost(event::GameEvent::create(QLZRules::END_STARTUP_PHASE)); }, Side::CLIENT},
        {"host_to_client_comp_bid", Stage::AUCTION, [] { return fromHost(event::GameEvent::create(QLZRules::SUBMIT_COMP_BID, 1)); }, Side::CLIENT},
        {"host_to_client_payload_of_one_byte", Stage::ORDERS, [] { return Bytes{0x00}; }, Side::CLIENT},
        {"host_to_client_payload_of_70000_bytes", Stage::ORDERS, [] { return eventOfSize(70000); }, Side::CLIENT},
    };
}

void writeSeeds(const std::string& folder) {
    for (const SeedMaker& maker : seedMakers()) {
        buildWorld(maker.side, maker.stage);
        Bytes bytes = maker.make();
        if (maker.otherPeer) {
            bytes.insert(bytes.begin(), std::begin(kFromOtherPeer), std::end(kFromOtherPeer));
        } else if (maker.side == Side::CLIENT) {
            bytes.insert(bytes.begin(), std::begin(kFromHost), std::end(kFromHost));
        }
        const std::string& name = maker.name;
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) std::abort();
    }
}

// Which machine's world of which stage.
using World = std::pair<Side, Stage>;
// The save of each world as buildWorld makes it: the same bytes every time.
std::map<World, Bytes> freshSaves;
// The world that stands, and whether it needs building again (an accepted event may have
// changed it).
World current{Side::HOST, Stage::ORDERS};
bool dirty = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.setstate(std::ios::failbit);  // the managers' console lines and the log
    Mgr::create();
    Mgr::init();
    Mgr::getClockMgr()->stop();
    Mgr::getClockMgr()->join();
    for (const Side side : SIDES) {
        for (const Stage stage : STAGES) {
            buildWorld(side, stage);
            const std::optional<Bytes> fresh = save();
            buildWorld(side, stage);
            if (!fresh) std::abort();
            expectSame(save(), fresh, "the world did not repeat exactly");
            freshSaves[{side, stage}] = *fresh;
        }
    }
    if (const char* folder = std::getenv("PEER_EVENTS_WRITE_SEEDS")) {
        writeSeeds(folder);
        std::exit(0);
    }
    current = {SIDES[std::size(SIDES) - 1], STAGES[std::size(STAGES) - 1]};
    return 0;
}

namespace {

// Builds the world again when the last event may have changed it, or another world stands.
void standIn(const World& world) {
    if (dirty || world != current) {
        // What an accepted event left queued on this machine runs before the world goes.
        GameMgr& game = *Mgr::getGameMgr();
        for (int32_t i = 0; i < MAX_LEFTOVERS && game.getQueuedGameEvents() > 0; ++i) game.flushEvents();
        buildWorld(world.first, world.second);
        // What an earlier event changed must not outlive the rebuilding.
        expectSame(save(), freshSaves[world], "an earlier event outlived the rebuilding");
    }
    current = world;
    dirty = false;
}

// A system event from the other machine: the game manager takes it off its queue and drops
// it.
void feedSystemEvent(Side side, const std::shared_ptr<event::SystemEvent>& e) {
    const World world{side, Stage::ORDERS};
    standIn(world);
    GameMgr& game = *Mgr::getGameMgr();
    game.processSystemEvent(e);
    game.flushEvents();
    if (game.getQueuedSystemEvents() != 0) {
        std::fprintf(stderr, "fuzz_peer_events: a peer's system event stayed queued\n");
        std::abort();
    }
    expectSame(save(), freshSaves[world], "a peer's system event changed the game");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof kFromHost == sizeof kFromOtherPeer);
    const bool prefixed = size >= sizeof kFromHost;
    const bool fromHost = prefixed && std::memcmp(data, kFromHost, sizeof kFromHost) == 0;
    const bool fromOther = prefixed && std::memcmp(data, kFromOtherPeer, sizeof kFromOtherPeer) == 0;
    const Side side = fromHost || fromOther ? Side::CLIENT : Side::HOST;
    const size_t skip = side == Side::CLIENT ? sizeof kFromHost : 0;
    if (size - skip > event::GameEvent::MAX_PAYLOAD_SIZE) return 0;
    const Bytes bytes(data + skip, data + size);
    const event::VRKEvent::Origin origin = side == Side::HOST ? event::VRKEvent::Origin{PEER, false}
                                           : fromOther        ? event::VRKEvent::Origin{OTHER_PEER, false}
                                                              : event::VRKEvent::Origin{HOST_SEAT, true};
    std::shared_ptr<event::GameEvent> e;
    try {
        e = event::GameEvent::create(bytes, origin);
    } catch (const std::exception&) {
        // Bytes of another kind of event: a system event is the other one a peer may send.
        std::shared_ptr<event::SystemEvent> system;
        try {
            system = event::SystemEvent::create(bytes, origin);
        } catch (const std::exception&) {
            return 0;
        }
        if (system) {
            feedSystemEvent(side, system);
            system->destroy();
        }
        return 0;
    }
    if (!e) return 0;
    const int32_t id = e->getID();
    standIn({side, stageOf(id)});
    const Bytes& fresh = freshSaves[current];
    GameMgr& game = *Mgr::getGameMgr();
    // Every game event goes to the game manager, which keeps the engine's ids from anybody
    // but the creator and hands the rest to the rules. On the host the host's settings also
    // reach the game state as a client takes them.
    bool accepted = game.testAndExecuteGameEvent(e, true);
    const bool engine = GameMgr::isCreatorOnly(id);
    if (side == Side::HOST && accepted && engine) {
        std::fprintf(stderr, "fuzz_peer_events: the host took the engine's id %d from a peer\n", id);
        std::abort();
    }
    const bool setup = id == event::GameEvent::GAME_SETUP;
    if (setup && side == Side::HOST) {
        expectSame(save(), fresh, "a refused GAME_SETUP changed the game");
        accepted = state().gameSetup(e);
    }
    // Ids outside the engine's and the rules' groups are refused before any handler; every
    // other refusal is checked against the whole save.
    const bool checked = setup || engine || (id >= QLZRules::GROUP_1 && id < QLZRules::GROUP_4);
    if (!accepted && checked) expectSame(save(), fresh, "a refused event changed the game");
    if (accepted) {
        dirty = true;
        Mgr::getEventMgr()->flushGameEvents();
        for (int32_t i = 0; i < MAX_FOLLOW_UPS; ++i) game.flushEvents();
        if (id == QLZRules::SUBMIT_ORDERS && side == Side::HOST) resolveOrders();
        Mgr::getEventMgr()->flushGameEvents();
    }
    e->destroy();
    return 0;
}
