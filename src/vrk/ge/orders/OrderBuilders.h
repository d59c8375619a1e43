#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/ClassRegistry.h"

namespace vrk::ge::orders {

class GUIOrder;

// The order builder classes by their full dotted names ("vrk.ge.orders.PickSrcDept"): the
// order editor makes the builder that the "Order" table names for a kind here and nowhere
// else, so a resource file can make only a registered builder, never another creatable
// class. Each builder class registers itself once, in its .cpp file, with
// VRK_REGISTER_ORDER_BUILDER. Thread-safe.
class OrderBuilders {
public:
    using Factory = std::function<std::unique_ptr<GUIOrder>()>;

    OrderBuilders() = delete;

    static void add(const std::string& name, Factory factory);
    static bool contains(const std::string& name);
    // A new builder of the named class; null for a name that no builder class registered.
    static std::unique_ptr<GUIOrder> create(const std::string& name);
    static std::set<std::string> names();
};

template <class T>
struct OrderBuilderRegistration {
    explicit OrderBuilderRegistration(const char* name) {
        OrderBuilders::add(name, [] { return std::unique_ptr<GUIOrder>(std::make_unique<T>()); });
    }
};

// Registers builder class T under its CLASS_NAME; place in the class's .cpp file.
#define VRK_REGISTER_ORDER_BUILDER(T)                                                                      \
    static const ::vrk::ge::orders::OrderBuilderRegistration<T> PLATFORM_CONCAT(kOrderBuilderRegistration, \
                                                                                __COUNTER__)(T::CLASS_NAME)

}  // namespace vrk::ge::orders
