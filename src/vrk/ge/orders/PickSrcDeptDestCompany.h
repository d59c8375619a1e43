#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of the orders in which a department of one of the player's companies acts on
// a company: TRANSFER_DEPT, RELEASE_SOURCE, DUE_DILIGENCE, RESEARCH_LAWSUIT, LEGAL_SCRUTINY,
// CLEAR_SCRUTINY, SECURE_PASSWORDS, VIRUS_SCAN, SCOPE and DESTROY_FIREWALL; the base of the
// builders that add their own checks to the same three steps. Steps: the source company
// (already the building the editor opened on), its department, the target company. Each
// target pick is tested anew and CONFIRM follows the last one.
class PickSrcDeptDestCompany : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PickSrcDeptDestCompany")
    static constexpr const char* CNAME = "PickSrcDeptDestCompany";

    using GUIOrder::processOrderObject;
    // The three steps and the kind's cost line: the source's computer points for
    // DESTROY_FIREWALL, the legal points a scrutiny's department pays a round, both
    // departments' points for clearing one, the executive's price of a transfer.
    void setupModes() override;
    // A building at the source company step (the source) or at the target step (the target).
    void processOrderObject(platform::Object* o) override;
    // The source department, tested by the kind.
    void processOrderObject(gui::VButton& b) override;
    // A transfer's new department enters the target's plan here, and its price the outlay.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    // The target company tested by the kind: the refusal text, or -1 when it holds.
    virtual int32_t testTarget();
    // A target accepted, just before CONFIRM_ON: what a builder on these steps adds.
    virtual void targetAccepted() {}
    void pickSource(platform::Object* o);
    void pickTarget(platform::Object* o);
};

}  // namespace vrk::ge::orders
