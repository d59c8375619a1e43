#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/client/ClientWorldObjectDescriptor.h"
#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"

namespace kqm::veltra::client {

// The descriptor a client holds for its own objects and for every object the server tells
// it of. No owner, nothing acquired and no application data at construction. Any thread; each
// operation holds the descriptor's client lock for itself alone.
class ClientWorldObjectDescriptorImpl : public comm::WorldObjectDescriptorImpl, public ClientWorldObjectDescriptor {
public:
    ClientWorldObjectDescriptorImpl() = default;
    ClientWorldObjectDescriptorImpl(std::optional<std::string> universalName, std::optional<std::string> friendlyName,
                                    std::optional<std::string> objectType, std::optional<std::string> objectInfo)
        : WorldObjectDescriptorImpl(std::move(universalName), std::move(friendlyName), std::move(objectType),
                                    std::move(objectInfo)) {}
    explicit ClientWorldObjectDescriptorImpl(const comm::RegistrationTable& table) : WorldObjectDescriptorImpl(table) {}

    // A descriptor as the server announces it (WorldObjectDescriptor::write), from any
    // framework data stream: made from the four strings, then given the position and the
    // orientation read. The stream's failures pass out.
    template <class DataInput>
    static std::shared_ptr<ClientWorldObjectDescriptorImpl> read(DataInput& in);

    std::any put(const std::string& key, std::any value) override;
    std::any get(const std::string& key) const override;
    std::optional<std::string> getOwner() const override;
    void setOwner(const std::optional<std::string>& owner) override;
    void acquire(const std::string& name) override;
    void relinquish(const std::string& name) override;
    std::vector<std::string> acquiredList() const override;
    bool acquired(const std::string& name) const override;

private:
    mutable std::mutex clientLock_;  // guards the three fields below
    std::optional<std::string> owner;
    std::vector<std::string> ownees;
    std::map<std::string, std::any> userHash;
};

template <class DataInput>
std::shared_ptr<ClientWorldObjectDescriptorImpl> ClientWorldObjectDescriptorImpl::read(DataInput& in) {
    std::string universalName = in.readUTF();
    std::string friendlyName = in.readUTF();
    std::string objectType = in.readUTF();
    std::string objectInfo = in.readUTF();
    float f[7];
    for (float& value : f) value = in.readFloat();
    auto descriptor = std::make_shared<ClientWorldObjectDescriptorImpl>(std::move(universalName), std::move(friendlyName),
                                                                        std::move(objectType), std::move(objectInfo));
    descriptor->setPosition(f[0], f[1], f[2]);
    descriptor->setOrientation(f[3], f[4], f[5], f[6]);
    return descriptor;
}

}  // namespace kqm::veltra::client
