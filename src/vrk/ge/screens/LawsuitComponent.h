#pragma once

#include <memory>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class Company;
class Lawsuit;
}  // namespace vrk::ge

namespace vrk::ge::screens {

// One row of the lawsuit dialog: the sued company's name in its owner's colour and, right
// aligned 150 pixels from the row's left edge, the research points the suit has gathered
// (a plain number: points are not money).
// The sued company is looked up by the suit's target id when the row is made; a row whose
// company is not registered (gone from the game) has none and draws nothing. It holds the
// suit as it is, so that the points drawn are the suit's own at each drawing.
class LawsuitComponent : public gui::VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.LawsuitComponent")
    static constexpr int32_t POINTS_RIGHT = 150;

    explicit LawsuitComponent(std::shared_ptr<Lawsuit> suit);
    ~LawsuitComponent() override;

    void drawDefault(gui::VRK2D& g) override;

    const std::shared_ptr<Lawsuit>& getLawsuit() const { return mLawsuit; }
    Company* getCompany() const { return mCompany; }

private:
    std::shared_ptr<Lawsuit> mLawsuit;
    WorldLink<Company> mCompany;
};

}  // namespace vrk::ge::screens
