/*
 * Checks the Options functions, which rate a handful of possible actions for a corporation and
 * return the constant of the best one. Most tests list cases that build a corporation each and let
 * eachCorp rate them; the others change one corporation step by step. SetUp takes away all
 * spendable money and levels the traits, so a case states only what moves a rating. Several
 * functions also draw on the fixture's dice, and some tests compare the recorded draws, because
 * their order and size are part of the expected behaviour. The last test covers moveExecOrder,
 * which returns a whole order or null instead of a constant.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/Options.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/util/HashVector.h"
#include "platform/Value.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::OrderConstants;
using vrk::ge::ai::AIConstants;
using vrk::ge::ai::Options;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;

namespace {

constexpr int32_t OP = Company::PRODUCT, OM = Company::MARKETING, OR = Company::RES_AND_DEV, OA = Company::ADMIN,
                  OQ = Company::ACQUISITIONS, OL = Company::LEGAL, OS = Company::SECURITY,
                  OC = Company::COMPUTER_CORE;

// Fixture for the rating tests. The building steps are lambdas taking an OptionsTest&, and the
// classes that TEST_F derives may not reach protected members through a reference to their base,
// which is why the members those steps use are made public.
class OptionsTest : public aitest::ChooserFixture {
public:
    // For the cases' building steps.
    using WorldFixture::add;
    using WorldFixture::full;
    using ChooserFixture::data;
    // A company with the departments (a list the cases keep), as add makes it.
    Company* addTypes(Corporation& corp, const std::vector<int32_t>& types, Company* parent = nullptr) {
        // The company starts empty and gets its departments one at a time, so a refused one is
        // reported with its type.
        Company* c = add(corp, {}, parent);
        for (int32_t t : types) EXPECT_TRUE(c->addDept(t)) << "type " << t;
        return c;
    }

protected:
    using Build = std::function<void(OptionsTest&, Corporation&)>;
    // One corporation to rate: build fills the seat's empty corporation, expected is the constant
    // the rating must return, and name appears in the failure trace.
    struct Case {
        const char* name;
        Build build;
        int32_t expected;
    };

    // Runs before each test and sets the common ground: no seat has spendable money, all eight
    // traits are 5 and no startup is active. The numbers worked out in the cases rest on this, so
    // a change here shifts many of them.
    void SetUp() override {
        ChooserFixture::SetUp();
        for (int32_t s = 0; s < 6; ++s) spendable(*state->getCorp(s), 0);
        data.setTraits({5, 5, 5, 5, 5, 5, 5, 5});
        ASSERT_EQ(state->getNumActiveStartups(), 0);
    }
    // Each case builds its own corporation, seats 0 to 5 in turn, and is rated by rate.
    void eachCorp(const std::vector<Case>& cases, const std::function<int32_t(Corporation&)>& rate) {
        ASSERT_LE(cases.size(), 6u);
        // Only the corporation is new for each case; data is shared. A case that writes a promise
        // into it must come last, or each case must write that promise itself.
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            Corporation& corp = *seat(static_cast<int32_t>(i), "C" + std::to_string(i));
            cases[i].build(*this, corp);
            EXPECT_EQ(rate(corp), cases[i].expected);
        }
    }
    // The company is handed a raw pointer, so the shared pointer goes into held to keep the
    // executive alive until the test ends.
    Executive* exec(Company* at, std::initializer_list<int32_t> traits) {
        auto e = makeExec(1, traits);
        at->addExecutive(e.get());
        held.push_back(e);
        return e.get();
    }
    // Marks each legal department of the corporation as busy, which the legal defence cases use to
    // take its lawyers out of the count.
    static void scrutinizeAll(Corporation& corp) {
        for (vrk::ge::Dept* d : corp.getDepts(OL)) d->mScrutinizing = true;
    }

    std::vector<std::shared_ptr<Executive>> held;
};

// ---- Growth -----------------------------------------------------------------------------------

TEST_F(OptionsTest, RadiusGrowsByAProductUnlessNoCompanyCanTakeOne) {
    eachCorp(
        {
            // 0 + 5 + 5 for the expandable product company; advertising needs 5 marketing.
            {"one product company", [](OptionsTest& t, Corporation& c) { t.add(c, {OP}); }, AIConstants::NEW_PROD},
            // Nothing takes a department: advertising 0 + 6 - 4.
            {"full of marketing", [](OptionsTest& t, Corporation& c) { t.full(c, OM); }, AIConstants::ADS},
            // Two companies, none with a product: advertising 10 + 5 - 4.
            {"no product company",
             [](OptionsTest& t, Corporation& c) {
                 // The inner add runs first, since its result is the parent: a headquarters with
                 // administration, then the marketing company below it.
                 t.add(c, {OM, OM, OM, OM, OM}, t.add(c, {OA}));
                 spendable(c, 50000);
             },
             AIConstants::ADS},
            // ... and with 4 marketing nothing rates: the first option, never the transfer.
            {"nothing rates",
             [](OptionsTest& t, Corporation& c) {
                 // Differs from the case above by one marketing department less, which leaves it
                 // below the 5 that advertising needs, and by an idea, which alone must not bring
                 // up the transfer.
                 t.add(c, {OM, OM, OM, OM}, t.add(c, {OA}));
                 spendable(c, 50000);
                 c.addIdea();
             },
             AIConstants::NEW_PROD},
        },
        [](Corporation& c) { return Options::increaseRadiusRatings(c); });
}

TEST_F(OptionsTest, QualityByResearchLabsSourceAndMarketing) {
    eachCorp(
        {
            // 7 per product without research; source at -100 with one product company.
            {"no research", [](OptionsTest& t, Corporation& c) { t.add(c, {OP, OP}); }, AIConstants::BUILD_RnD},
            // A parent that can expand: 5 against a lab's 1.
            {"expandable parent", [](OptionsTest& t, Corporation& c) { t.add(c, {OP, OR}, t.add(c, {OA})); },
             AIConstants::BUILD_MARKETING},
            // Rich, a full parent: source 5 against labs 1 + 1.
            {"rich",
             [](OptionsTest& t, Corporation& c) {
                 // The parent has six departments and takes no more, which removes the 5 for
                 // marketing that the expandable parent earned in the case before.
                 t.add(c, {OP, OR}, t.add(c, {OP, OR, OM, OM, OM, OM}));
                 spendable(c, 31000);
             },
             AIConstants::RELEASE_SOURCE},
            // In debt: labs 5 + 1 + 1, marketing -5 + 5.
            {"in debt",
             [](OptionsTest& t, Corporation& c) {
                 t.add(c, {OP, OR}, t.add(c, {OP, OR}));
                 spendable(c, -1000);
             },
             AIConstants::BUILD_QA_LAB},
            // No company takes a department: research (42) and marketing drop to 0.
            {"all full", [](OptionsTest& t, Corporation& c) { t.full(c, OP, t.add(c, {OA, OM, OM, OM, OM, OM})); },
             AIConstants::BUILD_MARKETING},
        },
        [](Corporation& c) { return Options::increaseQualityRatings(c); });
}

TEST_F(OptionsTest, RecruitingHiresOrStealsByMoneyAndPersonality) {
    struct Row {
        QLZAIPData::Personality traits;
        int32_t spend, expected;
    };
    // Differs from the even personality in the first and seventh trait only. At the same 20000
    // that turns 95 against 75 into 85 against 90, and so hiring into stealing.
    const QLZAIPData::Personality greedy = {0, 5, 5, 5, 5, 5, 10, 5};
    const std::vector<Row> rows = {
        {{5, 5, 5, 5, 5, 5, 5, 5}, 20000, AIConstants::HIRE_EXEC},  // 95 against 75
        {greedy, 20000, AIConstants::STEAL_EXEC},                   // 85 against 90
        {greedy, 10999, AIConstants::HIRE_EXEC},                    // 135 against 40
    };
    add(*mine, {OA});
    // All rows use the same corporation, so traits and money are both set anew; the last two rows
    // share a personality and show that money alone turns the choice back.
    for (const Row& r : rows) {
        data.setTraits(r.traits);
        spendable(*mine, r.spend);
        EXPECT_EQ(Options::recruitExecRatings(*mine, data), r.expected) << r.spend;
    }
}

TEST_F(OptionsTest, TilesPatentedByLegalPointsPerCompany) {
    // Returns a building step for a headquarters with the given lawyers and one subsidiary. The
    // inner lambda captures by copy, as it runs after this call has returned.
    const auto legal = [](int32_t lawyers, int32_t points1, int32_t points2) {
        return [=](OptionsTest& t, Corporation& c) {
            Company* hq = t.add(c, {OA});
            for (int32_t i = 0; i < lawyers; ++i) hq->addDept(OL);
            hq->setLegalPts(points1);
            t.add(c, {OP}, hq)->setLegalPts(points2);
        };
    };
    // Points are divided by 100 for each company before they are added: 599 and 499 give 5 + 4 = 9
    // and lose, while their sum, 1098, would give 10 and tie. A tie goes to the tiles.
    eachCorp({{"few lawyers", legal(3, 0, 0), AIConstants::PATENT_TILES},
              {"many lawyers, little points", legal(4, 599, 499), AIConstants::PATENT_RULING},  // 5 + 4
              {"many lawyers, a tie", legal(4, 599, 599), AIConstants::PATENT_TILES}},        // 5 + 5
             [this](Corporation& c) { return Options::secureTilesRatings(c, data); });
}

TEST_F(OptionsTest, ExpansionByCashRoomAndPromise) {
    // Builds a chain of n companies, each the child of the one before. The promise is written in
    // every case, false included, because data outlives the case.
    const auto companies = [](int32_t n, int32_t cash, bool promised) {
        return [=](OptionsTest& t, Corporation& c) {
            Company* last = t.add(c, {OA});
            for (int32_t i = 1; i < n; ++i) last = t.add(c, {OP}, last);
            ASSERT_EQ(c.getNumCompanies(), n);
            c.setCash(cash);
            t.data.mOppData[1].mObligatedTo[vrk::ge::Proposal::ACQUIRE_BUILDING] = promised;
        };
    };
    // Acquiring rates one per 1000 of cash, 8000 giving 8 and 20000 giving 20, and a promise adds
    // 30. With ten companies neither cash nor promise counts any more, and the first option is
    // returned.
    eachCorp({{"little cash", companies(9, 8000, false), AIConstants::ACQUIRE_COMP},        // 8 against 6
              {"cash", companies(9, 20000, false), AIConstants::BUILD_NEW_COMPANY},       // 20 against 30
              {"promised", companies(9, 20000, true), AIConstants::ACQUIRE_COMP},         // 50 against 30
              {"ten companies", companies(10, 100000, true), AIConstants::ACQUIRE_COMP}}, // all 0
             [this](Corporation& c) { return Options::expandCorpRatings(data, c); });
}

TEST_F(OptionsTest, OverheadAndPayoutsByRule) {
    struct Row {
        int32_t value, expected;
    };
    // Firing rates minus the executive-ratio concern's adjusted value; downsizing 8.
    for (const Row& r : std::vector<Row>{{8, AIConstants::FIRE_EXEC}, {7, AIConstants::DOWNSIZE},
                                         {-10, AIConstants::DOWNSIZE}}) {
        auto& concern = data.mRecon->mConcerns[Recon::GOOD_EXEC_RATIO];
        // Priority is set to 0 in each row, so that only the value differs between them; 8 is the
        // lowest value here at which firing is still chosen.
        concern.mPriority = 0;
        concern.mValue = r.value;
        EXPECT_EQ(Options::reduceOverheadRatings(data, *mine), r.expected) << r.value;
    }
    // Must follow the loop, which writes into the concerns held by mRecon. Without that object the
    // rating still answers, with downsizing.
    data.mRecon.reset();
    EXPECT_EQ(Options::reduceOverheadRatings(data, *mine), AIConstants::DOWNSIZE);

    Company* hq = add(*mine, {OA});
    // Indexed by the number of security departments: each check comes before the next one is
    // added, so n is both index and count. From two on, the answer stays at purging.
    const int32_t bySecurity[] = {AIConstants::NOTHING, AIConstants::DOWNSIZE, AIConstants::PURGE, AIConstants::PURGE};
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(Options::reducePayoutsRatings(data, *mine), bySecurity[n]) << n;
        hq->addDept(OS);
    }
}

// ---- Defence ----------------------------------------------------------------------------------

TEST_F(OptionsTest, LegalDefence) {
    // Two lawyers, 10,000 to spend, income 2,000, not sued: build 5, firm 9, research 14.
    const auto lawyers = [](std::function<void(Corporation&)> then) {
        // Lays the common ground first and runs then last, so a case can override the money or
        // income just set.
        return [then](OptionsTest& t, Corporation& c) {
            t.add(c, {OL, OL});
            spendable(c, 10000);
            c.setIncome(2000);
            then(c);
        };
    };
    // The first case is the base, in which research leads with 14; each of the next four changes
    // one or two things about it, so a changed answer points at its cause.
    eachCorp({{"research", lawyers([](Corporation&) {}), AIConstants::RESEARCH_DEF},
              {"sued", lawyers([](Corporation& c) { c.setBeingSuedBy(1, true); }), AIConstants::LEGAL_DEFENSE},
              {"income", lawyers([](Corporation& c) { c.setIncome(20000); }), AIConstants::LEGAL_SCRUTINY},
              {"lawyers busy", lawyers(scrutinizeAll), AIConstants::BUILD_LEGAL},
              {"lawyers busy, poor",
               lawyers([](Corporation& c) {
                   // Busy lawyers alone call for building. At 1999 that answer is gone, while the
                   // 2000 of the next case is enough for it, so the limit lies between the two.
                   scrutinizeAll(c);
                   spendable(c, 1999);
               }),
               AIConstants::RESEARCH_DEF},
              // No lawyer at all: legal offence overbooked makes building certain.
              {"no lawyer", [](OptionsTest& t, Corporation& c) { t.add(c, {OP}); spendable(c, 2000); },
               AIConstants::BUILD_LEGAL}},
             [this](Corporation& c) { return Options::defenseLegalRatings(data, c); });
}

// Each corporation here has a single company, so the password change comes to 1 + 10 = 11, the
// number the other options have to beat.
TEST_F(OptionsTest, HackingDefence) {
    // The top-face dice: password change is companies + 10.
    eachCorp({{"poor", [](OptionsTest& t, Corporation& c) { t.add(c, {OP}); }, AIConstants::CHANGE_PWDS},
              // No computer core: hacking offence overbooked.
              {"overbooked", [](OptionsTest& t, Corporation& c) { t.add(c, {OP}); spendable(c, 2000); },
               AIConstants::BUILD_CC},
              // A core: build 6, firewall 5 + 1 + 1, false wall 5 + 1, passwords 11.
              {"one core", [](OptionsTest& t, Corporation& c) { t.add(c, {OC}); spendable(c, 5000); },
               AIConstants::CHANGE_PWDS},
              {"rich", [](OptionsTest& t, Corporation& c) { t.add(c, {OC}); c.setIncome(8000); },
               AIConstants::SECURE_PWDS},  // 10 + 10 against 11
              {"promised a scan",
               [](OptionsTest& t, Corporation& c) {
                   // The promise stays in data for the rest of the test, so this case has to be
                   // the last; earlier it would colour the cases after it.
                   t.add(c, {OC});
                   t.data.mOppData[2].mObligatedTo[vrk::ge::Proposal::VIRUS_SCAN] = true;
               },
               AIConstants::SWEEP_OTHER}},
             [this](Corporation& c) { return Options::defenseHackingRatings(data, c); });
}

TEST_F(OptionsTest, CrimeAndTakeoverDefence) {
    // Four companies; the top-face dice put the security force at 5 + 6.
    const auto four = [](std::vector<int32_t> hq, int32_t spend, int32_t income) {
        // A headquarters with the given departments and three product companies below it. They
        // have no guards of their own, so the list alone sets how many there are.
        return [=](OptionsTest& t, Corporation& c) {
            Company* h = t.addTypes(c, hq);
            for (int32_t i = 0; i < 3; ++i) t.add(c, {OP}, h);
            spendable(c, spend);
            c.setIncome(income);
        };
    };
    // With one guard for four companies building rates 15 and beats the force's 11; at 1999 to
    // spend it drops out, and with four guards even 9000 does not bring it back.
    eachCorp({{"overbooked", four({OP}, 2000, 0), AIConstants::BUILD_SEC},       // no guard: 10000
              {"guarded", four({OS}, 2000, 0), AIConstants::BUILD_SEC},          // 5 x 3 against 11
              {"poor", four({OS}, 1999, 0), AIConstants::SEC_FORCE},
              {"income", four({OS}, 0, 5001), AIConstants::LOCKDOWN},           // 2001 / 500 + 10 = 14
              {"full guard", four({OS, OS, OS, OS}, 9000, 0), AIConstants::SEC_FORCE}},
             [this](Corporation& c) { return Options::defenseCrimeRatings(data, c); });

    // The two prices sit on either side of the switch: above 50 publicity is chosen, at 50 buying
    // back stock.
    for (auto [price, expected] : {std::pair{51, AIConstants::CORPORATE_PR}, std::pair{50, AIConstants::BUY_BACK_STOCK}}) {
        mine->forceStockPrice(price);
        EXPECT_EQ(Options::defenseTakeoverRatings(data, *mine), expected) << price;
    }
}

// ---- Intelligence and offence -----------------------------------------------------------------

TEST_F(OptionsTest, IntelligenceByUnseenCompaniesAndFreeDepartments) {
    Company* r1 = add(*rival, {OP});
    Company* r2 = add(*rival, {OP}, r1);
    std::vector<Company*> all = {r1, r2};
    // Every company of the other seats seen by the rater or by nobody but its owner.
    const auto seen = [&](const Corporation& rater, bool visible) {
        // Visibility is reset first because earlier rows left marks on these companies. The
        // rater's own are skipped, as only those of other seats are meant to be seen.
        for (Company* r : all) {
            r->resetVisibility();
            if (visible && r->getOwner() != rater.getIndex()) r->setVisibleTo(rater.getIndex());
        }
    };
    // A rater with the given departments; visible tells whether it sees all foreign companies or
    // none, and an expected -1 means that no option is returned.
    struct Row {
        const char* name;
        std::vector<int32_t> depts;
        bool visible;
        int32_t expected;
    };
    const std::vector<Row> rows = {
        {"all seen, a guard", {OS}, true, AIConstants::INVESTIGATE},  // 2
        {"all seen, both offences overbooked", {OA}, true, -1},
        // u unseen companies (at least 2): u, u, 2, u for the first four.
        {"unseen, a guard and acquisitions", {OS, OQ}, false, AIConstants::DUE_DILIGENCE},
        {"all seen, two cores", {OC, OC}, true, AIConstants::DATA_RUN},   // 2 x seen
        {"unseen, a core and a guard", {OC, OS}, false, AIConstants::INFILTRATE_COMP},  // u, u, 2u
    };
    // Seat 1 is left out because it is the rival that owns r1 and r2.
    const int32_t seats[] = {0, 2, 3, 4, 5};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        Corporation& c = *seat(seats[i], "I" + std::to_string(i));
        // The rater's company joins the list, so later rows count it as foreign. The last row
        // therefore faces 2 + 4 = 6 unseen companies, and infiltration wins with 12 against 6.
        all.push_back(addTypes(c, rows[i].depts));
        seen(c, rows[i].visible);
        EXPECT_EQ(Options::gatherIntelRatings(data, c), rows[i].expected);
    }
}

TEST_F(OptionsTest, LawsuitUnlessTwoPatentsAreInfringed) {
    add(*mine, {OL});
    const int32_t expected[] = {AIConstants::RES_LAWSUIT, AIConstants::RES_LAWSUIT, AIConstants::DISPUTE_PATENT};
    // The rating is checked before the next square is added, so n patents are infringed at that
    // moment: none and one lead to a lawsuit, two to a dispute.
    for (int32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(Options::offenseLegalRatings(data, *mine), expected[n]) << n << " infringing patents";
        vrk::ge::Tile* t = market->getTile(10 + n, 5);
        ASSERT_NE(t, nullptr);
        t->setOwner(1, 10 + n, 5);
        t->addTouch(mine->getIndex());
        t->setPatent(true);
    }
}

TEST_F(OptionsTest, NeutralizingByCrimeAndSeenTarget) {
    Company* at = add(*rival, {OA});
    const int32_t target = exec(at, {})->getID();
    add(*mine, {OA});
    // Non-violent 20, violent -20: only cancelling the target's orders rates without money.
    data.setTraits({0, 0, 10, 0, 0, 0, 0, 10});
    // How the target is presented: whether seat 0 sees its company, whether a firewall stands
    // there, and which executive id is asked for.
    struct Row {
        const char* name;
        bool visible, firewall;
        int32_t id, expected;
    };
    const std::vector<Row> rows = {
        {"seen", true, false, target, AIConstants::CANCEL_ORDER},
        {"seen behind a firewall", true, true, target, AIConstants::CANCEL_ORDER},  // 15
        {"unseen", false, false, target, AIConstants::KIDNAP_EXEC},                 // nothing rates
        {"no such executive", true, false, 987654, AIConstants::KIDNAP_EXEC},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts by wiping what the one before left. Passing a null firewall does the
        // same for the protection set in the second row.
        at->resetVisibility();
        if (r.visible) at->setVisibleTo(0);
        at->addFirewall(r.firewall ? std::make_shared<vrk::ge::Firewall>() : nullptr);
        dice.draws.clear();
        EXPECT_EQ(Options::neutralizeExecRatings(data, *mine, r.id), r.expected);
        // With nothing to spend no crime can be paid for, and the ones that cannot be paid for
        // must not use up dice.
        EXPECT_TRUE(dice.draws.empty());
    }
    // Money for every crime: each draws its die, and the violent ones win at 10 + 9.
    data.setTraits({5, 5, 5, 5, 5, 5, 5, 5});  // violent 10, non-violent -10
    // The last row left the target seen and without a firewall, so money and traits are all that
    // changed. Two options then tie at 19 and the first is returned.
    spendable(*mine, 1000000);
    EXPECT_EQ(Options::neutralizeExecRatings(data, *mine, target), AIConstants::KIDNAP_EXEC);  // 19, 19
    EXPECT_EQ(dice.draws, std::vector<int32_t>(6, 4));
}

// The draws are not cleared between the calls, since the test is about the whole sequence; moving,
// adding or dropping a call changes the list at the end.
TEST_F(OptionsTest, DrawingRatingsDrawOnTheGameDiceInOrder) {
    add(*mine, {OA});
    spendable(*mine, 1000000);
    Company* target = add(*rival, {OP});
    EXPECT_EQ(Options::neutralizeExecRatings(data, *mine, -1), AIConstants::KIDNAP_EXEC);
    EXPECT_EQ(Options::defenseHackingRatings(data, *mine), AIConstants::BUILD_CC);
    EXPECT_EQ(Options::defenseCrimeRatings(data, *mine), AIConstants::BUILD_SEC);
    // Few hacking points, one product: bomb 10, simple 14, complex 5, replicating 6; the top
    // face picks the last weight.
    EXPECT_EQ(Options::offenseHackingRatings(data, *mine, *target), AIConstants::REPLICATING_VIRUS);
    // The firewall adds an option with weight 10 at the end, so the weights sum to 35 + 10 = 45
    // and the top face now lands on it.
    target->addFirewall(std::make_shared<vrk::ge::Firewall>());
    EXPECT_EQ(Options::offenseHackingRatings(data, *mine, *target), AIConstants::DESTROY_FIREWALL);
    data.mBigThreatIdx = -1;
    EXPECT_EQ(Options::offenseSecurityRatings(data, *mine), AIConstants::THEFT);
    // In call order: six crimes with 4 each, although no target was named, the password change
    // with 10, the security force with 5, the two virus choices with 35 and 45, and the security
    // offence with 15.
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{4, 4, 4, 4, 4, 4, 10, 5, 35, 45, 15}));
}

TEST_F(OptionsTest, EvidenceAgainstTheBiggestThreatCanBeLeaked) {
    add(*mine, {OA});
    Company* r = add(*rival, {OS});
    auto evidence = std::make_shared<vrk::ge::Evidence>();
    evidence->mHushMoney = 100;
    r->getDeptAt(0)->mEvidence.push_back(evidence);
    // sum is the total weight the die is thrown over: 15 without usable evidence, 16 when leaking
    // joins as the last option.
    struct Row {
        int32_t threat;
        bool seen;
        int32_t sum, expected;
    };
    const std::vector<Row> rows = {
        {1, false, 15, AIConstants::THEFT},
        {1, true, 16, AIConstants::LEAK_EVIDENCE},
        {2, true, 15, AIConstants::THEFT},   // another seat
        {-1, true, 15, AIConstants::THEFT},
        {9, true, 15, AIConstants::THEFT},   // no such seat
    };
    for (const Row& row : rows) {
        // Visibility is never taken back, so the unseen row has to stay first. In the rows after
        // it only the threat's seat differs.
        if (row.seen) evidence->setVisibleTo(mine->getIndex());
        data.mBigThreatIdx = row.threat;
        dice.draws.clear();
        EXPECT_EQ(Options::offenseSecurityRatings(data, *mine), row.expected) << row.threat;
        EXPECT_EQ(dice.draws, std::vector<int32_t>{row.sum});
    }
}

// ---- Moving executives --------------------------------------------------------------------------

TEST_F(OptionsTest, ExecutiveMovesOnlyToAnAdministrationWhereItGains) {
    EXPECT_EQ(Options::moveExecOrder(*mine), nullptr);  // no executive
    Company* hq = add(*mine, {OP});
    Company* from = add(*mine, {OA}, hq);
    // Five lawyers would suit a lawyer better than the three below, so this company shows that
    // administration is a condition and not just a bonus.
    add(*mine, {OL, OL, OL, OL, OL}, hq);  // the best place for a lawyer, without administration
    Company* to = add(*mine, {OA, OL, OL, OL}, hq);

    exec(from, {});
    EXPECT_EQ(Options::moveExecOrder(*mine), nullptr);  // fits 0 everywhere: no gain
    // Clears the place for the lawyer, who is to be the only executive weighed in the next step.
    from->removeExecutive();

    // Move and swap are told apart by the order number and by the key that holds the destination.
    // Both name the company the executive leaves as target and keep the executive id at -1.
    const auto expectOrder = [&](int32_t orderNum, const char* destKey) {
        const auto order = Options::moveExecOrder(*mine);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->mOrderNum, orderNum);
        EXPECT_EQ(order->mExecId, -1);
        EXPECT_EQ(order->mTargetCompId, from->getID());
        EXPECT_EQ(order->mParams->getIntWithKey(platform::Value(destKey)), to->getID());
    };
    // The gain is 2 - (-1) = 3, and the destination has no executive yet, so a plain move is
    // enough.
    exec(from, {Executive::LAWYER});  // -1 where it is, 2 at the lawyers' administration
    expectOrder(OrderConstants::MOVE_EXEC, "destCompId");
    // The destination is now taken, so the same wish becomes a swap: the fits add up to -1 + 0
    // before and 2 + 0 after.
    exec(to, {});  // fits 0 at both: swapping still gains 3
    expectOrder(OrderConstants::SWAP_EXECS, "comp2Id");
}

}  // namespace
