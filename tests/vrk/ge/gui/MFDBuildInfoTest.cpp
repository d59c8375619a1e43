#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "MFDTestSupport.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/gui/MFDBuildInfo.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/id/GameColorID.h"

using namespace mfdtest;
using vrk::ge::QLZPhases;
using vrk::ge::gui::GameScreenLink;
using vrk::ge::gui::MFD;
using vrk::ge::gui::MFDBuildInfo;
using vrk::ge::id::GameColorID;

namespace {

// A panel whose skin the test sets.
struct SkinnedMFD : MFD {
    void skin(int32_t s) { mSkin = s; }
};

// A corporation whose evidence against each rival the test sets.
struct EvidenceCorp : vrk::ge::Corporation {
    int32_t getEvidencePct(int32_t rival) override { return rival >= 0 && rival < 6 ? evidence[rival] : 0; }
    int32_t evidence[6] = {};
};

class MFDBuildInfoTest : public MFDFixture {
protected:
    std::shared_ptr<MFDBuildInfo> info() {
        std::vector<std::string> ids = lines();
        for (const char* id : {"TITLE 1", "TITLE 2", "ICON 0", "ICON 1", "ICON 2"}) ids.push_back(id);
        return panel<MFDBuildInfo>(ids);
    }
    // Shows the panel with the company (and its building, when given) selected on a layer.
    void select(MFDBuildInfo& p, Company* c, std::shared_ptr<Building> b, int32_t layer) {
        screen.company = c;
        screen.building = std::move(b);
        screen.layer = layer;
        vrk::ge::gui::VContainer::sendVisible(p, nullptr, true);
    }
    // A rival seat's corporation with its ticker.
    vrk::ge::Corporation& rival(int32_t seat, const std::string& ticker) {
        vrk::ge::Corporation& corp = *state().getCorp(seat);
        corp.setTicker(ticker);
        return corp;
    }
    Executive chief;
};

// The pixels of a primitive drawn in white on a clear 8 x 8 picture, row by row.
std::string pixels(void (*draw)(vrk::ge::gui::VRK2D&)) {
    vrk::ge::gui::NGraphicImage image;
    EXPECT_TRUE(image.init(8, 8));
    image.setColor(platform::Color(255, 255, 255));
    draw(image);
    const platform::Picture p = guitest::nativePicture(image.getPtr());
    std::string rows;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) rows += (p.getPixel(x, y) >> 24) ? '#' : '.';
        rows += y < 7 ? "/" : "";
    }
    return rows;
}

}  // namespace

TEST_F(MFDBuildInfoTest, SmallDrawingOperationsSetExactlyTheirPixels) {
    // A small circle of size 5 at (1, 1): twelve pixels, no corner.
    EXPECT_EQ(pixels([](auto& g) { MFD::drawSmallCircle(g, 1, 1, 5); }),
              "......../..###.../.#...#../.#...#../.#...#../..###.../......../........");
    // A round rectangle with corner 0 is the plain outline; with corner 2 the corners are cut.
    EXPECT_EQ(pixels([](auto& g) { MFD::drawRoundRect(g, 1, 1, 6, 5, 0); }),
              "......../.######./.#....#./.#....#./.#....#./.######./......../........");
    EXPECT_EQ(pixels([](auto& g) { MFD::drawRoundRect(g, 0, 0, 8, 7, 2); }),
              "..####../.#....#./#......#/#......#/#......#/.#....#./..####../........");
    // The bang: a 3 x 9 bar (rows -4 to 4) and its dot two rows below it, at row 7.
    EXPECT_EQ(pixels([](auto& g) { MFD::drawBang(g, 2, -4); }),
              "..###.../..###.../..###.../..###.../..###.../......../......../..###...");
}

TEST_F(MFDBuildInfoTest, TheFrameIsDrawnInTheSkinsTwoColoursAndNotAtAllWithoutASkin) {
    auto p = std::make_shared<SkinnedMFD>();
    ASSERT_TRUE(p->init());
    p->skin(2);
    test::RecordingVRK2D g;
    p->drawBeforeStuff(g);
    EXPECT_EQ(g.take(),
              "setColor(0,0,0); setOpacity(50); fillRect(439,494,61,99); setOpacity(100); setColor(0,128,20); "
              "drawPolyline([438,438,500,500,441],[496,593,593,493,493],5); "
              "drawPolyline([736,736,739,739,501],[484,491,494,590,590],5); "
              "drawLine(437,491,439,491); drawLine(437,495,439,495); drawLine(436,492,436,494); drawLine(440,492,440,494); "
              "drawLine(735,479,737,479); drawLine(735,483,737,483); drawLine(734,480,734,482); drawLine(738,480,738,482); "
              "setColor(0,255,0); drawPolyline([504,504,736,736,507],[496,593,593,493,493],5); "
              "drawLine(503,491,505,491); drawLine(503,495,505,495); drawLine(502,492,502,494); drawLine(506,492,506,494); "
              "fillRect(503,478,3,9); drawLine(503,489,505,489); drawRect(742,568,52,26)");
    p->skin(-1);
    p->drawBeforeStuff(g);
    EXPECT_EQ(g.take(), "");
}

TEST_F(MFDBuildInfoTest, TheSkinFollowsTheSquareItsOwnerAndTheCompany) {
    Company* blue = company(20, 1, 9, 9, {0});
    BoardTile* unowned = tile(3, 12, -1, -1, {});
    BoardTile* yellows = tile(4, 12, 2, 2, {});
    struct Case {
        BoardTile* square;
        Company* company;
        int32_t skin;
    };
    for (const Case& k : {Case{nullptr, blue, 0}, Case{unowned, blue, 0}, Case{yellows, nullptr, 3},
                          Case{yellows, blue, 1}, Case{nullptr, nullptr, 0}}) {
        auto p = std::make_shared<MFD>();
        ASSERT_TRUE(p->init());
        screen.company = k.company;
        screen.tile = k.square ? board.getTile(k.square->getMapX(), k.square->getMapY()) : nullptr;
        p->doVisibleSetup();
        EXPECT_EQ(p->getSkin(), k.skin);
    }
    // No game screen at all: the local player's skin.
    GameScreenLink::install(nullptr);
    auto p = std::make_shared<MFD>();
    ASSERT_TRUE(p->init());
    p->doVisibleSetup();
    EXPECT_EQ(p->getSkin(), 0);
    EXPECT_EQ(p->getCompany(), nullptr);
}

TEST_F(MFDBuildInfoTest, CorporateRowsOfDepartmentsProductsExecutiveAndNewDepartments) {
    // The local headquarters: three products (the first out of action, the second being
    // downsized), marketing, and security paying hush money and used this round; a chief,
    // and research planned.
    Company* hq = company(20, 0, 9, 9, {0, 0, 0, 1, 7});
    makeHQ(hq);
    hq->setVisibleTo(0);
    hq->addExecutive(&chief);
    chief.setLevel(3);
    hq->setEventFlag(0, true);
    hq->getDeptAt(4)->mHushMoney = 1500;
    auto b = building(hq);
    b->setDownsizeDept(1, true);
    b->setDeptState(4, Building::DS_USED);
    ASSERT_TRUE(b->addNewDept(2));
    auto p = info();
    select(*p, hq, b, 0);

    const std::string shell = colorOf(GameColorID::SHELL_TEXT), red = colorOf(GameColorID::RED);
    const std::string up3 = "-" + std::to_string(hq->getDeptUpkeep(3)), up4 = "-" + std::to_string(hq->getDeptUpkeep(4));
    const std::string income = std::to_string(hq->getIncome());
    const auto right = [](const std::string& s, int32_t edge) { return std::to_string(edge - 6 * int32_t(s.size())); };
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable, true),
              // Marketing at the first baseline (y + 27), its upkeep right-aligned at x + 205.
              "fillRect(503,495,200,14) | " + shell + "s13@512,505 | " + up3 + "@" + right(up3, 639) + ",505 | " +
                  // Security in red (used), its upkeep and its hush money at x + 260.
                  "fillRect(503,509,200,14) | " + red + "s19@512,519 | " + shell + up4 + "@" + right(up4, 639) +
                  ",519 | 1,500@664,519 | " +
                  // The products: out of action, downsized, normal with the income.
                  "fillRect(503,523,200,14) | " + red + "1 s12@512,533 | fillRect(503,537,200,14) | -1 s12@512,547 | " +
                  "fillRect(503,551,200,14) | " + shell + "1 s12@512,561 | " + income + "@" + right(income, 639) + ",561 | " +
                  // The chief of the headquarters, then the planned department.
                  "fillRect(503,565,160,14) | s32-s33@512,575 | -300@615,575 | fillRect(503,579,160,14) | +s14@512,589");
    EXPECT_EQ(p->getProductCounts(), (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(lineHelp(*p), "s278|s284|s277|s277|s277|s286|s279");

    // Without a building: no colours of this round's use, no downsizing, no planned rows;
    // the help of the slots left is emptied.
    screen.building = nullptr;
    p->drawDefault(*std::make_unique<test::RecordingVRK2D>());
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable).find(red + "s19"), std::string::npos);
    EXPECT_EQ(p->getProductCounts(), (std::array<int32_t, 3>{1, 0, 2}));
    EXPECT_EQ(lineHelp(*p), "s278|s284|s277|s277|s286||");
}

TEST_F(MFDBuildInfoTest, HeaderPictureTitlesAndCounters) {
    // A blue company that the local player sees, with a released source, two security
    // forces, a quality lab and no guards.
    Company* blue = company(20, 1, 9, 9, {0, 0, 7});
    blue->setVisibleTo(0);
    blue->setSourceReleased(true);
    blue->addSecForce();
    blue->addSecForce();
    blue->addQALab();
    auto b = building(blue);
    auto p = info();
    select(*p, blue, b, 0);
    const std::string quality = std::to_string(blue->getEffectiveQuality());
    const std::string flow = std::to_string(blue->getCashFlow());
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault, true),
              // Cel 1 for three departments, the case marker of a rival seen into, FREE centred
              // under the picture.
              "fillRect(506,478,228,15) | img129/1@439,494 | img70/0@463,537 | " + colorOf(GameColorID::WHITE) +
                  "s24@461,592 | " +
                  colorOf(GameColorID::SHELL_TEXT) + "s29@511,489 | " + colorOf(GameColorID::WHITE) + flow +
                  "@531,489 | " + colorOf(GameColorID::SHELL_TEXT) + "s55@661,489 | " + colorOf(GameColorID::WHITE) +
                  quality + "@679,489 | img69/0@713,526 | 2@722,555 | img72/0@713,558 | 1@722,587");
    EXPECT_FALSE(p->getComponent("ICON 0")->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(p->getComponent("ICON 1")->getAttribute(VComponent::VISIBLE));

    // The guards, infiltrated by the local player: the guard picture's cel of the company's
    // skin; the counter's help on the corporate layer only.
    blue->addBodyguards();
    blue->setInfilGuards(0);
    EXPECT_NE(draw(*p, &MFDBuildInfo::drawDefault).find("img68/2@713,494"), std::string::npos);
    EXPECT_TRUE(p->getComponent("ICON 0")->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(childEvent(*p, "ICON 1", UIEvent::MOUSE_OVER));
    EXPECT_EQ(screen.help, "s275");

    // The legal layer: no cash flow, quality or counters, and the counters keep what the
    // last drawing left.
    blue->addQALab();
    screen.layer = 1;
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault, true), "fillRect(506,478,228,15) | img129/1@439,494 | img70/0@463,537 | " +
                                                              colorOf(GameColorID::WHITE) + "s24@461,592");
    childEvent(*p, "ICON 1", UIEvent::MOUSE_OVER);
    EXPECT_EQ(screen.help, "");
}

TEST_F(MFDBuildInfoTest, ACompanyOutOfSightShowsItsHeaderAndRowsOnlyDuringPlacement) {
    Company* blue = company(20, 1, 9, 9, {1, 2});
    auto p = info();
    select(*p, blue, building(blue), 0);
    // The header up to the quality; no counters and no rows.
    EXPECT_NE(draw(*p, &MFDBuildInfo::drawDefault).find("s55"), std::string::npos);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault).find("img69"), std::string::npos);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable), "");
    EXPECT_EQ(lineHelp(*p), "||||||");

    // During the placement the header stops after the cash flow and the rows are drawn.
    setPhase(QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault).find("s55"), std::string::npos);
    EXPECT_NE(draw(*p, &MFDBuildInfo::drawDefault).find("s29"), std::string::npos);
    EXPECT_NE(draw(*p, &MFDBuildInfo::drawPostViewable).find("s13@512,505"), std::string::npos);
    EXPECT_EQ(lineHelp(*p), "s278|s279|||||");
}

TEST_F(MFDBuildInfoTest, NothingSelectedOrNoGameScreenGivesTheFrameOnly) {
    auto p = info();
    select(*p, nullptr, nullptr, 0);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault, true), "");
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable, true), "");
    test::RecordingVRK2D g;
    p->drawPreViewable(g);
    EXPECT_NE(g.take().find("drawPolyline"), std::string::npos);

    Company* blue = company(20, 1, 9, 9, {1});
    blue->setVisibleTo(0);
    select(*p, blue, nullptr, 0);
    GameScreenLink::install(nullptr);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawDefault, true), "");
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable, true), "");
}

TEST_F(MFDBuildInfoTest, LegalRowsListDefenceAgainstEveryPlayerThenJustice) {
    rival(0, "RED");
    rival(1, "BLU");
    rival(2, "YEL");
    Company* blue = company(20, 1, 9, 9, {6});
    blue->setVisibleTo(0);
    blue->setLegalPts(40);
    vrk::ge::Corporation& corp = *state().getCorp(1);
    blue->setCorp(&corp);
    corp.setDefensePts(0, 1200);  // against the local player: shown on this layer
    corp.setDefensePts(2, 7);
    corp.setDefensePts(MFDBuildInfo::JUSTICE, 50);
    auto p = info();
    select(*p, blue, nullptr, 1);
    const std::string shell = colorOf(GameColorID::SHELL_TEXT);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable),
              shell + "s131@512,489 | " + colorOf(GameColorID::WHITE) + "40@538,489 | " + shell + "s134@512,505 | " +
                  colorOf(GameColorID::RED) + "RED@536,505 | " + shell + "1,200@664,505 | s134@512,519 | " +
                  colorOf(GameColorID::YELLOW) + "YEL@536,519 | " + shell + "7@688,519 | s134@512,533 | " +
                  colorOf(GameColorID::JUSTICE) + "s158@536,533 | " + shell + "50@682,533");
    EXPECT_EQ(lineHelp(*p), "s263|s263|s264||||");

    // No justice defence, no justice row.
    corp.setDefensePts(MFDBuildInfo::JUSTICE, 0);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable).find("s158"), std::string::npos);
}

TEST_F(MFDBuildInfoTest, AStartupShowsTheTitleOnlyOnTheLegalSecurityAndComputerLayers) {
    Company* startup = company(20, 6, 9, 9, {6, 7, 8});
    startup->setVisibleTo(0);
    startup->setCorp(state().getCorp(1));
    state().getCorp(1)->setDefensePts(0, 99);
    auto firewall = std::make_shared<vrk::ge::Firewall>();
    startup->addFirewall(firewall);
    auto p = info();
    for (int32_t layer : {1, 2, 3}) {
        select(*p, startup, nullptr, layer);
        const std::string rows = draw(*p, &MFDBuildInfo::drawPostViewable, true);
        EXPECT_EQ(rows.find("fillRect"), std::string::npos) << layer << ": " << rows;
        EXPECT_NE(rows.find("@512,489"), std::string::npos) << layer << ": " << rows;
        EXPECT_EQ(lineHelp(*p), "||||||") << layer;
    }
}

TEST_F(MFDBuildInfoTest, SecurityRowsStartWithBlackmailAndListEvidenceAgainstRivals) {
    rival(2, "YEL");
    rival(0, "RED");
    Company* blue = company(20, 1, 9, 9, {7});
    blue->setVisibleTo(0);
    EvidenceCorp corp;
    corp.setIndex(1);
    corp.evidence[0] = 90;  // against the local player: never shown here
    corp.evidence[2] = 30;
    blue->setCorp(&corp);
    auto p = info();
    select(*p, blue, nullptr, 2);
    const std::string rows = draw(*p, &MFDBuildInfo::drawPostViewable);
    const std::string shell = colorOf(GameColorID::SHELL_TEXT);
    const std::string pct = std::to_string(blue->getDefensePct()) + "%";
    EXPECT_EQ(rows, shell + "s133@512,489 | " + colorOf(GameColorID::WHITE) + pct + "@" +
                        std::to_string(512 + 24 + 2) + ",489 | " + shell + "s139@642,489 | " +
                        colorOf(GameColorID::WHITE) + "0@668,489 | " + shell + "s137@512,505 | 0@688,505 | s135@512,519 | " +
                        colorOf(GameColorID::YELLOW) + "YEL@536,519 | " + shell + "30%@676,519");
    EXPECT_EQ(lineHelp(*p), "s267|s268|||||");
}

TEST_F(MFDBuildInfoTest, ComputerRowsShowTheFirewallLettersAndStolenPasswords) {
    rival(0, "RED");
    vrk::ge::Corporation& yellow = rival(2, "YEL");
    Company* blue = company(20, 1, 9, 9, {8});
    blue->setVisibleTo(0);
    blue->setHackingPts(77);
    vrk::ge::Corporation& corp = *state().getCorp(1);
    blue->setCorp(&corp);
    corp.setStolenPassword(0, state().getCorp(0)->getPassword());  // the local player's: not listed
    corp.setStolenPassword(2, yellow.getPassword());
    auto p = info();
    select(*p, blue, nullptr, 3);
    // Without a firewall the password rows start in the first slot.
    const std::string shell = colorOf(GameColorID::SHELL_TEXT);
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable),
              shell + "s132@512,489 | " + colorOf(GameColorID::WHITE) + "77@538,489 | " + shell + "s136@512,505 | " +
                  colorOf(GameColorID::YELLOW) + "YEL@536,505");
    EXPECT_EQ(lineHelp(*p), "s271||||||");

    // A firewall of strength 0 with both shields: "0" in the number format, then D, V, F.
    auto firewall = std::make_shared<vrk::ge::Firewall>();
    firewall->mDamageShield = true;
    firewall->mVirusShield = true;
    blue->addFirewall(firewall);
    yellow.changePassword();  // the stolen one is out of date
    EXPECT_EQ(draw(*p, &MFDBuildInfo::drawPostViewable).substr(std::string(shell + "s132@512,489 | ").size()),
              colorOf(GameColorID::WHITE) + "77@538,489 | " + shell + "s138@512,505 | 0DVF@670,505");
    firewall->mStrength = 1500;
    firewall->mVirusShield = false;
    EXPECT_NE(draw(*p, &MFDBuildInfo::drawPostViewable).find("1,500D@658,505"), std::string::npos);
    EXPECT_EQ(lineHelp(*p), "s270||||||");
}

TEST_F(MFDBuildInfoTest, HelpTextsOfTitlesRowsAndCountersAndWhatGoesUp) {
    Company* mine = company(20, 0, 9, 9, {1});
    mine->setVisibleTo(0);
    auto p = info();
    select(*p, mine, nullptr, 0);
    p->drawPostViewable(*std::make_unique<test::RecordingVRK2D>());
    struct Case {
        int32_t layer;
        const char* child;
        const char* help;
    };
    for (const Case& k : {Case{0, "TITLE 1", "s260"}, Case{1, "TITLE 1", "s262"}, Case{2, "TITLE 1", "s265"},
                          Case{3, "TITLE 1", "s269"}, Case{4, "TITLE 1", ""}, Case{0, "TITLE 2", "s261"},
                          Case{2, "TITLE 2", ""}, Case{0, "LINE 0", "s278"}, Case{0, "LINE 1", ""},
                          Case{0, "ICON 2", "s276"}, Case{1, "ICON 0", ""}}) {
        screen.help = "-";
        p->setLayer(k.layer);
        EXPECT_FALSE(childEvent(*p, k.child, UIEvent::MOUSE_OVER));
        EXPECT_EQ(screen.help, k.help) << k.layer << " " << k.child;
    }
    EXPECT_FALSE(childEvent(*p, "LINE 0", UIEvent::MOUSE_OFF));
    EXPECT_EQ(screen.help, "");
    EXPECT_TRUE(holder->seen.empty());

    // Other UI events of the children go to the holder with its answer; the panel's own
    // showing and hiding stays with the panel.
    holder->answer = true;
    EXPECT_TRUE(childEvent(*p, "LINE 3", UIEvent::COMPONENT_SELECT));
    vrk::ge::gui::VContainer::sendVisible(*p, nullptr, false);
    vrk::ge::gui::VContainer::sendVisible(*p, nullptr, true);
    EXPECT_EQ(holder->seen, (std::vector<std::string>{"LINE 3"}));
    EXPECT_TRUE(p->getAttribute(VComponent::VISIBLE));
}

TEST_F(MFDBuildInfoTest, RowsStopAtTheSeventhSlotAndMissingSlotsAreLeftOut) {
    // Five departments, a chief and six planned departments would make twelve rows; the
    // panel has only its first three line slots.
    Company* mine = company(20, 0, 9, 9, {1, 2, 3, 4, 5});
    mine->setVisibleTo(0);
    mine->addExecutive(&chief);
    auto b = building(mine);
    for (int32_t i = 0; i < 6; ++i) b->setNewDept(6);
    auto p = panel<MFDBuildInfo>({"LINE 0", "LINE 1", "LINE 2"});
    select(*p, mine, b, 0);
    const std::string rows = draw(*p, &MFDBuildInfo::drawPostViewable, true);
    EXPECT_NE(rows.find("+s18@512,589"), std::string::npos) << rows;
    int32_t bars = 0;
    for (size_t at = rows.find("fillRect"); at != std::string::npos; at = rows.find("fillRect", at + 1)) ++bars;
    EXPECT_EQ(bars, 7) << rows;
    EXPECT_EQ(p->getComponent("LINE 2")->getHelpText(), "s280");
}
