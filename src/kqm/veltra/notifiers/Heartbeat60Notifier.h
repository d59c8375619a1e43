/*
 * Turns a call of notification into heartbeat60 calls through the inherited notify; the caller
 * keeps the time, nothing here does.
 */
#pragma once

#include "kqm/veltra/listeners/Heartbeat60Listener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// The heartbeat thread's 60-second beat.
class Heartbeat60Notifier : public util::Notifier<listeners::Heartbeat60Listener> {
public:
    void notification() {
        notify([](listeners::Heartbeat60Listener& l) { l.heartbeat60(); });
    }
};

}  // namespace kqm::veltra::notifiers
