/*
 * Builds and tears down the state the sessions share. Owning pointers hold the directory and
 * backplane, while atomic raw pointers publish them to other threads until teardown clears those.
 * Explicit closing, a fatal error and destruction all lead to the same destroy, where an atomic
 * flag lets one caller through. A lock and condition variable make destruction wait for a fatal
 * error still being handled.
 */
#include "kqm/veltra/SessionImpl.h"

#include <exception>

#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/notifiers/FatalErrorNotifier.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"

namespace kqm::veltra {

// The notifier is taken from the directory, so ownedDirectory_ must stay declared before
// fatalErrorNotifier_: members are initialized in declaration order.
SessionImpl::SessionImpl()
    : broadcastGroup(std::make_shared<comm::GroupBroadcast>()),
      ownedDirectory_(util::NotificationDirectoryImpl::createNotificationDirectory()),
      fatalErrorNotifier_(ownedDirectory_->fatalErrorNotifier()) {
    notifier.store(ownedDirectory_.get());
    ownedDirectory_->addFatalErrorInternalListener(this);
}

SessionImpl::~SessionImpl() {
    // Repeats harmlessly after a subclass's call: the flag is set and the backplane gone. The
    // directory must outlast it, since shutDown removes a listener from it.
    shutDown();
    ownedDirectory_.reset();
}

void SessionImpl::installBackplane(std::unique_ptr<comm::ChannelBackplaneImpl> backplane) {
    ownedBackplane_ = std::move(backplane);
    commChannel.store(ownedBackplane_.get());
}

comm::ChannelBackplane* SessionImpl::getChannelBackplane() { return commChannel.load(); }

std::shared_ptr<comm::GroupEventReceiver> SessionImpl::getEventReceiverGroup(std::shared_ptr<comm::Group> group,
                                                                             const std::string& receiverName) {
    return std::make_shared<comm::GroupEventReceiver>(std::move(group), receiverName);
}

void SessionImpl::destroy() { destroy(0); }

std::string SessionImpl::destroy(int32_t errorCode) {
    util::diagnostics::printLine("SessionImpl:destroy() IN");
    std::string report = "SessionImpl:  destroy with error code " + std::to_string(errorCode) + "\n";
    // After destroy(0), a call of destroy(5) skips this block and returns just the line with code
    // 5.
    if (!destroyed_.exchange(true)) {
        try {
            report += ownedBackplane_ ? ownedBackplane_->destroy(errorCode) : "";
        } catch (const std::exception&) {
            // Caught here so that a failing backplane still lets the directory be stopped.
            report += "failed<commChannel.destroy(errorCode)> ";
        }
        try {
            report += ownedDirectory_->destroy(errorCode);
        } catch (const std::exception&) {
            report += "failed<notifier.destroy(errorCode)> ";
        }
        commChannel.store(nullptr);
        notifier.store(nullptr);
    }
    util::diagnostics::printLine("SessionImpl:destroy() OUT");
    return report;
}

void SessionImpl::fatalErrorInternal(const std::string& message) {
    ownedDirectory_->removeFatalErrorInternalListener(this);
    // Never waits: the destroy below joins the session's other threads, which may be
    // reporting failures of their own meanwhile.
    if (fatalTaken_.exchange(true)) return;
    {
        // Testing closing_ and setting fatalInFlight_ under one lock leaves no gap: either
        // shutDown sees this handler and waits, or the handler sees the closing and leaves.
        const std::lock_guard<std::mutex> held(fatalLock_);
        if (closing_) return;
        fatalInFlight_ = true;
    }
    const std::string report = destroy(0);
    fatalErrorNotifier_->notification(message + report);
    // Notifying with the lock held keeps shutDown from waking and letting the condition variable
    // be freed during the call.
    const std::lock_guard<std::mutex> held(fatalLock_);
    fatalInFlight_ = false;
    fatalDone_.notify_all();
}

void SessionImpl::shutDown(const std::function<void()>& stopped) {
    ownedDirectory_->removeFatalErrorInternalListener(this);
    {
        std::unique_lock<std::mutex> held(fatalLock_);
        closing_ = true;
        fatalDone_.wait(held, [this] { return !fatalInFlight_; });
    }
    if (!destroyed_.load()) destroy(0);
    if (stopped) stopped();
    ownedBackplane_.reset();
}

}  // namespace kqm::veltra
