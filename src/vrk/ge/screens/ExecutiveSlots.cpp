/*
 * Puts executives' traits and portraits into three stacked slots of a screen that the caller
 * passes in. The functions keep no state: traitText builds a string, setTraitBox places such a
 * string in a slot's scrolling box, prepareBoxes resets the boxes, and draw paints the pictures.
 * Boxes are found by component name at every call, so a screen that lacks one loses just that
 * slot's box handling. Both box functions end by measuring again whether the scroll bar is needed.
 */
#include "vrk/ge/screens/ExecutiveSlots.h"

#include <memory>

#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/gui/FramePiece.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

namespace {

std::shared_ptr<gui::VScrollableContainer> box(const gui::VContainer& screen, int32_t i) {
    // The cast yields null when the component of that name is not a scrollable container, so
    // callers must test the result.
    return std::dynamic_pointer_cast<gui::VScrollableContainer>(screen.getComponent("EXEC BOX " + std::to_string(i)));
}

// The box's scroll bar shows only when its text overflows it.
void showBarWhenNeeded(gui::VScrollableContainer& b) {
    const bool overflow = b.calcRanges();
    if (const auto& bar = b.getSlider1()) bar->setVisible(overflow);
}

gui::VRKImage* image(int32_t id) {
    const gui::ImageMgr* images = Mgr::getImageMgr();
    return images ? images->getImage(id) : nullptr;
}

}  // namespace

std::string ExecutiveSlots::traitText(const Executive& e, std::string_view gap) {
    // Without the table the result is an empty string. With it, a missing name or description
    // counts as empty, so a trait without a name still gives "[]" and its line break.
    const std::shared_ptr<util::StrTbl> traits = util::StrMgr::getTable(Executive::TRAITS_TABLE);
    std::string text;
    if (!traits) return text;
    for (const auto& t : e.getTraits()) {
        if (!t || t->isFlaw()) continue;
        const int32_t n = t->getTraitNum();
        text += "[" + traits->get(id::IdIndex::traitName(n)).value_or("") + "]";
        text += gap;
        text += traits->get(id::IdIndex::traitDescription(n)).value_or("") + "<br>";
    }
    return text;
}

void ExecutiveSlots::setTraitBox(gui::VContainer& screen, int32_t i, const std::string& text) {
    const auto b = box(screen, i);
    auto textBox = std::dynamic_pointer_cast<gui::VTextComponent>(b ? b->getInternalComponent("TEXT") : nullptr);
    if (!textBox) return;
    // The text goes in first, because the line height and the overflow test below are read after
    // it.
    textBox->setTextSimple(text);
    b->setSlider1Increment(textBox->getLineHeight());
    showBarWhenNeeded(*b);
    b->addUpdateRegion();
}

void ExecutiveSlots::prepareBoxes(gui::VContainer& screen) {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const auto b = box(screen, i);
        if (!b) continue;
        b->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
        b->updateSlider1Value(0);
        showBarWhenNeeded(*b);
    }
}

void ExecutiveSlots::draw(gui::VRK2D& g, const Shown& shown) {
    using gui::FramePiece;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        // The slot's bar is painted before its portrait, which starts 9 to the right and 10 below
        // it and so lies on top. With STEP 147 the bars stand at y 152, 299 and 446, the portraits
        // at 162, 309 and 456.
        FramePiece::draw(g, image(id::ImageID::EXEC_INFO_BAR), BAR_X, BAR_Y + STEP * i);
        if (const Executive* e = shown[static_cast<size_t>(i)])
            FramePiece::draw(g, image(id::IdIndex::EXECUTIVE_PORTRAITS.first + e->getImageIdx()), PORTRAIT_X,
                             PORTRAIT_Y + STEP * i);
    }
    FramePiece::draw(g, image(id::ImageID::EXEC_CONNECTORS), 649, 225);
    FramePiece::draw(g, image(id::ImageID::SCENARIO_SMALL_SLOT), 649, 526);
    FramePiece::draw(g, image(id::ImageID::SCENARIO_SMALL_SLOT), 649, 562);
}

}  // namespace vrk::ge::screens
