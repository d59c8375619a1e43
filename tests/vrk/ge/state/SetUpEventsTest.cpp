/*
 * Runs the events of corporation set-up, placement and start-up against a live game state, with
 * this process standing in turn for the host, a client or a single player. A test sets the role
 * and the phase, builds an event as its own or as a peer's, and passes it to run(), which applies
 * the event's conditions and then, unless told otherwise, its effects. What happened is read from
 * the board bytes, the object registry, the active seats, the captured log and the recorded wire
 * and local events. The recorded events start afresh between reads, so a bare events() call
 * discards what the preparation caused and lets the next count be exact. Corporations and startups
 * of another machine are made there first and kept as bytes, so that they arrive with that
 * machine's ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetUpFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameSetupTable.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"

using platform::Value;
using statetest::Bytes;
using statetest::EventLog;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;

namespace {

// Adds the builders of corporation and placement events to the shared fixture, and one check for
// refusals that the tests below rely on to prove that a refused event left no trace.
class SetUpEventsTest : public statetest::SetUpFixture {
protected:
    // CORP_SETUP_INFO with the seat's corporation as its machine (local) founds it.
    Bytes corpInfoMadeOn(int32_t local, int32_t seat, int32_t companies) {
        // The founding happens inside madeOn so that the objects get ids from the range of machine
        // local, which the receiver checks. Seat and machine may differ: local 1 with seat 2 is
        // the host founding for a computer seat.
        return madeOn(local, [&] {
            auto corp = founded(seat, companies);
            // local is passed as sender and as originator because the receiver insists that the
            // two agree; one of the forgeries below breaks just that.
            return eventOf(QLZRules::CORP_SETUP_INFO, local, local, Value(corp));
        });
    }
    // The entries are seat, x, y and company id, in that order. The length is taken as given, so a
    // test can also send three or five entries to reach the check on their number.
    static std::shared_ptr<GameEvent> placement(int32_t sender, int32_t originator, std::vector<int16_t> entries) {
        auto array = std::make_shared<platform::ShortArray>(static_cast<int32_t>(entries.size()));
        std::copy(entries.begin(), entries.end(), array->data().begin());
        return fromPeer(eventOf(QLZRules::PLACE_COMPANY, sender, originator, Value(array)), sender);
    }
    // Runs the event and expects it refused, with nothing changed, naming the condition (and
    // logging the detail, when given).
    void expectRefused(const std::shared_ptr<GameEvent>& e, const std::string& condition, const std::string& detail = "") {
        // Both measures are taken after the caller has prepared or forged the event, so changes
        // made by that preparation count as the starting point. The registry is counted as well as
        // the bytes compared, to catch objects left registered by a refused event.
        const Bytes before = boardBytes();
        const int32_t registered = registry().size();
        {
            iotest::LogCapture log;
            // A false result alone would not show which check failed. The named condition must be
            // logged exactly once, which keeps a test from passing because some other condition
            // refused the event first.
            EXPECT_FALSE(run(e)) << condition;
            EXPECT_EQ(log.count("--->" + condition), 1) << log.text();
            if (!detail.empty()) EXPECT_EQ(log.count(detail), 1) << log.text();
        }
        EXPECT_EQ(boardBytes(), before) << condition;
        EXPECT_EQ(registry().size(), registered) << condition;
    }
    static bool active(int32_t seat) { return phases().isPlayerActive(seat); }
};

// The two completion events follow the same rules in different phases, so one loop checks both:
// first as the host receiving a client's event, then as a client sending its own.
TEST_F(SetUpEventsTest, ChoosingTheChiefAndEndingThePlacementOnHostAndClient) {
    struct Step {
        int32_t id;
        int32_t phase;
    };
    for (const Step step : {Step{QLZRules::SELECT_CEO_COMPLETE, QLZPhases::SELECT_CEO},
                            Step{QLZRules::PLACEMENT_COMPLETE, QLZPhases::INITIAL_PLACEMENT}}) {
        // The host: a client's completion counts and is announced to every machine.
        networked(true);
        // Set-up is the phase of neither step, so both events must fail here on the phase before
        // anything else.
        enterPhase(QLZPhases::CORP_SETUP);
        expectRefused(fromPeer(eventOf(step.id, 1), 1), "Correct phase");
        enterPhase(step.phase);
        // Drops what was recorded so far; the single wire event expected below is then the
        // announcement alone.
        events();
        // The false makes run() stop after the conditions. The seat must still be active
        // afterwards, or the real run below would find it already done.
        EXPECT_TRUE(run(fromPeer(eventOf(step.id, 1), 1), false));
        EXPECT_TRUE(active(1));  // a test changes nothing
        {
            iotest::LogCapture quiet;
            EXPECT_TRUE(run(fromPeer(eventOf(step.id, 1), 1)));
        }
        EXPECT_FALSE(active(1));
        auto wire = events().wire();
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_EQ(wire[0]->getID(), QLZRules::PLAYER_SUBMIT);
        EXPECT_EQ(wire[0]->getPayloadInt(), 1);
        // The phase is still running because other seats have not finished, so the repeat passes
        // the phase check and fails on the seat's own state.
        expectRefused(fromPeer(eventOf(step.id, 1), 1), "Not submitted yet");

        // A client: its own player's goes to the host, and the player is done here too.
        networked(false, 1);
        enterPhase(step.phase);
        {
            iotest::LogCapture quiet;
            // Without fromPeer the event counts as this machine's own. It is applied here and also
            // forwarded under its own id, whereas the host announced a PLAYER_SUBMIT.
            EXPECT_TRUE(run(eventOf(step.id, 0)));
        }
        EXPECT_FALSE(active(0));
        wire = events().wire();
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_EQ(wire[0]->getID(), step.id);
        EXPECT_TRUE(wire[0]->isReceiver(vrk::ge::event::VRKEvent::CREATOR));
    }
}

// A company is founded where its seat is played. Each refusal after the first success removes one
// requirement: the right sender, a seat driven here, and a seat that is not done.
TEST_F(SetUpEventsTest, CompaniesAreFoundedOnlyForASeatPlayedHere) {
    networked(true);
    expectRefused(eventOf(QLZRules::CREATE_COMPANY, 0), "Correct phase");
    enterPhase(QLZPhases::CORP_SETUP);
    events();
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(eventOf(QLZRules::CREATE_COMPANY, 0)));
    }
    // An assertion that stops the test, because the company at index 0 is read below.
    ASSERT_EQ(corp(0).getNumCompanies(), 1);
    const auto opened = events().local();
    ASSERT_EQ(EventLog::count(opened, QLZRules::SETUP_COMPANY), 1);
    // The local SETUP_COMPANY carries the id of the company just founded, which is how its
    // receiver can tell which one to open.
    EXPECT_EQ(opened.back().payloadInt, corp(0).getCompany(0)->getID());

    // Neither a peer nor a computer seat that another machine drives founds companies here.
    expectRefused(fromPeer(eventOf(QLZRules::CREATE_COMPANY, 1), 1), "Seat played here");
    // Turns seat 2 into a computer seat that is driven elsewhere. The event itself comes from this
    // machine, so the sender is not what gets it refused.
    Mgr::getPlayerMgr()->setAI(2, false);
    expectRefused(eventOf(QLZRules::CREATE_COMPANY, 2), "Seat played here");
    // Ends the phase for seat 0 alone. The phase goes on for the others, so the refusal comes from
    // the seat being done and not from a wrong phase.
    phases().endPhase(QLZPhases::CORP_SETUP, 0);
    expectRefused(eventOf(QLZRules::CREATE_COMPANY, 0), "Not done yet");
}

// What goes over the wire depends on the role. The host sends the corporation and announces the
// seat as done; a client sends the corporation alone, since its arrival makes the host complete
// the seat; a single player sends neither.
TEST_F(SetUpEventsTest, TheFinishedCorporationGoesToEveryMachine) {
    // The two counts are the wire events expected after the seat's completion: PLAYER_SUBMIT and
    // CORP_SETUP_INFO.
    struct Case {
        const char* what;
        bool single;
        bool host;
        int playerSubmits;
        int infos;
    };
    for (const Case c : {Case{"single player", true, true, 0, 0}, Case{"host", false, true, 1, 1},
                         Case{"client", false, false, 0, 1}}) {
        if (c.single) {
            // The parameter is set and its observers are told, so that whoever follows the session
            // learns of the change; the state's own flag is set separately below.
            session().putParameter("single_player", true);
            session().notifyAllObservers("single_player");
        } else {
            networked(c.host);
        }
        // Written in each case, so the flag agrees with the role whatever the session or
        // networked() did to it.
        QLZStateProbe::singlePlayer(state()) = c.single;
        enterPhase(QLZPhases::CORP_SETUP);
        auto own = founded(0, 1);
        events();
        // Seat 0 sends the corporation of seat 1. This comes before the valid completion, which
        // would end the seat's turn and let another condition refuse the event.
        expectRefused(eventOf(QLZRules::CORP_SETUP_COMPLETE, 0, std::nullopt, Value(founded(1, 0))), "Own corporation");
        {
            iotest::LogCapture quiet;
            EXPECT_TRUE(run(eventOf(QLZRules::CORP_SETUP_COMPLETE, 0, std::nullopt, Value(own)))) << c.what;
        }
        EXPECT_FALSE(active(0)) << c.what;
        const auto wire = events().wire();
        EXPECT_EQ(static_cast<int>(std::count_if(wire.begin(), wire.end(), [](auto& e) { return e->getID() == QLZRules::PLAYER_SUBMIT; })),
                  c.playerSubmits) << c.what;
        const auto info = std::find_if(wire.begin(), wire.end(), [](auto& e) { return e->getID() == QLZRules::CORP_SETUP_INFO; });
        EXPECT_EQ(info != wire.end() ? 1 : 0, c.infos) << c.what;
        // The single player case has no such event, so its content is looked at only when one was
        // found.
        if (info != wire.end()) {
            EXPECT_EQ((*info)->getPayloadInt(), 0);
            EXPECT_EQ((*info)->getPayload(0).as<Corporation>()->getNumCompanies(), 1);
        }
        // A peer's completion is not this machine's business.
        enterPhase(QLZPhases::CORP_SETUP);
        expectRefused(fromPeer(eventOf(QLZRules::CORP_SETUP_COMPLETE, 1, std::nullopt, Value(founded(1, 0))), 1),
                      "Seat played here");
        // The framework calls these once around the whole test, so each case renews the fixture by
        // hand. The order matters: the SetUp of the last case is the one that the framework's own
        // TearDown closes.
        TearDown();
        SetUp();
    }
}

// The corporation's arrival does two jobs on the host: it installs the objects under the ids the
// client gave them, and it completes the client's seat.
TEST_F(SetUpEventsTest, TheHostInstallsAClientsCorporationAndCompletesItsSeat) {
    // Made before this machine becomes the host, with machine 1 founding two companies for its own
    // seat 1.
    const Bytes bytes = corpInfoMadeOn(1, 1, 2);
    networked(true);
    enterPhase(QLZPhases::CORP_SETUP);
    events();
    EXPECT_TRUE(run(received(bytes, 1), false));
    EXPECT_EQ(corp(1).getNumCompanies(), 0);  // a test changes nothing
    {
        iotest::LogCapture log;
        EXPECT_TRUE(run(received(bytes, 1)));
        // Two companies but one executive, since only the headquarters is founded with a chief.
        EXPECT_EQ(log.count("Added company w/id#"), 2);
        EXPECT_EQ(log.count("Added exec w/id#"), 1);
    }
    Corporation& installed = corp(1);
    ASSERT_EQ(installed.getNumCompanies(), 2);
    EXPECT_EQ(installed.getTicker(), "C1");
    // The registry must point at the corporation the state holds, not at the copy that came with
    // the event; comparing addresses shows the difference.
    EXPECT_EQ(registry().getObject(installed.getID()), &installed);
    EXPECT_EQ(state().getSkin(1), 1);
    for (Company* c : installed.getCompanies()) {
        // Ids from 5000 up belong to machine 1's range. Finding them here shows that the host kept
        // the client's ids, on which later events that name a company by id depend.
        EXPECT_GE(c->getID(), 5000);
        EXPECT_EQ(registry().getObject(c->getID()), c);
        EXPECT_EQ(c->getCorp(), &installed);
        // Runs over all the slots and not over the number of departments, because a slot is an
        // object with its own id whether or not it is filled.
        for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) EXPECT_EQ(registry().getObject(c->getDeptSlot(i).getID()), &c->getDeptSlot(i));
        vrk::ge::Executive* exec = c->getExecutive();
        // An executive must be present exactly when the company is the headquarters; the next line
        // then skips the companies without one.
        ASSERT_EQ(exec != nullptr, c->isHQ());
        if (!exec) continue;
        EXPECT_EQ(registry().getObject(exec->getID()), exec);
        EXPECT_EQ(exec->getCompany(), c);
        EXPECT_EQ(exec->getCorp(), &installed);
    }
    // The client's seat is done here, and the host says so to every machine.
    EXPECT_FALSE(active(1));
    const auto wire = events().wire();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0]->getID(), QLZRules::PLAYER_SUBMIT);
    EXPECT_EQ(wire[0]->getPayloadInt(), 1);

    // Once per seat.
    enterPhase(QLZPhases::CORP_SETUP);
    expectRefused(received(bytes, 1), "Not set up yet");
}

// A client accepts the host's corporation for a computer seat as well as for the host's own, but
// it leaves the completion of seats to the host.
TEST_F(SetUpEventsTest, AClientInstallsTheHostsComputerCorporation) {
    // The host (seat 1) founds the corporation of the computer seat 2.
    const Bytes bytes = corpInfoMadeOn(1, 2, 3);
    networked(false, 1);
    Mgr::getPlayerMgr()->setAI(2, false);
    enterPhase(QLZPhases::CORP_SETUP);
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(received(bytes, 1)));
    }
    EXPECT_EQ(corp(2).getNumCompanies(), 3);
    EXPECT_TRUE(active(1));  // only the host completes seats from a corporation's arrival

    // What this machine's own player founded is not installed again.
    auto own = eventOf(QLZRules::CORP_SETUP_INFO, 0, 0, Value(founded(0, 1)));
    iotest::LogCapture log;
    EXPECT_TRUE(run(own));
    EXPECT_EQ(log.count("-->Already have this corp..."), 1);
}

// A refused event carries copies with the same ids as the installed objects. When those copies are
// destroyed they must not take the installed ones out of the registry.
TEST_F(SetUpEventsTest, TheCreatorsRefusedCorporationLeavesTheRegistryAsItWas) {
    // The host (seat 1) founds the computer seat 2's corporation; this client installed it
    // and then hears of it again, as the corporation's arrival and as its completion.
    const auto madeOnHost = [&](int32_t id) {
        return madeOn(1, [&] { return eventOf(id, 1, 1, Value(founded(2, 3))); });
    };
    const Bytes info = madeOnHost(QLZRules::CORP_SETUP_INFO);
    const Bytes complete = madeOnHost(QLZRules::CORP_SETUP_COMPLETE);
    networked(false, 1);
    Mgr::getPlayerMgr()->setAI(2, false);
    enterPhase(QLZPhases::CORP_SETUP);
    const auto fromHost = [](const Bytes& bytes) { return GameEvent::create(bytes, vrk::ge::event::VRKEvent::Origin{1, true}); };
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(run(fromHost(info)));
    }
    // Lists the object held under each id of every machine's range. Comparing the lists finds an
    // entry that vanished and also one that now points to another object, which a count would
    // miss.
    const auto registered = [] {
        std::vector<const vrk::ge::GameObjectImpl*> all;
        for (int32_t id = 0; id < QLZState::MAX_PLAYERS * vrk::ge::GameObjMgr::PLYR_RANGE_SIZE; ++id)
            all.push_back(registry().getObject(id));
        return all;
    };
    const auto before = registered();
    for (const auto& [what, bytes] : {std::pair{"the arrival again", &info}, std::pair{"the completion", &complete}}) {
        SCOPED_TRACE(what);
        {
            // The event lives only in this block, so it and its corporation are destroyed before
            // the registry is compared below.
            auto e = fromHost(*bytes);
            ASSERT_TRUE(e);
            // The same objects under the same ids as the installed ones.
            ASSERT_EQ(e->getPayload(0).as<Corporation>()->getCompany(0)->getDeptSlot(0).getID(),
                      corp(2).getCompany(0)->getDeptSlot(0).getID());
            iotest::LogCapture quiet;
            EXPECT_FALSE(run(e));
        }
        // The event is gone: the registry holds what it held, and is written whole.
        EXPECT_TRUE(registered() == before);
        // Set by bytesOf when the writing fails. Saving the whole game afterwards checks that the
        // registry can still be written, beyond having the same entries.
        bool failed = false;
        bytesOf([](auto& out) { Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
    }
}

// The forgeries alter the decoded event just before it runs, so each one gets past decoding and
// must be stopped by a condition.
TEST_F(SetUpEventsTest, AForgedCorporationChangesNothing) {
    // Both byte strings are made while this process still plays machine 1; the one without
    // companies is kept for the end of the test.
    const Bytes empty = corpInfoMadeOn(1, 1, 0);
    const Bytes bytes = corpInfoMadeOn(1, 1, FOUNDED_COMPANIES);
    networked(true);
    enterPhase(QLZPhases::CORP_SETUP);
    // Each forgery: the peer's event, changed before it arrives.
    struct Forgery {
        const char* what;
        const char* condition;
        std::function<void(GameEvent&, Corporation&)> forge;
    };
    // Stands for an object that already holds one of the arriving ids. It is declared outside the
    // loop because the registry is given a bare pointer to it.
    auto squatter = std::make_shared<vrk::ge::Executive>();
    // The ids chosen show the ranges: 40 lies in the host's and 10001 in that of the client after
    // machine 1. Skins count from 0, so 8 is the first one past the eight.
    const std::vector<Forgery> forgeries = {
        {"another originator", "Originator is the sender", [](GameEvent& e, Corporation&) { e.setPayload(2); }},
        {"another seat", "Sender's seat", [](GameEvent&, Corporation& c) { c.setIndex(2); }},
        {"a skin beyond the eight", "Founded corporation", [](GameEvent&, Corporation& c) { c.setSkin(8); }},
        {"another corporation's id", "Founded corporation", [](GameEvent&, Corporation& c) { c.setID(c.getID() + 1); }},
        {"a company made on the host", "Founded corporation", [](GameEvent&, Corporation& c) { c.getCompany(1)->setID(40); }},
        {"a department made on another client", "Founded corporation",
         [](GameEvent&, Corporation& c) { c.getCompany(0)->getDeptSlot(3).setID(10001); }},
        {"an id twice", "Founded corporation",
         [](GameEvent&, Corporation& c) { c.getCompany(0)->getExecutive()->setID(c.getCompany(1)->getID()); }},
        {"an id held here", "Founded corporation",
         [&](GameEvent&, Corporation& c) { ASSERT_NE(registry().addObject(squatter.get(), c.getCompany(0)->getID()), -1); }},
        {"a company of another seat", "Founded corporation", [](GameEvent&, Corporation& c) { c.getCompany(0)->setOwner(2); }},
        {"eleven companies", "Founded corporation",
         [](GameEvent&, Corporation& c) {
             // The two founded companies and the first one taken nine times more make 2 + 9 = 11.
             for (int32_t i = 0; i < 9; ++i) c.gainOwnershipOf(c.getCompany(0));
         }},
        {"a deal", "Founded corporation",
         [](GameEvent&, Corporation& c) { c.setProposalWith(2, makeDeal(1, 2), true); }},
    };
    for (const Forgery& f : forgeries) {
        // Decoded anew on each pass, so one forgery cannot carry over into the next.
        auto e = received(bytes, 1);
        auto corp = e->getPayload(0).as<Corporation>();
        f.forge(*e, *corp);
        SCOPED_TRACE(f.what);
        expectRefused(e, f.condition);
        // Frees the id that the "an id held here" forgery occupied. Left in place, it would get
        // the later forgeries and the real corporation refused for the wrong reason.
        registry().removeObject(squatter->getID());
    }
    // The payload is of a quite different type, so the check on the type has to come before
    // anything reads it as a corporation.
    expectRefused(fromPeer(eventOf(QLZRules::CORP_SETUP_INFO, 1, 1, Value(std::make_shared<vrk::ge::util::HashVector>())), 1),
                  "Corporation");
    // A peer's corporation for a computer seat, and any out of the phase.
    Mgr::getPlayerMgr()->setAI(2, false);
    auto e = received(bytes, 1);
    // Being a computer's seat does not help: on the host, a client speaks for its own seat alone.
    e->getPayload(0).as<Corporation>()->setIndex(2);
    expectRefused(e, "Sender's seat");
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    expectRefused(received(bytes, 1), "Correct phase");
    // A corporation without its companies is not what the set-up makes.
    enterPhase(QLZPhases::CORP_SETUP);
    expectRefused(received(empty, 1), "Founded corporation", "companies 0 where the set-up leaves 2");
    // After all that, the real one is taken, once.
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(received(bytes, 1)));
    }
    // The install above ended seat 1's turn. The phase is not entered again, so this fails one
    // condition earlier than the repeat in the host's install test.
    expectRefused(received(bytes, 1), "Seat still setting up");
}

// What a client founded holds no more than the set-up gives a corporation of the game's
// scenario; whatever it holds beyond that, the host refuses the whole corporation, naming
// what it found, and nothing of it is taken.
TEST_F(SetUpEventsTest, AClientsCorporationHoldsNoMoreThanTheSetUpGives) {
    using C = vrk::ge::CompanyConstants;
    // Two companies are what the set-up leaves, so the unforged bytes are acceptable and each
    // refusal below is due to its single change.
    const Bytes bytes = corpInfoMadeOn(1, 1, FOUNDED_COMPANIES);
    networked(true);
    enterPhase(QLZPhases::CORP_SETUP);
    // An executive made on the client's machine beyond its chief.
    auto stowaway = std::make_shared<vrk::ge::Executive>();
    // The last id of machine 1's range. The executive would pass as made by the client, so what
    // gets it refused is its presence and not its id.
    stowaway->setID(2 * vrk::ge::GameObjMgr::PLYR_RANGE_SIZE - 1);
    // All of these fail under the same condition, so the logged detail is what tells them apart.
    // It names the value found and often the one expected: raising quality by 50 gives 150 where
    // 100 is due, and one department more makes 5 instead of 4.
    const struct {
        const char* what;
        const char* detail;
        std::function<void(Corporation&)> forge;
    } forgeries[] = {
        {"all the cash there is", "cash 2147483647 where the set-up leaves 0",
         [](Corporation& c) { c.setCash(2147483647); }},
        {"suits of the parties 6 and 7", "a suit of party 6",
         [](Corporation& c) {
             // Two suits are set, but the detail names the first one found, party 6.
             c.setBeingSuedBy(6, true);
             c.setBeingSuedBy(7, true);
         }},
        {"defence points", "defence points against seat 2 500 where the set-up leaves 0",
         [](Corporation& c) { c.setDefensePts(2, 500); }},
        {"a dearer stock", "stock price 99 where the set-up leaves", [](Corporation& c) { c.setStockPrice(99); }},
        {"a ticker the host's corporation holds", "ticker \"C0\", which it may not take",
         [](Corporation& c) {
             // The host's corporation needs a name and the ticker first, so that there is
             // something to collide with. This runs before expectRefused takes its snapshot and
             // does not count as a change.
             corp(0).setName("Host");
             corp(0).setTicker("C0");
             c.setTicker("C0");
         }},
        {"a second executive", "with an executive",
         [&](Corporation& c) { c.getCompany(1)->addExecutive(stowaway.get()); }},
        {"a company on the board", "stands on the board", [](Corporation& c) { c.getCompany(1)->setX(5); }},
        {"a department more", "departments 5 where the set-up leaves 4",
         [](Corporation& c) { c.getCompany(1)->addDept(C::LEGAL); }},
        {"a department's hush money", "slot 1 hush money 100", [](Corporation& c) { c.getCompany(0)->getDeptAt(1)->mHushMoney = 100; }},
        {"legal points", "legal points 1000 where", [](Corporation& c) { c.getCompany(0)->setLegalPts(1000); }},
        {"a firewall", "with a firewall",
         [](Corporation& c) { c.getCompany(1)->addFirewall(std::make_shared<vrk::ge::Firewall>()); }},
        {"a better product", "quality 150 where the set-up leaves 100",
         [](Corporation& c) { c.getCompany(0)->adjustQuality(50); }},
        {"a chief above the scenario's level", "level 9 where the set-up leaves 3",
         [](Corporation& c) { c.getCompany(0)->getExecutive()->setLevel(9); }},
    };
    for (const auto& f : forgeries) {
        SCOPED_TRACE(f.what);
        auto e = received(bytes, 1);
        f.forge(*e->getPayload(0).as<Corporation>());
        expectRefused(e, "Founded corporation", f.detail);
        // Takes back the name that the ticker forgery gave the host's corporation, so that the
        // following passes do not run against it.
        corp(0).setName("");
    }
    // The one founded as the set-up makes it is taken.
    iotest::LogCapture quiet;
    EXPECT_TRUE(run(received(bytes, 1)));
    EXPECT_EQ(corp(1).getNumCompanies(), FOUNDED_COMPANIES);
}

// The host checks a client's placement, carries it out and sends it to all as its own; when it
// refuses, it answers the sender alone.
TEST_F(SetUpEventsTest, APeersPlacementIsRepeatedHereOnlyAsItsOwn) {
    networked(true);
    {
        iotest::LogCapture quiet;
        state().hardCodeScenario();
        state().setPositions();  // seat 0 region 1, seat 1 region 2, seat 2 region 3
    }
    // One company for the host's seat and two for the client's: the first is placed, the second
    // later tries the same square.
    const int32_t mine = state().createCompany(0);
    const int32_t theirs = state().createCompany(1);
    const int32_t second = state().createCompany(1);
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    // Entries travel as 16-bit numbers, so ids are narrowed before they go into the list.
    const auto id = [](int32_t v) { return static_cast<int16_t>(v); };
    struct Forged {
        const char* condition;
        int32_t originator;
        std::vector<int16_t> entries;
    };
    events();
    // Each case breaks one rule and satisfies those checked before it. The cell 5, 8 with the
    // host's own company would be a good placement for seat 0, but the sender is seat 1. In the
    // last two, x = 20 is past the edge, while 8, 2 is on the grid but outside seat 1's region.
    for (const Forged& f : {Forged{"Originator is the sender", 2, {1, 11, 15, id(theirs)}},
                            Forged{"Four entries", 1, {1, 11, 15}},
                            Forged{"Four entries", 1, {1, 11, 15, id(theirs), 0}},
                            Forged{"Sender's seat", 1, {0, 5, 8, id(mine)}},
                            Forged{"Sender's seat", 1, {6, 11, 15, id(theirs)}},
                            Forged{"Company of the seat", 1, {1, 11, 15, id(mine)}},
                            Forged{"Company of the seat", 1, {1, 11, 15, 30000}},
                            Forged{"On the grid", 1, {1, 20, 15, id(theirs)}},
                            Forged{"Home region", 1, {1, 8, 2, id(theirs)}}}) {
        SCOPED_TRACE(f.condition);
        expectRefused(placement(1, f.originator, f.entries), f.condition);
        // The peer alone hears of the refusal, with the placement it sent.
        const auto told = events().wire();
        // One per pass, which holds because reading the record on the previous pass emptied it.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0]->getID(), QLZRules::PLACEMENT_REFUSED);
        EXPECT_TRUE(told[0]->isReceiver(1));
        EXPECT_FALSE(told[0]->isReceiver(2));
        EXPECT_FALSE(GameEvent::isBroadcastAddress(told[0]->getReceiverPlayerMask()));
        const auto sent = told[0]->getPayload(0).tryAs<platform::ShortArray>();
        ASSERT_NE(sent, nullptr);
        // The entries come back exactly as sent, even when there were three or five of them, so
        // the sender can tell which request was refused.
        EXPECT_EQ(std::vector<int16_t>(sent->data().begin(), sent->data().end()), f.entries);
    }
    EXPECT_TRUE(run(placement(1, 1, {1, 11, 15, id(theirs)}), false));
    EXPECT_TRUE(events().wire().empty());  // a test sends nothing
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(placement(1, 1, {1, 11, 15, id(theirs)})));
    }
    Company* placed = registry().getObjectAs<Company>(theirs);
    EXPECT_EQ(state().getMarket()->getTile(11, 15)->getCompany(), placed);
    // The first company a seat places becomes the root of its network.
    EXPECT_EQ(corp(1).getNetwork()->comp, placed);
    // Passed on to every machine, the placing one too, as the host's own.
    const auto passed = events().wire();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]->getID(), QLZRules::PLACE_COMPANY);
    EXPECT_TRUE(GameEvent::isBroadcastAddress(passed[0]->getReceiverPlayerMask()));
    // Originator and sender are now the host's seat 0, not seat 1. Clients take placements from
    // the host only, so the client's event passed on unchanged would be refused there.
    EXPECT_EQ(passed[0]->getPayloadInt(), 0);
    EXPECT_EQ(passed[0]->getSenderPlayerNum(), 0);
    const auto entries = passed[0]->getPayload(0).tryAs<platform::ShortArray>();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(std::vector<int16_t>(entries->data().begin(), entries->data().end()),
              (std::vector<int16_t>{1, 11, 15, id(theirs)}));
    // The cell is different, but the company already stands on the board, and a placement may not
    // move it.
    expectRefused(placement(1, 1, {1, 12, 14, id(theirs)}), "Off the board");
    // A placement that the board refuses (the square is taken) goes back as refused too.
    {
        iotest::LogCapture quiet;
        // Drops the answer to the refusal just above, so that the one below is counted alone.
        events().wire();
        // The conditions let this through, since the company is off the board and the cell is in
        // its region. The board turns it down during the run, so the result is true although
        // nothing was placed.
        EXPECT_TRUE(run(placement(1, 1, {1, 11, 15, id(second)})));
    }
    EXPECT_EQ(second == -1 ? nullptr : registry().getObjectAs<Company>(second)->getNode(), nullptr);
    const auto refused = events().wire();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->getID(), QLZRules::PLACEMENT_REFUSED);

    // This machine's own placement is not repeated; nor is anything out of the phase.
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(eventOf(QLZRules::PLACE_COMPANY, 0, 0, Value(std::make_shared<platform::ShortArray>(4)))));
    }
    enterPhase(QLZPhases::CORP_SETUP);
    expectRefused(placement(1, 1, {1, 12, 14, id(second)}), "Correct phase");
}

// On a client, placements from the creator are not tied to the creator's own seat. The home region
// still binds a human seat but not a computer one.
TEST_F(SetUpEventsTest, TheCreatorMayPlaceForAnySeat) {
    networked(false, 1);
    Mgr::getPlayerMgr()->setAI(2, false);
    {
        iotest::LogCapture quiet;
        state().hardCodeScenario();
        state().setPositions();
    }
    const int32_t human = state().createCompany(0);
    const int32_t computer = state().createCompany(2);
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    iotest::LogCapture quiet;
    // A human seat in its home region (a player leaving during placement), a computer seat
    // anywhere.
    EXPECT_FALSE(run(placement(1, 1, {0, 11, 15, static_cast<int16_t>(human)})));
    // The same company was refused at 11, 15, outside region 1; 5, 8 lies within it.
    EXPECT_TRUE(run(placement(1, 1, {0, 5, 8, static_cast<int16_t>(human)})));
    // The cell 11, 15 is in region 2, while seat 2 has region 3; for a computer seat that is no
    // obstacle.
    EXPECT_TRUE(run(placement(1, 1, {2, 11, 15, static_cast<int16_t>(computer)})));
    EXPECT_EQ(state().getMarket()->getTile(5, 8)->getCompany()->getID(), human);
    EXPECT_EQ(state().getMarket()->getTile(11, 15)->getCompany()->getID(), computer);
}

// A client places through the host: its own placement goes to the host alone and changes
// nothing here until the host passes it back; it takes placements from the host only.
TEST_F(SetUpEventsTest, AClientPlacesThroughTheHostAndTakesPlacementsOnlyFromIt) {
    networked(false, 1);  // this machine seat 0, the host seat 1
    {
        iotest::LogCapture quiet;
        state().hardCodeScenario();
        state().setPositions();  // seat 0 region 1, seat 1 region 2, seat 2 region 3
    }
    // Two companies of this seat, so that one can be awaited while the other is tried, and one of
    // seat 2 for a placement that is not this player's.
    Company* mine = registry().getObjectAs<Company>(state().createCompany(0));
    Company* next = registry().getObjectAs<Company>(state().createCompany(0));
    Company* peers = registry().getObjectAs<Company>(state().createCompany(2));
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    events();
    const auto entries = [](int32_t seat, int32_t x, int32_t y, const Company* c) {
        return std::vector<int16_t>{static_cast<int16_t>(seat), static_cast<int16_t>(x), static_cast<int16_t>(y),
                                    static_cast<int16_t>(c->getID())};
    };
    // Built like a placement but under the refusal's id, with the sender as originator, so that
    // the sender alone decides whether it is believed.
    const auto refusal = [](int32_t sender, std::vector<int16_t> entries) {
        auto array = std::make_shared<platform::ShortArray>(static_cast<int32_t>(entries.size()));
        std::copy(entries.begin(), entries.end(), array->data().begin());
        return fromPeer(eventOf(QLZRules::PLACEMENT_REFUSED, sender, sender, Value(array)), sender);
    };

    // The placement goes up to the host alone; nothing is placed here, and a second one
    // waits for the host's word on the first.
    const Bytes before = boardBytes();
    {
        iotest::LogCapture log;
        // The result is false although the request was sent, because nothing stands on the board
        // yet. Callers on a client cannot read false as a refusal.
        EXPECT_FALSE(state().placeCompany(0, 5, 8, mine));
        EXPECT_FALSE(state().placeCompany(0, 3, 8, next));
        EXPECT_EQ(log.count("still awaits the host's word"), 1);
    }
    EXPECT_EQ(boardBytes(), before);
    EXPECT_EQ(mine->getNode(), nullptr);
    // The awaited company is the only thing a pending request changes here. It stays set until the
    // host either places or refuses that same company.
    EXPECT_EQ(state().placementAwaited(), mine);
    const auto up = events().wire();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->getID(), QLZRules::PLACE_COMPANY);
    EXPECT_TRUE(GameEvent::isCreatorAddress(up[0]->getReceiverPlayerMask()));
    EXPECT_FALSE(GameEvent::isBroadcastAddress(up[0]->getReceiverPlayerMask()));
    EXPECT_TRUE(events().local().empty());

    // A refusal from anybody but the host, or of another company, changes nothing.
    expectRefused(refusal(2, entries(0, 5, 8, mine)), "From creator");
    expectRefused(refusal(1, entries(0, 5, 8, next)), "Awaited company");
    EXPECT_EQ(state().placementAwaited(), mine);
    // The host's refusal: the company is no longer awaited, and the screens hear of it.
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(refusal(1, entries(0, 5, 8, mine))));
    }
    EXPECT_EQ(state().placementAwaited(), nullptr);
    std::vector<EventLog::Seen> local = events().local();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].id, QLZRules::PLACEMENT_REFUSED);
    EXPECT_EQ(boardBytes(), before);

    // Sent again; only the host's word places it.
    {
        iotest::LogCapture quiet;
        // The refusal ended the wait, so the same request may go out again; the single wire event
        // below shows that it did.
        EXPECT_FALSE(state().placeCompany(0, 5, 8, mine));
    }
    EXPECT_EQ(events().wire().size(), 1u);
    // A cell of seat 2's region.
    int32_t px = -1, py = -1;
    const QLZState::PlacementMask region = state().getPlacementInfo(2);
    for (int32_t x = 0; x < QLZState::GRID_SIZE && px < 0; ++x)
        for (int32_t y = 0; y < QLZState::GRID_SIZE && px < 0; ++y)
            if (region[static_cast<size_t>(x)][static_cast<size_t>(y)] && state().getMarket()->canAddCompany(2, x, y)) {
                px = x;
                py = y;
            }
    ASSERT_GE(px, 0);
    expectRefused(placement(2, 2, entries(0, 5, 8, mine)), "From the host");
    // Even a good placement for the sender's own seat is refused when it comes straight from a
    // peer and not through the host.
    expectRefused(placement(2, 2, entries(2, px, py, peers)), "From the host");
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(placement(1, 1, entries(0, 5, 8, mine))));
    }
    // The host's placement puts this machine's own company on the board and ends the wait for it;
    // the local event then tells the screens.
    EXPECT_EQ(state().getMarket()->getTile(5, 8)->getCompany(), mine);
    EXPECT_EQ(state().placementAwaited(), nullptr);
    local = events().local();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].id, QLZRules::PLACE_COMPANY);
    // Another seat's placement from the host is taken; the screens do not hear of it.
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(placement(1, 1, entries(2, px, py, peers))));
    }
    EXPECT_EQ(state().getMarket()->getTile(px, py)->getCompany(), peers);
    EXPECT_TRUE(events().local().empty());
    EXPECT_TRUE(events().wire().empty());  // a client passes nothing on
}

// The skin is set by the creator's event on a client, while the host ignores its own.
TEST_F(SetUpEventsTest, TheCreatorGivesAClientItsSkin) {
    networked(true);
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(eventOf(QLZRules::SET_SKIN, 0, 3)));  // the host's own: nothing
    }
    EXPECT_EQ(state().getMySkin(), 0);

    networked(false, 1);
    // Seat 2 is a peer but not the creator. The next one is from the creator, but 6 is not a skin
    // a player may have.
    expectRefused(fromPeer(eventOf(QLZRules::SET_SKIN, 2, 3), 2), "From creator");
    expectRefused(fromPeer(eventOf(QLZRules::SET_SKIN, 1, 6), 1), "Player's skin");
    events();
    // Taken before the run, so that the growth by exactly one can be attributed to it.
    const int32_t systemEvents = Mgr::getEventMgr()->getQueuedSystemEvents();
    {
        iotest::LogCapture log;
        EXPECT_TRUE(run(fromPeer(eventOf(QLZRules::SET_SKIN, 1, 3), 1)));
        EXPECT_EQ(log.count("Setting player #0 to 3"), 1);
    }
    EXPECT_EQ(Mgr::getEventMgr()->getQueuedSystemEvents(), systemEvents + 1);  // CONNECT_SUCCEED for the screens
    EXPECT_EQ(state().getMySkin(), 3);
    const auto local = events().local();
    ASSERT_EQ(EventLog::count(local, QLZRules::SET_SKIN), 1);
    EXPECT_EQ(local.back().payloadInt, 3);
}

// A joiner can hear from the creator before its client table holds the creator, so that the
// sender has no seat yet: the connection's proof is enough.
TEST_F(SetUpEventsTest, AClientTakesItsSkinFromTheCreatorThatHasNoSeatYet) {
    networked(false, 1);
    expectRefused(fromPeer(eventOf(QLZRules::SET_SKIN, 1, 3), -1), "From creator");
    events();
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(fromPeer(eventOf(QLZRules::SET_SKIN, 1, 3), -1, true)));
    }
    EXPECT_EQ(state().getMySkin(), 3);
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::SET_SKIN), 1);
}

// The conditions are tried one at a time: a network root, the rival's seat, the creator as sender
// and the placement phase. The successful run comes last because it takes the corporation apart.
TEST_F(SetUpEventsTest, TheRivalIsShatteredOnlyOnceItStands) {
    networked(true);
    // Marks seat 2 as the rival; without the mark it would be refused just as seat 1 is below.
    corp(2).setEvilSoft(true);
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    expectRefused(eventOf(QLZRules::SHATTER_CORP, 0, 2), "Network root");
    expectRefused(eventOf(QLZRules::SHATTER_CORP, 0, 1), "Rival's seat");
    expectRefused(eventOf(QLZRules::SHATTER_CORP, 0, 9), "Rival's seat");
    auto rival = founded(2, 1);
    Company* hq = rival->getCompany(0);
    {
        iotest::LogCapture quiet;
        // Put into the market directly, so no placement event is involved. From here on seat 2 has
        // a network root, and the remaining refusals have other causes.
        ASSERT_TRUE(state().placeCompanyInMarket(2, 10, 10, hq));
    }
    expectRefused(fromPeer(eventOf(QLZRules::SHATTER_CORP, 1, 2), 1), "From creator");
    // Going to another phase and back leaves the company on the board, so the final run finds the
    // root still there.
    enterPhase(QLZPhases::CORP_SETUP);
    expectRefused(eventOf(QLZRules::SHATTER_CORP, 0, 2), "Correct phase");
    enterPhase(QLZPhases::INITIAL_PLACEMENT);
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(eventOf(QLZRules::SHATTER_CORP, 0, 2)));
    }
    EXPECT_EQ(hq->getExecutive(), nullptr);
    // Its headquarters stays on the board as a startup, and its seat is out of the game.
    EXPECT_EQ(state().getStartups(), std::vector<Company*>{hq});
    EXPECT_EQ(hq->getCorp(), nullptr);
    EXPECT_EQ(state().getMarket()->getCompany(10, 10), hq);
    EXPECT_EQ(rival->getNumCompanies(), 0);
    EXPECT_TRUE(Mgr::getPlayerMgr()->getPlayer(2)->mIsZombie);
}

// The creator's two closing events as a client takes them: the first ends the placement phase and
// starts the game, the second adds a round to the history and sets the difficulties.
TEST_F(SetUpEventsTest, TheEndOfThePlacementsOnAClient) {
    networked(false, 1);
    events();
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(fromPeer(eventOf(QLZRules::END_PLACEMENT_PHASE, 1, QLZPhases::INITIAL_PLACEMENT), 1)));
    }
    EXPECT_TRUE(state().isGameInProgress());
    const auto local = events().local();
    ASSERT_EQ(EventLog::count(local, GameEvent::END_PHASE), 1);
    EXPECT_EQ(local.back().payloadInt, QLZPhases::INITIAL_PLACEMENT);

    // The history may already hold rounds, so the growth is checked rather than a fixed size.
    const size_t rounds = state().getHistoryInfo().size();
    // Both parameters must be in the session before the second event runs, since the difficulties
    // are worked out from them then. With "ai_setting" at 2 a computer seat gets 2 - 2 = 0, which
    // is EASY.
    session().putParameter("difficulty", QLZState::HARD);
    session().putParameter("ai_setting", 2);
    Mgr::getPlayerMgr()->getPlayer(1)->mIsAI = true;
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(fromPeer(eventOf(QLZRules::END_STARTUP_PHASE, 1), 1)));
    }
    EXPECT_EQ(state().getHistoryInfo().size(), rounds + 1);
    // Human seats play at the session's difficulty, computer seats at 2 - "ai_setting".
    EXPECT_EQ(corp(0).getDifficulty(), QLZState::HARD);
    EXPECT_EQ(corp(1).getDifficulty(), QLZState::EASY);
}

// A startup must belong to no seat, carry ids of the creator's range and find its cell empty.
// Three refusals break these one by one before the good one is taken.
TEST_F(SetUpEventsTest, AStartupComesFromTheCreatorForAFreeCell) {
    // local decides the range of the ids and owner whose company it claims to be; the cell is 5, 9
    // in each case.
    const auto startupMadeOn = [&](int32_t local, int32_t owner) {
        return madeOn(local, [&] {
            auto su = Company::generateCompany();
            su->setOwner(owner);
            su->setX(5);
            su->setY(9);
            return eventOf(QLZRules::NEW_STARTUP, local, std::nullopt, Value(su));
        });
    };
    const Bytes good = startupMadeOn(1, Corporation::STARTUP);
    const Bytes owned = startupMadeOn(1, 2);
    const Bytes foreign = startupMadeOn(2, Corporation::STARTUP);
    networked(false, 1);
    expectRefused(received(owned, 1), "Startup");
    // It arrives from seat 1, but its objects were made on machine 2, so their ids are not the
    // creator's.
    expectRefused(received(foreign, 1), "Creator's objects");
    // Kept in a variable because the market is handed a bare pointer; it has to live until it is
    // taken off the cell again.
    auto blocker = makeCompany({vrk::ge::CompanyConstants::PRODUCT});
    ASSERT_TRUE(state().getMarket()->addCompany(5, 9, blocker.get(), false));
    expectRefused(received(good, 1), "Free cell");
    ASSERT_TRUE(state().getMarket()->removeCompany(5, 9));
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(run(received(good, 1)));
    }
    // The host's startup stands on its cell, in the startup table and under its own id.
    const auto startups = state().getStartups();
    ASSERT_EQ(startups.size(), 1u);
    Company* su = startups[0];
    EXPECT_EQ(state().getMarket()->getCompany(5, 9), su);
    EXPECT_EQ(registry().getObjectAs<Company>(su->getID()), su);
    for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) EXPECT_EQ(registry().getObject(su->getDeptSlot(i).getID()), &su->getDeptSlot(i));
    EXPECT_EQ(su->getOwner(), Corporation::STARTUP);
}

// On the host, creating the game sends one event with the settings table and a grid; on a client
// the same call sends nothing.
TEST_F(SetUpEventsTest, TheHostsNewGameSendsItsSettings) {
    networked(true);
    // Set directly in the state, so that the table can be seen to carry the state's value.
    QLZStateProbe::scenarioName(state()) = "Sweep";
    events();
    {
        iotest::LogCapture log;
        rules().postCreate();
        EXPECT_EQ(log.count("Client connect sending gameSetup event"), 1);
    }
    auto wire = events().wire();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0]->getID(), GameEvent::GAME_SETUP);
    const auto table = wire[0]->getPayload(0).as<vrk::ge::util::HashVector>();
    std::vector<std::string> keys;
    for (const Value& k : table->getKeyVector()) keys.push_back(k.asString());
    // Compared as an ordered list, so a key that is added, dropped or moved makes this fail.
    EXPECT_EQ(keys, (std::vector<std::string>{"scenario", "mkt_behavior", "scn_name", "num_turns", "instant_win",
                                              "game_over_win", "num_depts", "num_companies", "cash_base", "ceo_level",
                                              "stock_value", "difficulty", "ai_setting", "game_length"}));
    EXPECT_EQ(table->getStringWithKey(Value("scn_name")), "Sweep");
    EXPECT_TRUE(table->getWithKey(Value("num_turns")).is(Value::Kind::Int));
    // The second payload is an array with as many elements as the grid has cells along one side.
    EXPECT_EQ(wire[0]->getPayload(1).as<platform::ObjectArray>()->length(), QLZState::GRID_SIZE);

    networked(false, 1);
    rules().postCreate();
    EXPECT_TRUE(events().wire().empty());
}

}  // namespace
