#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "MFDTestSupport.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/ExecButton.h"
#include "vrk/ge/gui/MFDExec.h"
#include "vrk/ge/gui/MFDExecOrder.h"
#include "vrk/ge/gui/MFDSelectDept.h"
#include "vrk/ge/gui/MFDTile.h"
#include "vrk/ge/id/GameColorID.h"

using namespace mfdtest;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::ExecButton;
using vrk::ge::gui::MFDExec;
using vrk::ge::gui::MFDExecOrder;
using vrk::ge::gui::MFDSelectDept;
using vrk::ge::gui::MFDTile;
using vrk::ge::gui::VContainer;
using vrk::ge::id::GameColorID;

namespace {

// A company whose department slots the test lays out, gaps included, and whose nearest
// executive is its own.
struct SlotCompany : Company {
    std::array<int32_t, 6> getDepts() const override { return slots; }
    bool isVisibleTo(int32_t) const override { return visible; }
    std::array<int32_t, 6> slots{-1, -1, -1, -1, -1, -1};
    bool visible = true;
};

class MFDPanelsTest : public MFDFixture {
protected:
    std::shared_ptr<MFDSelectDept> selectDept() {
        return panel<MFDSelectDept>({"DEPT 0", "DEPT 1", "DEPT 2", "DEPT 3", "DEPT 4", "DEPT 5"});
    }
    // A company of the seat at slot layout {0: product, 2: marketing, 5: security}.
    SlotCompany* sparse(int32_t owner) {
        auto c = std::make_shared<SlotCompany>();
        c->setOwner(owner);
        c->setX(9);
        c->setY(9);
        EXPECT_GT(Mgr::getGameObjMgr()->addObject(c.get(), 40 + owner), 0);
        for (int32_t type : {0, 0, 1, 0, 0, 7}) EXPECT_TRUE(c->addDept(type));
        c->slots = {0, -1, 1, -1, -1, 7};
        companies.push_back(c);
        return c.get();
    }
    void show(VContainer& p) { VContainer::sendVisible(p, nullptr, true); }
    static VButton& button(MFDSelectDept& p, int32_t i) {
        return dynamic_cast<VButton&>(*p.getComponent("DEPT " + std::to_string(i)));
    }
    // Each button: "-" hidden, else its value, "x" when disabled, "*" when down.
    static std::string buttons(MFDSelectDept& p) {
        std::string out;
        for (int32_t i = 0; i < 6; ++i) {
            VButton& b = button(p, i);
            out += i ? " " : "";
            if (!b.getAttribute(VComponent::VISIBLE)) {
                out += "-";
                continue;
            }
            out += std::to_string(b.getValue());
            if (!b.getAttribute(VComponent::ENABLED)) out += "x";
            if (b.getState() == VButton::STATE_PRESSED) out += "*";
        }
        return out;
    }
    static bool confirmOn(MFDSelectDept& p) {
        auto e = vrk::ge::event::GameEvent::create(vrk::ge::QLZRules::CONFIRM_ON);
        return p.processEventFromChild(*e);
    }
    // A square at the cell with the owner, selected on the game screen.
    Tile* selectSquare(int32_t owner) {
        BoardTile* t = tile(5, 12, owner, owner, {});
        screen.tile = board.getTile(5, 12);
        return t->getTile();
    }

    // The company in a network of its own, so that its executive is its nearest.
    void inNetwork(Company* c) {
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        c->setNode(nodes.back().get());
    }

    Executive chief;
    std::vector<std::shared_ptr<vrk::ge::Node>> nodes;
};

}  // namespace

TEST_F(MFDPanelsTest, DepartmentButtonsStandForTheSlotsInUse) {
    SlotCompany* mine = sparse(0);
    screen.company = mine;
    screen.building = building(mine);
    auto p = selectDept();
    show(*p);
    EXPECT_EQ(buttons(*p), "0 2 5 - - -");
    EXPECT_EQ(button(*p, 1).getMainText(), "s13");
    EXPECT_EQ(p->getBlackBars(), 3);
    EXPECT_EQ(draw(*p, &MFDSelectDept::drawPostViewable, true), "fillRect(503,495,160,42)");
    // The help follows the department of the button's slot: marketing in slot 2.
    EXPECT_FALSE(childEvent(*p, "DEPT 1", UIEvent::MOUSE_OVER));
    EXPECT_EQ(screen.help, "s278");
    EXPECT_FALSE(childEvent(*p, "DEPT 1", UIEvent::MOUSE_OFF));
    EXPECT_EQ(screen.help, "");
}

TEST_F(MFDPanelsTest, UsedDepartmentsAreDisabledOnOwnBuildingsOnly) {
    SlotCompany* mine = sparse(0);
    auto mb = building(mine);
    mb->setDeptState(2, Building::DS_USED);
    screen.company = mine;
    screen.building = mb;
    auto p = selectDept();
    show(*p);
    EXPECT_EQ(buttons(*p), "0 2x 5 - - -");
    SlotCompany* blue = sparse(1);
    blue->setEventFlag(2, true);  // out of action: red, yet a rival's department can be picked
    screen.company = blue;
    screen.building = building(blue);
    show(*p);
    EXPECT_EQ(buttons(*p), "0 2 5 - - -");
    EXPECT_EQ(draw(button(*p, 1), &VButton::drawPostViewable).rfind(colorOf(GameColorID::RED) + "s13@512,", 0), 0u);

    // A company out of sight: no buttons and an empty backing.
    blue->visible = false;
    show(*p);
    EXPECT_EQ(buttons(*p), "- - - - - -");
    EXPECT_EQ(draw(*p, &MFDSelectDept::drawPostViewable, true), "fillRect(503,495,160,0)");
}

TEST_F(MFDPanelsTest, AChosenDepartmentReachesTheGameScreenAndConfirmationLocksTheButtons) {
    SlotCompany* blue = sparse(1);
    screen.company = blue;
    screen.building = building(blue);
    screen.answer = true;
    auto p = selectDept();
    show(*p);
    // Confirmation before a choice changes nothing.
    EXPECT_FALSE(confirmOn(*p));
    EXPECT_EQ(buttons(*p), "0 2 5 - - -");

    EXPECT_TRUE(childEvent(*p, "DEPT 1", UIEvent::COMPONENT_SELECT));
    EXPECT_EQ(screen.handed, (std::vector<std::string>{"1 DEPT 1 2"}));
    EXPECT_EQ(DisplayBuffer::getSelectedObject(p->getDeptSlot()).get(), &button(*p, 1));
    EXPECT_EQ(buttons(*p), "0 2* 5 - - -");
    EXPECT_TRUE(childEvent(*p, "DEPT 2", UIEvent::COMPONENT_SELECT));
    EXPECT_EQ(buttons(*p), "0 2 5* - - -");
    EXPECT_EQ(holder->seen, (std::vector<std::string>{"DEPT 1", "DEPT 2"}));

    EXPECT_FALSE(confirmOn(*p));
    EXPECT_EQ(buttons(*p), "0x 2x 5x* - - -");
    // Showing the panel again empties the slot and frees the buttons.
    const int32_t slot = p->getDeptSlot();
    show(*p);
    EXPECT_EQ(p->getDeptSlot(), slot);
    EXPECT_EQ(DisplayBuffer::getSelectedObject(slot), nullptr);
    EXPECT_EQ(buttons(*p), "0 2 5 - - -");
}

TEST_F(MFDPanelsTest, TheSquarePanelShowsOwnerStateQualityAndTheOtherCorporations) {
    state().setSkin(1, 2);
    state().getCorp(0)->setName("Red Co");
    state().getCorp(1)->setName("Green Co");
    state().getCorp(2)->setName("Yellow Co");
    auto p = panel<MFDTile>({});
    const std::string white = "<255,255,255>", shell = colorOf(GameColorID::SHELL_TEXT);
    const auto shown = [&] {
        show(*p);
        return draw(*p, &MFDTile::drawDefault, true);
    };
    Mgr::getSessionMgr()->putParameter("color_blind_tiles", true);

    // Nobody's: the empty square even for colour-blind players, no owner line.
    Tile* open = selectSquare(-1);
    open->addTouch(0);
    EXPECT_EQ(shown(), "img145/0@437,538 | fillRect(503,495,229,13) | " + shell + "s56@512,505 | " +
                           colorOf(GameColorID::RED) + "Red Co@512,526");
    open->setIsActive(false);
    EXPECT_NE(shown().find("s57@512,505"), std::string::npos);

    // The green corporation's patented square: the colour-blind green picture, the patent
    // mark, the quality; the owner is never among the corporations touching it.
    Tile* green = selectSquare(1);
    green->setPatent(true);
    green->setQuality(85);
    for (int32_t p : {0, 1, 2}) green->addTouch(p);
    EXPECT_EQ(shown(), "img149/0@437,538 | img136/0@437,538 | " + white + "Green Co@512,489 | fillRect(503,495,229,13) | " +
                           shell + "s54@512,505 | 85@647,505 | " + colorOf(GameColorID::RED) + "Red Co@512,526 | " +
                           colorOf(GameColorID::YELLOW) + "Yellow Co@512,540");
    EXPECT_EQ(p->getSkin(), 2);
    Mgr::getSessionMgr()->putParameter("color_blind_tiles", false);
    EXPECT_NE(shown().find("img139/0@437,538"), std::string::npos);

    // A start-up's inactive square: the start-up text as owner, its skin's picture, no
    // quality.
    Tile* startup = selectSquare(6);
    startup->setIsActive(false);
    EXPECT_EQ(shown(), "img" + std::to_string(137 + state().getSkin(6)) + "/0@437,538 | " + white +
                           "s22@512,489 | fillRect(503,495,229,13) | " + shell + "s57@512,505");

    // No square: the frame only.
    screen.tile = nullptr;
    EXPECT_EQ(shown(), "");
}

TEST_F(MFDPanelsTest, TheExecutiveButtonStacksItsMarksUpwardsUnderTheHighlight) {
    auto b = std::make_shared<ExecButton>();
    ASSERT_TRUE(b->init());
    b->setLocalLocation(10, 480);
    b->calculateCoordinates(true);
    EXPECT_EQ(draw(*b, &ExecButton::drawPostViewable, true), "");
    chief.setBlackmailed(true);
    chief.setKidnapped(true);
    b->setExec(&chief);
    b->setHighlight(true);
    // The blackmail bar with its top at y + 103, the kidnapping bar above it at y + 90, the
    // texts centred in 110 pixels on the bars' bottom lines; the highlight over all.
    EXPECT_EQ(draw(*b, &ExecButton::drawPostViewable, true),
              "fillRect(40,583,110,13) | " + colorOf(GameColorID::SHELL_TEXT) +
                  "s110@83,596 | fillRect(40,570,110,13) | s112@83,583 | img331/0@10,480");
}

TEST_F(MFDPanelsTest, TheExecutivePanelShowsSalaryExperienceAndDiscoveredTraits) {
    Company* blue = company(20, 1, 9, 9, {3});
    blue->addExecutive(&chief);
    chief.setLevel(3);
    for (int32_t t : {1, 5, 12, 17}) chief.addTrait(t);  // 17 is a flaw, hidden from everyone
    chief.getTraits()[1]->setVisibleTo(0, false);        // 5 not discovered by the local player
    screen.company = blue;
    screen.exec = &chief;
    auto p = panel<MFDExec>({"TRAIT 0", "TRAIT 1", "TRAIT 2", "TRAIT 3", "TRAIT 4", "TRAIT 5", "TRAIT 6"});
    show(*p);
    EXPECT_EQ(p->getSkin(), 1);
    std::string labels;
    for (int32_t i = 0; i < 7; ++i) {
        auto& label = dynamic_cast<VTextComponent&>(*p->getComponent("TRAIT " + std::to_string(i)));
        labels += (i ? " " : "") + label.getText().value_or("<none>") + "=" + std::to_string(label.getValue());
    }
    EXPECT_EQ(labels, "T1=1 T12=12 =-1 =-1 =-1 =-1 =-1");
    // The help of a trait with the executive's value (lawyer: 5 per level); none for a
    // spare label.
    EXPECT_FALSE(childEvent(*p, "TRAIT 0", UIEvent::MOUSE_OVER));
    EXPECT_EQ(screen.help, "H1=15");
    screen.help = "-";
    EXPECT_FALSE(childEvent(*p, "TRAIT 2", UIEvent::MOUSE_OVER));
    EXPECT_EQ(screen.help, "-");
    EXPECT_FALSE(childEvent(*p, "TRAIT 0", UIEvent::MOUSE_OFF));
    EXPECT_EQ(screen.help, "");

    const std::string shell = colorOf(GameColorID::SHELL_TEXT), white = colorOf(GameColorID::WHITE);
    EXPECT_EQ(draw(*p, &MFDExec::drawDefault),
              shell + "s26@512,489 | " + white + "300@532,489 | " + shell + "s28@612,489 | " + white + "40@632,489");
    chief.setLevel(10);
    EXPECT_EQ(draw(*p, &MFDExec::drawDefault), shell + "s26@512,489 | " + white + "1000@532,489");

    // No executive presented: nothing but the frame, and the labels spare.
    screen.exec = nullptr;
    show(*p);
    EXPECT_EQ(draw(*p, &MFDExec::drawDefault), "");
    EXPECT_EQ(dynamic_cast<VTextComponent&>(*p->getComponent("TRAIT 0")).getValue(), -1);
}

TEST_F(MFDPanelsTest, TraitsBeyondTheSeventhLabelAreLeftOut) {
    Company* mine = company(20, 0, 9, 9, {3});
    mine->addExecutive(&chief);
    inNetwork(mine);
    for (int32_t t = 0; t < 9; ++t) chief.addTrait(t);
    screen.company = mine;
    auto p = panel<MFDExecOrder>({"TRAIT 0", "TRAIT 1", "TRAIT 2", "TRAIT 3", "TRAIT 4", "TRAIT 5", "TRAIT 6"});
    show(*p);
    EXPECT_EQ(dynamic_cast<VTextComponent&>(*p->getComponent("TRAIT 6")).getText(), "T6");
}

TEST_F(MFDPanelsTest, TheExecutiveOrderPanelDrawsItsBorderInTheOwnersColourAndNoFrame) {
    Company* blue = company(20, 1, 9, 9, {3});
    blue->addExecutive(&chief);
    inNetwork(blue);
    chief.setLevel(2);
    chief.setExperience(7);
    screen.company = blue;
    auto p = panel<MFDExecOrder>({});
    p->setSize(103, 106);
    show(*p);
    EXPECT_EQ(p->getExec(), &chief);
    test::RecordingVRK2D g;
    p->drawPreViewable(g);
    p->drawDefault(g);
    const std::string shell = colorOf(GameColorID::SHELL_TEXT), white = colorOf(GameColorID::WHITE);
    EXPECT_EQ(g.calls().front(), "setColor(0,155,255)");
    EXPECT_EQ(g.calls()[1], "drawRect(434,478,103,106)");
    EXPECT_EQ(drawn(g, true), "fillRect(436,499,99,93) | img" + std::to_string(332 + chief.getImageIdx()) +
                                  "/0@471,478 | " + colorOf(GameColorID::SHELL_ORANGE) + chief.getName() +
                                  "@618,489 | " + shell + "LVL:@436,547 | " + white + "2@478,547 | " + shell +
                                  "XP:@436,562 | " + white + "7@478,562");
}
