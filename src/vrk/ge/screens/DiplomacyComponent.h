#pragma once

#include <memory>

#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class DiplomacyObject;
class Proposal;
}  // namespace vrk::ge

namespace vrk::ge::screens {

// One row of the deal list's contracts in force: the two corporations' tickers and the
// rounds of the offering side's term, in the colour of the side named first. It holds the
// contract and its two terms as they were when the row was made; a click reaches the list
// as the base widget's COMPONENT_SELECT with the row's ID and value.
class DiplomacyComponent : public gui::VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DiplomacyComponent")
    static constexpr const char* CNAME = "DiplomacyComponent";

    explicit DiplomacyComponent(std::shared_ptr<DiplomacyObject> deal);
    ~DiplomacyComponent() override;

    void drawDefault(gui::VRK2D& g) override;

    const std::shared_ptr<DiplomacyObject>& getDeal() const { return mDeal; }

private:
    std::shared_ptr<DiplomacyObject> mDeal;
    std::shared_ptr<Proposal> mProposalFrom;
    std::shared_ptr<Proposal> mProposalTo;
};

}  // namespace vrk::ge::screens
