/*
 * Passes a client's entry or departure to the session listeners through the inherited notify.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "kqm/veltra/listeners/SessionListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// Clients entering and leaving a server session.
class SessionNotifier : public util::Notifier<listeners::SessionListener> {
public:
    void newSessionNotification(int32_t sessionId, const std::shared_ptr<comm::Group>& sessionGroup) {
        // The lambda captures the id and the group by reference, so it must not be kept beyond
        // this call.
        notify([&](listeners::SessionListener& l) { l.newSession(sessionId, sessionGroup); });
    }
    void deleteSessionNotification(int32_t sessionId) {
        notify([&](listeners::SessionListener& l) { l.deleteSession(sessionId); });
    }
};

}  // namespace kqm::veltra::notifiers
