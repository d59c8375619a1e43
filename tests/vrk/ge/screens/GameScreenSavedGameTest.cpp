// The game screen's share of a saved game: written and read back byte for byte, refused
// whole when cut or out of range, and the screen rebuilt around what was read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/HireProspectScreen.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/util/VRKPoint.h"

using namespace screenstest;
using Bytes = std::vector<uint8_t>;

namespace {

class GameShare : public GameScreen {
protected:
    Bytes save(bool* ok = nullptr) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        const bool saved = game->saveGameState(out);
        if (ok) *ok = saved;
        return sink.toByteArray();
    }
    bool load(const Bytes& bytes) {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        return game->loadGameState(in);
    }
    std::shared_ptr<vrk::ge::gui::CompanyLayer> layer() {
        return std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    }
    std::shared_ptr<vrk::ge::gui::Board> board() {
        return std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    }
    // A round in progress: two buildings, one marked for the order being composed, a
    // planned company, a used executive, headlines on the ticker and pending, and a patent
    // order in the order set.
    void playSome() {
        Executive* e = hire(0, 3, true);
        auto& s = state();
        auto* mine = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(0));
        ASSERT_TRUE(s.placeCompany(0, 9, 8, mine));
        companies.insert(companies.begin(), mine);
        auto* rival = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(1));
        ASSERT_TRUE(s.placeCompany(1, 12, 10, rival));
        show();
        board()->initTiles();
        auto own = layer()->addCompany(companies[0]);
        ASSERT_NE(layer()->addCompany(rival), nullptr);
        VCGame::addUndoBuilding(own);
        VCGame::addNewCompanyLocation(4, 5);
        VCGame::addUsedExec(e->getID());
        game->addHeadline(std::make_shared<Headline>(Headline::EXEC_HIRED));
        game->sortAndFilterHeadlines();
        game->addHeadline(std::make_shared<Headline>(Headline::BANKRUPTCY));
        auto tiles = std::make_shared<platform::Vector>();
        tiles->add(platform::Value(std::make_shared<vrk::ge::util::VRKPoint>(9, 8)));
        ASSERT_TRUE(game->getOrderSet()->addOrder(
            vrk::ge::OrderMaker::establishPatent(e->getID(), companies[0]->getID(), -1, tiles)));
        game->setCurrentMFD("MFD BUILD INFO");  // a load reopens it whatever was shown
    }
};

}  // namespace

// Written, read and written again: the same bytes; the patent mark of the loaded order is
// back on the rebuilt board, and the ticker holds what was saved.
TEST_F(GameShare, RoundTripIsByteIdentical) {
    playSome();
    bool ok = false;
    const Bytes first = save(&ok);
    ASSERT_TRUE(ok);
    board()->resetTiles();
    ASSERT_TRUE(load(first));
    EXPECT_EQ(save(), first);
    EXPECT_TRUE(board()->getTile(9, 8)->willBePatented());
    ASSERT_EQ(VCGame::mUndoBuildings.size(), 1u);
    EXPECT_EQ(VCGame::mUndoBuildings[0]->getCompany(), companies[0]);
    EXPECT_EQ(game->getHeadlines()->size(), 1u);
    EXPECT_EQ(game->getHeadlineVector().size(), 1u);
    EXPECT_TRUE(VCGame::mAllowLoadSave);
    EXPECT_TRUE(visible("MFD BUILD INFO"));
}

// A record cut at any offset is refused and the screen stays as it was: the next save
// writes the same bytes.
TEST_F(GameShare, CutRecordsAreRefusedWhole) {
    playSome();
    const Bytes whole = save();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_FALSE(load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
    }
    EXPECT_EQ(save(), whole);
}

// Counts and values beyond their caps are refused; an undo ID naming no building is
// skipped; with no ticker built yet no headlines are written.
TEST_F(GameShare, CapsAndMissingBuildings) {
    show();
    ASSERT_FALSE(game->getHeadlines().has_value());
    const Bytes empty = save();
    // The empty layer (0 buildings), count 0, 0 sites, 0 executives, 0 undo, 0 + 0
    // headlines, "null", then the empty order set.
    const Bytes head = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(empty.size(), head.size() + 6);
    EXPECT_EQ(Bytes(empty.begin(), empty.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    const Bytes tail(empty.begin() + static_cast<std::ptrdiff_t>(head.size()), empty.end());
    ASSERT_TRUE(load(empty));
    const Bytes reference = save();  // the building panel now shows

    const auto with = [&](std::vector<uint8_t> front, const Bytes& rest) {
        front.insert(front.end(), rest.begin(), rest.end());
        return front;
    };
    const Bytes nullPanel(tail.begin(), tail.begin() + 6);  // "null" as written
    const Bytes orderSet(tail.begin() + 6, tail.end());
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Bytes noHeadlines = {0, 0, 0, 0, 0, 0, 0, 0};
    const auto afterUndo = with(with(noHeadlines, nullPanel), orderSet);
    // One headline out of range, as the record writes it (its count first).
    const auto oneHeadline = [](int32_t kind, int32_t corp) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        out.writeInt(1);
        Headline hl(kind);
        hl.mSrcCorpIdx = corp;
        hl.write(out);
        return sink.toByteArray();
    };
    const Bytes badKind = oneHeadline(42, 0);
    const Bytes badCorp = oneHeadline(Headline::EXEC_HIRED, 11);
    const Case refused[] = {
        {"11 planned sites", with({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11}, Bytes(88, 0))},
        {"count beyond the bytes", with({0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0}, afterUndo)},
        {"an undo ID without buildings", with({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 'X'}, afterUndo)},
        {"headline kind 42", with(with({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, badKind), with({0, 0, 0, 0}, with(nullPanel, orderSet)))},
        {"corporation 11", with(with({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, badCorp), with({0, 0, 0, 0}, with(nullPanel, orderSet)))},
    };
    for (const Case& c : refused) EXPECT_FALSE(load(c.bytes)) << c.what;
    EXPECT_EQ(save(), reference) << "nothing of the refused records stays";

    // With a building loaded, an undo ID naming another adds nothing.
    auto* mine = Mgr::getGameObjMgr()->getObjectAs<Company>(state().createCompany(0));
    ASSERT_TRUE(state().placeCompany(0, 9, 8, mine));
    layer()->addCompany(mine);
    const Bytes one = save();
    const Bytes layerBytes(one.begin(), one.end() - static_cast<std::ptrdiff_t>(reference.size() - 4));
    ASSERT_TRUE(load(with(with(layerBytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 'X'}), afterUndo)));
    EXPECT_TRUE(VCGame::mUndoBuildings.empty());
}

// A save between rounds leaves the screen on the corporate layer.
TEST_F(GameShare, SaveBetweenRoundsShowsTheCorporateLayer) {
    show();
    game->switchLayer(vrk::ge::gui::GameScreenLink::LAYER_BETWEEN);
    save();
    EXPECT_EQ(game->getLayer(), vrk::ge::gui::GameScreenLink::LAYER_CORP);
}

// An order being composed when a game is loaded is dropped: the order editor closes without
// an order and without its builder.
TEST_F(GameShare, ALoadClosesTheOrderEditor) {
    playSome();
    const Bytes bytes = save();
    auto editor = std::dynamic_pointer_cast<vrk::ge::screens::SingleOrder>(game->boundChild("SINGLE ORDER"));
    ASSERT_NE(editor, nullptr);
    game->setSelectedBuilding(layer()->getBuilding(companies[0]));
    game->setExecMakingOrder(companies[0]->getExecutive());
    game->setCurrentOrder(vrk::ge::OrderConstants::DOWNSIZE_DEPT);
    VContainer::sendVisible(*editor, nullptr, true);
    ASSERT_NE(editor->getBuilder(), nullptr);
    ASSERT_TRUE(load(bytes));
    EXPECT_FALSE(editor->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(editor->getBuilder(), nullptr);
    EXPECT_EQ(game->getOrderSet()->getNumOrders(), 1) << "the saved order set, nothing added";
}

// A load lists the prospects of the loaded game in the hiring dialog.
TEST_F(GameShare, ALoadListsTheProspectsForHire) {
    playSome();
    auto hiring = std::dynamic_pointer_cast<vrk::ge::screens::HireProspectScreen>(inTree(*game, "HIRE PROSPECT"));
    ASSERT_NE(hiring, nullptr);
    execs.push_back(std::make_shared<Executive>());
    Mgr::getGameObjMgr()->addObject(execs.back().get());
    state().addExecToPool(execs.back().get());
    execs.back()->setVisibleTo(0);
    const Bytes bytes = save();
    EXPECT_EQ(hiring->getNumExecs(), 0);
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(hiring->getNumExecs(), 1);
    EXPECT_TRUE(hiring->hasProspectToChoose());
}
