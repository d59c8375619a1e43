/*
 * Turns a call of notification into heartbeat5 calls through the inherited notify; the caller
 * keeps the time, nothing here does.
 */
#pragma once

#include "kqm/veltra/listeners/Heartbeat5Listener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// The heartbeat thread's 5-second beat.
class Heartbeat5Notifier : public util::Notifier<listeners::Heartbeat5Listener> {
public:
    void notification() {
        notify([](listeners::Heartbeat5Listener& l) { l.heartbeat5(); });
    }
};

}  // namespace kqm::veltra::notifiers
