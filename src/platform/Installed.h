#pragma once

#include <memory>
#include <mutex>

namespace platform {

// The one process-wide, replaceable instance of an interface T (the resolver, the framework's
// time source): Default until another is installed. Any thread; a caller keeps what current()
// gave it for as long as it uses it, so a replacement never frees an instance in use.
template <class T, class Default>
class Installed {
public:
    static std::shared_ptr<T> current() {
        const std::lock_guard<std::mutex> held(lock());
        return slot();
    }
    // Installs the replacement (null: a new Default) and returns the instance it replaces.
    static std::shared_ptr<T> install(std::shared_ptr<T> replacement) {
        if (!replacement) replacement = std::make_shared<Default>();
        const std::lock_guard<std::mutex> held(lock());
        slot().swap(replacement);
        return replacement;
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> s = std::make_shared<Default>();
        return s;
    }
};

}  // namespace platform
