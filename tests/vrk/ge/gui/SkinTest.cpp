#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "WidgetTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/gui/SkinDialog.h"
#include "vrk/ge/id/ImageID.h"

namespace guitest {
namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::SkinContainer;
using vrk::ge::gui::SkinDialog;
using vrk::ge::id::ImageID;

// Every frame piece of every skin 20 x 10 except the sizes the placing depends on; the
// circle and the buildings (4 cels).
PictureSize skinPictures(int32_t id) {
    if (id == ImageID::CORP_SETUP_CIRCLE) return {80, 80};
    if (id >= ImageID::BLDG_RED_FIRE && id <= ImageID::BLDG_GREY_EVIL) return {60, 50, 4, 1};
    if (id >= ImageID::DLG_RED_FACE && id <= ImageID::DLG_GREY_FACE) return {87, 300};
    if (id >= ImageID::DLG_RED_UB && id <= ImageID::DLG_GEN_UB) return {50, 26};
    if (id >= ImageID::DLG_RED_LB && id <= ImageID::DLG_GEN_LB) return {22, 50};
    if (id >= ImageID::DLG_RED_WING && id <= ImageID::DLG_GEN_UL) return {20, 10};
    return {};
}

// A skinned screen whose skin the test sets, as the options screen does.
class SkinScreen : public SkinContainer {
public:
    void setSkin(int32_t skin) { mSkinID = skin; }
};

class SkinTest : public WidgetTest {
protected:
    void SetUp() override {
        Mgr::create();
        FramePictures::registerPictures(ImageID::DLG_GEN_UL, skinPictures);
    }
    void TearDown() override { Mgr::destroy(); }

    std::vector<std::string> drawn(VComponent& c) {
        test::RecordingVRK2D g;
        g.clip(0, 0, 800, 600);
        g.clear();
        c.draw(g, 0, 0, 0, -1);
        return FramePictures::pieces(g);
    }
};

std::vector<std::string> row(const std::string& name, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(name + "@" + std::to_string(x + dx * i) + "," + std::to_string(y + dy * i));
    return out;
}

// Skin 0 draws the red pieces at the container's fixed places, the circle and the fire
// building in it. A skin changed while shown shows only after the next VISIBLE_ON; a skin
// outside 0..7 draws no piece (the circle stays).
TEST_F(SkinTest, ContainerDrawsItsSkinAtFixedPlaces) {
    auto screen = std::make_shared<Logged<SkinScreen>>();
    ASSERT_TRUE(screen->init());
    screen->setID("SKIN");
    screen->setSize(800, 600);
    screen->setDisplayBuffer(&db);
    VContainer::sendVisible(*screen, nullptr, true);
    std::vector<std::string> red = row("DLG_RED_UB", 313, 126, 50, 0, 8);
    red.push_back("DLG_RED_LB@136,399");
    for (const auto& v : {row("DLG_RED_RB", 761, 200, 0, 50, 5), row("DLG_RED_BB", 228, 482, 50, 0, 8)})
        red.insert(red.end(), v.begin(), v.end());
    for (const char* p : {"DLG_RED_FACE@70,104", "DLG_RED_WING@157,104", "DLG_RED_UR@700,126", "DLG_RED_LR@618,431",
                          "DLG_RED_LL@136,443", "CORP_SETUP_CIRCLE@76,378", "BLDG_RED_FIRE@83,358"})
        red.push_back(p);
    EXPECT_EQ(drawn(*screen), red);
    // The building is its lowest cel, which fits the circle.
    test::RecordingVRK2D g;
    screen->drawPostViewable(g);
    EXPECT_EQ(g.calls().back(), "drawImage(BLDG_RED_FIRE(4,1).tga,83,358,143,408,0,0,60,50)");

    screen->setSkin(1);
    EXPECT_EQ(drawn(*screen), red);
    VContainer::sendVisible(*screen, nullptr, true);
    EXPECT_EQ(drawn(*screen)[0], "DLG_BLUE_UB@313,126");
    screen->setSkin(8);
    VContainer::sendVisible(*screen, nullptr, true);
    EXPECT_EQ(drawn(*screen), std::vector<std::string>{"CORP_SETUP_CIRCLE@76,378"});
}

// The dialog's value is its skin and state 1 its large form: skin 3 takes the YELLOW face,
// wing and upper-right corner and the CLOCK rest; other states draw the small form with the
// CLOCK upper-left corner. A large dialog narrower than 155 has no upper or bottom border.
TEST_F(SkinTest, DialogDrawsItsSkinInTwoForms) {
    auto mgr = widget<Logged<VContainer>>(log, "DIALOG MGR", 0, 0, 800, 600);
    root({mgr});
    auto large = widget<Logged<SkinDialog>>(log, "LARGE", 100, 50, 205, 165);
    mgr->add(large);
    mgr->calculateCoordinates(true);
    large->setValue(3);
    large->setState(SkinDialog::LARGE);
    VContainer::sendVisible(*large, mgr.get(), true);
    // Inner rectangle (180, 90, 100, 100): two pieces each way.
    EXPECT_EQ(drawn(*large),
              (std::vector<std::string>{"DLG_CLOCK_UB@180,72", "DLG_CLOCK_UB@230,72", "DLG_CLOCK_LB@166,90",
                                        "DLG_CLOCK_LB@166,140", "DLG_CLOCK_RB@280,90", "DLG_CLOCK_RB@280,140",
                                        "DLG_CLOCK_BB@180,184", "DLG_CLOCK_BB@230,184", "DLG_YELLOW_FACE@100,50",
                                        "DLG_YELLOW_WING@187,50", "DLG_YELLOW_UR@285,72", "DLG_CLOCK_LR@285,201",
                                        "DLG_CLOCK_LL@166,201"}));
    large->setState(0);
    const std::vector<std::string> small = drawn(*large);
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small[small.size() - 4], "DLG_CLOCK_UL@100,50");

    large->setSize(154, 165);
    large->setState(SkinDialog::LARGE);
    for (const std::string& piece : drawn(*large)) {
        EXPECT_EQ(piece.find("_UB@"), std::string::npos) << piece;
        EXPECT_EQ(piece.find("_BB@"), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace guitest
