#pragma once

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class Company;
}

namespace vrk::ge::screens {

// One line of the quality dialog: a company's effective quality, its name and its owner's
// corporation's name, in the owner's colour (a startup's in the startups' skin). The company
// is the world's, which keeps it until the game ends; a click reaches the list as the base
// widget's COMPONENT_SELECT.
class QualityComponent : public gui::VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.QualityComponent")

    explicit QualityComponent(Company* company);
    ~QualityComponent() override;

    void drawDefault(gui::VRK2D& g) override;

    Company* getCompany() const { return mCompany; }

private:
    WorldLink<Company> mCompany;
};

}  // namespace vrk::ge::screens
