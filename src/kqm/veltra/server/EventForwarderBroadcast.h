#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kqm/veltra/server/EventForwarder.h"

namespace kqm::veltra::comm {
class GroupBroadcast;
}

namespace kqm::veltra::server {

// Forwards an event request to every registered object's client, the sender's too. The payload:
// the receiver's name and the data. The event-receiver group of each receiver name is asked of
// the session once and kept. Every failure ends the call in silence.
class EventForwarderBroadcast : public EventForwarder {
public:
    explicit EventForwarderBroadcast(Session& session) : EventForwarder(session) {}

    void event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) override;

private:
    // The event-receiver group of the name, asked of the session at its first use.
    std::shared_ptr<comm::GroupEventReceiver> receiversOf(const std::string& receiverName);

    std::mutex lock_;  // guards the two below
    std::unordered_map<std::string, std::shared_ptr<comm::GroupEventReceiver>> groupHashtable_;
    std::shared_ptr<comm::GroupBroadcast> group_;
};

}  // namespace kqm::veltra::server
