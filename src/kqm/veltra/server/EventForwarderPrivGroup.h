#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/server/EventForwarder.h"

namespace kqm::veltra::server {

class ServerManagement;

// Forwards an event request to the peers of a private group. The payload: the count of peer
// numbers, the peer numbers, the receiver's name and the data. A payload that does not read
// whole, or whose count exceeds its bytes or the peer table, is printed and forwarded to
// nobody; a peer that cannot be served (a free or outside number, a failed send) is printed and
// the others are still served.
class EventForwarderPrivGroup : public EventForwarder {
public:
    EventForwarderPrivGroup(Session& session, ServerManagement& server) : EventForwarder(session), server_(server) {}

    void event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) override;

private:
    ServerManagement& server_;
};

}  // namespace kqm::veltra::server
