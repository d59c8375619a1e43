#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Resolver.h"

namespace test {

// A resolver that knows only the names it is given, so that no test asks a name server. The
// test programs install one that knows "localhost" (TestMain.cpp); a test that needs more
// names or another local host installs its own for its duration with ScopedResolver.
class TestResolver : public platform::Resolver {
public:
    TestResolver() { add("localhost", platform::InetAddress::loopback()); }

    void add(const std::string& name, platform::InetAddress address) {
        std::lock_guard<std::mutex> held(mLock);
        mNames[name].push_back(address);
    }
    // No value: the local host cannot be told.
    void setLocalHost(std::optional<platform::LocalHost> local) {
        std::lock_guard<std::mutex> held(mLock);
        mLocal = std::move(local);
    }
    // The names asked for so far.
    std::vector<std::string> asked() const {
        std::lock_guard<std::mutex> held(mLock);
        return mAsked;
    }

    std::vector<platform::InetAddress> lookup(const std::string& name) override {
        std::lock_guard<std::mutex> held(mLock);
        mAsked.push_back(name);
        const auto found = mNames.find(name);
        return found == mNames.end() ? std::vector<platform::InetAddress>{} : found->second;
    }
    std::optional<platform::LocalHost> localHost() override {
        std::lock_guard<std::mutex> held(mLock);
        return mLocal;
    }

private:
    mutable std::mutex mLock;
    std::map<std::string, std::vector<platform::InetAddress>> mNames;
    std::optional<platform::LocalHost> mLocal = platform::LocalHost{"localhost", platform::InetAddress::loopback()};
    std::vector<std::string> mAsked;
};

// Installs a resolver while it lives and puts the earlier one back.
class ScopedResolver {
public:
    explicit ScopedResolver(std::shared_ptr<platform::Resolver> resolver)
        : mPrevious(platform::Resolver::install(std::move(resolver))) {}
    ~ScopedResolver() { platform::Resolver::install(mPrevious); }
    ScopedResolver(const ScopedResolver&) = delete;
    ScopedResolver& operator=(const ScopedResolver&) = delete;

private:
    std::shared_ptr<platform::Resolver> mPrevious;
};

}  // namespace test
