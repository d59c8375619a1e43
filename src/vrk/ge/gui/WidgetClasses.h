#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "platform/ClassRegistry.h"

namespace vrk::ge::gui {

class VComponent;

// The widget classes that a resource file or a widget source may name. A widget class
// registers itself with VRK_REGISTER_WIDGET in its .cpp file, which also registers it with
// the general class registry. Only names registered here are ever constructed from a
// file: a file naming any other class (a manager, a rules class) makes nothing at all.
// Thread-safe.
class WidgetClasses {
public:
    WidgetClasses() = delete;

    static void add(const std::string& name);
    static bool contains(const std::string& name);
    // A new widget of the named class: ClassNotFoundException for a name that is not a
    // registered widget class.
    static std::shared_ptr<VComponent> create(const std::string& name);
    // The registered names, in sorted order.
    static std::set<std::string> names();

private:
    struct Table {
        std::mutex lock;
        std::set<std::string> names;
    };
    static Table& table();
};

template <class T>
struct WidgetRegistration {
    explicit WidgetRegistration(const char* name) {
        static_assert(std::is_base_of_v<VComponent, T>, "only widgets are widget classes");
        WidgetClasses::add(name);
    }
};

// Registers widget class T under its CLASS_NAME, as a widget and as a creatable class.
#define VRK_REGISTER_WIDGET(T)  \
    PLATFORM_REGISTER_CLASS(T); \
    static const ::vrk::ge::gui::WidgetRegistration<T> PLATFORM_CONCAT(kWidgetRegistration, __COUNTER__)(T::CLASS_NAME)

}  // namespace vrk::ge::gui
