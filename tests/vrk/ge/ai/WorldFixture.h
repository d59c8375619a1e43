#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/state/StateFixture.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/world/CorporationFixture.h"

namespace aitest {

// A company whose round figures a test sets where the round would compute them.
class FigureCompany : public vrk::ge::Company {
public:
    std::optional<int32_t> cashFlow;
    std::optional<int32_t> productQuality;
    int32_t getCashFlow() const override { return cashFlow.value_or(Company::getCashFlow()); }
    int32_t getProductQuality() const override { return productQuality.value_or(Company::getProductQuality()); }
};

// Dice that show their top face and remember the sides of every draw; lent to the game
// while the returned loan lives.
class TopFaceDice : public vrk::ge::util::Dice {
public:
    TopFaceDice() : Dice(1) {}
    int32_t roll(int32_t count, int32_t sides) override {
        for (int32_t i = 0; i < count; ++i) draws.push_back(sides);
        return count * sides;
    }
    std::unique_ptr<vrk::ge::GameMgr::DiceLoan> lend() {
        return std::make_unique<vrk::ge::GameMgr::DiceLoan>(*vrk::ge::Mgr::getGameMgr(), *this);
    }
    std::vector<int32_t> draws;
};

// The game's corporations, board and managers as at start-up, and companies that the
// computer player's reading of the world is tested on.
class WorldFixture : public worldtest::CorporationGameFixture {
protected:
    // A registered company of the corporation with departments of the given types and
    // product tiles, off the board; under the parent's node, or the headquarters and the
    // network root without one.
    FigureCompany* add(vrk::ge::Corporation& corp, std::initializer_list<int32_t> types,
                       vrk::ge::Company* parent = nullptr, int32_t productTiles = 0) {
        auto c = std::make_shared<FigureCompany>();
        c->init();
        for (int32_t t : types) EXPECT_TRUE(c->addDept(t)) << "type " << t;
        for (int32_t i = 0; i < productTiles; ++i) c->incrProductTiles();
        link(corp, *c, parent);
        return c.get();
    }
    // A company with six departments of the type.
    FigureCompany* full(vrk::ge::Corporation& corp, int32_t type, vrk::ge::Company* parent = nullptr) {
        return add(corp, {type, type, type, type, type, type}, parent);
    }
};

// A seat's corporation and a rival's, the seat's data and the top-face dice lent to the
// game, for the choosers that weigh rivals, money and draws.
class ChooserFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        mine = seat(0, "MINE");
        rival = seat(1, "RIVL");
        loan = dice.lend();
    }
    void TearDown() override {
        loan.reset();
        WorldFixture::TearDown();
    }
    // The corporation holds cash and can spend exactly amount.
    static void spendable(vrk::ge::Corporation& corp, int32_t amount, int32_t cash = 0) {
        corp.resetOutlay();
        corp.setCash(cash);
        corp.addToOutlay(corp.howMuchCanISpend() - amount);
        ASSERT_EQ(corp.howMuchCanISpend(), amount);
    }

    // A startup standing at (x, y), off the board's tiles (it may stand beyond them).
    vrk::ge::Company* startup(int32_t x, int32_t y, std::initializer_list<int32_t> types) {
        auto s = makeCompany(types);
        s->setOwner(vrk::ge::Corporation::STARTUP);
        s->setX(x);
        s->setY(y);
        state->changeToStartup(s.get());
        startups.push_back(s);
        return s.get();
    }

    vrk::ge::Corporation* mine = nullptr;
    vrk::ge::Corporation* rival = nullptr;
    std::vector<std::shared_ptr<vrk::ge::Company>> startups;
    vrk::ge::ai::QLZAIPData data;
    TopFaceDice dice;
    std::unique_ptr<vrk::ge::GameMgr::DiceLoan> loan;
};

}  // namespace aitest
