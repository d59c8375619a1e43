#pragma once

#include <memory>
#include <string>

#include "kqm/veltra/comm/Group.h"

namespace kqm::veltra::comm {

// The event receiver of one name at each receiver of a group: an event request to it
// reaches the receiver of that name at every member of the group (through the server's
// event forwarders when a client sends it; ChannelBackplaneImpl::reliableEndpointRequest).
class GroupEventReceiver : public Group {
public:
    GroupEventReceiver(std::shared_ptr<Group> receivers, std::string eventName)
        : receivers_(std::move(receivers)), eventName_(std::move(eventName)) {}

    const std::shared_ptr<Group>& receivers() const { return receivers_; }
    const std::string& eventName() const { return eventName_; }

private:
    const std::shared_ptr<Group> receivers_;
    const std::string eventName_;
};

}  // namespace kqm::veltra::comm
