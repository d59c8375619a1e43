#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/io/SerialMgr.h"

namespace statetest {

// What this machine's event manager delivered: the game events for its own processors
// (input or output) and the bytes it handed to the network.
class EventLog : public vrk::ge::event::EventConduitImpl {
public:
    struct Seen {
        int32_t id;
        bool input;
        std::optional<int32_t> payloadInt;
        platform::Value payload;
        int32_t sender;
    };

    // Sees only what is handed over from now on.
    EventLog() {
        auto* events = vrk::ge::Mgr::getEventMgr();
        events->flushGameEvents();
        events->addInputGameEventProcessor(this);
        events->addOutputGameEventProcessor(this);
        events->addGameEventConduit(this);
    }
    ~EventLog() override {
        auto* events = vrk::ge::Mgr::getEventMgr();
        events->removeInputGameEventProcessor(this);
        events->removeOutputGameEventProcessor(this);
        events->removeGameEventConduit(this);
    }

    // Delivers what is queued, then the events seen since the last call.
    std::vector<Seen> local() {
        vrk::ge::Mgr::getEventMgr()->flushGameEvents();
        return std::move(mLocal);
    }
    // Read for a look only: what they carry does not register itself.
    std::vector<std::shared_ptr<vrk::ge::event::GameEvent>> wire() {
        vrk::ge::Mgr::getEventMgr()->flushGameEvents();
        vrk::ge::io::SerialMgr::PeerRead look;
        std::vector<std::shared_ptr<vrk::ge::event::GameEvent>> out;
        for (const Bytes& b : mWire) out.push_back(vrk::ge::Mgr::getSerialMgr()->readFromByteArray(b).as<vrk::ge::event::GameEvent>());
        mWire.clear();
        return out;
    }
    // The bytes handed to the network since the last call, as they travel.
    std::vector<Bytes> wireBytes() {
        vrk::ge::Mgr::getEventMgr()->flushGameEvents();
        return std::exchange(mWire, {});
    }
    static int count(const std::vector<Seen>& seen, int32_t id) {
        int n = 0;
        for (const Seen& s : seen) n += s.id == id;
        return n;
    }

    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        const bool input = e->isReceiver(vrk::ge::event::VRKEvent::INPUT);
        mLocal.push_back({e->getID(), input, e->hasPayloadInt() ? std::optional<int32_t>(e->getPayloadInt()) : std::nullopt,
                          e->hasPayload() ? e->getPayload(0) : platform::Value(), e->getSenderPlayerNum()});
        return true;
    }
    bool processGameEvent(const Bytes& bytes, const Origin&) override {
        mWire.push_back(bytes);
        return true;
    }
    bool processGameEventImmediate(const Bytes& bytes, const Origin&) override {
        mWire.push_back(bytes);
        return true;
    }

private:
    std::vector<Seen> mLocal;
    std::vector<Bytes> mWire;
};

// One term: what its player promises the other, for how many rounds.
struct DealTerm {
    int16_t action;
    bool agreesTo;
    int16_t rounds = 2;
    int16_t value = 0;
};

// A deal in which a promises b the first term and b promises a the second; registered (a
// deal made on this machine) unless given an id.
inline std::shared_ptr<vrk::ge::DiplomacyObject> dealOf(int8_t a, int8_t b, DealTerm first, DealTerm second,
                                                       int32_t id = vrk::ge::GameObjectImpl::NO_ID) {
    auto d = std::make_shared<vrk::ge::DiplomacyObject>();
    if (id == vrk::ge::GameObjectImpl::NO_ID) {
        d->init();
    } else {
        d->setID(id);
    }
    auto term = [](int8_t src, int8_t dest, const DealTerm& t) {
        auto p = std::make_shared<vrk::ge::Proposal>();
        p->mSrcPlayerIdx = src;
        p->mDestPlayerIdx = dest;
        p->mAction = t.action;
        p->mAgreesTo = t.agreesTo;
        p->mRounds = t.rounds;
        p->mValue = t.value;
        return p;
    };
    d->mProposal = {term(a, b, first), term(b, a, second)};
    d->mRound = std::max(first.rounds, second.rounds);
    return d;
}

// The same deal as another machine holds it (a copy under its id) at the stage.
inline std::shared_ptr<vrk::ge::DiplomacyObject> answer(const std::shared_ptr<vrk::ge::DiplomacyObject>& d, int16_t stage) {
    auto copy = dealOf(d->getProposal(0)->mSrcPlayerIdx, d->getProposal(1)->mSrcPlayerIdx, {}, {}, d->getID());
    for (int32_t slot : {0, 1}) copy->getProposal(slot)->copy(*d->getProposal(slot));
    copy->mRound = d->mRound;
    copy->mAgreeValue = stage;
    copy->mIsContract = stage == vrk::ge::DiplomacyObject::CONTRACT;
    return copy;
}

// A game in its first ORDER_SUBMISSION with three seats (this machine's is 0), each
// corporation with one company of a product, a marketing, a legal department and a computer
// core, run by an executive of the seat.
class RoundFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        session().putParameter("rounds", 5);
        for (int32_t seat = 0; seat < 3; ++seat) {
            hq[static_cast<size_t>(seat)] =
                join(corp(seat), {vrk::ge::CompanyConstants::PRODUCT, vrk::ge::CompanyConstants::MARKETING,
                                  vrk::ge::CompanyConstants::LEGAL, vrk::ge::CompanyConstants::COMPUTER_CORE});
            auto exec = makeExec(3);
            hq[static_cast<size_t>(seat)]->addExecutive(exec.get());
            execs[static_cast<size_t>(seat)] = exec->getID();
        }
        iotest::LogCapture quiet;
        phases().createGame();
        phases().startGame();
        phases().setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
    }
    void TearDown() override {
        log.reset();
        StateFixture::TearDown();
    }

    static vrk::ge::PhaseMgr& phases() { return *vrk::ge::Mgr::getPhaseMgr(); }
    EventLog& events() {
        if (!log) log = std::make_unique<EventLog>();
        return *log;
    }
    int32_t deptOf(int32_t seat, int32_t slot) const { return hq[static_cast<size_t>(seat)]->getDeptAt(slot)->getID(); }

    // An order of the seat's executive carried out by the seat's department in the slot.
    std::shared_ptr<vrk::ge::Order> orderOf(int32_t seat, int32_t id, int32_t slot = 0) const {
        auto o = std::make_shared<vrk::ge::Order>(id);
        o->mExecId = execs[static_cast<size_t>(seat)];
        o->mTargetCompId = hq[static_cast<size_t>(seat)]->getID();
        o->mParams->addWithKey(platform::Value("deptId"), deptOf(seat, slot));
        return o;
    }
    static std::shared_ptr<vrk::ge::OrderSet> setOf(std::initializer_list<std::shared_ptr<vrk::ge::Order>> orders) {
        auto set = std::make_shared<vrk::ge::OrderSet>();
        for (const auto& o : orders) set->addOrder(o);
        return set;
    }
    static bool execute(const std::shared_ptr<vrk::ge::event::GameEvent>& e, bool run = true) {
        return rules().testAndExecuteGameEvent(e, run);
    }

    std::array<vrk::ge::Company*, 3> hq{};
    std::array<int32_t, 3> execs{};
    std::unique_ptr<EventLog> log;
};

}  // namespace statetest
