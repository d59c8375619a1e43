/*
 * Reads the request, collects the groups of the sender's viewers under the server's monitor, and
 * sends to them after letting it go. The sender's name alone decides who the viewers are, since
 * the payload names only the receiver. Each send has its own try block.
 */
#include "kqm/veltra/server/EventForwarderProximity.h"

#include <mutex>

#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::server {

namespace {

// The entries do not keep their users alive: one whose user is gone yields null from lock and is
// left out.
void appendLastFirst(std::vector<std::shared_ptr<comm::Group>>& groups, const ServerWorldObjectDescriptor::SprayList& list) {
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        if (const auto user = entry->lock()) groups.push_back(user->group());
}

}  // namespace

void EventForwarderProximity::event(const std::string& sender, const std::optional<std::vector<uint8_t>>& data) {
    Request request;
    try {
        util::ByteArrayDataInputStream in = payload(data);
        request = readRequest(in);
    } catch (const std::exception& e) {
        util::diagnostics::printException("EventForwarderProximity.event:  ", e);
        return;
    }
    std::vector<std::shared_ptr<comm::Group>> viewers;
    {
        // Held while the user is looked up and its lists are walked, so the tables it guards stay
        // still. The groups are copied out as shared pointers, which lets the sends below run
        // without blocking the session.
        const std::lock_guard<std::recursive_mutex> held(server_.monitor());
        const std::shared_ptr<ServerWorldObjectDescriptor> user = server_.getServerWorldObjectDescriptor(sender);
        // An unknown sender, or one without a client spray list, ends here, before that list is
        // dereferenced.
        if (!user || !user->clientSprayUsers()) return;
        appendLastFirst(viewers, *user->clientSprayUsers());
        appendLastFirst(viewers, *user->serverSprayUsers());
    }
    for (const std::shared_ptr<comm::Group>& viewer : viewers) {
        try {
            forward(viewer, sender, request);
        } catch (const std::exception&) {
            // One viewer's failure does not keep the event from the others.
        }
    }
}

}  // namespace kqm::veltra::server
