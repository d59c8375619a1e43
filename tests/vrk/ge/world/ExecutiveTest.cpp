#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

using vrk::ge::Executive;
using vrk::ge::Mgr;
using vrk::ge::OrderConstants;
using vrk::ge::util::HashVector;

namespace {

// A company whose network and standing the test sets.
class StubCompany : public vrk::ge::Company {
public:
    std::array<int32_t, NUM_DEPT_TYPES> getNetworkDepts() const override { return depts; }
    int32_t getNetworkCPs() const override { return cps; }
    bool isHQ() const override { return hq; }
    int32_t getOwner() const override { return 0; }

    std::array<int32_t, NUM_DEPT_TYPES> depts{};
    int32_t cps = 0;
    bool hq = false;
};

// A corporation whose money, ideas, executives, suits and departments the test sets.
class StubCorporation : public vrk::ge::Corporation {
public:
    int32_t howMuchCanISpend() const override { return cash; }
    int32_t getNumIdeas() const override { return ideas; }
    int32_t getNumExecs() const override { return execs; }
    bool hasEmptyAdmin() const override { return emptyAdmin; }
    bool hasReadySuit() const override { return readySuit; }
    bool isBeingSued() const override { return sued; }
    int32_t getNumDepts(int32_t type) const override { return type == vrk::ge::CompanyConstants::SECURITY ? security : 0; }

    int32_t cash = 0, ideas = 0, execs = 1, security = 0;
    bool emptyAdmin = false, readySuit = false, sued = false;
};

class ExecutiveTest : public worldtest::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        Mgr::getGameMgr()->init();
        Mgr::getGameMgr()->getDice()->setSeed(1998);
        Executive::initPhotos();
        Executive::XP_FACTOR = 10;
        Executive::NEW_TRAIT_PCT = 25;
        Executive::SALARY_PER_LEVEL = 100;
    }
    void TearDown() override {
        Executive::initPhotos();
        RegistryFixture::TearDown();
    }

    static std::shared_ptr<Executive> make(int32_t level, int32_t xp, std::initializer_list<int32_t> traits = {}) {
        auto e = std::make_shared<Executive>();
        e->init();
        e->setLevel(level);
        e->setExperience(xp);
        for (int32_t t : traits) e->addTrait(t);
        return e;
    }
    // A table of recorded draws in which the new-trait chance never comes up.
    static HashVector noNewTrait() {
        HashVector results;
        results.addWithKey(platform::Value("trait"), 100);
        return results;
    }
    static int32_t registeredExecutives() {
        int32_t n = 0;
        for (int32_t id = 0; id < 1000; ++id)
            if (dynamic_cast<Executive*>(registry().getObject(id))) ++n;
        return n;
    }
};

TEST_F(ExecutiveTest, ExperienceAndLevels) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> traits;
        int32_t level, xp, add;
        int32_t level2, xp2, salary2;
    };
    const Case cases[] = {
        {"19 of 20", {}, 1, 0, 19, 1, 19, 100},
        {"a level with 5 over", {}, 1, 0, 25, 2, 5, 200},
        {"at most 25 a time", {}, 1, 0, 100, 2, 5, 200},
        {"the carry counts toward the next", {}, 1, 15, 25, 2, 20, 200},
        {"level 2 needs 30", {}, 2, 25, 25, 3, 20, 300},
        {"smart: 10 gives 11", {Executive::SMART}, 1, 0, 10, 1, 11, 100},
        {"smart: 1 gives 2", {Executive::SMART}, 1, 0, 1, 1, 2, 100},
        {"smart: 0 gives 1", {Executive::SMART}, 1, 0, 0, 1, 1, 100},
        {"smart: capped, and the carry earns the bonus again", {Executive::SMART}, 1, 0, 40, 2, 6, 200},
        {"talented changes no amount", {Executive::TALENTED}, 1, 0, 10, 1, 10, 100},
        {"level 10 only collects", {}, 10, 0, 25, 10, 25, 1000},
        {"level 10 keeps collecting", {}, 10, 500, 25, 10, 525, 1000},
    };
    for (const Case& c : cases) {
        auto e = make(c.level, c.xp, c.traits);
        HashVector results = noNewTrait();
        e->addExperience(c.add, &results);
        EXPECT_EQ(e->getLevel(), c.level2) << c.what;
        EXPECT_EQ(e->getExperience(), c.xp2) << c.what;
        EXPECT_EQ(e->getSalary(), c.salary2) << c.what;
    }

    // A level set outright pays 100 a level; a level gained adds the tuning value.
    Executive::SALARY_PER_LEVEL = 150;
    auto e = make(4, 0);
    EXPECT_EQ(e->getSalary(), 400);
    EXPECT_EQ(e->getXPNeeded(), 50);
    HashVector results = noNewTrait();
    e->addExperience(25, &results);
    e->addExperience(25, &results);
    EXPECT_EQ(e->getLevel(), 5);
    EXPECT_EQ(e->getSalary(), 550);

    // addLevel offers exactly the shortfall, which SMART then raises: 20 gives 22, and the
    // carry of 2 gives 3.
    auto smart = make(1, 0, {Executive::SMART});
    Executive::NEW_TRAIT_PCT = 0;
    smart->addLevel();
    EXPECT_EQ(smart->getLevel(), 2);
    EXPECT_EQ(smart->getExperience(), 3);
}

TEST_F(ExecutiveTest, TraitValuesAndCosts) {
    auto e = make(3, 0, {Executive::FRUGAL});
    EXPECT_EQ(e->getTraitValue(Executive::FRUGAL), 6);
    EXPECT_EQ(e->getTraitValue(Executive::LOYAL), 0);
    EXPECT_EQ(e->getTraitValue(Executive::BANKER), 2);
    EXPECT_EQ(e->getTraitValue(Executive::INITIATIVE), 30);
    EXPECT_EQ(e->getTraitValue(Executive::LAWYER), 15);
    EXPECT_EQ(e->getTraitValue(Executive::FRAUD), 0);
    EXPECT_EQ(e->adjustCost(1000), 940);
    e->setLevel(5);
    EXPECT_EQ(e->adjustCost(1000), 900);

    // A flaw is hidden and not counted until it leaks.
    e->addTrait(Executive::FRAUD);
    e->addTrait(Executive::FRUGAL);
    EXPECT_EQ(e->getTraits().size(), 2u);
    EXPECT_EQ(e->getNumTraits(), 1);
    e->getTraits()[1]->setLeaked();
    EXPECT_EQ(e->getNumTraits(), 2);
}

TEST_F(ExecutiveTest, NewTraitDrawsAreRecordedUnderTheirKeys) {
    // The chance comes up; the first number is one the executive has, the second is
    // GREEDY, which a LOYAL executive may not take; the third (SMART) is taken.
    HashVector host;
    host.addWithKey(platform::Value("trait"), 1);
    host.addWithKey(platform::Value("tr0"), Executive::LOYAL + 1);
    host.addWithKey(platform::Value("tr1"), Executive::GREEDY + 1);
    host.addWithKey(platform::Value("tr2"), Executive::SMART + 1);
    auto e = make(1, 0, {Executive::LOYAL});
    e->addExperience(25, &host);
    EXPECT_TRUE(e->hasTrait(Executive::SMART));
    EXPECT_FALSE(e->hasTrait(Executive::GREEDY));
    EXPECT_EQ(host.size(), 4);

    // Without recorded values the draws are made and recorded under the same keys.
    HashVector fresh;
    fresh.addWithKey(platform::Value("trait"), 1);
    auto f = make(1, 0);
    f->addExperience(25, &fresh);
    ASSERT_TRUE(fresh.containsKey(platform::Value("tr0")));
    EXPECT_TRUE(f->hasTrait(fresh.getIntWithKey(platform::Value("tr0")) - 1));
    EXPECT_EQ(f->getTraits().size(), 1u);

    // Without a table the draws go straight to the dice.
    auto g = make(1, 0);
    g->addExperience(25, nullptr);
    EXPECT_EQ(g->getLevel(), 2);
}

TEST_F(ExecutiveTest, ATraitDrawThatCanFindNothingEnds) {
    auto e = make(1, 0);
    for (int32_t t = 0; t < Executive::NUM_TRAITS; ++t) e->addTrait(t);
    HashVector results;
    results.addWithKey(platform::Value("trait"), 1);
    e->addExperience(25, &results);
    EXPECT_EQ(e->getLevel(), 2);
    EXPECT_EQ(e->getTraits().size(), static_cast<size_t>(Executive::NUM_TRAITS));
    EXPECT_GE(results.size(), 1 + Executive::NUM_TRAITS);
    EXPECT_LE(results.size(), 1 + Executive::MAX_TRAIT_DRAWS);
}

TEST_F(ExecutiveTest, RecordRoundTripAndTheOlderVersionWithoutBribed) {
    auto e = make(3, 7, {Executive::LAWYER, Executive::NAUGHTY});
    e->mLastName = "Vance";
    e->setBribed(true);
    e->setBlackmailed(true);
    e->setCoOptedTo(4);
    e->setVisibleTo(2);
    e->setInactiveFor(-2);
    e->setHireDate(5);
    auto h = std::make_shared<vrk::ge::HistoryObject>();
    h->init(OrderConstants::SUE, vrk::ge::OrderConstants::LEGAL_LAYER, 77);
    e->addHistory(h);
    registry().addObject(e.get());

    const worldtest::Bytes current = bytesOf([&](auto& out) { e->write(out); });
    auto back = std::make_shared<Executive>();
    ASSERT_TRUE(readFrom(current, [&](auto& in) { back->read(in); }));
    EXPECT_EQ(back->getName(), "Vance");
    EXPECT_EQ(back->getLevel(), 3);
    EXPECT_EQ(back->getExperience(), 7);
    EXPECT_EQ(back->getSalary(), 300);
    EXPECT_TRUE(back->isBribed());
    EXPECT_TRUE(back->isBlackmailed());
    EXPECT_EQ(back->getCoOptedTo(), 4);
    EXPECT_TRUE(back->hasTrait(Executive::LAWYER));
    EXPECT_EQ(back->getNumTraits(), 1);
    EXPECT_TRUE(back->isVisibleTo(2));
    EXPECT_FALSE(back->isVisibleTo(1));
    EXPECT_EQ(back->getInactiveFor(), -2);
    EXPECT_EQ(back->getHireDate(), 5);
    EXPECT_EQ(back->getID(), e->getID());
    ASSERT_EQ(back->getHistory()->getSize(), 1);
    EXPECT_EQ(bytesOf([&](auto& out) { back->write(out); }), current);

    // Before version 19981027 the record has no bribed flag: the same bytes without it.
    // Link flag, name (2 + 5), level, experience, salary, kidnapped, blackmailed.
    const size_t bribedAt = 1 + 2 + 5 + 12 + 2;
    ASSERT_EQ(current[bribedAt], 1);
    worldtest::Bytes older = current;
    older.erase(older.begin() + static_cast<std::ptrdiff_t>(bribedAt));
    Mgr::getSessionMgr()->putParameter("version", 19981024);
    auto old = std::make_shared<Executive>();
    ASSERT_TRUE(readFrom(older, [&](auto& in) { old->read(in); }));
    EXPECT_FALSE(old->isBribed());
    EXPECT_TRUE(old->isBlackmailed());
    EXPECT_EQ(old->getCoOptedTo(), 4);
    EXPECT_EQ(old->getHireDate(), 5);
    EXPECT_EQ(old->getHistory()->getSize(), 1);

    // Truncated or malformed records fail the read instead of passing as whole.
    Mgr::getSessionMgr()->putParameter("version", vrk::ge::SessionMgr::VERSION);
    for (size_t cut : {size_t{3}, bribedAt + 2, current.size() - 1}) {
        worldtest::Bytes part(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(cut));
        auto partial = std::make_shared<Executive>();
        EXPECT_FALSE(readFrom(part, [&](auto& in) { partial->read(in); })) << "cut at " << cut;
    }
    // A negative résumé count (the last field of a record without history) is refused.
    auto plain = make(1, 0);
    worldtest::Bytes negative = bytesOf([&](auto& out) { plain->write(out); });
    for (size_t i = 1; i <= 4; ++i) negative[negative.size() - i] = 0xff;
    auto bad = std::make_shared<Executive>();
    EXPECT_FALSE(readFrom(negative, [&](auto& in) { bad->read(in); }));
}

TEST_F(ExecutiveTest, GenerationWithoutAFreePortraitGivesNone) {
    for (int32_t t = 0; t < Executive::NUM_TYPES; ++t)
        for (int32_t p = 0; p < Executive::NUM_PHOTOS; ++p) Executive::setPhotoTaken(t, p);
    EXPECT_EQ(Executive::numExecsAvailable(), 0);
    EXPECT_EQ(Executive::generateExec(false), nullptr);
    EXPECT_EQ(Executive::generateExec(true), nullptr);
    EXPECT_TRUE(Executive::generateStarterSet().empty());
    EXPECT_EQ(registeredExecutives(), 0);

    // Only GREEDY portraits free: prospects only.
    Executive::initPhotos();
    for (int32_t t = 0; t < Executive::GREEDY; ++t)
        for (int32_t p = 0; p < Executive::NUM_PHOTOS; ++p) Executive::setPhotoTaken(t, p);
    EXPECT_EQ(Executive::numExecsAvailable(), 6);
    EXPECT_EQ(Executive::generateExec(false), nullptr);
    auto greedy = Executive::generateExec(true);
    ASSERT_NE(greedy, nullptr);
    EXPECT_EQ(greedy->getType(), Executive::GREEDY);
    EXPECT_TRUE(greedy->hasTrait(Executive::GREEDY));
    EXPECT_EQ(greedy->getLevel(), 1);
    EXPECT_EQ(greedy->getSalary(), 100);
    EXPECT_EQ(Executive::numExecsAvailable(), 5);
    EXPECT_EQ(registry().getObject(greedy->getID()), greedy.get());
}

TEST_F(ExecutiveTest, StarterSetsLeakNoPortraits) {
    Mgr::getSessionMgr()->putParameter("ceo_level", 4);
    for (int32_t round = 0; round < 60; ++round) {
        const std::vector<std::shared_ptr<Executive>> set = Executive::generateStarterSet();
        ASSERT_EQ(set.size(), 3u);
        std::set<int32_t> mainTraits;
        for (const auto& c : set) {
            mainTraits.insert(c->getType());
            EXPECT_EQ(c->getLevel(), 4);
            EXPECT_EQ(c->getSalary(), 400);
            EXPECT_EQ(c->getExperience(), 0);
            EXPECT_EQ(c->getTraits().size(), 2u);
            EXPECT_TRUE(c->isVisibleTo(5));
        }
        EXPECT_EQ(mainTraits.size(), 3u);
        // Only the three candidates hold portraits and registry entries.
        EXPECT_EQ(Executive::numExecsAvailable(), 96 - 3);
        EXPECT_EQ(registeredExecutives(), 3);
        for (const auto& c : set) Executive::removeExec(c.get());
        EXPECT_EQ(Executive::numExecsAvailable(), 96);
    }
}

TEST_F(ExecutiveTest, ANewGameAndALoadRenewThePortraitTable) {
    std::vector<std::shared_ptr<Executive>> kept;
    for (int32_t i = 0; i < 5; ++i) kept.push_back(Executive::generateExec(false));
    EXPECT_EQ(Executive::numExecsAvailable(), 91);

    // A new game empties the registry: the portraits are free again, although the
    // executives themselves live on in this test.
    registry().reset();
    EXPECT_EQ(Executive::numExecsAvailable(), 96);

    // A load takes the saved executives' portraits, and frees those of the world it
    // replaces.
    auto a = Executive::generateExec(false);
    auto b = Executive::generateExec(false);
    const worldtest::Bytes saved = bytesOf([&](auto& out) { registry().write(out); });
    registry().reset();
    auto c = Executive::generateExec(false);
    EXPECT_EQ(Executive::numExecsAvailable(), 95);
    ASSERT_TRUE(readFrom(saved, [&](auto& in) { registry().read(in); }));
    EXPECT_EQ(Executive::numExecsAvailable(), 94);
    auto* loadedA = dynamic_cast<Executive*>(registry().getObject(a->getID()));
    ASSERT_NE(loadedA, nullptr);
    EXPECT_NE(loadedA, a.get());
    Executive::removeExec(loadedA);
    EXPECT_EQ(Executive::numExecsAvailable(), 95);

    // Another portrait of the same type: the old one is freed, the new one taken.
    auto* loadedB = dynamic_cast<Executive*>(registry().getObject(b->getID()));
    ASSERT_NE(loadedB, nullptr);
    loadedB->setPhotoIdx((loadedB->getPhotoIdx() + 1) % Executive::NUM_PHOTOS);
    EXPECT_EQ(Executive::numExecsAvailable(), 95);
    Executive::setPhotoTaken(loadedB->getType(), (loadedB->getPhotoIdx() + 1) % Executive::NUM_PHOTOS);
    EXPECT_EQ(Executive::numExecsAvailable(), 94);
}

TEST_F(ExecutiveTest, OrdersOfAnExecutiveWhoCannotAct) {
    auto idle = make(2, 0);
    auto kidnapped = make(2, 0);
    kidnapped->setKidnapped(true);
    for (const auto& e : {idle, kidnapped}) {
        EXPECT_EQ(e->getOrderCategories(), std::vector<bool>(OrderConstants::NUM_CATEGORIES, false));
        for (int32_t c = 0; c < OrderConstants::NUM_CATEGORIES; ++c) {
            const auto orders = e->getOrders(c);
            ASSERT_TRUE(orders.has_value());
            EXPECT_EQ(*orders, std::vector<bool>(vrk::ge::OrderCosts::getNumOrders(c), false));
        }
        EXPECT_FALSE(e->getOrders(9).has_value());
        EXPECT_EQ(e->getAllOrders(), std::vector<bool>(OrderConstants::NUM_ORDERS, false));
    }

    // Orders per round: none without a company; an inactive count goes down only while
    // free.
    idle->setInactiveFor(1);
    idle->resetNumOrders();
    EXPECT_EQ(idle->getNumOrders(), 0);
    EXPECT_EQ(idle->getInactiveFor(), 0);
    kidnapped->setInactiveFor(3);
    kidnapped->resetNumOrders();
    EXPECT_EQ(kidnapped->getInactiveFor(), 3);
}

TEST_F(ExecutiveTest, OrdersAvailableToAPlacedExecutive) {
    using OC = OrderConstants;
    using vrk::ge::Company;
    auto company = std::make_shared<StubCompany>();
    auto corp = std::make_shared<StubCorporation>();
    auto e = make(2, 0);
    e->setCompany(company.get());
    e->setCorp(corp.get());
    auto bits = [](const std::vector<bool>& v) {
        std::string s;
        for (bool b : v) s += b ? '1' : '0';
        return s;
    };
    auto orders = [&](int32_t category) { return bits(*e->getOrders(category)); };

    // Categories: corporate always; a department type opens its own; administration also
    // at the headquarters, legal also with a suit ready to file.
    company->depts[Company::MARKETING] = 1;
    company->depts[Company::SECURITY] = 1;
    EXPECT_EQ(bits(e->getOrderCategories()), "110000010");
    company->hq = true;
    corp->readySuit = true;
    EXPECT_EQ(bits(e->getOrderCategories()), "110100110");

    // Building a product needs an idea, not money.
    corp->cash = 100000;
    EXPECT_EQ(orders(OC::CORPORATE), "011111111111");
    corp->cash = 0;
    corp->ideas = 1;
    EXPECT_EQ(orders(OC::CORPORATE), "100000000010");

    // Administration: moving needs an empty place, swapping a second executive.
    company->depts[Company::ADMIN] = 1;
    EXPECT_EQ(orders(OC::ADMIN), "00100");
    corp->execs = 2;
    corp->emptyAdmin = true;
    EXPECT_EQ(orders(OC::ADMIN), "10110");

    // Human resources: finding a prospect needs a free portrait, stealing an empty place;
    // hiring also needs a prospect in sight, and there is none.
    company->depts[Company::HR] = 1;
    corp->cash = 1000;
    EXPECT_EQ(orders(OC::HR), "1011");
    for (int32_t t = 0; t < Executive::NUM_TYPES; ++t)
        for (int32_t p = 0; p < Executive::NUM_PHOTOS; ++p) Executive::setPhotoTaken(t, p);
    corp->emptyAdmin = false;
    EXPECT_EQ(orders(OC::HR), "0001");

    // Legal: suing needs a suit ready, defending a suit against the corporation.
    company->depts[Company::LEGAL] = 1;
    corp->readySuit = false;
    EXPECT_EQ(orders(OC::LEGAL), "100111110");
    corp->readySuit = true;
    corp->sued = true;
    EXPECT_EQ(orders(OC::LEGAL), "111111110");

    // A purge needs a second security department in the corporation, and its price.
    corp->cash = 10000;
    corp->security = 1;
    EXPECT_EQ(orders(OC::CRIMINAL)[3], '0');
    corp->security = 2;
    EXPECT_EQ(orders(OC::CRIMINAL)[3], '1');
    corp->cash = 9999;
    EXPECT_EQ(orders(OC::CRIMINAL)[3], '0');

    // Hacking is paid in the network's computer points, not in money.
    company->depts[Company::COMPUTER_CORE] = 1;
    corp->cash = 100000;
    company->cps = 100;
    const std::vector<bool> all = e->getAllOrders();
    ASSERT_EQ(all.size(), static_cast<size_t>(OC::NUM_ORDERS));
    EXPECT_TRUE(all[OC::FIREWALL]);
    EXPECT_FALSE(all[OC::VIRUS_SCAN]);
    company->cps = 0;
    EXPECT_FALSE(e->getAllOrders()[OC::FIREWALL]);

    // Two orders at the headquarters, one elsewhere.
    e->resetNumOrders();
    EXPECT_EQ(e->getNumOrders(), 2);
    company->hq = false;
    e->resetNumOrders();
    EXPECT_EQ(e->getNumOrders(), 1);
    e->useOrder();
    EXPECT_EQ(e->getNumOrders(), 0);

    // Kidnapped, it can do nothing; the arrays keep their lengths.
    e->setKidnapped(true);
    EXPECT_EQ(bits(e->getOrderCategories()), "000000000");
    EXPECT_EQ(orders(OC::CRIMINAL), std::string(17, '0'));
}

}  // namespace
