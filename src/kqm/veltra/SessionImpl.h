#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/listeners/FatalErrorInternalListener.h"

namespace kqm::veltra::comm {
class ChannelBackplaneImpl;
}
namespace kqm::veltra::notifiers {
class FatalErrorNotifier;
}

namespace kqm::veltra {

// What the client and the server session share: the broadcast group, the notification
// directory (made here, with the session as its fatal-error-internal listener) and the
// channel backplane (made by the subclass, installBackplane).
//
// destroy stops the backplane, then the directory, and forgets both: from then on the getters
// give none. The objects themselves stay until the session is freed, since destroy may run on
// a thread they own (the command client's reader, through fatalErrorInternal). Only the first
// destroy does the work; a later or concurrent one reports its first line and returns at once.
//
// A fatal internal error acts once: the first destroys the session and tells the fatal-error
// notifier; later ones are dropped.
//
// The session is not freed on a thread of its own: each subclass's destructor first calls
// shutDown, which stops and frees the backplane while the whole session still exists.
class SessionImpl : public virtual Session, public listeners::FatalErrorInternalListener {
public:
    ~SessionImpl() override;
    SessionImpl(const SessionImpl&) = delete;
    SessionImpl& operator=(const SessionImpl&) = delete;

    std::shared_ptr<comm::GroupBroadcast> getBroadcastGroup() override { return broadcastGroup; }
    std::shared_ptr<comm::GroupEventReceiver> getEventReceiverGroup(std::shared_ptr<comm::Group> group,
                                                                    const std::string& receiverName) override;
    comm::ChannelBackplane* getChannelBackplane() override;
    util::NotificationDirectoryImpl* getNotificationDirectory() override { return notifier.load(); }
    // destroy(0), the report dropped.
    void destroy() override;
    // "SessionImpl:  destroy with error code <code>\n", the backplane's report and the
    // directory's (a failure of either is written in its place as "failed<...> ").
    virtual std::string destroy(int32_t errorCode);
    // Leaves the fatal-error-internal listeners, destroys the session (code 0) and tells the
    // fatal-error notifier the message followed by the destroy report.
    void fatalErrorInternal(const std::string& message) override;

protected:
    SessionImpl();
    // Takes the backplane (once, at construction).
    void installBackplane(std::unique_ptr<comm::ChannelBackplaneImpl> backplane);
    // The backplane while the session is not destroyed; none afterwards.
    comm::ChannelBackplaneImpl* backplane() const { return commChannel.load(); }
    // Waits for a fatal error being handled on another thread, destroys the session when that
    // has not been done and frees the backplane. Called first by each subclass's destructor.
    // stopped runs between the two: the session's threads have stopped, the backplane is
    // still there.
    void shutDown(const std::function<void()>& stopped = {});

    const std::shared_ptr<comm::GroupBroadcast> broadcastGroup;

private:
    std::unique_ptr<util::NotificationDirectoryImpl> ownedDirectory_;
    std::unique_ptr<comm::ChannelBackplaneImpl> ownedBackplane_;
    std::atomic<comm::ChannelBackplaneImpl*> commChannel{nullptr};
    std::atomic<util::NotificationDirectoryImpl*> notifier{nullptr};
    const std::shared_ptr<notifiers::FatalErrorNotifier> fatalErrorNotifier_;
    std::atomic<bool> destroyed_{false};

    std::atomic<bool> fatalTaken_{false};
    std::mutex fatalLock_;  // guards closing_ and fatalInFlight_
    std::condition_variable fatalDone_;
    bool closing_ = false;
    bool fatalInFlight_ = false;
};

}  // namespace kqm::veltra
