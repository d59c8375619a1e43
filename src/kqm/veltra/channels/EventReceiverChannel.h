#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/channels/ChannelSkeleton.h"
#include "kqm/veltra/comm/Group.h"

namespace kqm::veltra::channels {

// The channel through which event requests are sent. It has the number -1 and never enters
// the backplane's table.
class EventReceiverChannel : public ChannelSkeleton {
public:
    static constexpr int32_t CHANNEL_NUMBER = -1;

    explicit EventReceiverChannel(Session& session) : ChannelSkeleton(session, CHANNEL_NUMBER) {}

    void enable() override {}
    void disable() override {}
    // The backplane's reliableEndpointRequest with the three values; its failures pass out.
    void sendRequest(comm::Group& group, const std::string& senderName, const std::optional<std::vector<uint8_t>>& data) {
        getChannelBackplane()->reliableEndpointRequest(group, senderName, data);
    }
};

}  // namespace kqm::veltra::channels
