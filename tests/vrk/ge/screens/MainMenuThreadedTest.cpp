#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "support/Eventually.h"
#include "support/MadeWidget.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/VCMainScreen.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZState;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::VCMainScreen;

QLZState& state() { return dynamic_cast<QLZState&>(*Mgr::getGameState()); }

// The screen that the menu opens: it notes, when shown, whether the previous game was gone.
class Target : public VContainer {
public:
    int32_t companyId = -1;
    bool companyRegistered = true;
    bool skinTaken = true;
    int shown = 0;

    void doVisibleSetup() override {
        ++shown;
        companyRegistered = Mgr::getGameObjMgr()->getObject(companyId) != nullptr;
        skinTaken = state().isSkinTaken(2);
    }
};

class MainMenuThreadedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mgr::create();
        Mgr::init();
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        Mgr::getPhaseMgr()->createGame();
        ASSERT_TRUE(Mgr::getPlayerMgr()->addPlayer(true, "Ann", 0));
        companyId = state().createCompany(0);
        ASSERT_NE(companyId, -1);
        company = Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Company>(companyId);

        root = test::made<vrk::ge::screens::ContainerZero>("CONTAINER 0", 0, 0, 800, 600);
        menu = test::made<VCMainScreen>("MAIN", 0, 0, 800, 600);
        menu->add(test::made<VComponent>("OPTIONS", 100, 100, 80, 20));
        target = test::made<Target>("OPTIONS", 0, 0, 800, 600);
        target->companyId = companyId;
        target->setAttribute(VComponent::VISIBLE, false);
        auto game = test::made<VContainer>("GAME", 0, 0, 800, 600);
        game->setAttribute(VComponent::VISIBLE, false);
        game->add(test::made<vrk::ge::gui::CompanyLayer>("COMPANY LAYER", 40, 30, 720, 420));
        auto dialogs = test::made<vrk::ge::gui::DialogMgr>("DIALOG MGR", 0, 0, 800, 600);
        for (const std::shared_ptr<VComponent>& c : std::initializer_list<std::shared_ptr<VComponent>>{
                 menu, target, game, test::made<vrk::ge::gui::VTextComponent>("TIMER", 732, 4, 62, 24), dialogs})
            root->add(c);
        root->calculateCoordinates(true);
        Mgr::getUIMgr()->setRootContainer(root);
        for (const auto& [id, c] : {std::pair<const char*, std::shared_ptr<VComponent>>{"OPTIONS", target},
                                    {"DIALOG MGR", dialogs}})
            Mgr::getResourceMgr()->addResource(id, c);
    }
    void TearDown() override {
        menu.reset();
        target.reset();
        root.reset();
        Mgr::destroy();
    }

    int32_t companyId = -1;
    vrk::ge::Company* company = nullptr;
    std::shared_ptr<vrk::ge::screens::ContainerZero> root;
    std::shared_ptr<VCMainScreen> menu;
    std::shared_ptr<Target> target;
};

// The clock thread runs a game (it keeps its company registered and its colour taken) while
// the display thread draws; the player picks OPTIONS on the input thread again and again.
// Each time the reset runs on the clock thread between the game's passes, so the screen
// shown finds the previous game gone, and the menu hidden.
TEST_F(MainMenuThreadedTest, TheResetRunsOnTheClockWhileAGameRunsThere) {
    auto* db = Mgr::getUIMgr();
    std::atomic<bool> stop{false};
    // The start-up's clock thread may have run a pass at the wall clock's time before it
    // stopped, and the menu's selection is due from the clock's last pass: the fake time
    // starts no earlier, or a selection made before this thread's first pass is never due.
    const int64_t start = std::max<int64_t>(1000, Mgr::getClockMgr()->getCurrentTimeMsec());
    std::thread clock([&, start] {
        int64_t now = start;
        while (!stop.load()) {
            Mgr::getClockMgr()->runPass(now += 50);
            // The game's own work on the clock thread.
            if (!Mgr::getGameObjMgr()->getObject(companyId)) Mgr::getGameObjMgr()->addObject(company, companyId);
            state().setSkinTaken(2, "Bob");
            (void)state().isSkinTaken(0);
        }
    });
    std::thread display([&] {
        test::RecordingVRK2D g;
        g.setRecording(false);
        while (!stop.load()) {
            std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
            g.clip(0, 0, 800, 600);
            root->draw(g, 0, 0, 0, -1);
        }
    });
    // Both threads end with the test, also when an assertion leaves it early.
    struct Joined {
        std::atomic<bool>& stop;
        std::thread& a;
        std::thread& b;
        ~Joined() {
            stop.store(true);
            a.join();
            b.join();
        }
    } joined{stop, clock, display};

    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        {
            std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
            VContainer::sendVisible(*target, nullptr, false);
            VContainer::sendVisible(*menu, nullptr, true);
            auto select = vrk::ge::event::UIEvent::create(menu->getComponent("OPTIONS").get(),
                                                          vrk::ge::event::UIEvent::COMPONENT_SELECT);
            menu->processEventFromChild(*select);
            select->destroy();
        }
        ASSERT_TRUE(test::eventually([&] { return !menu->isSelectionPending(); }, std::chrono::seconds(20)));
        std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
        EXPECT_EQ(target->shown, round + 1);
        EXPECT_FALSE(target->companyRegistered);
        EXPECT_FALSE(target->skinTaken);
        EXPECT_FALSE(menu->getAttribute(VComponent::VISIBLE));
        EXPECT_TRUE(target->getAttribute(VComponent::VISIBLE));
    }
}

}  // namespace
