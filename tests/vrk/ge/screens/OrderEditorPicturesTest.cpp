// The order editor as the player sees it with each of its five modifier sets shown (the
// firewall and virus buttons, the flaws of a framing, the new company's department pop-up
// and the justice department's choice) and with its slider.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OrderEntryFixture.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/GameEvent.h"

using namespace screenstest;
using vrk::ge::OrderConstants;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;

namespace {

struct ModifierSet {
    const char* name;
    int32_t kind;
    int32_t on;
    const char* shown;
};

class OrderEditorPictures : public OrderEntry, public ::testing::WithParamInterface<ModifierSet> {};

// Each set as its kind's builder turns it on: the editor opened for the kind, then the
// builder's event.
TEST_P(OrderEditorPictures, ModifierSetShown) {
    const ModifierSet& c = GetParam();
    setUpCorporation(1);
    openEditor(c.kind);
    // The hacking points of the headquarters reach two of the three firewall buttons: the
    // virus shield shows disabled beside the two enabled ones.
    auto on = c.on == QLZRules::FIREWALL_BUTTONS_ON ? GameEvent::create(c.on, 260) : GameEvent::create(c.on);
    editor()->processEventFromChild(*on);
    on->destroy();
    const auto w = editor()->getComponent(c.shown);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(h.matchesGolden(std::string("vrk/ge/screens/golden/order_modifiers_") + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    EachSet, OrderEditorPictures,
    ::testing::Values(ModifierSet{"firewall", OrderConstants::FIREWALL, QLZRules::FIREWALL_BUTTONS_ON, "FIREWALL0"},
                      ModifierSet{"virus", OrderConstants::SIMPLE_VIRUS, QLZRules::VIRUS_BUTTONS_ON, "VIRUS0"},
                      ModifierSet{"frame", OrderConstants::FRAME_EXEC, QLZRules::FRAME_BUTTONS_ON, "FRAME0"},
                      ModifierSet{"new_company", OrderConstants::BUILD_NEW_COMPANY, QLZRules::NEW_COMPANY_ON, "POPUP"},
                      ModifierSet{"justice", OrderConstants::LEGAL_DEFENSE, QLZRules::JUSTICE_ON, "JUSTICE"}),
    [](const ::testing::TestParamInfo<ModifierSet>& info) { return std::string(info.param.name); });

// The slider of a kind that buys an amount: its thumb shows on the track and moves along it
// as the player drags it, under the extra cost, the slider's title and the amount.
TEST_F(OrderEntry, TheSliderShowsItsThumb) {
    setUpCorporation(1);
    openEditor(OrderConstants::CORPORATE_PR);
    pressInBar("DEPT 0");  // the headquarters' marketing department
    const auto slider = editor()->getComponent("SLIDER");
    ASSERT_TRUE(slider && slider->getAttribute(VComponent::VISIBLE));
    const platform::Picture atOne = h.frameOf(*slider);
    dragSliderTo(6);
    EXPECT_NE(h.frameOf(*slider), atOne) << "the thumb moved with the value";
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/order_slider.png", *editor()));
}

}  // namespace
