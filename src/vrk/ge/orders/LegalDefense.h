#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of LEGAL_DEFENSE: one of the player's companies commits all its legal
// points against a rival corporation (a company of it, not a start-up), or against the
// justice department by the justice button. The cost lines show half the points; a
// quarter of them, at the executive's price, is committed in cash. CONFIRM needs an
// accepted company with legal points, whatever the justice button says.
class LegalDefense : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.LegalDefense")
    static constexpr const char* CNAME = "LegalDefense";

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void componentsUpdated(const Modifiers& modifiers) override;
    void processOrderObject(platform::Object* o) override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    bool sourceAccepted() const { return mModeIndex > 0 && mSourceCompany; }

    int32_t mDestCorpIndex = 0;
    int32_t mLegalPoints = 0;
    bool mTargetJusticeDept = false;
};

}  // namespace vrk::ge::orders
