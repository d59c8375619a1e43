#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"

namespace statetest {

// A corporation whose figures the test sets: market share (tiles and percent), departments,
// companies and cash flow. Cash and stock price are the corporation's own.
class FigureCorp : public vrk::ge::Corporation {
public:
    using vrk::ge::Corporation::getNumDepts;
    int32_t getMarketShare() const override { return share; }
    int32_t getMarketSharePct() const override { return sharePct; }
    int32_t getNumDepts() const override { return depts; }
    int32_t getNumCompanies() const override { return companies; }
    bool getCashFlow() const override { return cashFlow; }
    void clearCompanies() override {
        companies = 0;
        vrk::ge::Corporation::clearCompanies();
    }

    int32_t share = 0, sharePct = 0, depts = 0, companies = 1;
    bool cashFlow = false;
};

// A seat's figures in a table of cases.
struct Figures {
    int32_t share = 0;
    int32_t cash = 0;
    int32_t depts = 0;
    bool cashFlow = false;
    int32_t companies = 1;
    int32_t sharePct = 0;
    int32_t hqLevel = 1;
    int32_t price = 20;
};

// Seats whose corporations carry the given figures, each with a real headquarters run by an
// executive of the figures' level; this machine is seat 0, every seat human.
class StandingsFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session().putParameter("scenario", vrk::ge::QLZState::TAKEDOWN);
        vrk::ge::QLZStateProbe::singlePlayer(state()) = false;
        vrk::ge::QLZStateProbe::campaign(state()) = false;
        vrk::ge::QLZStateProbe::instantWin(state()) = vrk::ge::QLZState::NONE;
        vrk::ge::QLZStateProbe::gameOverWin(state()) = vrk::ge::QLZState::LARGEST;
    }
    void TearDown() override {
        log.reset();
        StateFixture::TearDown();
    }

    void seat(const std::vector<Figures>& figures) {
        const auto n = static_cast<int32_t>(figures.size());
        seatPlayers(n);
        // The seats beyond those in play are empty, as a new game leaves them.
        vrk::ge::PlayerMgr& players = *vrk::ge::Mgr::getPlayerMgr();
        players.setNumPlayers(vrk::ge::QLZState::MAX_PLAYERS);
        for (int32_t empty = n; empty < vrk::ge::QLZState::MAX_PLAYERS; ++empty) leave(empty);
        players.setNumPlayers(n);
        for (size_t i = 0; i < figures.size(); ++i) {
            const Figures& f = figures[i];
            auto c = std::make_shared<FigureCorp>();
            c->init();
            c->setIndex(static_cast<int32_t>(i));
            c->share = f.share;
            c->sharePct = f.sharePct;
            c->depts = f.depts;
            c->companies = f.companies;
            c->cashFlow = f.cashFlow;
            c->setCash(f.cash);
            c->setStockPrice(f.price);
            vrk::ge::Company* hq = join(*c, {vrk::ge::CompanyConstants::PRODUCT});
            auto exec = makeExec(f.hqLevel);
            hq->addExecutive(exec.get());
            state().setCorp(static_cast<int32_t>(i), c);
            figureCorps.push_back(c);
        }
    }
    FigureCorp& figures(int32_t seat) const { return *figureCorps.at(static_cast<size_t>(seat)); }

    static vrk::ge::PhaseMgr& phases() { return *vrk::ge::Mgr::getPhaseMgr(); }
    static vrk::ge::Player& player(int32_t seat) { return *vrk::ge::Mgr::getPlayerMgr()->getPlayer(seat); }
    EventLog& events() {
        if (!log) log = std::make_unique<EventLog>();
        return *log;
    }

    // The GAME_OVER events that this machine's screens received: winner and final order.
    struct GameOver {
        int32_t winner;
        std::vector<int32_t> order;
    };
    std::vector<GameOver> gameOvers() {
        std::vector<GameOver> out;
        for (const auto& seen : events().local()) {
            if (seen.id != vrk::ge::event::GameEvent::GAME_OVER || seen.input) continue;
            const auto order = seen.payload.tryAs<platform::IntArray>();
            out.push_back({seen.payloadInt.value_or(-99), order ? order->data() : std::vector<int32_t>{}});
        }
        return out;
    }

    std::vector<std::shared_ptr<FigureCorp>> figureCorps;
    std::unique_ptr<EventLog> log;
};

}  // namespace statetest
