/*
 * Reads the peer number ahead of the common tail, then sends to that one peer's group. Reading and
 * sending have separate try blocks because a malformed payload is printed and a failed delivery is
 * not.
 */
#include "kqm/veltra/server/EventForwarderIndividual.h"

#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::server {

void EventForwarderIndividual::event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) {
    int32_t peer = -1;
    Request request;
    try {
        util::ByteArrayDataInputStream in = payload(data);
        peer = in.readInt();
        request = readRequest(in);
    } catch (const std::exception& e) {
        util::diagnostics::printException("", e);
        return;
    }
    try {
        // A free or out-of-range number gives a null group, on which forward throws, so it ends in
        // the silent catch below.
        forward(server_.getIndividualGroup(peer), sender, request);
    } catch (const std::exception&) {
        // The peer has gone: nobody to tell.
    }
}

}  // namespace kqm::veltra::server
