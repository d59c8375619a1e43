#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class Order;

// The orders that one player gives for one round, in the order they were added. While
// orders are composed the set keeps the departments' use marks (Dept::mUsed) up to date:
// adding an order marks the departments it names used, removing it marks them unused. The
// departments are named by the order's "deptId" parameter (one id) or, for the orders
// that use several, its "depts" parameter (an int array, -1 for an empty entry).
//
// Record (type ORDERSET): the order list as one typed vector whose elements are typed
// orders. A set read from outside holds at most MAX_ORDERS + 1 orders, the most that
// addOrder lets in.
class OrderSet : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.OrderSet")
    static constexpr const char* CNAME = "OrderSet";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;
    static constexpr int32_t MAX_ORDERS = 20;

    OrderSet();
    ~OrderSet() override;

    int32_t getNumOrders() const { return static_cast<int32_t>(mOrders.size()); }
    // Refuses (false, nothing marked) a null order and a set that already holds more than
    // MAX_ORDERS orders (so the 21st is still accepted); otherwise marks the order's
    // departments used, appends the order and returns true.
    bool addOrder(const std::shared_ptr<Order>& order);
    // Refuses a null order and an empty set; otherwise marks the order's departments
    // unused, removes the order when it is held, and returns true (also when it was not).
    bool removeOrder(const std::shared_ptr<Order>& order);
    // The order at that position, or null outside the set.
    std::shared_ptr<Order> getOrderAt(int32_t index) const;
    // Empties the set; the departments keep their marks.
    void clear();
    // Removes every order for which drop answers true, keeping the others in their order;
    // unlike removeOrder the departments keep their marks. The number removed.
    int32_t removeOrdersIf(const std::function<bool(Order&)>& drop);
    // After a load, once the registry is whole: a game object that an order carries among
    // its parameters was read as a reference to the registered one (it still holds its
    // link table); it becomes the registered object of its id, in the same place. One whose
    // id names no registered object of its class stays as read (logged).
    void restoreParamLinks();

    // The banner lines only; the orders are not listed.
    std::string toString() const override;

    // Replaces the order list by the one read; the marks are left alone.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::ORDERSET; }

private:
    // A failure inside ends the marking of that order without a word; the list operation
    // goes on.
    void markDeptsUsed(const Order& order);
    void markDeptsUnused(const Order& order);
    void markDept(const Order& order, bool used);

    std::vector<std::shared_ptr<Order>> mOrders;
};

}  // namespace vrk::ge
