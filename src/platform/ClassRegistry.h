#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Object.h"

namespace platform {

// Creates objects from their dotted class names ("vrk.ge.QLZRules"), as the configuration,
// the resource file and the order editor name them. Each creatable class registers a
// factory under its name from a static initialiser (PLATFORM_REGISTER_CLASS).
class ClassRegistry {
public:
    using Factory = std::function<ObjectPtr()>;

    static ClassRegistry& instance();

    // The first registration of a name wins; a second one is reported on the error output.
    void add(const std::string& name, Factory factory);
    bool contains(const std::string& name) const;

    // A new object of the named class; ClassNotFoundException for an unknown name.
    ObjectPtr create(const std::string& name) const;

    // A new object of the named class as a T; ClassNotFoundException for an unknown name,
    // ClassCastException when the class is not a T.
    template <class T>
    std::shared_ptr<T> createAs(const std::string& name) const {
        ObjectPtr o = create(name);
        auto t = std::dynamic_pointer_cast<T>(o);
        if (!t) throw ClassCastException(name);
        return t;
    }

private:
    ClassRegistry() = default;
    mutable std::mutex mMutex;
    std::map<std::string, Factory> mFactories;
};

template <class T>
struct ClassRegistration {
    explicit ClassRegistration(const char* name) {
        ClassRegistry::instance().add(name, [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); });
    }
};

#define PLATFORM_CONCAT_INNER(a, b) a##b
#define PLATFORM_CONCAT(a, b) PLATFORM_CONCAT_INNER(a, b)
// Registers class T under its CLASS_NAME; place in the class's .cpp file.
#define PLATFORM_REGISTER_CLASS(T) \
    static const ::platform::ClassRegistration<T> PLATFORM_CONCAT(kClassRegistration, __COUNTER__)(T::CLASS_NAME)

}  // namespace platform
