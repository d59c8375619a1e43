#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of BLACKMAIL: a security department of the player's, then an enemy executive.
// No slider: the chance shown is 10 % for each flaw of the target that the player knows of,
// -50 % without one. The order costs nothing and leaves the target free for other orders.
class Blackmail : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.Blackmail")
    static constexpr const char* CNAME = "Blackmail";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    void pickTarget(platform::Object* o) override { pickTargetExecutive(o); }
    // Owner, lockdown and kidnapping: an executive acted on this round may still be blackmailed.
    int32_t executiveRefusal() const override;
    // The chance text.
    void acceptExecutive() override;

private:
    int32_t mSuccess = 0;
};

}  // namespace vrk::ge::orders
