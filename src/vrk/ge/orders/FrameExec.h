#pragma once

#include <array>

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of FRAME_EXEC: a security department of the player's, then an enemy executive
// and one of three flaws to pin on him, chosen with the editor's frame buttons (the first
// at the start). CONFIRM follows the buttons: it is off while none is pressed.
class FrameExec : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.FrameExec")
    static constexpr const char* CNAME = "FrameExec";
    // The flaws of the frame buttons FRAME0 to FRAME2: NAUGHTY, DEBAUCHED, FELONIOUS.
    static constexpr std::array<int32_t, 3> TRAITS = {17, 18, 19};

    void setupModes() override;
    // The chosen flaw: the last frame button pressed, or none.
    void componentsUpdated(const Modifiers& mods) override;
    // No order without a flaw; otherwise the discounted cost adds to the outlay and the target
    // counts as used.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    void pickTarget(platform::Object* o) override { pickTargetExecutive(o); }
    // The next instructions and the frame buttons, the first one chosen.
    void acceptExecutive() override;
    bool confirmable() const override { return mType >= 0; }

private:
    int32_t mType = 0;
};

}  // namespace vrk::ge::orders
