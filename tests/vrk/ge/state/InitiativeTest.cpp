/*
 * Checks how a corporation's executives give orders of their own accord: the roll that decides
 * whether one acts, the weighted list his kind is drawn from, the order built for that kind, and
 * the record filed for it. The fixture's scripted dice fix the rolls and the choosers fix the
 * targets, so each outcome can be predicted exactly. Tests that run the whole initiative queue one
 * face for every executive in the order top, mid, low, and after an acting executive's face one
 * more for his kind. The last test runs the phase once with dice and once from the results of the
 * first run.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InitiativeChoosers.h"
#include "StateFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Initiative.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/util/VRKPoint.h"

namespace statetest {

using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::Initiative;
using vrk::ge::Order;
using vrk::ge::OrderMaker;
using vrk::ge::OrderSet;
using CC = vrk::ge::CompanyConstants;
using Traits = std::initializer_list<int32_t>;

// Choosers whose every answer tells which chooser gave it (and from what), but for the
// companies and executives that an order needs to exist: the criminal attack target is
// the rival's headquarters, the hacking target its branch, whose executive is the one to
// investigate; attacks are launched from the acting executive's own company.
class TaggedChoosers : public PlainChoosers {
public:
    // These stay null until a test sets them, and a null target is itself a case: the attack then
    // finds nobody and no order is made.
    Company* criminalTarget = nullptr;
    Company* hackingTarget = nullptr;
    Company* launchSite = nullptr;

    // The answers 1 to 8 differ among the building choosers, so a maker that asks the wrong one
    // shows up as a wrong company id.
    int32_t addProductTo(const Corporation&) override { return 1; }
    int32_t addMarketingTo(const Corporation&) override { return 2; }
    int32_t addRnDTo(const Corporation&) override { return 3; }
    int32_t addAdminTo(const Corporation&) override { return 4; }
    int32_t addHRTo(const Corporation&) override { return 5; }
    int32_t addLegalTo(const Corporation&) override { return 6; }
    int32_t addCCTo(const Corporation&) override { return 7; }
    int32_t addQALabTo(const Corporation&) override { return 8; }
    // Adding the player shows which seat was passed in: the 90 expected for BUILD_SECURITY means
    // seat 0.
    int32_t mostNeedsSecComp(const Corporation&, int32_t player) override { return 90 + player; }
    int32_t selectPRPct(const Corporation&) override { return 3; }
    int32_t corpToDefendAgainst(const Data&, const Corporation&) override { return 4; }
    int32_t selectCompToCase(const Data&, const Corporation&) override { return 11; }
    int32_t selectBuyBackMult(const Corporation&) override { return 2; }
    int32_t selectCompIdToSue(const Data&, const Corporation&) override { return 12; }
    // The offset keeps the company that was asked about visible in the answer, so the expected
    // order proves both the chooser and its argument. The theft and target departments work the
    // same way with 300 and 400.
    int32_t LPsToConvert(int32_t companyId) override { return companyId + 1000; }
    int32_t getCompWithLPs(const Corporation&) override { return 13; }
    // Company 13 gives the single tile made from 13 and 1; the test builds the same tile for its
    // expected order.
    Tiles getTilesToPatent(const Corporation&, int32_t companyId, const Data&) override {
        return {vrk::ge::util::VRKPoint::create(companyId % 20, 1)};
    }
    int32_t compToProtect(const Corporation&) override { return 14; }
    // Carries the order kind in the amount, so that two crimes with mixed-up budgets would not
    // compare equal.
    int32_t crimeCashToSpend(const Corporation&, int32_t orderId) override { return 2000 + orderId; }
    int32_t selectTheftDept(int32_t companyId) override { return companyId + 300; }
    int32_t investigateWho(const Data&, const Corporation&) override { return execOf(hackingTarget); }
    int32_t mostNeedsFirewall(const Corporation&) override { return 15; }
    int32_t selectCCComp(const Corporation&, int32_t) override { return idOf(launchSite); }
    // A criminal target is given only when unseen companies are included, a hacking target only
    // when they are not. A caller that mixes up the flag or the kind gets null and so no order.
    Company* selectAttackTarget(const Data&, const Corporation&, bool includeUnseen, int32_t kind) override {
        if (includeUnseen && kind == vrk::ge::ai::TacticalEval::CRIMINAL) return criminalTarget;
        return !includeUnseen && kind == vrk::ge::ai::TacticalEval::HACKING ? hackingTarget : nullptr;
    }
    int32_t selectTargetDept(int32_t companyId) override { return companyId + 400; }
};

// Seat 0 runs a line of three companies, top over mid over low; low holds a security, a
// legal, a research, an acquisitions department and two computer cores. Seat 1 is the
// rival, with a headquarters and a branch. Every company has an executive; seat 0 has
// 20000 in cash. The game's dice are scripted.
class InitiativeTest : public StateFixture {
protected:
    // The base fixture comes first because the companies join its corporations, and each parent is
    // joined before its child. The dice come last, so nothing drawn while the world is built lands
    // in their record.
    void SetUp() override {
        StateFixture::SetUp();
        own().setCash(20000);
        top = join(own(), {CC::ADMIN, CC::SECURITY});
        mid = join(own(), {CC::ADMIN}, top);
        low = join(own(), {CC::SECURITY, CC::LEGAL, CC::RES_AND_DEV, CC::ACQUISITIONS, CC::COMPUTER_CORE,
                           CC::COMPUTER_CORE},
                   mid);
        rival = join(corp(1), {CC::PRODUCT, CC::SECURITY});
        rivalBranch = join(corp(1), {CC::PRODUCT}, rival);
        staff(*top);
        staff(*mid);
        staff(*low);
        staff(*rival);
        staff(*rivalBranch);
        dice = std::make_unique<ScriptedInitiativeDice>();
    }
    // The dice hold a loan on the game manager, so they are given back before the base fixture
    // takes the game down.
    void TearDown() override {
        dice.reset();
        StateFixture::TearDown();
    }

    static vrk::ge::Corporation& own() { return corp(0); }
    // A new executive in the company, in place of the one it had.
    static Executive& staff(Company& c, int32_t level = 1, Traits traits = {}) {
        // The old executive leaves first, so a reference from an earlier call for the same company
        // no longer names the one who works there.
        c.removeExecutive();
        auto e = makeExec(level, traits);
        c.addExecutive(e.get());
        return *e;
    }
    static int32_t deptAt(const Company& c, int32_t slot) { return c.getDeptAt(slot)->getID(); }
    // The face of the list's draw that picks the kind.
    static int32_t faceFor(const vrk::ge::util::DistList& list, int32_t kind) {
        // Adds up the weights of the lower ids and steps one past them, onto the first face of the
        // kind's own range. With weights 3, 0 and 4 for ids 0, 1 and 2, id 2 gets face 4 out of
        // its faces 4 to 7. A kind of weight 0 has no face of its own, which is why callers assert
        // a positive weight first.
        int32_t below = 0;
        for (int32_t id = 0; id < kind; ++id) below += list.getWeight(id);
        return below + 1;
    }
    // Seat 0's initiative into the set (filing its records in results when given); its log.
    static std::string runInitiative(OrderSet& set, vrk::ge::util::HashVector* results = nullptr) {
        // The capture starts just before the run and is read before it ends, so the text holds the
        // lines of this run alone.
        iotest::LogCapture log;
        Initiative::corpInitiative(&own(), &set, results);
        return log.text();
    }

    Company* top = nullptr;
    Company* mid = nullptr;
    Company* low = nullptr;
    Company* rival = nullptr;
    Company* rivalBranch = nullptr;
    std::unique_ptr<ScriptedInitiativeDice> dice;
};

// Every executive rolls one die of 100 in the order of his corporation; one who acts then
// draws his kind from a list of that many.
TEST_F(InitiativeTest, ChanceComesFromInitiativeAndEmpoweringExecutivesAbove) {
    // The first four rows come in pairs around the limit: at a chance of 50 a roll of 50 still
    // acts and 51 does not, and 40 and 41 do the same for the second sum.
    const struct {
        const char* what;
        Traits lowTraits;
        int32_t level;
        bool midEmpowering;
        int32_t roll;
        bool acts;
    } cases[] = {
        {"initiative at level 3 under one empowering executive: 50", {Executive::INITIATIVE}, 3, false, 50, true},
        {"initiative at level 3 under one empowering executive: 50", {Executive::INITIATIVE}, 3, false, 51, false},
        {"two empowering executives above: 40", {}, 5, true, 40, true},
        {"two empowering executives above: 40", {}, 5, true, 41, false},
        {"the own empowering trait does not count", {Executive::EMPOWERING}, 1, false, 21, false},
    };
    PlainChoosers choosers;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", roll " + std::to_string(c.roll));
        // The top executive is empowering in every row, so midEmpowering alone decides whether low
        // has one or two such executives above him.
        staff(*top, 1, {Executive::EMPOWERING});
        staff(*mid, 1, c.midEmpowering ? Traits{Executive::EMPOWERING} : Traits{});
        Executive& actor = staff(*low, c.level, c.lowTraits);
        // The sum is the number of sides expected for the kind draw, so it is taken with the
        // traits, level and cash of this very row.
        const int32_t sum = Initiative::generateList(actor).getSum();
        ASSERT_GT(sum, 0);
        dice->draws.clear();
        // Top and mid roll 100 and stay idle, which leaves the third face to decide about low. If
        // he acts, the script is spent and the kind draw shows its top face.
        dice->faces = {100, 100, c.roll};
        OrderSet set;
        runInitiative(set);
        const std::vector<int32_t> rolls{100, 100, 100};
        // The dice record sides, not faces: an idle low leaves 100, 100, 100, an acting one leaves
        // the list's sum after them.
        std::vector<int32_t> expected = rolls;
        if (c.acts) expected.push_back(sum);
        EXPECT_EQ(dice->draws, expected);
        // An executive who acts may leave a record in the summary; the next row starts without it.
        own().getExecutiveSummary()->clearHistory();
    }
}

// The floor is 1000 and belongs to the acting side: 999 is too little, 1000 is enough. The
// kidnapped row has plenty of cash, so only the kidnapping can hold him back.
TEST_F(InitiativeTest, NobodyActsBelowTheCashFloorOrWhileKidnappedButEveryoneRolls) {
    const struct {
        int32_t cash;
        bool kidnapped;
        bool acts;
    } cases[] = {{999, false, false}, {20000, true, false}, {1000, false, true}};
    PlainChoosers choosers;
    for (const auto& c : cases) {
        SCOPED_TRACE("cash " + std::to_string(c.cash) + (c.kidnapped ? ", kidnapped" : ""));
        own().setCash(c.cash);
        Executive& actor = staff(*low, 10, {Executive::INITIATIVE});
        actor.setKidnapped(c.kidnapped);
        dice->draws.clear();
        // Low rolls 1, the best chance there is, so cash or kidnapping must be what stops him. The
        // last face is for the kind draw and stays in the script when he does not act.
        dice->faces = {100, 100, 1, 1};
        OrderSet set;
        runInitiative(set);
        // Four draws are three chance rolls and one kind draw; three mean that everyone rolled and
        // nobody acted.
        EXPECT_EQ(dice->draws.size(), c.acts ? 4u : 3u);
        // The second bound keeps the loop inside the record when draws are missing; the size check
        // above has then already failed.
        for (size_t i = 0; i < 3 && i < dice->draws.size(); ++i) EXPECT_EQ(dice->draws[i], 100);
    }
}

// The list weighs what the executive may order now, what the cash allows, and his past.
TEST_F(InitiativeTest, ListWeighsKindsByTableCashAndHistory) {
    // Level 1 and no traits keep the weights plain, so what the rows measure comes from the cash
    // and from the five history records filed below.
    Executive& actor = staff(*low, 1);
    for (int32_t kind : {Order::DUE_DILIGENCE, Order::DUE_DILIGENCE, Order::DUE_DILIGENCE, Order::SUE,
                         static_cast<int32_t>(Order::CORP_FOUNDED)}) {
        auto h = std::make_shared<vrk::ge::HistoryObject>();
        h->init(kind, actor.getID(), low->getID(), true, true, 0);
        actor.addHistory(h);
    }
    // The cash rows sit on both sides of the limit, which includes equality: 20000 / 20 = 1000
    // pays for an idea, while 19999 / 20 falls short. The SUE row shows that past use adds nothing
    // to a kind he cannot order at present.
    const struct {
        int32_t cash;
        int32_t kind;
        int32_t weight;
    } cases[] = {
        {20000, Order::CREATE_IDEA, Initiative::LOW},   // costs 1000 = cash / 20
        {19999, Order::CREATE_IDEA, 0},                 // costs more than cash / 20
        {10000, Order::BUILD_QA_LAB, Initiative::HIGH}, // costs 500 = cash / 20
        {9999, Order::BUILD_QA_LAB, 0},
        {20000, Order::DUE_DILIGENCE, 13},              // three earlier uses
        {20000, Order::SUE, 0},                         // used before, but not open to him now
        {20000, Order::CORPORATE_PR, 0},                // no weight in the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", cash " + std::to_string(c.cash));
        // Cash is set before the list is generated, since each list reflects the cash at the time
        // of the call.
        own().setCash(c.cash);
        EXPECT_EQ(Initiative::generateList(actor).getWeight(c.kind), c.weight);
    }
}

// A choice that finds no company to act on.
class NoneToCase : public PlainChoosers {
public:
    // The -1 is the same answer PlainChoosers gives when there is no rival, so the failure can be
    // tested while a rival still exists.
    int32_t selectCompToCase(const Data&, const Corporation&) override { return -1; }
};

// What happens to the order of the kind drawn: given to the set, summarized (also when a
// full set refuses it) or dropped.
TEST_F(InitiativeTest, DrawnKindGivesAnOrderOrIsDropped) {
    // A null in the last column means that the order is made and recorded; any other pointer means
    // neither order nor record. The log is searched for the text only when there is some.
    const struct {
        int32_t kind;
        bool fullSet;
        bool noneToCase;
        const char* dropped;  // the log line of a dropped order, or null
    } cases[] = {
        {Order::SECURITY_FORCE, false, false, nullptr},
        {Order::SECURITY_FORCE, true, false, nullptr},  // a full set refuses it; the record stays
        {Order::INFILTRATE_GRD, false, false, "EXEC IS NULL"},
        {Order::DATA_RUN, false, false, "EXEC IS NULL"},
        {Order::DUE_DILIGENCE, false, true, "NO TARGET COMPANY"},
        {Order::DISPUTE_PATENT, false, false, ""},  // no maker for it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.fullSet ? ", full set" : ""));
        PlainChoosers plain;
        NoneToCase noneToCase;
        // Both choosers lend themselves when they are built, so this further loan settles which
        // one answers in this row. It is declared after them and therefore ends before either is
        // destroyed.
        const Initiative::ChoosersLoan loan(c.noneToCase ? static_cast<PlainChoosers&>(noneToCase) : plain);
        state().resetDepts();  // free again what the row before put to work
        Executive& actor = staff(*low, 10, {Executive::INITIATIVE});
        // Generated after the departments are freed and the executive is replaced, so that it
        // matches the list the initiative will draw from; a list from an earlier state could put
        // the face on another kind.
        const vrk::ge::util::DistList list = Initiative::generateList(actor);
        ASSERT_GT(list.getWeight(c.kind), 0);
        OrderSet set;
        // The bound is inclusive on purpose: the set takes MAX_ORDERS + 1 orders, and only the
        // next one is refused.
        for (int32_t i = 0; c.fullSet && i <= OrderSet::MAX_ORDERS; ++i) ASSERT_TRUE(set.addOrder(std::make_shared<Order>()));
        const int32_t before = set.getNumOrders();
        // Top and mid stay idle, low acts on a 1, and the last face lands on the kind under test.
        dice->faces = {100, 100, 1, faceFor(list, c.kind)};
        vrk::ge::util::HashVector results;
        const std::string log = runInitiative(set, &results);
        if (c.dropped && *c.dropped) EXPECT_NE(log.find(c.dropped), std::string::npos);
        EXPECT_NE(log.find("curExec = " + actor.getName()), std::string::npos);
        const auto& summary = *own().getExecutiveSummary()->getVector();
        // A refused order and a dropped one both leave the set as it was; the summary size checked
        // next tells them apart, 1 for the refused and 0 for the dropped.
        EXPECT_EQ(set.getNumOrders(), before + (c.dropped || c.fullSet ? 0 : 1));
        ASSERT_EQ(summary.size(), c.dropped ? 0u : 1u);
        ASSERT_EQ(results.size(), c.dropped ? 0 : 1);
        if (!c.dropped) {
            EXPECT_EQ(summary[0]->mOrderID, c.kind);
            EXPECT_EQ(summary[0]->mSrcExecID, actor.getID());
            if (!c.fullSet) {
                const auto order = set.getOrderAt(before);
                EXPECT_EQ(order->mOrderNum, c.kind);
                EXPECT_EQ(order->mExecId, actor.getID());
                // Compares pointers: the record refers to the very order in the set, not to a copy
                // of it.
                EXPECT_EQ(summary[0]->getOrder(), order);
            }
            // Filed for the machines that replay the phase.
            EXPECT_EQ(results.getWithKey(platform::Value("initiative0#0")).as<vrk::ge::HistoryObject>(), summary[0]);
        }
        own().getExecutiveSummary()->clearHistory();
    }
}

// Each kind the initiative knows is built by its maker from its choosers' answers.
TEST_F(InitiativeTest, EachKindIsBuiltByItsMakerFromTheChoosers) {
    // Each order that generateOrder returns is compared in serialized form with one built directly
    // through OrderMaker, so every field that is written out counts and not just the kind.
    Executive& actor = staff(*low, 1);
    TaggedChoosers choosers;
    choosers.criminalTarget = rival;
    choosers.hackingTarget = rivalBranch;
    choosers.launchSite = low;
    const int32_t me = actor.getID();
    const int32_t hq = top->getID();
    const int32_t t = rival->getID();
    const int32_t x = rival->getExecutive()->getID();
    const int32_t t2 = rivalBranch->getID();
    const int32_t src = low->getID();
    const int32_t sec = deptAt(*low, 0), legal = deptAt(*low, 1), rnd = deptAt(*low, 2), acq = deptAt(*low, 3);
    // The first free core launches an attack; a department picked for an order is the
    // last free one.
    const int32_t cc = deptAt(*low, 4), lastCC = deptAt(*low, 5);
    const int32_t none = -1;
    // Mirrors the tile that TaggedChoosers gives for a company, wrapped in the vector that
    // establishPatent takes.
    const auto tiles = [](int32_t companyId) {
        auto v = std::make_shared<platform::Vector>();
        v->add(platform::Value(vrk::ge::util::VRKPoint::create(companyId % 20, 1)));
        return v;
    };
    using OM = OrderMaker;
    // Some rows look odd but are meant. BUILD_ACQ expects the 5 of BUILD_HR, so both rest on the
    // answer of addHRTo. INFILTRATE_GRD expects a bare Order with nothing filled in. DATA_RUN has
    // no executive and aims at the rival's headquarters, not its branch, because createDataRun is
    // inherited from PlainChoosers, as is the choice of NAUGHTY for FRAME_EXEC.
    const std::vector<std::pair<int32_t, std::function<std::shared_ptr<Order>()>>> table = {
        {Order::BUILD_PRODUCT, [&] { return OM::baseOrder(Order::BUILD_PRODUCT, me, 1); }},
        {Order::BUILD_MARKETING, [&] { return OM::baseOrder(Order::BUILD_MARKETING, me, 2); }},
        {Order::BUILD_RnD, [&] { return OM::baseOrder(Order::BUILD_RnD, me, 3); }},
        {Order::BUILD_ADMIN, [&] { return OM::baseOrder(Order::BUILD_ADMIN, me, 4); }},
        {Order::BUILD_HR, [&] { return OM::baseOrder(Order::BUILD_HR, me, 5); }},
        {Order::BUILD_ACQ, [&] { return OM::baseOrder(Order::BUILD_ACQ, me, 5); }},
        {Order::BUILD_LEGAL, [&] { return OM::baseOrder(Order::BUILD_LEGAL, me, 6); }},
        {Order::BUILD_SECURITY, [&] { return OM::baseOrder(Order::BUILD_SECURITY, me, 90); }},
        {Order::BUILD_COMP_CORE, [&] { return OM::baseOrder(Order::BUILD_COMP_CORE, me, 7); }},
        {Order::CORPORATE_PR, [&] { return OM::corporatePR(me, hq, 3, none); }},
        {Order::CREATE_IDEA, [&] { return OM::createIdea(me, hq, rnd, false); }},
        {Order::BUILD_QA_LAB, [&] { return OM::buildQALab(me, 8, rnd); }},
        {Order::EXEC_TRAINING, [&] { return OM::execTraining(me, low->getID(), 10, none, me); }},
        {Order::HIRE_OUTSIDE_FIRM, [&] { return OM::hireOutsideFirm(me, hq, 10, 4); }},
        {Order::FIND_PROSPECT, [&] { return OM::findProspect(me, hq, 1, none); }},
        {Order::DUE_DILIGENCE, [&] { return OM::dueDiligence(me, 11, acq); }},
        {Order::BUY_BACK_STOCK, [&] { return OM::buyBackStock(me, hq, acq, 2); }},
        {Order::RESEARCH_LAWSUIT, [&] { return OM::researchLawsuit(me, hq, legal, 12); }},
        {Order::LEGAL_DEFENSE, [&] { return OM::legalDefense(me, hq, hq + 1000, 4); }},
        {Order::RESEARCH_DEFENSE, [&] { return OM::researchDefense(me, hq, legal, 4); }},
        {Order::ESTABLISH_PATENT, [&] { return OM::establishPatent(me, 13, legal, tiles(13)); }},
        {Order::SECURITY_FORCE, [&] { return OM::securityForce(me, 14, sec); }},
        {Order::BODYGUARDS, [&] { return OM::bodyguards(me, hq, sec); }},
        {Order::LOCKDOWN, [&] { return OM::lockdown(me, 14, sec); }},
        {Order::SABOTAGE, [&] { return OM::sabotage(me, t, sec, 2000 + Order::SABOTAGE, t + 300); }},
        {Order::FIREBOMB, [&] { return OM::firebomb(me, t, sec, 2000 + Order::FIREBOMB); }},
        {Order::CASE, [&] { return OM::caseComp(me, 11, sec); }},
        {Order::THEFT, [&] { return OM::theft(me, t, sec, t + 300, 2000 + Order::THEFT); }},
        {Order::BLACKMAIL, [&] { return OM::blackmail(me, t, sec, x); }},
        {Order::INFILTRATE_GRD, [&] { return std::make_shared<Order>(); }},
        {Order::BRIBE_EXEC, [&] { return OM::bribeExec(me, t, sec, 2000 + Order::BRIBE_EXEC, x); }},
        {Order::INFILTRATE_COMP, [&] { return OM::infiltrateCompany(me, 11, sec, 2000 + Order::INFILTRATE_COMP); }},
        {Order::ASSASSINATE, [&] { return OM::assassinate(me, t, sec, 2000 + Order::ASSASSINATE, x); }},
        {Order::KIDNAP_EXEC, [&] { return OM::kidnapExec(me, t, sec, 2000 + Order::KIDNAP_EXEC, x); }},
        {Order::FRAME_EXEC, [&] { return OM::frameExec(me, t, sec, x, Executive::NAUGHTY); }},
        {Order::INVESTIGATE, [&] { return OM::investigate(me, t2, sec, rivalBranch->getExecutive()->getID()); }},
        {Order::FIREWALL, [&] { return OM::firewall(me, 15, lastCC, false, false, false); }},
        {Order::CHANGE_PASSWORDS, [&] { return OM::changePasswords(me, src, lastCC); }},
        {Order::SECURE_PASSWORDS, [&] { return OM::securePasswords(me, 14, lastCC); }},
        {Order::SCOPE, [&] { return OM::scope(me, 11, lastCC); }},
        {Order::DATA_RUN, [&] { return OM::dataRun(-1, t, -1, hq, -1); }},
        {Order::DATA_BOMB, [&] { return OM::dataBomb(me, t2, t2 + 400, src, cc); }},
        {Order::SIMPLE_VIRUS,
         [&] { return OM::insertVirus(me, t2, t2 + 400, src, cc, vrk::ge::Virus::REPLICATING); }},
        {Order::LOCKOUT, [&] { return OM::lockout(me, t2, t2 + 400, src, cc); }},
        {Order::DESTROY_FIREWALL, [&] { return OM::destroyFirewall(me, t2, src, cc); }},
    };
    // Kinds with a row are collected here, and the loop at the end expects null for the others. A
    // kind that gains a maker therefore needs a row in the table, or that loop fails.
    std::set<int32_t> made;
    for (const auto& [kind, expected] : table) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        made.insert(kind);
        iotest::LogCapture quiet;
        // Many rows expect the same security department, so building an order must not mark its
        // department as used; that would push the later rows to another one or to none.
        const auto order = Initiative::generateOrder(kind, actor, own());
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(valueBytes(platform::Value(order)), valueBytes(platform::Value(expected())));
    }
    for (int32_t kind = 0; kind < Order::NUM_ORDERS; ++kind) {
        if (made.count(kind)) continue;
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_EQ(Initiative::generateOrder(kind, actor, own()), nullptr);
    }
}

// The criminal target stays null, which is all the first row needs. The hacking target is set, so
// that the second row gets past the choice of a target and fails at the core.
TEST_F(InitiativeTest, FailedChoiceIsLoggedAndMakesNoOrder) {
    Executive& actor = staff(*low, 1);
    TaggedChoosers choosers;
    choosers.launchSite = low;
    choosers.hackingTarget = rivalBranch;
    const struct {
        const char* what;
        int32_t kind;
        std::function<void()> spoil;
    } cases[] = {
        {"no attack target", Order::SABOTAGE, [] {}},
        {"no free core to launch from", Order::DATA_BOMB,
         [&] {
             // The two cores are ruled out in different ways, one by secure passwords and one by
             // being in use, and neither is restored. A row added after this one would find no
             // free core.
             low->getDeptAt(4)->setSecurePwds(true);
             low->getDeptAt(5)->mUsed = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        iotest::LogCapture log;
        EXPECT_EQ(Initiative::generateOrder(c.kind, actor, own()), nullptr);
        // Exactly one line: the failure is reported once and not again on the way out.
        EXPECT_EQ(log.count("generateOrder() "), 1);
    }
}

TEST_F(InitiativeTest, PickDeptTakesTheLastFreeDepartmentOfTheFirstCompanyInTheBranchThatHasOne) {
    Executive& actor = staff(*low, 1);
    // Joined under low with two legal departments, in slots 0 and 2, so that the last one can be
    // told from the first. While low has a free one of its own, the child is not consulted.
    Company* below = join(own(), {CC::LEGAL, CC::SECURITY, CC::LEGAL}, low);
    EXPECT_EQ(Initiative::pickDept(actor, CC::LEGAL), deptAt(*low, 1));
    low->getDeptAt(1)->setScrutiny(true);  // busy: the child's last free one
    EXPECT_EQ(Initiative::pickDept(actor, CC::LEGAL), deptAt(*below, 2));
    // Lockdown makes a department as busy as scrutiny does, so the search moves on to the child's
    // only security department, in slot 1.
    low->getDeptAt(0)->setLockdown(true);
    EXPECT_EQ(Initiative::pickDept(actor, CC::SECURITY), deptAt(*below, 1));
    // No company in the branch has such a department, and the answer is -1 rather than an
    // exception, unlike pickCCId.
    EXPECT_EQ(Initiative::pickDept(actor, CC::HR), -1);
    // Above the executive's company nothing is looked at.
    EXPECT_EQ(Initiative::pickDept(actor, CC::ADMIN), -1);
}

// Goes the other way round from pickDept: the first free core wins, and having none is an
// exception. An id that finds no company throws the same one, so a caller cannot tell the two
// apart by type. With both cores blocked in this way, generateOrder logs the failure and returns
// null.
TEST_F(InitiativeTest, PickCCIdTakesTheFirstFreeCoreWithoutSecurePasswords) {
    EXPECT_EQ(Initiative::pickCCId(low->getID()), deptAt(*low, 4));
    low->getDeptAt(4)->setSecurePwds(true);
    EXPECT_EQ(Initiative::pickCCId(low->getID()), deptAt(*low, 5));
    low->getDeptAt(5)->mUsed = true;
    EXPECT_THROW(Initiative::pickCCId(low->getID()), platform::NoSuchElementException);
    EXPECT_THROW(Initiative::pickCCId(-7), platform::NoSuchElementException);
}

// Only the host gives the executives their chance; a client replaying the phase draws
// nothing and files the records that the host's results carry, also that of an order that
// a full set refused, in the host's order.
TEST_F(InitiativeTest, ClientTakesTheSummaryRecordsFromTheHostsResults) {
    PlainChoosers choosers;
    Executive& first = staff(*mid, 10, {Executive::INITIATIVE});
    Executive& second = staff(*low, 10, {Executive::INITIATIVE});
    // Both lists are taken before the phase runs, while all departments are free, and serve to aim
    // the kind draws. The two assertions make sure that the faces exist.
    const vrk::ge::util::DistList firstList = Initiative::generateList(first);
    const vrk::ge::util::DistList secondList = Initiative::generateList(second);
    ASSERT_GT(firstList.getWeight(Order::EXEC_TRAINING), 0);
    ASSERT_GT(secondList.getWeight(Order::SECURITY_FORCE), 0);
    // The set has room for one more order only.
    auto set = std::make_shared<OrderSet>();
    // Stops at MAX_ORDERS, one short of what the set takes. Mid's training order fills the last
    // place, and low's security order is refused but still recorded.
    for (int32_t i = 0; i < OrderSet::MAX_ORDERS; ++i) ASSERT_TRUE(set->addOrder(std::make_shared<Order>()));
    state().submitOrders(set, 0);
    // Each executive of seat 0 (top, mid, low) rolls; mid and then low act.
    std::deque<int32_t> faces;
    // Walks the executives in the order in which they roll, giving 100, 1, mid's kind, 1, low's
    // kind. A kind face has to follow its owner's roll directly, or the next executive would take
    // it as his own.
    for (Executive* e : own().getExecs()) {
        faces.push_back(e == &first || e == &second ? 1 : 100);
        if (e == &first) faces.push_back(faceFor(firstList, Order::EXEC_TRAINING));
        if (e == &second) faces.push_back(faceFor(secondList, Order::SECURITY_FORCE));
    }
    dice->faces = faces;
    vrk::ge::util::HashVector results;
    {
        iotest::LogCapture quiet;
        state().orderModPhase(results);
    }
    // One order more in the set but two records in the summary: the second record belongs to the
    // refused order.
    ASSERT_EQ(state().getOrderSet(0)->getNumOrders(), OrderSet::MAX_ORDERS + 1);
    ASSERT_EQ(own().getExecutiveSummary()->getSize(), 2);
    const Bytes summary = valueBytes(platform::Value(own().getExecutiveSummary()));
    // Sending the results through bytes gives the client decoded records, so it cannot pass by
    // sharing the host's objects.
    const Bytes sent = wire(platform::Value(std::make_shared<vrk::ge::util::HashVector>(results)));

    // The same game now plays the client, so the host's records and draws are cleared; whatever
    // appears afterwards comes from the replay.
    own().getExecutiveSummary()->clearHistory();
    networked(false);
    dice->draws.clear();
    const auto received = serial().readFromByteArray(sent).as<vrk::ge::util::HashVector>();
    ASSERT_NE(received, nullptr);
    {
        iotest::LogCapture quiet;
        state().orderModPhase(*received);
    }
    EXPECT_TRUE(dice->draws.empty());
    // Comparing bytes covers the contents of the records and their order, mid's before low's.
    EXPECT_EQ(valueBytes(platform::Value(own().getExecutiveSummary())), summary);
}

}  // namespace statetest
