#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// What the builders of the orders that act on one executive share: the company step, a
// department of the required type (administration or human resources), and the pick of the
// executive who runs the clicked company or the nearest one above it, with its checks
// (owner, headquarters, kidnapped, the issuing executive, already acted on this round). An
// executive step does not move on: another click replaces the pick and runs the checks
// again. The members give their steps, the department type, which checks refuse, and what
// an accepted executive sets up.
class ExecutiveBuilder : public DeptPicks<GUIOrder> {
public:
    using GUIOrder::processOrderObject;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;

protected:
    // The department type the source department must be.
    virtual int32_t sourceType() const = 0;
    // Whether the executive must be a rival's (stealing) rather than the player's own.
    virtual bool wantsRival() const { return false; }
    // The refusal of a headquarters executive, or -1 when he may be picked.
    virtual int32_t hqRefusal() const { return -1; }
    // The refusal of a kidnapped executive.
    virtual int32_t kidnappedRefusal() const;
    // Whether the issuing executive himself is refused.
    virtual bool refusesIssuer() const { return false; }
    // Whether a refused pick forgets the target company and building too.
    virtual bool clearsTargetCompany() const { return false; }
    // What the builder keeps of an executive picked at the clicked building.
    virtual void keepPick(const std::shared_ptr<gui::Building>&, Executive*) {}
    // What an accepted executive of the last step sets up before CONFIRM_ON.
    virtual void acceptExecutive() {}
    // The refusal text of the executive picked in the current step, or -1.
    virtual int32_t executiveRefusal(const Executive* e) const;

    // The id of the picked source department of the source company; throws without one.
    int32_t sourceDeptId() const { return deptId(mSourceCompany, mSourceDepts); }
    // The executive marked as acted on this round.
    static void markUsed(const Executive* e);

private:
    void pickDestCompany(platform::Object* o);
    void pickExecutive(platform::Object* o);
    void pickDept(gui::VButton& b, bool source);
    void acceptDept(gui::VButton& b, int32_t slot, bool source);
    void forgetPick();
    Executive*& pickSlot();
};

}  // namespace vrk::ge::orders
