#pragma once

#include "kqm/veltra/listeners/FatalErrorListener.h"
#include "kqm/veltra/listeners/Heartbeat30Listener.h"
#include "kqm/veltra/listeners/Heartbeat5Listener.h"
#include "kqm/veltra/listeners/Heartbeat60Listener.h"
#include "kqm/veltra/listeners/PeerPacketProcessedListener.h"
#include "kqm/veltra/listeners/SessionListener.h"
#include "kqm/veltra/listeners/UDPPeerPacketListener.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"

namespace kqm::veltra::util {

// A framework session's registry of listener lists, as its users see it: each operation adds
// the listener to, or removes it from, the list of its kind (see Notifier for what adding
// twice, removing an absent listener and changing a list during a notification do). The
// list of internal fatal errors is reached only through the implementation.
class NotificationDirectory {
public:
    virtual ~NotificationDirectory() = default;

    virtual void addSessionListener(listeners::SessionListener* l) = 0;
    virtual void removeSessionListener(listeners::SessionListener* l) = 0;
    virtual void addWorldObjectListener(listeners::WorldObjectListener* l) = 0;
    virtual void removeWorldObjectListener(listeners::WorldObjectListener* l) = 0;
    virtual void addUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) = 0;
    virtual void removeUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) = 0;
    virtual void addPeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) = 0;
    virtual void removePeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) = 0;
    virtual void addFatalErrorListener(listeners::FatalErrorListener* l) = 0;
    virtual void removeFatalErrorListener(listeners::FatalErrorListener* l) = 0;
    virtual void addHeartbeat5Listener(listeners::Heartbeat5Listener* l) = 0;
    virtual void removeHeartbeat5Listener(listeners::Heartbeat5Listener* l) = 0;
    virtual void addHeartbeat30Listener(listeners::Heartbeat30Listener* l) = 0;
    virtual void removeHeartbeat30Listener(listeners::Heartbeat30Listener* l) = 0;
    virtual void addHeartbeat60Listener(listeners::Heartbeat60Listener* l) = 0;
    virtual void removeHeartbeat60Listener(listeners::Heartbeat60Listener* l) = 0;
};

}  // namespace kqm::veltra::util
