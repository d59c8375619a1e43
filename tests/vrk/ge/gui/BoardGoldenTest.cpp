// A small board drawn through the project's own rasteriser and compared with golden
// pictures. TARVEL_UPDATE_GOLDEN=1 in the environment rewrites the goldens under
// tests/vrk/ge/gui/golden/ (board_round_*.png); look at them before committing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BoardTestSupport.h"
#include "ImageTestSupport.h"
#include "support/Golden.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/NGraphicImage.h"

using namespace boardtest;
using vrk::ge::OrderConstants;
using vrk::ge::gui::NGraphicImage;

namespace {

// The test pictures, drawn here: flat diamonds for the squares, stepped boxes for the
// three building cels, short bars for the network lines (dark and lit cels), small
// squares for markers and icons, four-cel blocks for every animation picture.
class BoardGoldenTest : public BoardFixture {
protected:
    std::unique_ptr<vrk::ge::gui::VRKImage> makeImage(int32_t id) override {
        auto img = std::make_unique<NGraphicImage>();
        const auto hue = [id](int32_t k) {
            return platform::Color((id * 53 + k * 40) % 200 + 40, (id * 97 + k * 70) % 200 + 40, (id * 31 + k * 90) % 200 + 40);
        };
        if ((id >= 137 && id <= 145) || (id >= 147 && id <= 154)) {
            img->init(60, 44);
            img->setColor(hue(0));
            img->fillDiamond(0, 0, 60, 44);
        } else if (id == 136) {
            img->init(60, 44);
            img->setColor(250, 250, 250);
            img->fillRect(26, 18, 8, 8);
        } else if (id >= 128 && id <= 135) {
            img->init(120, 50);
            for (int32_t cel = 0; cel < 3; ++cel) {
                img->setColor(hue(cel));
                img->fillRect(cel * 40 + 8, 30 - cel * 10, 24, 20 + cel * 10);
            }
            img->setCelCount(3, 1);
        } else if (id >= 157 && id <= 164) {
            img->init(8, 8);
            for (int32_t cel = 0; cel < 2; ++cel) {
                img->setColor(cel ? platform::Color(255, 255, 0) : platform::Color(60, 60, 140));
                img->fillRect(cel * 4, 2, 4, 4);
            }
            img->setCelCount(2, 1);
        } else if (id == 126) {
            img->init(32 * 6, 6);
            for (int32_t cel = 0; cel < 32; ++cel) {
                img->setColor(hue(cel));
                img->fillRect(cel * 6, 0, 6, 6);
            }
            img->setCelCount(32, 1);
        } else if (id == 127) {
            img->init(4 * 6, 6);
            for (int32_t cel = 0; cel < 4; ++cel) {
                img->setColor(hue(cel + 5));
                img->fillRect(cel * 6 + 1, 1, 4, 4);
            }
            img->setCelCount(4, 1);
        } else if (id == 70 || id == 71) {
            img->init(6, 6);
            img->setColor(hue(0));
            img->fillDiamond(0, 0, 6, 6);
        } else {
            img->init(4 * 16, 16);
            for (int32_t cel = 0; cel < 4; ++cel) {
                img->setColor(hue(cel));
                img->fillRect(cel * 16 + cel * 2, 16 - 4 * (cel + 1), 16 - cel * 4, 4 * (cel + 1));
            }
            img->setCelCount(4, 1);
        }
        return img;
    }

    // Background, then squares and buildings in board order.
    platform::Picture frameImage() {
        NGraphicImage canvas;
        EXPECT_TRUE(canvas.init(240, 220));
        canvas.setColor(20, 24, 40);
        canvas.fillRect(0, 0, 240, 220);
        for (auto& t : tiles) t->drawBody(canvas);
        for (auto& b : buildings) b->drawBody(canvas);
        return guitest::nativePicture(canvas.getPtr());
    }
    // One frame pass at the frame's time.
    void frame() {
        for (auto& l : Mgr::getUIMgr()->getFrameListeners()) l->animUpdate(Mgr::getUIMgr(), nullptr, 0, 0, now);
        now += 50;
    }
    std::shared_ptr<HistoryObject> on(Company* c, int32_t orderId, int32_t status, int32_t layerOfRecord) {
        auto h = record(orderId, status, layerOfRecord);
        h->mDestCompID = static_cast<int16_t>(c->getID());
        return h;
    }

    int64_t now = 1000;
    vrk::ge::Executive chief;
};

}  // namespace

TEST_F(BoardGoldenTest, ARoundOfRecordsOnThreeCompanies) {
    state().setSkin(0, 0);
    state().setSkin(1, 1);
    state().setSkin(2, 2);
    // A 3 x 3 corner of the board: player 0's network runs from its headquarters at (7,3)
    // east to (8,4) and on south-east to (8,5); players 1 and 2 own squares of their own;
    // (6,5) is off the market.
    for (int32_t x = 6; x <= 8; ++x)
        for (int32_t y = 3; y <= 5; ++y) {
            const int32_t owner = x == 6 ? 1 : (y == 5 && x == 7) ? 2 : 0;
            tile(x, y, owner, -1, {}, !(x == 6 && y == 5));
        }
    board.getTile(7, 3)->getTile()->getConnection()->addConnection(3);
    board.getTile(8, 4)->getTile()->getConnection()->addConnection(7);
    board.getTile(8, 4)->getTile()->getConnection()->addConnection(4);
    board.getTile(8, 5)->getTile()->getConnection()->addConnection(8);
    for (auto [x, y] : {std::pair{7, 3}, std::pair{8, 4}, std::pair{8, 5}}) board.getTile(x, y)->getTile()->setNetworkOwner(0);
    board.getTile(7, 4)->getTile()->setPatent(true);
    board.getTile(8, 3)->setWillBePatented(true);
    board.getTile(6, 4)->setGlow(true);
    board.getTile(6, 4)->setTileHighlight(true);
    linkNeighbours();

    Company* hq = company(20, 0, 7, 3, {0, 1, 2, 3, 4});
    makeHQ(hq);
    hq->addExecutive(&chief);
    Company* rival = company(21, 1, 6, 4, {0, 1});
    rival->setLockdown(true);
    rival->setVisibleTo(0);
    Company* third = company(22, 2, 7, 5, {0, 1, 2});
    auto a = building(hq);
    auto b = building(rival);
    auto c = building(third);

    // The round: an order being entered on the headquarters, results on the other two, and
    // the headquarters' pulse.
    a->update(on(hq, OrderConstants::BUILD_PRODUCT, HistoryObject::PENDING, 0));
    b->update(on(rival, 10, HistoryObject::ACTIVE, 0));
    c->update(on(third, 26, HistoryObject::ACTIVE, 0));
    a->animate(now);
    frame();
    EXPECT_TRUE(test::matchesGolden(frameImage(), "vrk/ge/gui/golden/board_round_1.png"));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(test::matchesGolden(frameImage(), "vrk/ge/gui/golden/board_round_2.png"));

    // The security layer shows the rival's lockdown under its building's stencil; the
    // corporate animations keep time unseen.
    layer->setValue(2);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(test::matchesGolden(frameImage(), "vrk/ge/gui/golden/board_round_3.png"));
}
