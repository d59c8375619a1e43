/*
 * Runs the brain's corporation set-up for computer seat 0 and checks the companies, departments,
 * chief executive and events that result. Most tests build a PlayerSetupInfo with setupOf, pass it
 * with a set-up function to run, and then inspect corp(0) through the counting helpers. Both the
 * drawn style and the template style are covered, including requests that cannot be met, where the
 * seat must still report completion. The later tests call smaller pieces directly: template keys
 * and codes, the choice of a special department, and tickers, which must stay distinct because the
 * keys of replacement chiefs are built from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "support/WatchedGame.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/util/DistList.h"

using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::PlayerSetupInfo;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIBrain;

namespace {

class AIBrainSetupTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        computerSeats({0});
        inPhase(QLZPhases::CORP_SETUP);
    }

    static PlayerSetupInfo setupOf(int32_t companies, int32_t depts, int32_t ceoLevel = 1) {
        PlayerSetupInfo s;
        s.mNumCompanies = companies;
        s.mNumDepts = depts;
        s.mCEOLevel = ceoLevel;
        return s;
    }
    // Runs a set-up of seat 0 and counts the events it sent.
    struct Sent {
        int completions = 0;
        int newCompanies = 0;
        std::string log;
    };
    // Both recorders are created before the style runs, so nothing it sends or logs is lost. A
    // completion counts only if seat 0 sent it and its payload is the very corporation object of
    // that seat, not merely an equal one.
    static Sent run(void (*style)(const PlayerSetupInfo&, int32_t), const PlayerSetupInfo& setup) {
        statetest::EventLog events;
        Sent sent;
        iotest::LogCapture log;
        style(setup, 0);
        for (const auto& e : events.local()) {
            if (e.id == QLZRules::CORP_SETUP_COMPLETE && e.sender == 0 &&
                e.payload.as<vrk::ge::Corporation>().get() == &corp(0))
                ++sent.completions;
            sent.newCompanies += e.id == QLZRules::NEW_COMPANY;
        }
        sent.log = log.text();
        return sent;
    }
    // The types come in the order the departments stand in the company, which lets the tests check
    // who was given the first places.
    static std::vector<int32_t> typesOf(const Company& c) {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < c.getNumDepts(); ++i) types.push_back(c.getDeptAt(i)->mType);
        return types;
    }
    static int32_t count(int32_t type) {
        int32_t n = 0;
        for (const Company* c : corp(0).getCompanies()) n += c->getNumDepts(type);
        return n;
    }
    static int32_t totalDepts() {
        int32_t n = 0;
        for (const Company* c : corp(0).getCompanies()) n += c->getNumDepts();
        return n;
    }
};

TEST_F(AIBrainSetupTest, DrawnBuildingsGiveTheHeadquartersAndProductionTheirFirstDepartments) {
    const struct {
        int32_t companies, depts;
    } cases[] = {{3, 10}, {2, 7}, {1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.companies);
        // Each round needs a fresh corporation, since companies left from the previous one would
        // spoil the totals.
        TearDown();
        SetUp();
        const Sent sent = run(&AIBrain::setupPlayer, setupOf(c.companies, c.depts));
        EXPECT_EQ(sent.completions, 1);
        EXPECT_EQ(sent.newCompanies, c.companies);
        ASSERT_EQ(corp(0).getNumCompanies(), c.companies);
        EXPECT_EQ(totalDepts(), c.depts);

        const Company& hq = *corp(0).getCompanies()[0];
        EXPECT_TRUE(hq.isHQ());
        ASSERT_NE(hq.getExecutive(), nullptr);
        EXPECT_EQ(corp(0).getCeoId(), hq.getExecutive()->getID());
        EXPECT_EQ(hq.getExecutive()->getCorp(), &corp(0));
        EXPECT_EQ(hq.getExecutive()->getExperience(), 0);
        const std::vector<int32_t> hqTypes = typesOf(hq);
        ASSERT_GE(hqTypes.size(), 2u);
        EXPECT_EQ(hqTypes[0], CompanyConstants::ADMIN);
        EXPECT_EQ(hqTypes[1], CompanyConstants::MARKETING);  // a support building
        // A single company is the headquarters itself, so there is no separate production building
        // to look at.
        if (c.companies > 1) {
            const std::vector<int32_t> prod = typesOf(*corp(0).getCompanies()[1]);
            EXPECT_GE(prod.size(), 3u);
            EXPECT_EQ(prod[0], CompanyConstants::PRODUCT);
        }
        // Below five companies the shared list gives no further administration.
        EXPECT_EQ(count(CompanyConstants::ADMIN), 1);
        EXPECT_LE(count(CompanyConstants::HR), 1);
        EXPECT_LE(count(CompanyConstants::ACQUISITIONS), 1);

        EXPECT_EQ(data(0).mPlanningStatus, AIBrain::SET_CONCERNS);
        // The expected traits are worked out by applying the corporation's culture to blank data,
        // so the test holds no copy of the trait values and still notices a seat whose personality
        // was not set.
        EXPECT_EQ(data(0).getTraits(), vrk::ge::ai::QLZAIPData::Personality(
                                           [] {
                                               vrk::ge::ai::QLZAIPData d;
                                               AIBrain::setPersonality(d, corp(0).getCultureId());
                                               return d.getTraits();
                                           }()));
    }
}

TEST_F(AIBrainSetupTest, AcquisitionScenariosGiveOneAcquisitionsDepartment) {
    for (const int32_t scenario : {QLZState::SWEEP_UP, QLZState::EMPIRE}) {
        SCOPED_TRACE(scenario);
        TearDown();
        SetUp();
        // The scenario must be stored after SetUp and before the run, because the set-up function
        // receives no scenario argument.
        session().putParameter("scenario", scenario);
        run(&AIBrain::setupPlayer, setupOf(3, 14));
        EXPECT_EQ(count(CompanyConstants::ACQUISITIONS), 1);
    }
}

TEST_F(AIBrainSetupTest, TheChiefExecutiveLevelAddsTraitsAndTheEvilOne) {
    // The trait figures are lower bounds, as a chief may have more. For level 1 the resulting
    // level is not checked at all.
    const struct {
        int32_t level;
        bool setsLevel, evil;
        size_t minTraits;
    } cases[] = {{1, false, false, 0}, {4, true, false, 1}, {10, true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        run(&AIBrain::setupPlayer, setupOf(1, 2, c.level));
        const vrk::ge::Executive& ceo = *corp(0).getCompanies()[0]->getExecutive();
        if (c.setsLevel) {
            EXPECT_EQ(ceo.getLevel(), c.level);
        }
        // The executive stores an image index relative to EXEC_START, so the constant is shifted
        // by that start before comparing. The comparison must also come out false for levels 1 and
        // 4.
        EXPECT_EQ(ceo.getImageIdx() == vrk::ge::id::ImageID::EXEC_EVIL - vrk::ge::id::ImageID::EXEC_START, c.evil);
        EXPECT_GE(ceo.getTraits().size(), c.minTraits);
        EXPECT_EQ(ceo.getExperience(), 0);
    }
}

TEST_F(AIBrainSetupTest, DrawsThatCannotBeMetStopAndTheSeatStillCompletes) {
    // More departments than one company holds.
    Sent sent = run(&AIBrain::setupPlayer, setupOf(1, 10));
    EXPECT_EQ(sent.completions, 1);
    // Ten departments are asked of one company, so the total stops at the limit instead of
    // reaching ten.
    EXPECT_EQ(totalDepts(), CompanyConstants::MAX_DEPTS);
    EXPECT_NE(sent.log.find("are not spread"), std::string::npos);

    // A full company takes no further department.
    Company& full = *corp(0).getCompanies()[0];
    vrk::ge::util::DistList support(3, -1);
    {
        iotest::LogCapture log;
        AIBrain::fillSupportBuilding(full, 3, support);
        EXPECT_NE(log.text().find("nothing fits it any more"), std::string::npos);
    }
    EXPECT_EQ(full.getNumDepts(), CompanyConstants::MAX_DEPTS);

    // A corporation that can found no further company: the failure is logged, the seat
    // completes all the same.
    TearDown();
    SetUp();
    // The corporation is filled up beforehand, so the run fails while founding its companies.
    for (int i = 0; i < 10; ++i) state().createCompany(0);
    sent = run(&AIBrain::setupPlayer, setupOf(3, 10));
    EXPECT_EQ(sent.completions, 1);
    EXPECT_NE(sent.log.find("Exception in setupPlayer():"), std::string::npos);
    EXPECT_NE(sent.log.find(" in generate companies"), std::string::npos);
}

TEST_F(AIBrainSetupTest, TheTemplateStyleWithoutTemplatesDrawsTheDepartments) {
    // No template list has been installed here, so setup2 has nothing to match and must still hand
    // out all ten departments.
    const Sent sent = run(&AIBrain::setup2, setupOf(3, 10));
    EXPECT_EQ(sent.completions, 1);
    EXPECT_EQ(totalDepts(), 10);
    EXPECT_EQ(typesOf(*corp(0).getCompanies()[0])[0], CompanyConstants::ADMIN);
}

TEST_F(AIBrainSetupTest, TheTemplateStyleTakesTheDepartmentsOfATemplateOfItsKey) {
    using C = CompanyConstants;
    auto setup = std::make_shared<vrk::ge::ai::AISetup>(2);
    // The key reads companies, departments, position: 2 companies, 5 departments and the position
    // 3 set below give "2x5x3".
    setup->mTypeKey = "2x5x3";
    setup->mNumDepts = 5;
    // Each row is one company and -1 marks an empty place. The gap in the second row is skipped
    // rather than ending the row, so that company gets three departments, which with the first
    // row's two makes five.
    setup->mDeptDistribution = {{C::ADMIN, C::MARKETING, -1, -1, -1, -1}, {C::PRODUCT, C::PRODUCT, -1, C::LEGAL, -1, -1}};
    auto other = std::make_shared<vrk::ge::ai::AISetup>(*setup);
    other->mTypeKey = "2x5x4";
    // The template with the wrong key stands first, so simply taking the head of the list would
    // fail the test.
    vrk::ge::ai::AISetup::setSetupList({other, setup});
    corp(0).setPositionNum(3);
    const Sent sent = run(&AIBrain::setup2, setupOf(2, 5));
    // The list is held by the class, not the fixture, so it is cleared before the assertions; an
    // ASSERT that returns early would otherwise leave it for later tests. The seat's data still
    // shares ownership of its template.
    vrk::ge::ai::AISetup::purgeSetupInfo();
    EXPECT_EQ(sent.completions, 1);
    EXPECT_EQ(data(0).mSetup, setup);
    ASSERT_EQ(corp(0).getNumCompanies(), 2);
    EXPECT_EQ(typesOf(*corp(0).getCompanies()[0]), (std::vector<int32_t>{C::ADMIN, C::MARKETING}));
    EXPECT_EQ(typesOf(*corp(0).getCompanies()[1]), (std::vector<int32_t>{C::PRODUCT, C::PRODUCT, C::LEGAL}));
}

TEST_F(AIBrainSetupTest, TemplateKeysAndCodes) {
    corp(0).setPositionNum(2);
    EXPECT_EQ(AIBrain::templateKey(setupOf(3, 10), corp(0)), "3x10x2");
    // The evil flag overrides the key built from numbers, even though the set-up and position are
    // unchanged.
    corp(0).setEvilSoft(true);
    EXPECT_EQ(AIBrain::templateKey(setupOf(3, 10), corp(0)), AIBrain::EVIL_TEMPLATE_KEY);

    for (int32_t code = CompanyConstants::PRODUCT; code <= CompanyConstants::COMPUTER_CORE; ++code)
        EXPECT_EQ(AIBrain::templateDept(code, QLZState::CAMPAIGN), code);
    for (const int32_t code : {-1, 12, 99}) EXPECT_EQ(AIBrain::templateDept(code, QLZState::CAMPAIGN), CompanyConstants::NO_DEPT);
    // These codes are drawn at random, so the test repeats them and checks the range instead of
    // one value.
    for (int i = 0; i < 40; ++i) {
        const int32_t special = AIBrain::templateDept(AIBrain::SPECIAL_DEPT, QLZState::CAMPAIGN);
        EXPECT_TRUE(special >= CompanyConstants::LEGAL && special <= CompanyConstants::COMPUTER_CORE) << special;
        const int32_t any = AIBrain::templateDept(AIBrain::RANDOM_DEPT, QLZState::CAMPAIGN);
        EXPECT_TRUE(any >= CompanyConstants::PRODUCT && any <= CompanyConstants::COMPUTER_CORE) << any;
        const int32_t scen = AIBrain::templateDept(AIBrain::SCEN_BASED_DEPT, QLZState::TAKEDOWN);
        EXPECT_TRUE(scen >= CompanyConstants::LEGAL && scen <= CompanyConstants::COMPUTER_CORE) << scen;
    }
    EXPECT_EQ(AIBrain::templateDept(AIBrain::SCEN_BASED_DEPT, QLZState::SWEEP_UP), CompanyConstants::ACQUISITIONS);
    EXPECT_EQ(AIBrain::templateDept(AIBrain::SCEN_BASED_DEPT, QLZState::EMPIRE), CompanyConstants::ACQUISITIONS);
}

TEST_F(AIBrainSetupTest, TheFreestSpecialDepartmentIsChosen) {
    Company* c = join(corp(0), {CompanyConstants::LEGAL, CompanyConstants::LEGAL, CompanyConstants::SECURITY,
                                CompanyConstants::SECURITY, CompanyConstants::MARKETING});
    // One of the two legal and one of the two security departments is made busy, each by a
    // different flag. The search must pass over it and return the id of the other one, not its
    // place in the company.
    c->getDeptAt(0)->mResearchingSuit = true;
    c->getDeptAt(2)->mLockdown = true;
    EXPECT_EQ(AIBrain::selectSpecialDept(0, CompanyConstants::LEGAL), c->getDeptAt(1)->getID());
    EXPECT_EQ(AIBrain::selectSpecialDept(0, CompanyConstants::SECURITY), c->getDeptAt(3)->getID());
    // Marketing is present but is not a special department, while no computer core exists; both
    // give -1.
    EXPECT_EQ(AIBrain::selectSpecialDept(0, CompanyConstants::MARKETING), -1);
    EXPECT_EQ(AIBrain::selectSpecialDept(0, CompanyConstants::COMPUTER_CORE), -1);
}

// Every name of the table begins with "Cor": the corporations still take tickers of their
// own, and the key under which each corporation's replacement chief travels with them. So
// when the kidnappings of two chiefs end in one phase, each corporation installs the chief
// made for it.
TEST_F(AIBrainSetupTest, CorporationsWhoseNamesShareThreeLettersKeepTheirOwnTickersAndChiefs) {
    test::addCorpNames();
    constexpr int32_t SEATS[] = {1, 2, 3};
    std::set<std::string> tickers;
    // The order of the seats matters, because each naming has to avoid the tickers already given.
    // Seat 1 takes "COR", and the others keep "CO" and change the third letter.
    for (int32_t seat : SEATS) {
        AIBrain::nameCorporation(corp(seat), seat);
        EXPECT_EQ(corp(seat).getTicker().substr(0, 2), "CO");
        EXPECT_TRUE(tickers.insert(corp(seat).getTicker()).second) << corp(seat).getTicker();
    }
    EXPECT_EQ(corp(1).getTicker(), "COR");
    EXPECT_EQ(corp(2).getTicker(), "COP");  // the next letter of its name
    EXPECT_EQ(corp(3).getTicker(), "COA");  // then the alphabet

    // Each chief kidnapped and, in the same phase, back without his post.
    vrk::ge::util::HashVector results;
    // These pointers serve only for comparing addresses later and are never followed.
    std::vector<vrk::ge::Executive*> taken;
    for (int32_t seat : {1, 2}) {
        Company* hq = join(corp(seat), {CompanyConstants::ADMIN});
        auto chief = makeExec(3);
        hq->addExecutive(chief.get());
        chief->setKidnapped(true);
        chief->setInactiveFor(1);
        const std::string id = std::to_string(hq->getID());
        // The kidnapping keys end in the company's id, so both cases can lie in the same results
        // without mixing.
        results.addWithKey(platform::Value("kidnap1" + id), 1);
        results.addWithKey(platform::Value("kidnap2" + id), 1);
        taken.push_back(chief.get());
    }
    iotest::LogCapture quiet;
    // Both corporations resolve against the same results, where the replacement is stored under
    // "rep" plus the ticker. With equal tickers the two would share one key.
    for (int32_t seat : {1, 2}) corp(seat).getHQ()->resolveKidnapping(results);
    std::set<const vrk::ge::Executive*> chiefs;
    for (int32_t seat : {1, 2}) {
        const vrk::ge::Executive* chief = corp(seat).getHQ()->getExecutive();
        ASSERT_NE(chief, nullptr);
        // The results hold the chief as he was made; the one installed is registered under his id.
        EXPECT_EQ(chief->getID(),
                  results.getWithKey(platform::Value("rep" + corp(seat).getTicker())).as<vrk::ge::Executive>()->getID());
        EXPECT_EQ(chief->getCorp(), &corp(seat));
        EXPECT_EQ(std::count(taken.begin(), taken.end(), chief), 0);
        chiefs.insert(chief);
    }
    EXPECT_EQ(chiefs.size(), 2u);
}

// The set-up takes no corporation whose ticker another corporation holds, nor one that
// would run into the keys of replacement chiefs.
TEST_F(AIBrainSetupTest, TheSetUpRefusesATakenTicker) {
    corp(1).setName("Alpha");
    corp(1).setTicker("ALP");
    corp(2).setTicker("ALP");  // not named yet: the set-up has not reached it
    // Only a full match clashes, so "ALPH" is free beside "ALP". An empty ticker and one
    // containing "#" are refused although nobody holds them.
    const struct {
        const char* ticker;
        bool free;
    } cases[] = {{"ALP", false}, {"ALPH", true}, {"AL#1", false}, {"", false}, {"ABC", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticker);
        EXPECT_EQ(state().isTickerFree(c.ticker, 0), c.free);
        corp(0).setTicker(c.ticker);
        iotest::LogCapture log;
        const auto e = eventOf(QLZRules::CORP_SETUP_COMPLETE, 0, std::nullopt, platform::Value(corp(0).shared_from_this()));
        // Passing false only tests the event, so the loop can try one ticker after another on the
        // same corporation.
        EXPECT_EQ(rules().testAndExecuteGameEvent(e, false), c.free);
        EXPECT_EQ(log.count("--->Free ticker"), c.free ? 0 : 1);
    }
    // Corporation 2 also holds "ALP" but has no name yet, so it does not stand in the way of
    // corporation 1.
    EXPECT_TRUE(state().isTickerFree("ALP", 1));  // its own
}

// A computer seat whose ticker a corporation took after the seat named its own (a client's,
// arriving at the host) steps to a free one when its set-up is handed in (a test of the
// set-up alone, as above, changes nothing and refuses it).
TEST_F(AIBrainSetupTest, AComputerSeatsTakenTickerStepsToAFreeOne) {
    corp(1).setName("Alpha");
    corp(1).setTicker("ALP");
    corp(0).setName("Alpine");
    corp(0).setTicker("ALP");
    iotest::LogCapture log;
    const auto e = eventOf(QLZRules::CORP_SETUP_COMPLETE, 0, std::nullopt, platform::Value(corp(0).shared_from_this()));
    EXPECT_TRUE(rules().testAndExecuteGameEvent(e, true));
    // "ALP" belongs to Alpha, so the third letter moves on to the next one in "Alpine", giving
    // "ALI".
    EXPECT_EQ(corp(0).getTicker(), "ALI");
    // The ticker is replaced before it is checked, so no refusal is logged.
    EXPECT_EQ(log.count("--->Free ticker"), 0);
}

}  // namespace
