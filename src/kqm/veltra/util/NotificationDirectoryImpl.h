#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/listeners/FatalErrorInternalListener.h"
#include "kqm/veltra/notifiers/FatalErrorInternalNotifier.h"
#include "kqm/veltra/notifiers/FatalErrorNotifier.h"
#include "kqm/veltra/notifiers/Heartbeat30Notifier.h"
#include "kqm/veltra/notifiers/Heartbeat5Notifier.h"
#include "kqm/veltra/notifiers/Heartbeat60Notifier.h"
#include "kqm/veltra/notifiers/PeerPacketProcessedNotifier.h"
#include "kqm/veltra/notifiers/SessionNotifier.h"
#include "kqm/veltra/notifiers/UDPPeerPacketNotifier.h"
#include "kqm/veltra/notifiers/WorldObjectNotifier.h"
#include "kqm/veltra/util/NotificationDirectory.h"
#include "kqm/veltra/util/TimeSource.h"
#include "kqm/veltra/util/VeltraThread.h"

namespace kqm::veltra::util {

// Each framework session's notification directory: its nine notifiers, each made on first
// use (under the directory's lock, so never twice), and its heartbeat thread
// "Veltra.util.Heartbeat", which runs from construction until destroy.
//
// The heartbeat waits 5 seconds on the time source installed when the directory was made
// (TimeSource), then fires the 5-second notifier; every sixth beat also the 30-second one,
// every twelfth also the 60-second one, in that order (at 60 seconds: 5, 30, 60, and the
// count starts again). Each wait starts after the previous beat's notifications, so beats
// drift by the time listeners take.
//
// Producers take their notifiers from the getters once and keep them; a notifier outlives
// the directory while a producer holds it. The directory must not be freed on its own
// heartbeat thread (from inside a beat); destroy may be called there.
class NotificationDirectoryImpl : public NotificationDirectory {
public:
    // Makes the directory and starts its heartbeat.
    NotificationDirectoryImpl();
    // Stops the heartbeat first when destroy has not.
    ~NotificationDirectoryImpl() override;
    NotificationDirectoryImpl(const NotificationDirectoryImpl&) = delete;
    NotificationDirectoryImpl& operator=(const NotificationDirectoryImpl&) = delete;

    static std::unique_ptr<NotificationDirectoryImpl> createNotificationDirectory();

    std::shared_ptr<notifiers::SessionNotifier> sessionNotifier();
    std::shared_ptr<notifiers::WorldObjectNotifier> worldObjectNotifier();
    std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier();
    std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier();
    std::shared_ptr<notifiers::FatalErrorNotifier> fatalErrorNotifier();
    std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier();
    std::shared_ptr<notifiers::Heartbeat5Notifier> heartbeat5Notifier();
    std::shared_ptr<notifiers::Heartbeat30Notifier> heartbeat30Notifier();
    std::shared_ptr<notifiers::Heartbeat60Notifier> heartbeat60Notifier();

    void addSessionListener(listeners::SessionListener* l) override;
    void removeSessionListener(listeners::SessionListener* l) override;
    void addWorldObjectListener(listeners::WorldObjectListener* l) override;
    void removeWorldObjectListener(listeners::WorldObjectListener* l) override;
    void addUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) override;
    void removeUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) override;
    void addPeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) override;
    void removePeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) override;
    void addFatalErrorListener(listeners::FatalErrorListener* l) override;
    void removeFatalErrorListener(listeners::FatalErrorListener* l) override;
    void addFatalErrorInternalListener(listeners::FatalErrorInternalListener* l);
    void removeFatalErrorInternalListener(listeners::FatalErrorInternalListener* l);
    void addHeartbeat5Listener(listeners::Heartbeat5Listener* l) override;
    void removeHeartbeat5Listener(listeners::Heartbeat5Listener* l) override;
    void addHeartbeat30Listener(listeners::Heartbeat30Listener* l) override;
    void removeHeartbeat30Listener(listeners::Heartbeat30Listener* l) override;
    void addHeartbeat60Listener(listeners::Heartbeat60Listener* l) override;
    void removeHeartbeat60Listener(listeners::Heartbeat60Listener* l) override;

    // Stops the heartbeat: sets the thread's stop flag, cuts its wait short and waits for it
    // to end (at once when called on the heartbeat thread itself; a beat in progress runs to
    // its end). No beat comes after it returns. Returns the report
    // "NotificationDirectoryImpl:  destroy with error code <code>\n". The notifiers and their
    // listeners stay; a second call only reports.
    std::string destroy(int32_t errorCode);

private:
    // The heartbeat loop.
    void run();
    // The notifier of the field, made first when it is still none.
    template <class N>
    std::shared_ptr<N> made(std::shared_ptr<N>& field);

    std::mutex notifiersLock_;  // guards the nine notifier fields
    std::shared_ptr<notifiers::SessionNotifier> sessionNotifier_;
    std::shared_ptr<notifiers::WorldObjectNotifier> worldObjectNotifier_;
    std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier_;
    std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier_;
    std::shared_ptr<notifiers::FatalErrorNotifier> fatalErrorNotifier_;
    std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier_;
    std::shared_ptr<notifiers::Heartbeat5Notifier> heartbeat5Notifier_;
    std::shared_ptr<notifiers::Heartbeat30Notifier> heartbeat30Notifier_;
    std::shared_ptr<notifiers::Heartbeat60Notifier> heartbeat60Notifier_;

    // The heartbeat's waits; made here, on the constructing thread, so that a fake time
    // source knows of the heartbeat before its thread first waits.
    std::unique_ptr<Sleeper> sleeper_;
    // Set at construction and kept until the directory is freed (the loop reads its stop
    // flag); destroy stops it and forgets it in the sense that it is never started or
    // stopped again.
    std::unique_ptr<VeltraThread> heartbeatThread_;
    std::mutex destroyLock_;  // guards destroyed_
    bool destroyed_ = false;
};

}  // namespace kqm::veltra::util
