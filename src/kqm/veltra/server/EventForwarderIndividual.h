#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/server/EventForwarder.h"

namespace kqm::veltra::server {

class ServerManagement;

// Forwards an event request to one peer. The payload: the peer number, the receiver's name and
// the data. A payload that does not read whole is printed and forwarded to nobody; a peer that
// cannot be served is passed over in silence.
class EventForwarderIndividual : public EventForwarder {
public:
    EventForwarderIndividual(Session& session, ServerManagement& server) : EventForwarder(session), server_(server) {}

    void event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) override;

private:
    ServerManagement& server_;
};

}  // namespace kqm::veltra::server
