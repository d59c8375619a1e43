#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace kqm::veltra::client {

// What a client keeps with a world object on top of its descriptor, on this client only:
// its owner's universal name, the names of the objects it has acquired, and application data
// under keys. None of it is ever sent.
class ClientWorldObjectDescriptor {
public:
    virtual ~ClientWorldObjectDescriptor() = default;

    // Stores the value under the key and returns the one it replaced (empty when none).
    virtual std::any put(const std::string& key, std::any value) = 0;
    // The value under the key; empty when none.
    virtual std::any get(const std::string& key) const = 0;
    virtual std::optional<std::string> getOwner() const = 0;
    virtual void setOwner(const std::optional<std::string>& owner) = 0;
    // Appends the name unless it is held already.
    virtual void acquire(const std::string& name) = 0;
    // Removes the name's first occurrence; nothing when it is not held.
    virtual void relinquish(const std::string& name) = 0;
    // The names acquired, in the order acquired (a copy: the descriptor may be shared).
    virtual std::vector<std::string> acquiredList() const = 0;
    virtual bool acquired(const std::string& name) const = 0;
};

}  // namespace kqm::veltra::client
