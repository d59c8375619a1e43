/*
 * Maps class names to factories under one lock; create looks a factory up and runs it.
 */
#include "platform/ClassRegistry.h"

#include <iostream>

namespace platform {

ClassRegistry& ClassRegistry::instance() {
    // Built on first use, so static initialisers in other source files can register in whatever
    // order they run.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mFactories.emplace(name, std::move(factory)).second)
        std::cerr << "ClassRegistry: " << name << " is registered twice; the first registration stays\n";
}

bool ClassRegistry::contains(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFactories.count(name) != 0;
}

ObjectPtr ClassRegistry::create(const std::string& name) const {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mFactories.find(name);
        if (it == mFactories.end()) throw ClassNotFoundException(name);
        factory = it->second;
    }
    // The copied factory runs after the lock is released, so it may use the registry itself
    // without deadlocking on the mutex.
    ObjectPtr o = factory();
    if (!o) throw ClassNotFoundException(name + " (factory made nothing)");
    return o;
}

}  // namespace platform
