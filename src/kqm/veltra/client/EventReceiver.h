#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kqm::veltra::client {

// Takes the event requests that reach a session under the receiver's name
// (ChannelBackplane::addEventReceiver): the universal name of the sender and the request's
// data (none when the sender sent none). Called on the thread that delivers the request (a
// command link thread); a failure goes back to that thread.
class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    virtual void event(const std::string& name, const std::optional<std::vector<uint8_t>>& data) = 0;
};

}  // namespace kqm::veltra::client
