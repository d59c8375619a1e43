#pragma once

#include <memory>

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::screens {
class HireProspectScreen;
}

namespace vrk::ge::orders {

// The builder of HIRE_PROSPECT: a personnel department of the player's, then an empty
// administration department of one of his companies (the destination starts as the source
// company, so its department button needs no building click), then the prospect, chosen in
// the game screen's hiring dialog, which the accepted administration department opens. The
// dialog's choice comes back through the editor (setNewExec), which confirms by itself: the
// builder never sends CONFIRM_ON. With no prospect left to choose (none found, or each
// chosen by an order of this round) the administration department is refused and no dialog
// opens. The order costs 100 for each level of the prospect, after the issuing executive's
// discount, which joins the round's outlay.
class HireProspect : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.HireProspect")
    static constexpr const char* CNAME = "HireProspect";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    int32_t sourceType() const override { return Company::HR; }
    // Not the player's (232), no room for an executive (245), not administration (240), no
    // prospect left to choose.
    int32_t destDeptRefusal(int32_t slot) const override;
    void destDeptAccepted() override;

private:
    // The game screen's hiring dialog, or null.
    std::shared_ptr<screens::HireProspectScreen> dialog() const;
};

}  // namespace vrk::ge::orders
