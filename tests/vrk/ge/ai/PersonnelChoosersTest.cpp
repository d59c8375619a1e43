/*
 * Checks the TacticalEval choosers that deal with people: whom to hire, place, fire, steal,
 * nullify or investigate, which flaw to frame, and how much to offer. They weigh the candidates
 * and answer with an id or a trait number, or with -1 when there is nothing to pick. The tests
 * build small corporations whose scores lie close together, so that a single term decides the
 * outcome. The fixture's dice record their draws, which lets a test show that a choice was made
 * without chance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t P = Company::PRODUCT, A = Company::ADMIN;
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min(), INT_MAX32 = std::numeric_limits<int32_t>::max();

class PersonnelChoosersTest : public aitest::ChooserFixture {
protected:
    // An executive of the level and traits heading a new administration company of corp.
    Executive* exec(Corporation& corp, int32_t level, std::initializer_list<int32_t> traits = {},
                    Company* parent = nullptr) {
        // The default parent is the headquarters, so a test adds a first company to the
        // corporation before it calls this.
        auto e = makeExec(level, traits);
        Company* at = add(corp, {A}, parent ? parent : corp.getHQ());
        at->addExecutive(e.get());
        held.push_back(e);
        return e.get();
    }
    Executive* keep(std::shared_ptr<Executive> e) {
        held.push_back(e);
        return e.get();
    }
    Executive* prospect(int32_t level, std::initializer_list<int32_t> traits, bool visible = true) {
        auto e = makeExec(level, traits);
        if (visible) e->setVisibleTo(mine->getIndex());
        state->addExecToPool(e.get());
        held.push_back(e);
        return e.get();
    }

    std::vector<std::shared_ptr<Executive>> held;
};

TEST_F(PersonnelChoosersTest, ProspectsToFindAndMoneyToOffer) {
    // The values fit one prospect plus one for each full 5000 in cash, held between 1 and 5: 4999
    // gives 1 + 0, 20000 gives 1 + 4, and 1000000 would give 201 without the limit. Debts stay at
    // 1, down to the smallest int.
    const std::vector<std::pair<int32_t, int32_t>> prospects = {
        {INT_MIN32, 1}, {-1, 1}, {0, 1}, {4999, 1}, {5000, 2}, {20000, 5}, {1000000, 5}, {INT_MAX32, 5}};
    for (auto [cash, n] : prospects) {
        mine->setCash(cash);
        EXPECT_EQ(TacticalEval::numProspectsToFind(*mine), n) << cash;
    }
    // The offer is 1.75 times the salary, rounded up: 102 gives 178.5 and so 179, 3 gives 5.25 and
    // so 6. For the largest int the offer stays at that limit instead of wrapping round.
    const std::vector<std::pair<int32_t, int32_t>> offers = {
        {100, 175}, {102, 179}, {3, 6}, {0, 0}, {INT_MAX32, INT_MAX32}};
    for (auto [salary, offer] : offers) {
        auto e = makeExec(1);
        e->setSalary(salary);
        EXPECT_EQ(TacticalEval::amountToOffer(data, e->getID()), offer) << salary;
    }
    EXPECT_EQ(TacticalEval::amountToOffer(data, -1), 0);
    EXPECT_EQ(TacticalEval::amountToOffer(data, mine->getID()), 0);  // not an executive
}

TEST_F(PersonnelChoosersTest, NothingToChooseGivesNone) {
    EXPECT_EQ(TacticalEval::addExecTo(*mine), -1);
    EXPECT_EQ(TacticalEval::chooseExecToHire(*mine), -1);
    EXPECT_EQ(TacticalEval::chooseExecToSteal(data, *mine), -1);
    EXPECT_EQ(TacticalEval::selectExecLocToFire(data, *mine), -1);
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 1), -1);
    EXPECT_EQ(TacticalEval::selectExecToNullify(data, 0), -1);
    EXPECT_EQ(TacticalEval::investigateWho(data, *mine), -1);
    EXPECT_EQ(TacticalEval::selectFlawToFrame(*mine, -1), -1);
    EXPECT_EQ(TacticalEval::selectFlawToFrame(*mine, 987654), -1);
    // A headquarters without an executive is no answer either.
    add(*mine, {P});
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 0), -1);
    // Giving up costs no draw, not even in selectFlawToFrame, which does draw for an executive
    // without a visible flaw.
    EXPECT_TRUE(dice.draws.empty());
}

TEST_F(PersonnelChoosersTest, PlacementHiringAndFiring) {
    Company* hq = add(*mine, {P});
    EXPECT_EQ(TacticalEval::addExecTo(*mine), hq->getID());  // nowhere to place: the first company
    Company* far = add(*mine, {A}, add(*mine, {P}, hq));
    // This company is one level below the headquarters and far is two; it wins although it was
    // added later.
    Company* near = add(*mine, {A}, hq);
    EXPECT_EQ(TacticalEval::addExecTo(*mine), near->getID());
    near->addExecutive(keep(makeExec(1)));
    EXPECT_EQ(TacticalEval::addExecTo(*mine), far->getID());
    near->removeExecutive();

    // Were it seen, this prospect would win with 9 + 6 = 15. The next one drops to -2 in spite of
    // two good traits, which leaves the third with 5.
    prospect(9, {Executive::LOYAL, Executive::LAWYER}, false);            // unseen
    prospect(2, {Executive::LOYAL, Executive::LAWYER, Executive::GREEDY});  // 2 + 6 - 10
    const int32_t good = prospect(3, {Executive::LOYAL})->getID();         // 3 + 2
    EXPECT_EQ(TacticalEval::chooseExecToHire(*mine), good);

    // The headquarters' executive is never fired; 15 - 10 - 5 = 0 is not above the floor.
    hq->addExecutive(keep(makeExec(1)));
    exec(*mine, 10, {0, 1, 3, 4, 5}, near);
    EXPECT_EQ(TacticalEval::selectExecLocToFire(data, *mine), -1);
    // Taking one point for each trait, both executives of level 5 come to 15 - 5 - 1 = 9, and the
    // one placed first is expected. The answer is the id of the company, not of the executive.
    Executive* weak = exec(*mine, 5, {0}, near);
    exec(*mine, 5, {1}, near);
    EXPECT_EQ(TacticalEval::selectExecLocToFire(data, *mine), weak->getCompany()->getID());
}

TEST_F(PersonnelChoosersTest, MostVulnerableExecutive) {
    Company* hq = add(*mine, {A});
    Executive* boss = keep(makeExec(1));  // 1 x 0 traits
    hq->addExecutive(boss);
    // A score of 0 is still good enough when there is no better candidate.
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 1), boss->getID());
    Executive* exposed = exec(*mine, 3, {0, 1});  // 3 x 2
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 1), exposed->getID());
    // Three guards take off 6, but only in the eyes of player 0, who owns them: the score falls to
    // 0, level with the boss, and the boss was placed first. For player 1 the guards do not count
    // and the score stays 6.
    for (int32_t i = 0; i < 3; ++i) exposed->getCompany()->addBodyguards();
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 0), boss->getID());  // own guards: 6 - 6
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 1), exposed->getID());
    Executive* infiltrated = exec(*mine, 1, {0, 1, 3});  // 3, plus 5 for player 1 only
    infiltrated->getCompany()->setInfilGuards(1);
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 1), infiltrated->getID());
    EXPECT_EQ(TacticalEval::mostVulnerableExec(*mine, 2), exposed->getID());
}

TEST_F(PersonnelChoosersTest, RivalsExecutivesByLevelThreatAndAggression) {
    Corporation* one = seat(1, "ONE");
    Corporation* two = seat(2, "TWO");
    add(*mine, {A});
    add(*one, {A});
    add(*two, {A});
    const int32_t own = exec(*mine, 4)->getID();
    const int32_t e1 = exec(*one, 3)->getID();
    const int32_t e2 = exec(*two, 2)->getID();
    struct Case {
        int32_t threat, aggressive, steal, nullify, investigate;
    };
    // Stealing and nullifying look at rivals, while investigateWho weighs the seat's own
    // executives too. There, aggression above 5 is added to rivals and taken from the own ones: at
    // 10, own has 4 - 5 = -1 and e1 has 3 + 5 = 8. The big threat gets 2 more, so with threat 2
    // both e2 and own stand at 4, and own is kept.
    const std::vector<Case> cases = {
        {-1, 5, e1, e1, own},  // aggression 5: every executive scores its level
        {2, 5, e2, e2, own},   // steal 2 + 2 beats 3; nullify 2 + 5
        {0, 5, e1, e1, own},   // the seat's own threat index changes nothing for rivals
        {-1, 8, e1, e1, e1},   // 4 - 3 against 3 + 3
        {1, 0, e1, e1, own},   // 4 + 5 against 3 - 5 + 2
        {-1, 10, e1, e1, e1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threat " << c.threat << ", aggressive " << c.aggressive);
        data.mBigThreatIdx = c.threat;
        data.mAggressive = c.aggressive;
        EXPECT_EQ(TacticalEval::chooseExecToSteal(data, *mine), c.steal);
        EXPECT_EQ(TacticalEval::selectExecToNullify(data, 0), c.nullify);
        EXPECT_EQ(TacticalEval::investigateWho(data, *mine), c.investigate);
    }
    // Seen from seat 1, its own executive is left out.
    data.mBigThreatIdx = -1;
    EXPECT_EQ(TacticalEval::selectExecToNullify(data, 1), own);
}

TEST_F(PersonnelChoosersTest, FlawToFrameIsTheLastVisibleOrADraw) {
    add(*mine, {A});
    Executive* e = exec(*mine, 2, {Executive::LOYAL});
    EXPECT_EQ(TacticalEval::selectFlawToFrame(*mine, e->getID()), Executive::FELONIOUS);  // top face of 3
    EXPECT_EQ(dice.draws, std::vector<int32_t>{3});
    e->addTrait(Executive::NAUGHTY);
    e->addTrait(Executive::FRAUD);
    e->addTrait(Executive::DEBAUCHED);
    for (const auto& t : e->getTraits())
        if (t->getTraitNum() != Executive::DEBAUCHED) t->setVisibleTo(mine->getIndex(), true);
    // Drops the draw of the first call, so the last check sees just the second.
    dice.draws.clear();
    EXPECT_EQ(TacticalEval::selectFlawToFrame(*mine, e->getID()), Executive::FRAUD);  // DEBAUCHED unseen
    EXPECT_TRUE(dice.draws.empty());
}

}  // namespace
