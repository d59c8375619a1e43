/*
 * Reads the whole list of peers and the request before sending anything, then serves the peers one
 * at a time in the order named. A failure while reading ends the call, whereas a failure while
 * sending costs only the peer concerned.
 */
#include "kqm/veltra/server/EventForwarderPrivGroup.h"

#include <set>

#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::server {

void EventForwarderPrivGroup::event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) {
    std::vector<int32_t> peers;
    Request request;
    try {
        util::ByteArrayDataInputStream in = payload(data);
        const int32_t count = in.readInt();
        // Bounds the count before the loop reads by it. The product is taken in 64 bits so that it
        // cannot overflow: 3 peers need 12 bytes available.
        if (count < 0 || count > server_.getMaxWorldObjects() || int64_t{count} * 4 > in.available())
            throw platform::IOException("a private group of " + std::to_string(count) + " peers");
        for (int32_t i = 0; i < count; ++i) peers.push_back(in.readInt());
        // If this throws, peers is already filled, but the return in the catch keeps it from being
        // used.
        request = readRequest(in);
    } catch (const std::exception& e) {
        util::diagnostics::printException("", e);
        return;
    }
    // A peer named again is served once: what it is sent grows with what reaches the server.
    std::set<int32_t> served;
    for (const int32_t peer : peers) {
        // The insert reports false for a number already in the set: peers 4, 7, 4 lead to two
        // sends, to 4 and then 7.
        if (!served.insert(peer).second) continue;
        try {
            forward(server_.getIndividualGroup(peer), sender, request);
        } catch (const std::exception& e) {
            util::diagnostics::printException("EventForwarderPrivGroup.event (peer " + std::to_string(peer) + "):  ", e);
        }
    }
}

}  // namespace kqm::veltra::server
