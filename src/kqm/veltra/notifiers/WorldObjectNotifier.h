/*
 * Passes the descriptor of an added or removed world object to the listeners through the inherited
 * notify.
 */
#pragma once

#include <memory>

#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// World objects added to and removed from a session.
class WorldObjectNotifier : public util::Notifier<listeners::WorldObjectListener> {
public:
    void newWorldObjectNotification(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) {
        // The lambda refers to the caller's shared pointer and takes no share itself, so it must
        // not outlive this call.
        notify([&](listeners::WorldObjectListener& l) { l.newWorldObject(descriptor); });
    }
    void deleteWorldObjectNotification(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) {
        notify([&](listeners::WorldObjectListener& l) { l.deleteWorldObject(descriptor); });
    }
};

}  // namespace kqm::veltra::notifiers
