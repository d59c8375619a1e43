/*
 * Turns a call of notification into heartbeat30 calls through the inherited notify; the caller
 * keeps the time, nothing here does.
 */
#pragma once

#include "kqm/veltra/listeners/Heartbeat30Listener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// The heartbeat thread's 30-second beat.
class Heartbeat30Notifier : public util::Notifier<listeners::Heartbeat30Listener> {
public:
    void notification() {
        notify([](listeners::Heartbeat30Listener& l) { l.heartbeat30(); });
    }
};

}  // namespace kqm::veltra::notifiers
