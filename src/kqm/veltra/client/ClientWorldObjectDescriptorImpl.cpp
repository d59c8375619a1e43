/*
 * Keeps a client's private notes on a world object: an owner, a list of acquired names and a keyed
 * map. Each method holds clientLock_ for its whole body and returns by value, so no caller keeps a
 * reference into guarded data. The lock is not recursive, so these methods must not call one
 * another.
 */
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"

#include <algorithm>
#include <utility>

namespace kqm::veltra::client {

std::any ClientWorldObjectDescriptorImpl::put(const std::string& key, std::any value) {
    const std::lock_guard<std::mutex> held(clientLock_);
    // A new key gets an empty slot here, so after the swap value holds either the replaced value
    // or an empty one.
    std::any& slot = userHash[key];
    std::swap(slot, value);
    return value;
}

std::any ClientWorldObjectDescriptorImpl::get(const std::string& key) const {
    const std::lock_guard<std::mutex> held(clientLock_);
    const auto found = userHash.find(key);
    return found == userHash.end() ? std::any() : found->second;
}

std::optional<std::string> ClientWorldObjectDescriptorImpl::getOwner() const {
    const std::lock_guard<std::mutex> held(clientLock_);
    return owner;
}

void ClientWorldObjectDescriptorImpl::setOwner(const std::optional<std::string>& name) {
    const std::lock_guard<std::mutex> held(clientLock_);
    owner = name;
}

void ClientWorldObjectDescriptorImpl::acquire(const std::string& name) {
    const std::lock_guard<std::mutex> held(clientLock_);
    if (std::find(ownees.begin(), ownees.end(), name) == ownees.end()) ownees.push_back(name);
}

void ClientWorldObjectDescriptorImpl::relinquish(const std::string& name) {
    const std::lock_guard<std::mutex> held(clientLock_);
    const auto found = std::find(ownees.begin(), ownees.end(), name);
    // Since acquire admits no duplicates, erasing one occurrence removes the name altogether.
    if (found != ownees.end()) ownees.erase(found);
}

std::vector<std::string> ClientWorldObjectDescriptorImpl::acquiredList() const {
    const std::lock_guard<std::mutex> held(clientLock_);
    return ownees;
}

bool ClientWorldObjectDescriptorImpl::acquired(const std::string& name) const {
    const std::lock_guard<std::mutex> held(clientLock_);
    return std::find(ownees.begin(), ownees.end(), name) != ownees.end();
}

}  // namespace kqm::veltra::client
