#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"

namespace statetest {

// A new game of three seats (this machine's is 0) before its first round, in which the
// set-up phases are entered one by one, and the events that other machines make for it.
class SetUpFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        seatPlayers(3);
        // The scenario of the corporations that founded makes.
        vrk::ge::PlayerSetupInfo& setup = vrk::ge::QLZStateProbe::playerSetup(state());
        setup.mNumCompanies = FOUNDED_COMPANIES;
        setup.mNumDepts = 2 * FOUNDED_COMPANIES;
        setup.mCEOLevel = 3;
        session().putParameter("ceo_level", setup.mCEOLevel);
        iotest::LogCapture quiet;
        phases().createGame();
        phases().startGame();
    }
    void TearDown() override {
        mEvents.reset();
        StateFixture::TearDown();
    }

    static vrk::ge::PhaseMgr& phases() { return *vrk::ge::Mgr::getPhaseMgr(); }
    // What this machine's event manager delivers from now on (see EventLog).
    EventLog& events() {
        if (!mEvents) mEvents = std::make_unique<EventLog>();
        return *mEvents;
    }
    static bool run(const std::shared_ptr<vrk::ge::event::GameEvent>& e, bool execute = true) {
        return rules().testAndExecuteGameEvent(e, execute);
    }

    // The phase begins: every seat in play is still to act.
    static void enterPhase(int32_t phase) {
        vrk::ge::GamePhases& table = *phases().getGamePhases();
        table.setCurrentPhase(phase);
        table.setCurrentPlayer(vrk::ge::PhaseMgr::SIMULTANEOUS);
        platform::BooleanArray& complete = *table.getPlayerComplete();
        const int32_t inPlay = vrk::ge::Mgr::getPlayerMgr()->getNumPlayers();
        for (int32_t seat = 0; seat < complete.length(); ++seat) complete[seat] = seat >= inPlay;
    }

    // The companies of the scenario that SetUp gives these tests.
    static constexpr int32_t FOUNDED_COMPANIES = 2;

    // The seat's corporation as its set-up leaves it: n companies founded here, the
    // headquarters with its administration, a product department and the chief, the others
    // with a product and a marketing department.
    static std::shared_ptr<vrk::ge::Corporation> founded(int32_t seat, int32_t n) {
        using C = vrk::ge::CompanyConstants;
        vrk::ge::Corporation& c = corp(seat);
        c.setTicker("C" + std::to_string(seat));
        c.setName("Corp " + std::to_string(seat));
        c.setSkin(seat);
        std::vector<std::vector<int32_t>> depts;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NE(state().createCompany(seat), -1);
            depts.push_back(i == 0 ? std::vector<int32_t>{C::ADMIN, C::PRODUCT} : std::vector<int32_t>{C::PRODUCT, C::MARKETING});
        }
        if (n > 0) furnish(c, depts);
        return std::static_pointer_cast<vrk::ge::Corporation>(c.shared_from_this());
    }

    // The bytes of the event that make builds on the machine of seat local (this world is
    // made afresh afterwards, so nothing made for it stays).
    Bytes madeOn(int32_t local, const std::function<std::shared_ptr<vrk::ge::event::GameEvent>()>& make) {
        seatPlayers(3, local);
        std::optional<Bytes> bytes;
        {
            iotest::LogCapture quiet;
            bytes = make()->serialize();
        }
        EXPECT_TRUE(bytes);
        TearDown();
        SetUp();
        return bytes.value_or(Bytes());
    }
    // The event of the bytes as the peer in the seat delivers it.
    static std::shared_ptr<vrk::ge::event::GameEvent> received(const Bytes& bytes, int32_t seat) {
        return vrk::ge::event::GameEvent::create(bytes, vrk::ge::event::VRKEvent::Origin{seat, false});
    }

private:
    std::unique_ptr<EventLog> mEvents;
};

}  // namespace statetest
