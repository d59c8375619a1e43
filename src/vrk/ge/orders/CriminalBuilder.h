#pragma once

#include <functional>

#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// What the builders of the security and crime orders share: every such order is carried
// out by a security department of one of the player's own companies, so each begins with
// the same two steps (the company, then one of its security departments). After them comes
// the builder's own target step: a company (pickTarget), a department of an enemy company
// (the PICK_DEST_DEPT step, with deptRefusal) or an enemy executive (pickTargetExecutive,
// with executiveRefusal and acceptExecutive). Three kinds of target put money in on the
// success slider, whose constants each such builder gives with slider().
class CriminalBuilder : public GUIOrder {
public:
    using GUIOrder::processOrderObject;
    // At the company step, the source company (refused unless the player's); at a target
    // step, the builder's target.
    void processOrderObject(platform::Object* o) override;
    // The security department (a press at the company step confirms the company first), then
    // for builders with a department step the target department.
    void processOrderObject(gui::VButton& b) override;
    // The slider's chance, spend and total texts for v steps of money.
    void updateSliderText(int32_t v) override;

protected:
    // The success slider's constants: chance at step 0 and per step (percent), money per step
    // and the highest step.
    struct Slider {
        int32_t baseChance = 0;
        int32_t chancePerStep = 0;
        int32_t moneyPerStep = 0;
        int32_t topStep = 0;
    };
    virtual Slider slider() const { return {}; }
    // The builder's target step, for a building (or anything else) clicked after the source
    // steps.
    virtual void pickTarget(platform::Object* o) = 0;
    // The refusal text of a target department of the given type of an enemy company, or -1.
    virtual int32_t deptRefusal(int32_t) const { return -1; }
    // The refusal text of the target executive (mDestExecutive of mDestCompany), or -1: the
    // company is the player's, in lockdown, the executive kidnapped or acted on this round.
    virtual int32_t executiveRefusal() const;
    // What an accepted target executive sets up before CONFIRM_ON: the next instructions and
    // the slider.
    virtual void acceptExecutive();
    // Whether an accepted target executive may be confirmed as the builder stands.
    virtual bool confirmable() const { return true; }

    // The target of a company click: the executive who runs the clicked company or the
    // nearest one above it, tested as that executive's company. A company with nobody above
    // it leaves the builder without a target.
    void pickTargetExecutive(platform::Object* o);
    // An enemy company not in lockdown as the target of a department step.
    void pickTargetCompany(platform::Object* o);
    // The clicked company's building and the company as the target; false, with CONFIRM off,
    // for anything else.
    bool takeTargetCompany(platform::Object* o);
    // CONFIRM on for no refusal (-1), else refuseTarget.
    void answerTarget(int32_t refusal);
    // Shows the refusal, forgets the target and turns CONFIRM off.
    void refuseTarget(int32_t textId);
    // The slider from step 0 to what the corporation can spend beyond the modified base cost.
    void setUpSlider();
    // The cost of the order with v steps of money in, after the executive's discount.
    int32_t costWithSteps(int32_t v) const;
    // The game-object id of the picked security department, or -1.
    int32_t securityDeptId() const;
    int32_t execId() const;
    int32_t targetExecId() const;
    // The order of a builder whose target is one executive, or null without one:
    // make(e, c, d, x) with the giver, the target's company, the security department and the
    // target. markUsed adds the target to the round's used executives.
    using ExecutiveOrderMaker = std::function<std::shared_ptr<Order>(int32_t, int32_t, int32_t, int32_t)>;
    std::shared_ptr<Order> executiveOrder(const ExecutiveOrderMaker& make, bool markUsed);

private:
    bool hasTargetDept() const;
    void pickSourceCompany(platform::Object* o);
    void pickSecurityDept(gui::VButton& b);
    void pickTargetDept(gui::VButton& b);
};

}  // namespace vrk::ge::orders
