#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {
class Order;
}

namespace vrk::ge::ai {

// One step of a plan: the order to give, or none, and the rounds until it is due. The
// order comes from OrderMaker with executive -1; the executive (and any department the
// builder left open) is chosen when the order is given. mTurn 0 means due this round; the
// planner counts it down once at the end of every round in which the corporation may give
// an order, with no lower bound; below 0 the action is never given.
//
// Record (type AIACTION): the order as one typed value (the order record, or the
// serializer's null value for none), then the turn as a 32-bit int. Reading refuses a
// value that is neither an order nor null.
class AIAction : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AIAction")
    static constexpr const char* CNAME = "AIAction";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    AIAction();
    ~AIAction() override;
    // A new action on every call: no order, turn 0.
    static std::shared_ptr<AIAction> create() { return std::make_shared<AIAction>(); }

    int32_t getTurn() const { return mTurn; }
    const std::shared_ptr<Order>& getOrder() const { return mOrder; }
    void setOrder(std::shared_ptr<Order> order) { mOrder = std::move(order); }
    void setTurn(int32_t turn) { mTurn = turn; }
    void decrTurn() { --mTurn; }

    // "1: <name of the order kind>\n"; NO_ORDER_TEXT in place of the name without an order.
    static constexpr const char* NO_ORDER_TEXT = "No Order";
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::AIACTION; }

private:
    std::shared_ptr<Order> mOrder;
    int32_t mTurn = 0;
};

}  // namespace vrk::ge::ai
