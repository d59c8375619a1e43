#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "TextTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRKSound.h"

using namespace boardtest;

namespace {

// A company whose cash flow is set by the test.
struct FlowCompany : Company {
    int32_t getCashFlow() const override { return flow; }
    int32_t flow = 0;
};

// The icons of a building drawn into the rectangle (100, 200, 60, 80): markers 12 x 10,
// event icons and case markers 8 x 8, numbers in the fixture font (6 pixels a digit).
class BuildingIconsTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The registry's position is the font id: ARIAL_10 is the seventh.
        for (int32_t id = 0; id <= 6; ++id)
            ASSERT_TRUE(Mgr::getFontMgr()->registerFont(std::make_unique<guitest::FixtureFont>(), "F" + std::to_string(id), id));
        for (int32_t id = 12; id <= 75; ++id)
            ASSERT_TRUE(Mgr::getSoundMgr()->registerSound("s" + std::to_string(id) + ".wav", "S" + std::to_string(id), id));
        state().setSkin(0, 0);
        state().setSkin(1, 1);
    }
    std::unique_ptr<vrk::ge::gui::VRKImage> makeImage(int32_t id) override {
        if (id == 126) return std::make_unique<NotingImage>(id, 12, 10);
        if (id == 127 || id == 70 || id == 71) return std::make_unique<NotingImage>(id, 8, 8);
        return BoardFixture::makeImage(id);
    }
    // The pictures, boxes and texts drawn, and the opacity left behind.
    static std::string icons(Company* c, Building* b, int32_t layer) {
        test::RecordingVRK2D g;
        g.setOpacity(100);
        g.clear();
        Building::drawBuildingIcons(g, c, b, layer, 100, 200, 60, 80);
        std::string out;
        for (const std::string& line : g.calls())
            if (line.rfind("img", 0) == 0 || line.rfind("fillRect", 0) == 0 || line.rfind("drawString", 0) == 0 ||
                line.rfind("setColor", 0) == 0)
                out += (out.empty() ? "" : " ") + line;
        if (g.getOpacityPercent() != 100) out += " opacity " + std::to_string(g.getOpacityPercent());
        return out;
    }
    static std::shared_ptr<HistoryObject> onLayer(int32_t layer) {
        // A lawsuit's research: a record that the building shows on its layer.
        return record(vrk::ge::OrderConstants::RESEARCH_LAWSUIT, HistoryObject::ACTIVE, layer);
    }
    static std::string white() { return "setColor(255,255,255)"; }
    static std::string black() { return "setColor(0,0,0)"; }

    vrk::ge::Executive chief;
};

}  // namespace

TEST_F(BuildingIconsTest, MarkersCaseAndEventIconsLaidOutOverTheBuilding) {
    Company* rival = company(20, 1, 9, 9, {0});
    rival->addExecutive(&chief);
    rival->setVisibleTo(0);
    auto b = building(rival);
    // Marker at (124, 253): cel 1 (no headquarters) + 4 x skin 1; the case marker with a
    // star at (124, 260).
    EXPECT_EQ(icons(rival, b.get(), 0), "img126/5@124,253 img71/0@124,260");

    // Three flags of four: three icons centred as a group from x 118, at y 253 + 10 - 3.
    for (int32_t l : {0, 2, 3}) b->update(onLayer(l));
    EXPECT_EQ(icons(rival, b.get(), 0), "img126/5@124,253 img71/0@124,260 img127/0@118,260 img127/2@126,260 img127/3@134,260");

    // Without an executive: no marker, the plain case marker; the local player's own
    // headquarters: marker cel 0 + 4 x skin 0 and no case marker.
    b->clearEventFlags();
    rival->removeExecutive();
    EXPECT_EQ(icons(rival, b.get(), 0), "img70/0@124,260");
    Company* mine = company(21, 0, 11, 9, {0});
    makeHQ(mine);
    mine->addExecutive(&chief);
    EXPECT_EQ(icons(mine, building(mine).get(), 0), "img126/0@124,253");
    EXPECT_EQ(icons(nullptr, b.get(), 0), "");
    EXPECT_EQ(icons(mine, nullptr, 0), "");
}

TEST_F(BuildingIconsTest, NumberBoxesByLayerOwnerAndLawsuit) {
    const std::string box = " fillRect(117,223,26,11) ";  // "1234": 24 wide, from x 118, baseline 232
    Company* mine = company(20, 0, 9, 9, {6, 8});
    mine->setLegalPts(1234);
    mine->setHackingPts(1234);
    auto mb = building(mine);
    EXPECT_EQ(icons(mine, mb.get(), 1), black() + box + white() + " drawString(1234,118,232)");
    EXPECT_EQ(icons(mine, mb.get(), 3), black() + box + white() + " drawString(1234,118,232)");
    EXPECT_EQ(icons(mine, mb.get(), 2), "");

    // A rival's legal points stay hidden even when it is visible; its hacking points show.
    Company* rival = company(21, 1, 11, 9, {6, 8});
    rival->setLegalPts(1234);
    rival->setHackingPts(1234);
    rival->setVisibleTo(0);
    auto rb = building(rival);
    EXPECT_EQ(icons(rival, rb.get(), 1), "img70/0@124,260");
    EXPECT_EQ(icons(rival, rb.get(), 3), "img70/0@124,260 " + black() + box + white() + " drawString(1234,118,232)");

    // The local player's lawsuit shows its research points inverted, also on a company it
    // cannot see into.
    Company* hidden = company(22, 1, 13, 9, {0});
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = hidden->getID();
    suit->mResearchPts = 1234;
    state().getCorp(0)->addLawsuit(suit);
    EXPECT_EQ(icons(hidden, building(hidden).get(), 1), white() + box + black() + " drawString(1234,118,232)");

    // A startup: no marker, case or event icons, but the boxes follow the same rules.
    Company* startup = company(23, 6, 15, 9, {8});
    startup->addExecutive(&chief);
    startup->setHackingPts(1234);
    startup->setVisibleTo(0);
    auto sb = building(startup);
    sb->update(onLayer(3));
    EXPECT_EQ(icons(startup, sb.get(), 3), black() + box + white() + " drawString(1234,118,232)");
}

TEST_F(BuildingIconsTest, AMovedDestinationDrawsAtHalfOpacityAndResetsIt) {
    Company* rival = company(20, 1, 9, 9, {0});
    rival->addExecutive(&chief);
    auto ghost = building(rival, Building::MOVED_DESTINATION);
    ghost->update(onLayer(1));
    EXPECT_EQ(icons(rival, ghost.get(), 0), "img126/5@124,253~50 img127/1@126,260~50");
}

TEST_F(BuildingIconsTest, CashFlowChoosesTheSkinsSound) {
    state().setSkin(1, 2);
    auto c = std::make_shared<FlowCompany>();
    c->setOwner(1);
    ASSERT_EQ(Mgr::getGameObjMgr()->addObject(c.get(), 40), 40);
    auto b = building(c.get());
    auto ghost = building(c.get(), Building::MOVED_DESTINATION);
    struct Case {
        int32_t flow, sound;
    };
    // Offsets from 12 + 8 x 2: excellent 2, well 0, poor 3, terrible 5.
    for (const Case& k : {Case{1001, 2}, Case{1000, 0}, Case{0, 0}, Case{-1, 3}, Case{-499, 3}, Case{-500, 5}}) {
        c->flow = k.flow;
        b->setCurrentSound();
        EXPECT_EQ(Building::getCurrentSound(), static_cast<vrk::ge::gui::Audible*>(Mgr::getSoundMgr()->getSound(28 + k.sound))) << k.flow;
    }
    // A moved destination leaves the sound as it was.
    c->flow = 5000;
    ghost->setCurrentSound();
    EXPECT_EQ(Building::getCurrentSound(), static_cast<vrk::ge::gui::Audible*>(Mgr::getSoundMgr()->getSound(28 + 5)));
}
