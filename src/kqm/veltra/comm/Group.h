#pragma once

namespace kqm::veltra::comm {

// A set of receivers that a send or a request names: an endpoint (one peer, one client
// session), a multipoint group (private, proximity, broadcast), a servlet or an event
// receiver with its receivers. The channel backplane tells the kinds apart and sends to each
// in its own way (ChannelBackplaneImpl). Groups are shared (std::shared_ptr): the sessions
// make them and hand them out, and a group stays valid as long as anyone holds it.
class Group {
public:
    Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    virtual ~Group() = default;
};

}  // namespace kqm::veltra::comm
