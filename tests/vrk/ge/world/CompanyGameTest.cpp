/*
 * Runs companies inside a fully started game to check effects that reach beyond one company: virus
 * spread, password protection, blackmail income, loss of the last department and the release of a
 * kidnapped executive. Random outcomes are fixed by putting draws under known keys into a
 * HashVector before the call. News is observed through a listener registered with the event
 * manager, which the tests empty after acting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::Mgr;
using vrk::ge::QLZState;
using vrk::ge::Virus;
using vrk::ge::util::HashVector;

namespace {

// Collects the headlines that the game state publishes.
class Headlines : public vrk::ge::event::EventProcessor {
public:
    // The event manager is given a plain pointer to this object, so the destructor has to withdraw
    // it before the object goes away.
    Headlines() { Mgr::getEventMgr()->addOutputGameEventProcessor(this); }
    ~Headlines() override { Mgr::getEventMgr()->removeOutputGameEventProcessor(this); }
    // The headlines published since the last call.
    std::vector<std::shared_ptr<Headline>> take() {
        // Flushing delivers queued events to processGameEvent(), which fills mSeen. Without it,
        // news still waiting in the queue would be missed. Moving the vector out leaves mSeen
        // empty for the next call.
        Mgr::getEventMgr()->flushGameEvents();
        return std::move(mSeen);
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        // tryAs() yields null for a payload of another type, so other game events pass by without
        // being collected.
        if (auto h = e->getPayload().tryAs<Headline>()) mSeen.push_back(h);
        return true;
    }
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return true; }

private:
    std::vector<std::shared_ptr<Headline>> mSeen;
};

// Companies in a running game: the game state made as at start-up (the clock stopped again
// at once), with its six corporations, its startups and its calamities.
class CompanyGameTest : public worldtest::CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        {
            iotest::LogCapture quiet;
            Mgr::init();
            Mgr::getClockMgr()->stop();
            // Waiting for the clock thread to end ensures that it can't change the world while a
            // test runs.
            Mgr::getClockMgr()->join();
        }
        state = dynamic_cast<QLZState*>(Mgr::getGameState());
        ASSERT_NE(state, nullptr);
        // The base fixture seeded the dice before Mgr::init(). Seeding again here makes a test's
        // draws independent of how many the start-up used.
        Mgr::getGameMgr()->getDice()->setSeed(5);
        headlines = std::make_unique<Headlines>();
    }
    void TearDown() override {
        // The listener goes first, because its destructor still needs the event manager that the
        // base fixture set up.
        headlines.reset();
        CompanyFixture::TearDown();
    }

    // A company of the seat's corporation.
    std::shared_ptr<Company> owned(int32_t seat, std::initializer_list<int32_t> types) {
        // The running number keeps names distinct within a test, for example "Seat0-1" and then
        // "Seat0-2".
        auto c = makeCompany(types, "Seat" + std::to_string(seat) + "-" + std::to_string(++mMade));
        c->setOwner(seat);
        state->getCorp(seat)->gainOwnershipOf(c.get());
        return c;
    }
    std::shared_ptr<Company> startup(std::initializer_list<int32_t> types) {
        auto c = makeCompany(types);
        state->changeToStartup(c.get());
        return c;
    }
    // A company full of replicating virus that stands in no network.
    std::shared_ptr<Company> fullOfVirus() {
        auto c = makeCompany({Company::HR, Company::HR, Company::HR, Company::HR, Company::HR, Company::HR}, "Sick");
        // Each of the six departments gets a virus with strength 100 and base strength 15. The
        // wide gap shows which of the two values an offspring inherits.
        for (int32_t i = 0; i < 6; ++i) c->addVirus(virus(Virus::REPLICATING, 100, 15), i);
        return c;
    }

    QLZState* state = nullptr;
    std::unique_ptr<Headlines> headlines;
    int32_t mMade = 0;
};

TEST_F(CompanyGameTest, OutsideANetworkTheVirusSpreadsToACompanyDrawnFromTheMarket) {
    owned(0, {Company::HR});
    auto second = owned(0, {Company::HR});
    auto clean = startup({Company::HR});
    auto shielded = startup({Company::HR});
    shielded->addFirewall(std::make_shared<vrk::ge::Firewall>());
    shielded->getFirewall()->mVirusShield = true;
    // With exactly two active start-ups, company numbers 1 and 2 in the cases below must mean
    // clean and shielded, in the order they were made.
    ASSERT_EQ(state->getNumActiveStartups(), 2);

    // Both numbers count from 1. Network 1 is seat 0, network 3 is seat 2 and network 7 stands for
    // the start-ups, reported as party 6. A company number of 0 means that no company draw is
    // supplied, because that seat has nothing to choose from.
    struct Case {
        const char* what;
        int32_t net, comp;
        Company* target;
        int32_t party;
    };
    const Case cases[] = {
        {"seat 0's second company", 1, 2, second.get(), 0},
        {"the first start-up", 7, 1, clean.get(), 6},
        {"a shielded start-up", 7, 2, nullptr, 6},
        {"a seat without companies", 3, 0, nullptr, 2},
    };
    for (const Case& k : cases) {
        // An infected company takes no second infection, so what an earlier case left behind must
        // be cleared first.
        for (Company* c : {second.get(), clean.get(), shielded.get()}) c->clearViruses();
        // A new sick company is made for each case, and the draw keys are asked from that same
        // object, so the supplied draws match the company that looks them up.
        auto sick = fullOfVirus();
        HashVector results;
        results.addWithKey(Value(sick->virusDrawKey(":VirNet")), Value::integer(k.net));
        if (k.comp > 0) results.addWithKey(Value(sick->virusDrawKey(":VirNetComp")), Value::integer(k.comp));
        sick->handleViruses(results);
        // The call adds six entries to those supplied. A missing key would have led to an extra
        // draw and a larger size; with no companies in the network, the company draw is not made
        // at all, which gives 7 instead of 8.
        EXPECT_EQ(results.size(), 6 + 1 + (k.comp > 0 ? 1 : 0)) << k.what;  // no draw of its own
        const auto news = headlines->take();
        if (!k.target) {
            EXPECT_TRUE(news.empty()) << k.what;
            for (Company* c : {second.get(), clean.get(), shielded.get()}) EXPECT_FALSE(c->hasVirus()) << k.what;
            continue;
        }
        // The first offspring infects the target; the next five find it infected.
        ASSERT_EQ(news.size(), 1u) << k.what;
        EXPECT_EQ(news[0]->mEventId, Headline::VIRUS_SPREADS);
        EXPECT_EQ(news[0]->mSrcCorpIdx, k.party);
        EXPECT_EQ(news[0]->mDestCorpIdx, k.party);
        EXPECT_EQ(news[0]->mIntParam1, k.target->getID());
        ASSERT_TRUE(k.target->getDeptAt(0)->mVirus) << k.what;
        // The offspring starts at the parent's base strength of 15, not at its current 100.
        EXPECT_EQ(k.target->getDeptAt(0)->mVirus->mStrength, 15) << k.what;
    }
}

TEST_F(CompanyGameTest, SecurePasswordsSpendComputerPointsEveryRound) {
    auto target = owned(1, {Company::HR});
    auto c = owned(0, {Company::COMPUTER_CORE});
    c->getDeptAt(0)->setSecurePwds(true);
    c->getDeptAt(0)->mTargetId = target->getID();
    c->setHackingPts(100);
    c->setEventFlag(0, false);
    // Spending is checked as a difference from this value, so the test doesn't depend on where the
    // counter starts.
    const int32_t before = state->getCalamities()->mCPsSpent;
    for (int round = 1; round <= 2; ++round) {
        // Protection lasts until the flags are reset, so clearing it here proves that each round
        // grants it anew.
        target->flagReset();
        c->corpOperations();
        EXPECT_EQ(state->getCalamities()->mCPsSpent, before + 100 * round);
        // The points spent are not taken from the company's own figure, which is why the second
        // round can pay 100 again.
        EXPECT_EQ(c->getHackingPts(), 100);
        EXPECT_TRUE(target->isSecurePwds());
    }
    // One point below the price of 100 buys nothing: the total stays at before + 200 and the
    // target remains unprotected.
    c->setHackingPts(99);
    target->flagReset();
    c->corpOperations();
    EXPECT_EQ(state->getCalamities()->mCPsSpent, before + 200);
    EXPECT_FALSE(target->isSecurePwds());
}

TEST_F(CompanyGameTest, ProjectedBlackmailUnderTheMafia) {
    auto c = owned(0, {Company::SECURITY, Company::SECURITY, Company::HR});
    // The amounts tell the rounding apart: 325 / 10 gives 32 and 225 / 10 gives 22, together 54,
    // while dividing the sum of 550 would give 55. The HR department adds nothing, and without the
    // mafia the result is 0 despite the hush money.
    c->getDeptAt(0)->mHushMoney = 100;
    EXPECT_EQ(c->getProjectedBlackmail(), 0);
    state->getCalamities()->mMafia = true;
    // (225 + 100) / 10 + (225 + 0) / 10, each term on its own.
    EXPECT_EQ(c->getProjectedBlackmail(), 32 + 22);
    EXPECT_EQ(makeCompany({Company::SECURITY})->getProjectedBlackmail(), 0);  // no corporation
}

TEST_F(CompanyGameTest, ACompanyLeftWithoutDepartmentsLeavesItsCorporationAfterTheSetUp) {
    Corporation* corp = state->getCorp(0);
    auto kept = owned(0, {Company::HR});
    auto gone = owned(0, {Company::HR});
    ASSERT_EQ(corp->getNumCompanies(), 2);
    // During the set-up a company may lose its last department and stay in the corporation. One
    // phase later the same removal takes the company out.
    Mgr::getGamePhases()->setCurrentPhase(1013);  // the corporation set-up
    kept->removeDept(0);
    EXPECT_EQ(corp->getNumCompanies(), 2);
    EXPECT_EQ(kept->getNumDepts(), 0);
    Mgr::getGamePhases()->setCurrentPhase(1014);
    {
        iotest::LogCapture quiet;
        gone->removeDept(0);
    }
    // The company emptied during the set-up is still a member, so the later removal affects the
    // company that lost its department and doesn't sweep out others that are empty.
    EXPECT_EQ(corp->getNumCompanies(), 1);
    EXPECT_EQ(corp->getCompany(0), kept.get());
}

TEST_F(CompanyGameTest, AReleasedExecutiveMakesTheNews) {
    auto c = owned(3, {Company::ADMIN});
    // This shared pointer keeps the executive alive for the whole test, while the registry and the
    // company are handed plain pointers.
    auto exec = std::make_shared<Executive>();
    exec->init();
    registry().addObject(exec.get());
    c->addExecutive(exec.get());
    exec->setKidnapped(true);
    exec->setInactiveFor(2);
    // The kidnap draws are keyed by the company's id, not the executive's. A key built from the
    // wrong id would leave the outcome to the dice.
    const std::string id = std::to_string(c->getID());
    HashVector results;
    results.addWithKey(Value("kidnap1" + id), Value::integer(45));  // 10 x 3 + 15
    results.addWithKey(Value("kidnap2" + id), Value::integer(85));
    {
        iotest::LogCapture quiet;
        c->turnReset(results);
    }
    const auto news = headlines->take();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->mEventId, Headline::KIDNAP_OVER);
    EXPECT_EQ(news[0]->mExecId, exec->getID());
    EXPECT_EQ(news[0]->mSrcCorpIdx, 3);
    EXPECT_EQ(news[0]->mStockPct, 3);
    EXPECT_EQ(news[0]->mScandalType, 1);
    // The release leaves the executive in the company's service.
    EXPECT_EQ(c->getExecutive(), exec.get());
}

}  // namespace
