#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/server/EventForwarder.h"

namespace kqm::veltra::server {

class ServerManagement;

// Forwards an event request to the users that see the sender: its client spray list, then its
// server spray list, each from its last user to its first. The payload: the receiver's name and
// the data; one that does not read whole is printed and forwarded to nobody. A sender that is
// no user has no viewers; a user that cannot be served is passed over.
class EventForwarderProximity : public EventForwarder {
public:
    EventForwarderProximity(Session& session, ServerManagement& server) : EventForwarder(session), server_(server) {}

    void event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) override;

private:
    ServerManagement& server_;
};

}  // namespace kqm::veltra::server
