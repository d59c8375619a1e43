#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The picks shared by the hacking and legal builders: one of the player's own companies as
// the source, one department of it of a given type, a rival corporation's company as the
// target, and the justice button. Each helper tells whether the pick held; none sends the
// CONFIRM events, which each builder sends by its own rules.
class OwnDeptOrder : public GUIOrder {
public:
    using GUIOrder::processOrderObject;

protected:
    // A building as the source: source and target building and company become it; a
    // company of another owner is refused (232) and all four are cleared.
    bool pickOwnSource(const std::shared_ptr<gui::Building>& b);
    // A department button at the company or department step. At the company step the
    // click goes on to the department step once a source company is set (else nothing).
    // A department of `type` moves on, is marked on the source building for the editor's
    // undo, and the button is disabled; any other goes back to the company step with the
    // refusal. False also when the click is not at these steps.
    bool pickSourceDept(gui::VButton& b, int32_t type, int32_t refusal);
    // A building as the target of a rival corporation: a start-up is refused with
    // `startupRefusal`, one of the player's own companies with 233; a refusal clears the
    // target. On success `corpIndex` is the target's corporation index.
    bool pickRivalTarget(const std::shared_ptr<gui::Building>& b, int32_t startupRefusal, int32_t& corpIndex);
    // The department ids of every department of `type` in the player's companies that is
    // free this round (no order, mark or downsizing on it, not inactive): the companies from
    // the last of the board layer's list of the player's buildings to the first, the slots in
    // order.
    std::vector<int32_t> freeDeptsOfType(int32_t type) const;
    // The id of the first picked source department, or -1.
    int32_t sourceDeptId() const;
    int32_t execId() const;
    // The justice button's state (the first modifier): `justice` follows it, and CONFIRM
    // is turned on with it (when `canConfirm`) and off without it, with the order id as
    // payload so that the editor keeps its modifiers.
    void justiceSwitched(const Modifiers& modifiers, bool& justice, bool canConfirm);
    // CONFIRM_ON or CONFIRM_OFF with the order id as payload: the editor then keeps its
    // justice button (a plain CONFIRM_OFF would hand the builder another modifier set).
    void confirmKeepingModifiers(bool on);
    // An editor event whose failure is logged as `what` and the failure, never thrown.
    void sendLogged(int32_t id, const std::string& what);
    void sendLogged(int32_t id, int32_t value, const std::string& what);
    // The source and target cleared, after a refused source.
    void clearPicks();
    // The target picked kept without a refusal (-1); with one, the refusal is shown and the
    // target cleared. True when kept.
    bool keepTarget(int32_t refusal);
};

}  // namespace vrk::ge::orders
