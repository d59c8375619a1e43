#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"

namespace boardtest {

using namespace vrk::ge;

// The registry's managers and a built board (all 207 squares active), with companies and
// corporations made the way the game makes them.
class BoardTest : public worldtest::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        market = std::make_shared<Market>();
        market->init();
    }

    // A registered company of the owner standing at (x, y) (its position set, its square
    // taken), whose products reach `radius` squares (-1: none; above 6 through an
    // advertising campaign) with effective quality q. A player's company belongs to that
    // player's corporation.
    Company* place(int32_t owner, int32_t x, int32_t y, int32_t radius, int32_t quality) {
        auto c = Company::generateCompany();
        c->setOwner(owner);
        c->setX(x);
        c->setY(y);
        const bool campaign = radius > CompanyConstants::MAX_DEPTS;
        for (int32_t i = 0; i < (campaign ? radius / 2 : radius); ++i) EXPECT_TRUE(c->addDept(CompanyConstants::PRODUCT));
        c->setAdCampaign(campaign);
        setQuality(c.get(), quality);
        EXPECT_TRUE(market->addCompany(x, y, c.get(), false)) << "(" << x << "," << y << ")";
        if (owner >= 0 && owner <= 5) corporation(owner)->gainOwnershipOf(c.get());
        companies.push_back(c);
        return c.get();
    }
    static void setQuality(Company* c, int32_t quality) { c->adjustEffectiveQuality(quality - c->getEffectiveQuality()); }
    // Builds marketing departments, then others until the company has `total`.
    static void addDepts(Company* c, int32_t marketing, int32_t total) {
        for (int32_t i = 0; i < marketing; ++i) EXPECT_TRUE(c->addDept(CompanyConstants::MARKETING));
        while (c->getNumDepts() < total) EXPECT_TRUE(c->addDept(CompanyConstants::HR));
    }

    // The player's corporation, made on first use.
    virtual Corporation* corporation(int32_t player) {
        auto& corp = corps[static_cast<size_t>(player)];
        if (!corp) {
            corp = std::make_shared<Corporation>();
            corp->init();
            corp->setIndex(player);
        }
        return corp.get();
    }

    // Every mark of the free-passage grid, column by column.
    std::string marks() const {
        std::string s;
        for (int32_t i = 0; i < 40; ++i)
            for (int32_t j = 0; j < 40; ++j) s += market->isPathFree(i, j) ? '.' : '#';
        return s;
    }

    std::shared_ptr<Market> market;
    std::vector<std::shared_ptr<Company>> companies;
    std::array<std::shared_ptr<Corporation>, 6> corps;
};

// The same on the running game's board: the game state made as at start-up (the clock
// stopped again at once, so that nothing but the test touches the world), with its board,
// its six corporations and its startups.
class GameBoardTest : public BoardTest {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        {
            iotest::LogCapture quiet;
            Mgr::init();
            Mgr::getClockMgr()->stop();
            Mgr::getClockMgr()->join();
        }
        state = dynamic_cast<QLZState*>(Mgr::getGameState());
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(Market::getGameMarket(), state->getMarket());
        market = std::static_pointer_cast<Market>(state->getMarket()->shared_from_this());
    }

    Corporation* corporation(int32_t player) override { return state->getCorp(player); }
    // A startup of the game state standing at (x, y).
    Company* startup(int32_t x, int32_t y, int32_t radius, int32_t quality) {
        Company* c = place(Tile::STARTUP, x, y, radius, quality);
        state->changeToStartup(c);
        return c;
    }

    QLZState* state = nullptr;
};

}  // namespace boardtest
