// The history and quality dialogs, opened from the bottom bar's HISTORY as the player opens
// them: a company's history without the records the local player may not see, an
// executive's résumé with every record, a square's companies best first, CLOSE, and the
// scroll bar only when the lines overflow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "support/DialogRails.h"
#include "support/NameFit.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/HistoryComponent.h"
#include "vrk/ge/screens/HistoryDialog.h"
#include "vrk/ge/screens/QualityComponent.h"
#include "vrk/ge/screens/QualityDialog.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::HistoryObject;
using vrk::ge::OrderConstants;
using vrk::ge::QLZPhases;
using vrk::ge::gui::VScrollableContainer;
using vrk::ge::screens::HistoryComponent;
using vrk::ge::screens::HistoryDialog;
using vrk::ge::screens::QualityComponent;
using vrk::ge::screens::QualityDialog;

namespace {

class HistoryDialogs : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        history = std::dynamic_pointer_cast<HistoryDialog>(h.widget("HISTORY DIALOG"));
        quality = std::dynamic_pointer_cast<QualityDialog>(h.widget("QUALITY DIALOG"));
        ASSERT_TRUE(history && quality);
        own = hire(0, 2, true);
        rival = hire(1, 1, true);
        companies[0]->setVisibleTo(0);
        for (auto& e : execs) e->createName();
        show();
        Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
        layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    }
    // A record of an order of the seat in the round, against the company.
    std::shared_ptr<HistoryObject> record(int32_t orderId, int32_t seat, Company* target, int32_t round,
                                          int32_t success = 0) {
        auto r = std::make_shared<HistoryObject>();
        r->init(orderId, own->getID(), target->getID(), true, true, success);
        r->mSrcPlayer = static_cast<int8_t>(seat);
        r->mRound = static_cast<int16_t>(round);
        return r;
    }
    void pick(Company* c, const std::string& panel) {
        auto building = layer->addCompany(c);
        game->setSelectedBuilding(building);
        game->setCompanyAndExec(building, false);
        game->setCurrentMFD(panel);
    }
    std::shared_ptr<VScrollableContainer> list(const std::shared_ptr<VContainer>& dialog) {
        return std::dynamic_pointer_cast<VScrollableContainer>(dialog->getComponent(*dialog->getID() + ":LIST"));
    }
    std::vector<std::shared_ptr<VComponent>> rows(const std::shared_ptr<VContainer>& dialog) {
        return list(dialog)->getInternalContainer()->getComponents();
    }
    bool sliderShown(const std::shared_ptr<VContainer>& dialog) {
        return list(dialog)->getSlider1()->getAttribute(VComponent::VISIBLE);
    }
    bool shown(const std::shared_ptr<VContainer>& dialog) { return dialog->getAttribute(VComponent::VISIBLE); }
    void openHistory() {
        ASSERT_TRUE(h.click("HISTORY"));
        h.frame();
    }
    void close(const std::shared_ptr<VContainer>& dialog) {
        ASSERT_TRUE(h.click(*dialog->getID() + ":CLOSE"));
        h.frame();
        EXPECT_FALSE(shown(dialog));
    }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or(""); }
    // The quality list of the square (10, 8), opened from the tile panel by a click on the
    // square, where the products of a red company of quality 30 and a blue one of 80 (placed,
    // in that order) reach.
    void openQualityOfASquare(std::vector<Company*>& placed) {
        auto& s = state();
        s.getCorp(0)->setName("Redline Systems");
        s.getCorp(1)->setName("Bluewater Data");
        for (auto [seat, x, quality] : {std::tuple{0, 9, 30}, std::tuple{1, 11, 80}}) {
            auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(seat));
            ASSERT_TRUE(s.placeCompany(seat, x, 8, c));
            ASSERT_TRUE(c->addDept(0));
            c->adjustEffectiveQuality(quality);
            placed.push_back(c);
        }
        s.getMarket()->calcOwners();
        auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
        board->initTiles();
        ASSERT_EQ(s.getMarket()->getCompanyList(10, 8), placed);
        ASSERT_TRUE(h.click("BT:10:8"));
        h.frame();
        ASSERT_NE(board->getTile(10, 8)->getOwner(), -1);
        openHistory();
        ASSERT_TRUE(shown(quality));
    }

    std::shared_ptr<HistoryDialog> history;
    std::shared_ptr<QualityDialog> quality;
    std::shared_ptr<vrk::ge::gui::CompanyLayer> layer;
    Executive* own = nullptr;
    Executive* rival = nullptr;
};

}  // namespace

// A company's history leaves out what the local player may not see (a rival's due
// diligence, a lawsuit's outcome) and numbers the lines without gaps; lines are a row high
// and leave room for the scroll bar, which a short history does not show. CLOSE hides it.
TEST_F(HistoryDialogs, CompanyHistoryShowsWhatTheLocalPlayerMaySee) {
    Company* c = companies[0];
    const std::vector<std::shared_ptr<HistoryObject>> records{
        record(OrderConstants::BUILD_PRODUCT, 0, c, 1), record(OrderConstants::DUE_DILIGENCE, 1, c, 1),
        record(OrderConstants::WIN_LAWSUIT, 0, c, 2), record(OrderConstants::DUE_DILIGENCE, 0, c, 2),
        record(OrderConstants::BUILD_LEGAL, 0, c, 3, -4)};
    for (const auto& r : records) c->getHistory()->addHistory(r);
    pick(c, "MFD BUILD INFO");
    openHistory();
    ASSERT_TRUE(shown(history));
    EXPECT_TRUE(history->isCompanyHistory());
    EXPECT_EQ(HistoryComponent::mHistoryType, HistoryObject::STRING_COMPANY);
    EXPECT_EQ(std::dynamic_pointer_cast<vrk::ge::gui::VStaticText>(history->getComponent("HISTORY DIALOG:TITLE"))
                  ->getText()
                  .value_or(""),
              text(vrk::ge::id::StringID::COMPANY_HISTORY));
    const auto lines = rows(history);
    const std::vector<std::shared_ptr<HistoryObject>> seen{records[0], records[3], records[4]};
    ASSERT_EQ(lines.size(), seen.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]->getID(), "HC" + std::to_string(i));
        EXPECT_EQ(lines[i]->getValue(), static_cast<int32_t>(i));
        EXPECT_EQ(lines[i]->getWidth(), list(history)->getWidth() - 15);
        EXPECT_EQ(lines[i]->getHeight(), 15);
        EXPECT_EQ(std::dynamic_pointer_cast<HistoryComponent>(lines[i])->getHistoryObject(), seen[i]);
    }
    EXPECT_FALSE(sliderShown(history));
    close(history);

    // A rival's company the local player cannot see into opens nothing.
    pick(companies[1], "MFD BUILD INFO");
    ASSERT_FALSE(enabled("HISTORY"));
    auto select = vrk::ge::event::UIEvent::create(child("HISTORY").get(), vrk::ge::event::UIEvent::COMPONENT_SELECT);
    game->processEventFromChild(*select);
    select->destroy();
    EXPECT_FALSE(shown(history));
}

// An executive's résumé lists every record, those a company's history would leave out too
// (a due diligence of another seat's), in his company's
// owner's skin; a long one shows the scroll bar in that skin. With nothing in it the dialog shows no
// line and no scroll bar.
TEST_F(HistoryDialogs, ExecutiveResumeListsEveryRecord) {
    Company* target = companies[1];
    for (int32_t i = 0; i < 30; ++i) {
        own->addHistory(i % 2 ? record(OrderConstants::DUE_DILIGENCE, 1, target, 1 + i, -1)
                              : record(OrderConstants::BUILD_PRODUCT, 0, target, 1 + i));
    }
    pick(companies[0], "MFD EXEC");
    openHistory();
    ASSERT_TRUE(shown(history));
    EXPECT_FALSE(history->isCompanyHistory());
    EXPECT_EQ(HistoryComponent::mHistoryType, HistoryObject::STRING_EXEC_RESUME);
    EXPECT_EQ(history->getSkinID(), state().getSkin(0));
    EXPECT_EQ(rows(history).size(), 30u);
    EXPECT_TRUE(sliderShown(history));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/executive_resume.png"));
    EXPECT_TRUE(test::insideTheRails(*history));
    close(history);

    companies[1]->setVisibleTo(0);
    pick(companies[1], "MFD EXEC");
    openHistory();
    ASSERT_TRUE(shown(history));
    EXPECT_TRUE(rows(history).empty());
    EXPECT_FALSE(sliderShown(history));
    close(history);
}

// The sort: best effective quality first, equal qualities in the order given, the vector
// given emptied; nothing and a single company stay as they are.
TEST_F(HistoryDialogs, QualitySort) {
    std::vector<Company*> four;
    for (int32_t q : {40, 70, 40, 90}) {
        hire(2, 1);
        companies.back()->adjustEffectiveQuality(q);
        four.push_back(companies.back());
    }
    const std::vector<Company*> given = four;
    quality->sortCompanies(four);
    EXPECT_TRUE(four.empty());
    EXPECT_EQ(quality->getCompanies(), (std::vector<Company*>{given[3], given[1], given[0], given[2]}));
    for (std::vector<Company*> few : {std::vector<Company*>{}, std::vector<Company*>{given[0]}}) {
        const auto copy = few;
        quality->sortCompanies(few);
        EXPECT_EQ(quality->getCompanies(), copy);
    }
}

// A square's quality list, opened from the tile panel by a click on the square: the
// companies whose products reach it, best first, each line in its owner's colour; a square
// that no product reaches shows no line and no scroll bar.
TEST_F(HistoryDialogs, QualityListOfASquare) {
    std::vector<Company*> placed;
    ASSERT_NO_FATAL_FAILURE(openQualityOfASquare(placed));
    const auto lines = rows(quality);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->getID(), "QC0");
    EXPECT_EQ(std::dynamic_pointer_cast<QualityComponent>(lines[0])->getCompany(), placed[1]);
    EXPECT_EQ(std::dynamic_pointer_cast<QualityComponent>(lines[1])->getCompany(), placed[0]);
    EXPECT_FALSE(sliderShown(quality));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/quality_dialog.png"));
    EXPECT_TRUE(test::insideTheRails(*quality));
    close(quality);
}

// Names of the widest letters stay in their columns of the quality list: the company's short
// of the corporation's, that short of the row's end. (The list alone is compared: the panels
// behind the dialog show the names too, and are not told of the change.)
TEST_F(HistoryDialogs, WidestNamesStayInTheirColumns) {
    std::vector<Company*> placed;
    ASSERT_NO_FATAL_FAILURE(openQualityOfASquare(placed));
    const auto box = list(quality);
    const platform::Picture plain = h.frameOf(*box);
    const std::string wide = test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::ARIAL_12), 32);
    std::vector<test::Box> columns;
    {
        auto lock = h.root()->lockTree();
        for (int32_t seat : {0, 1}) state().getCorp(seat)->setName(wide);
        for (Company* c : placed) c->setName(wide, 0);
        for (const auto& row : rows(quality)) {
            const int32_t x = row->getX() - box->getX(), y = row->getY() - box->getY();
            columns.push_back({x + 100, y, 80 - 4, row->getHeight()});
            columns.push_back({x + 180, y, row->getWidth() - 180, row->getHeight()});
        }
        quality->addUpdateRegion();
    }
    h.snapshot("widest_names");
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frameOf(*box), columns));
}

// A company's history with a few records of each outcome, in the owner's skin.
TEST_F(HistoryDialogs, Picture) {
    Company* c = companies[0];
    c->setName("Redline Labs", 0);
    int32_t round = 1;
    for (auto [order, success] : {std::pair{OrderConstants::BUILD_PRODUCT, 0}, std::pair{OrderConstants::BUILD_RnD, 3},
                                  std::pair{OrderConstants::BUILD_LEGAL, -1}, std::pair{OrderConstants::BUILD_ADMIN, -4}}) {
        c->getHistory()->addHistory(record(order, 0, c, round++, success));
    }
    pick(c, "MFD BUILD INFO");
    openHistory();
    ASSERT_TRUE(shown(history));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/history_dialog.png"));
    EXPECT_TRUE(test::insideTheRails(*history));
}
