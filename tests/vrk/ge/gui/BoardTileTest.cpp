/*
 * Checks what a board square draws, how it passes a network pulse on and which help line it shows.
 * Squares are put into a state through their setters or their market tile, then drawn into a
 * recorder whose calls are compared as text such as "img137/0@x,y~50": picture, cel, position and,
 * below full opacity, the percentage. The pulse test instead steps the UI manager's frame
 * listeners and notes which squares are active after each frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/SessionMgr.h"

using namespace boardtest;

namespace {

class BoardTileTest : public BoardFixture {
protected:
    // The pictures and diamonds a square draws, in order.
    static std::string drawn(BoardTile& t) {
        test::RecordingVRK2D g;
        t.drawBody(g);
        std::string out;
        for (const std::string& line : g.calls())
            if (line.rfind("img", 0) == 0 || line.find("Diamond") != std::string::npos)
                out += (out.empty() ? "" : " ") + line;
        return out;
    }
    // Steps every square once per frame until no square pulses; the cells each frame
    // lights, as "x,y" lists per frame.
    std::vector<std::string> run(int32_t frames) {
        std::vector<std::string> out;
        for (int32_t f = 0; f < frames; ++f) {
            // The squares are read only after the listeners have stepped, so one that goes idle
            // during a frame is already missing from that frame's entry.
            for (auto& l : Mgr::getUIMgr()->getFrameListeners()) l->animUpdate(Mgr::getUIMgr(), nullptr, 0, 0, f);
            std::string lit;
            for (auto& [cell, t] : board.tiles)
                if (t->getSequence() != BoardTile::IDLE)
                    lit += (lit.empty() ? "" : " ") + std::to_string(cell.first) + "," + std::to_string(cell.second) +
                           (t->getSequence() == BoardTile::INCOMING ? "i" : "o");
            out.push_back(lit);
        }
        return out;
    }
};

}  // namespace

TEST_F(BoardTileTest, SquarePictureByModeSkinAndShine) {
    // The expected pictures fit 137 + skin: 142 for owner 1 with skin 5, and 139 for the local
    // player with skin 2 in the placement part. A square without an owner keeps 145.
    state().setSkin(0, 2);
    state().setSkin(1, 5);
    BoardTile* owned = tile(5, 5, 1, -1, {});
    BoardTile* empty = tile(6, 5, -1, -1, {});
    const std::string at = "@" + std::to_string(owned->getX()) + "," + std::to_string(owned->getY());
    EXPECT_EQ(drawn(*owned), "img142/0" + at + "");
    EXPECT_NE(drawn(*empty).find("img145/0"), std::string::npos);

    struct Case {
        const char* name;
        int32_t shine;
        const char* opacity;
    };
    // With a shared opacity of 75, shine -1 draws at 25 and shine 1 at full opacity, which leaves
    // no suffix. Another value such as 3 falls back to 75.
    BoardTile::mTileOpacity.store(75);
    for (const Case& k : {Case{"dim", -1, "~25"}, Case{"normal", 0, "~75"}, Case{"bright", 1, ""}, Case{"other", 3, "~75"}}) {
        owned->setShine(k.shine);
        EXPECT_EQ(drawn(*owned), "img142/0" + at + k.opacity) << k.name;
    }
    owned->setShine(0);

    Mgr::getSessionMgr()->putParameter("color_blind_tiles", true);
    // Only the picture number is compared, because the opacity of 75 still applies and would add a
    // suffix.
    EXPECT_EQ(drawn(*owned).substr(0, 6), "img152");
    EXPECT_EQ(drawn(*empty).substr(0, 6), "img145");
    Mgr::getSessionMgr()->putParameter("color_blind_tiles", false);

    // Placement: the local player's colour where allowed, else the empty picture.
    owned->setMode(BoardTile::MODE_PLACE_COMPANIES);
    EXPECT_EQ(drawn(*owned).substr(0, 6), "img145");
    owned->setCanPlace(true);
    EXPECT_EQ(drawn(*owned).substr(0, 6), "img139");
}

TEST_F(BoardTileTest, PatentsGlowAndHighlight) {
    BoardTile* t = tile(5, 5, -1, -1, {});
    const std::string at = "@" + std::to_string(t->getX()) + "," + std::to_string(t->getY());
    t->setWillBePatented(true);
    // A planned patent is the patent picture at half opacity. Once the market tile holds the
    // patent, the mark that is still set adds no second picture.
    EXPECT_EQ(drawn(*t), "img145/0" + at + " img136/0" + at + "~50");
    t->getTile()->setPatent(true);
    EXPECT_EQ(drawn(*t), "img145/0" + at + " img136/0" + at);

    EXPECT_FALSE(t->resetTileEffects());
    EXPECT_TRUE(t->setGlow(true));
    EXPECT_FALSE(t->setGlow(true));
    EXPECT_TRUE(t->setTileHighlight(true));
    // An inset of 3 on each side turns the 60 x 44 square into 54 x 38. The fill comes before the
    // outline, which it would otherwise cover.
    const std::string box = std::to_string(t->getX() + 3) + "," + std::to_string(t->getY() + 3) + ",54,38)";
    EXPECT_NE(drawn(*t).find("fillDiamond(" + box + " drawDiamond(" + box), std::string::npos);
    EXPECT_TRUE(t->resetTileEffects());
    EXPECT_FALSE(t->isGlowing());
    EXPECT_FALSE(t->getAttribute(BoardTile::HIGHLIGHTED));
    EXPECT_EQ(drawn(*t).find("Diamond"), std::string::npos);
    EXPECT_TRUE(t->setShine(1));
    EXPECT_TRUE(t->resetTileEffects());
    EXPECT_FALSE(t->resetTileEffects());
}

TEST_F(BoardTileTest, NetworkLinesByOwnerModeAndPulse) {
    // Spokes N (1), E (3), SW (6); drawn from the last spoke to the first.
    BoardTile* mine = tile(5, 5, 0, 0, {1, 3, 6});
    const int32_t x = mine->getX(), y = mine->getY();
    // A spoke s belongs to direction d = s - 1: spoke 6 gives d 5, picture 157 + 5 = 162, placed
    // at offset netXY[5] from the square's position.
    const auto line = [&](int32_t d, int32_t cel, const std::string& opacity = "") {
        return "img" + std::to_string(157 + d) + "/" + std::to_string(cel) + "@" +
               std::to_string(x + BoardTile::netXY[static_cast<size_t>(d)][0]) + "," +
               std::to_string(y + BoardTile::netXY[static_cast<size_t>(d)][1]) + opacity;
    };
    const std::string square = "img137/0@" + std::to_string(x) + "," + std::to_string(y) + " ";
    EXPECT_EQ(drawn(*mine), square + line(5, 0) + " " + line(2, 0) + " " + line(0, 0));

    // An inactive square draws its lines only.
    mine->getTile()->setIsActive(false);
    mine->setGlow(true);
    EXPECT_EQ(drawn(*mine), line(5, 0) + " " + line(2, 0) + " " + line(0, 0));
    mine->getTile()->setIsActive(true);
    mine->setGlow(false);

    // Another player's network at half opacity, and not at all while placing.
    mine->getTile()->setNetworkOwner(1);
    EXPECT_EQ(drawn(*mine), square + line(5, 0, "~50") + " " + line(2, 0, "~50") + " " + line(0, 0, "~50"));
    mine->setMode(BoardTile::MODE_PLACE_COMPANIES);
    EXPECT_EQ(drawn(*mine), "img145/0@" + std::to_string(x) + "," + std::to_string(y) + "");
    mine->setMode(BoardTile::MODE_NORMAL);
    mine->getTile()->setNetworkOwner(0);

    // Arriving over S lights S; going out lights the others.
    mine->incomingPulse(BoardTile::N);
    EXPECT_EQ(mine->getIncomingDirection(), BoardTile::S);
    EXPECT_EQ(drawn(*mine), square + line(5, 0) + " " + line(2, 0) + " " + line(0, 0));
    BoardTile* south = tile(4, 6, 0, 0, {1, 5});
    south->incomingPulse(BoardTile::N);
    EXPECT_EQ(south->getIncomingDirection(), BoardTile::S);
    EXPECT_FALSE(south->isOutSpoke(BoardTile::S));
    EXPECT_TRUE(south->isOutSpoke(BoardTile::N));
    const std::string drawnSouth = drawn(*south);
    // S is direction 4, so its picture is 157 + 4 = 161, lit as cel 1. N stays at cel 0 because
    // the pulse has not started to go out.
    EXPECT_NE(drawnSouth.find("img161/1@"), std::string::npos) << drawnSouth;
    EXPECT_NE(drawnSouth.find("img157/0@"), std::string::npos) << drawnSouth;

    // Spokes outside 1 .. 8 draw nothing.
    iotest::LogCapture quiet;
    BoardTile* odd = tile(7, 7, 0, 0, {});
    (*odd->getTile()->getConnection()->getSpokesArray())[0] = 9;
    EXPECT_EQ(drawn(*odd), "img137/0@" + std::to_string(odd->getX()) + "," + std::to_string(odd->getY()) + "");
}

TEST_F(BoardTileTest, PulseRunsFromTheHeadquartersThreeFramesPerHop) {
    // (5,5) --E--> (6,6) --SE--> (6,7): a line from the headquarters to a line end, plus a
    // line N to (6,4) that ends there.
    BoardTile* hq = tile(5, 5, 0, 0, {3, 1});
    // Spoke 7 leads W, back to the headquarters. A pulse does not return over the spoke it came in
    // by, so only spoke 4 carries it on.
    tile(6, 6, 0, 0, {7, 4});
    tile(6, 7, 0, 0, {8});
    tile(6, 4, 0, 0, {5});
    linkNeighbours();
    // NONE marks the source, which skips INCOMING and sends over both of its spokes. The
    // neighbours must be linked before this.
    hq->incomingPulse(BoardTile::NONE);
    EXPECT_EQ(hq->getSequence(), BoardTile::OUTGOING);
    EXPECT_EQ(hq->getIncomingDirection(), BoardTile::NONE);
    EXPECT_TRUE(hq->isOutSpoke(BoardTile::E));
    EXPECT_TRUE(hq->isOutSpoke(BoardTile::N));
    // The headquarters hands the pulse on at its first step. A square reached takes its
    // first step (out of INCOMING) on the next frame and its second (handing on) three
    // frames later.
    const std::vector<std::string> expected = {"6,4i 6,6i", "6,4o 6,6o", "6,4o 6,6o", "6,4o 6,6o", "6,7i",
                                               "6,7o",      "6,7o",      "6,7o",      ""};
    // Frame 0 lights both neighbours and leaves the headquarters idle. (6,6) goes out in frame 1
    // and hands on in frame 4; (6,7) goes out in frame 5 and is idle in frame 8, so nine frames
    // cover the whole run.
    EXPECT_EQ(run(9), expected);
    EXPECT_TRUE(Mgr::getUIMgr()->getFrameListeners().empty());
}

TEST_F(BoardTileTest, HelpLineByOwnerAndPatent) {
    BoardTile* unowned = tile(5, 5, -1, -1, {});
    unowned->getTile()->setPatent(true);
    BoardTile* patented = tile(6, 5, 1, -1, {});
    patented->getTile()->setPatent(true);
    BoardTile* plain = tile(7, 5, 1, -1, {});
    BoardTile* inactive = tile(8, 5, -1, -1, {}, false);
    struct Case {
        BoardTile* t;
        const char* help;
    };
    for (const Case& k : {Case{unowned, "s306"}, Case{patented, "s307"}, Case{plain, ""}, Case{inactive, ""}}) {
        // The dash is no expected help text, so an empty result proves that the line was written
        // and not merely left alone.
        screen.help = "-";
        k.t->notifySelectedObject(true, BoardTile::SO_MOUSE_TARGET);
        EXPECT_EQ(screen.help, k.help);
        k.t->notifySelectedObject(true, BoardTile::SO_SELECTED_CHILD);
        EXPECT_EQ(screen.help, k.help);
        k.t->notifySelectedObject(false, BoardTile::SO_MOUSE_TARGET);
        EXPECT_EQ(screen.help, "");
    }
}
