#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kqm/veltra/comm/WriteBudget.h"

namespace kqm::veltra::server {
class SessionRecord;
}

namespace kqm::veltra::comm {

// What a backplane asks of its reliable command link: the command client on a client, the
// command server on a server. The backplane owns its link and destroys it with itself; it
// calls the link from the threads that send (channels, agents, the application) and never
// after the link's destroy. Failures of the connection come out as platform::IOException.

// The command client's side.
class ClientCommandLink {
public:
    virtual ~ClientCommandLink() = default;
    // Asks the server's servlet of that name: its answer, none for no result.
    virtual std::optional<std::vector<uint8_t>> servletRequest(const std::string& requester, const std::string& servletName,
                                                               const std::optional<std::vector<uint8_t>>& data) = 0;
    // Sends an event request to the server's event receiver of that name.
    virtual void eventRequest(const std::string& sender, const std::string& receiverName,
                              const std::optional<std::vector<uint8_t>>& payload) = 0;
    // Sends a packet's bytes to the server, which delivers them to the named destinations.
    virtual void streamReliableData(const std::vector<std::string>& destinations, std::span<const uint8_t> packet) = 0;
    // Ends the link; its report.
    virtual std::string destroy(int32_t errorCode) = 0;
};

// The command server's side: its port and the commands it writes on a client's joined
// connection (under that connection's lock).
class ServerCommandLink {
public:
    virtual ~ServerCommandLink() = default;
    virtual int32_t serverPort() const = 0;
    // Writes a reliable packet to the client of the record. What waits of it to go out stays
    // in the pieces given, which the queues of several clients may share.
    virtual void streamReliableData(server::SessionRecord& client, const WriteBudget::Pieces& packet) = 0;
    // Writes an event request for the client's event receiver of that name.
    virtual void eventRequest(server::SessionRecord& client, const std::string& sender, const std::string& receiverName,
                              const std::optional<std::vector<uint8_t>>& payload) = 0;
    // Ends the link; its report.
    virtual std::string destroy(int32_t errorCode) = 0;
};

}  // namespace kqm::veltra::comm
