#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/client/EventReceiver.h"

namespace kqm::veltra {
class Session;
}
namespace kqm::veltra::channels {
class EventReceiverChannel;
}
namespace kqm::veltra::comm {
class Group;
class GroupEventReceiver;
}  // namespace kqm::veltra::comm
namespace kqm::veltra::util {
class ByteArrayDataInputStream;
}

namespace kqm::veltra::server {

// What the server's four event forwarders share: the channel they send through, made at first
// use, and the tail of every payload they read, the receiver's name and the data.
//
// A client's event request for other clients reaches the server under a forwarder's name; the
// payload names the receiver and holds the data, after a prefix of the forwarder's own. Outside
// bytes: every read is bounds-checked and fails with an IOException.
class EventForwarder : public client::EventReceiver {
protected:
    struct Request {
        std::string receiverName;
        std::optional<std::vector<uint8_t>> data;
    };

    explicit EventForwarder(Session& session) : session_(session) {}

    // The receiver's name and the data (a 32-bit length, -1 for none, then the bytes).
    static Request readRequest(util::ByteArrayDataInputStream& in);
    // The payload's reader; IOException when the request carries none.
    static util::ByteArrayDataInputStream payload(const std::optional<std::vector<uint8_t>>& data);
    // Sends the request in the sender's name to the receivers of that name behind the group;
    // failures pass out.
    void forward(const std::shared_ptr<comm::Group>& group, const std::string& sender, const Request& request);
    // Sends the request in the sender's name to the receivers; failures pass out.
    void send(comm::GroupEventReceiver& receivers, const std::string& sender, const Request& request);

    Session& session_;

private:
    std::mutex channelMaking_;  // guards channel_'s making
    std::shared_ptr<channels::EventReceiverChannel> channel_;
};

}  // namespace kqm::veltra::server
