/*
 * Runs a session's heartbeat thread and passes listener registrations on to notifiers made on
 * demand. The constructor starts the thread, whose loop waits on the sleeper and fires the
 * heartbeat notifiers until destroy sets the stop flag and wakes it. Registrations, producers and
 * the heartbeat all reach a notifier through the same getter, so they share one instance whichever
 * comes first. One lock guards the making of notifiers and another the destroyed flag; neither is
 * held while listeners are called or the thread is joined.
 */
#include "kqm/veltra/util/NotificationDirectoryImpl.h"

namespace kqm::veltra::util {

namespace {
// The loop adds 5 seconds to its count for each wait of this length, so the two must change
// together.
constexpr int64_t BEAT_MILLIS = 5000;
}

NotificationDirectoryImpl::NotificationDirectoryImpl()
    : sleeper_(TimeSource::current()->newSleeper()),
      heartbeatThread_(std::make_unique<VeltraThread>([this] { run(); }, "Veltra.util.Heartbeat")) {
    // Started in the body, not in the initializer list, because run() dereferences
    // heartbeatThread_, which must be set by then.
    heartbeatThread_->start();
}

NotificationDirectoryImpl::~NotificationDirectoryImpl() {
    destroy(0);
    // A destroy made from inside a beat returns before that beat ends: the beat must be over
    // before the notifiers and locks it uses go.
    heartbeatThread_->safeJoin();
}

std::unique_ptr<NotificationDirectoryImpl> NotificationDirectoryImpl::createNotificationDirectory() {
    return std::make_unique<NotificationDirectoryImpl>();
}

void NotificationDirectoryImpl::run() {
    VeltraThread& thread = *heartbeatThread_;
    int32_t seconds = 0;
    for (;;) {
        thread.incrementCounter();
        // The flag is tested after the wait as well, so a stop requested during a full wait still
        // prevents the next beat.
        if (!sleeper_->sleep(BEAT_MILLIS) || thread.myisInterrupted()) return;
        seconds += 5;
        heartbeat5Notifier()->notification();
        // With steps of 5 this holds at 30 and 60, so the twelfth beat fires all three notifiers.
        if (seconds % 30 == 0) heartbeat30Notifier()->notification();
        if (seconds % 60 == 0) {
            // Starting again at 0 keeps the count within 60, however long the session lasts.
            seconds = 0;
            heartbeat60Notifier()->notification();
        }
    }
}

std::string NotificationDirectoryImpl::destroy(int32_t errorCode) {
    std::string report = "NotificationDirectoryImpl:  destroy with error code " + std::to_string(errorCode) + "\n";
    {
        // The lock covers only the flag. Held during the join, it would deadlock with a listener
        // that calls destroy from the beat being waited for.
        const std::lock_guard<std::mutex> held(destroyLock_);
        if (destroyed_) return report;
        destroyed_ = true;
    }
    // The flag is set before the wake, so the loop finds it set when its wait is cut short.
    heartbeatThread_->myinterrupt();
    sleeper_->wake();
    heartbeatThread_->safeJoin();
    return report;
}

template <class N>
std::shared_ptr<N> NotificationDirectoryImpl::made(std::shared_ptr<N>& field) {
    // Released on return, before the caller uses the notifier, so a listener may call the getters
    // during a notification without blocking on this lock.
    const std::lock_guard<std::mutex> held(notifiersLock_);
    if (!field) field = std::make_shared<N>();
    return field;
}

std::shared_ptr<notifiers::SessionNotifier> NotificationDirectoryImpl::sessionNotifier() { return made(sessionNotifier_); }
std::shared_ptr<notifiers::WorldObjectNotifier> NotificationDirectoryImpl::worldObjectNotifier() {
    return made(worldObjectNotifier_);
}
std::shared_ptr<notifiers::UDPPeerPacketNotifier> NotificationDirectoryImpl::udpPeerPacketNotifier() {
    return made(udpPeerPacketNotifier_);
}
std::shared_ptr<notifiers::PeerPacketProcessedNotifier> NotificationDirectoryImpl::peerPacketProcessedNotifier() {
    return made(peerPacketProcessedNotifier_);
}
std::shared_ptr<notifiers::FatalErrorNotifier> NotificationDirectoryImpl::fatalErrorNotifier() { return made(fatalErrorNotifier_); }
std::shared_ptr<notifiers::FatalErrorInternalNotifier> NotificationDirectoryImpl::fatalErrorInternalNotifier() {
    return made(fatalErrorInternalNotifier_);
}
// The beat calls these heartbeat getters anew each time, so the first beat makes the notifier if
// no listener has registered yet.
std::shared_ptr<notifiers::Heartbeat5Notifier> NotificationDirectoryImpl::heartbeat5Notifier() { return made(heartbeat5Notifier_); }
std::shared_ptr<notifiers::Heartbeat30Notifier> NotificationDirectoryImpl::heartbeat30Notifier() { return made(heartbeat30Notifier_); }
std::shared_ptr<notifiers::Heartbeat60Notifier> NotificationDirectoryImpl::heartbeat60Notifier() { return made(heartbeat60Notifier_); }

void NotificationDirectoryImpl::addSessionListener(listeners::SessionListener* l) { sessionNotifier()->addListener(l); }
// Removal goes through the getter too, so removing from a list not used before makes an empty
// notifier first.
void NotificationDirectoryImpl::removeSessionListener(listeners::SessionListener* l) { sessionNotifier()->removeListener(l); }
void NotificationDirectoryImpl::addWorldObjectListener(listeners::WorldObjectListener* l) { worldObjectNotifier()->addListener(l); }
void NotificationDirectoryImpl::removeWorldObjectListener(listeners::WorldObjectListener* l) {
    worldObjectNotifier()->removeListener(l);
}
void NotificationDirectoryImpl::addUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) {
    udpPeerPacketNotifier()->addListener(l);
}
void NotificationDirectoryImpl::removeUDPPeerPacketListener(listeners::UDPPeerPacketListener* l) {
    udpPeerPacketNotifier()->removeListener(l);
}
void NotificationDirectoryImpl::addPeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) {
    peerPacketProcessedNotifier()->addListener(l);
}
void NotificationDirectoryImpl::removePeerPacketProcessedListener(listeners::PeerPacketProcessedListener* l) {
    peerPacketProcessedNotifier()->removeListener(l);
}
void NotificationDirectoryImpl::addFatalErrorListener(listeners::FatalErrorListener* l) { fatalErrorNotifier()->addListener(l); }
void NotificationDirectoryImpl::removeFatalErrorListener(listeners::FatalErrorListener* l) {
    fatalErrorNotifier()->removeListener(l);
}
void NotificationDirectoryImpl::addFatalErrorInternalListener(listeners::FatalErrorInternalListener* l) {
    fatalErrorInternalNotifier()->addListener(l);
}
void NotificationDirectoryImpl::removeFatalErrorInternalListener(listeners::FatalErrorInternalListener* l) {
    fatalErrorInternalNotifier()->removeListener(l);
}
void NotificationDirectoryImpl::addHeartbeat5Listener(listeners::Heartbeat5Listener* l) { heartbeat5Notifier()->addListener(l); }
void NotificationDirectoryImpl::removeHeartbeat5Listener(listeners::Heartbeat5Listener* l) {
    heartbeat5Notifier()->removeListener(l);
}
void NotificationDirectoryImpl::addHeartbeat30Listener(listeners::Heartbeat30Listener* l) { heartbeat30Notifier()->addListener(l); }
void NotificationDirectoryImpl::removeHeartbeat30Listener(listeners::Heartbeat30Listener* l) {
    heartbeat30Notifier()->removeListener(l);
}
// The 60-second count runs from the heartbeat's start, not from registration: a listener added 45
// seconds into a cycle is first called about 15 seconds later.
void NotificationDirectoryImpl::addHeartbeat60Listener(listeners::Heartbeat60Listener* l) { heartbeat60Notifier()->addListener(l); }
void NotificationDirectoryImpl::removeHeartbeat60Listener(listeners::Heartbeat60Listener* l) {
    heartbeat60Notifier()->removeListener(l);
}

}  // namespace kqm::veltra::util
