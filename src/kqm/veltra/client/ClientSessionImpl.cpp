/*
 * Runs a client's membership of a server's world on top of the command client that its backplane
 * owns. Joins, leaves and registrations go to the server first, outside the state lock, and their
 * outcome is then recorded under it, so a refusal leaves the local state as it was. World objects,
 * whether announced by the server or registered here, take one path: into or out of the broadcast
 * group, then on to the notifier. A join must precede a registration, and system agents are
 * retired rather than freed while other threads may be inside them.
 */
#include "kqm/veltra/client/ClientSessionImpl.h"

#include <exception>
#include <utility>

#include "kqm/veltra/agents/system/ClientSystemAgent.h"
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/GroupServlet.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/ReliableCommClient.h"
#include "kqm/veltra/notifiers/WorldObjectNotifier.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::client {

ClientSessionImpl::ClientSessionImpl(platform::InetAddress serverAddress, int32_t serverPort, int32_t sprayCapacity,
                                     int64_t latency, float visibilityRange)
    : proximityGroup(std::make_shared<comm::GroupProximity>()),
      serverInetAddress(serverAddress),
      peerSprayCap(sprayCapacity),
      serverPort(serverPort),
      netLatency(latency),
      visibilityRadius(visibilityRange),
      worldObjectNotifier_(getNotificationDirectory()->worldObjectNotifier()) {
    installBackplane(std::make_unique<comm::ChannelBackplaneImpl>(
        *this, proximityGroup, [this](comm::ChannelBackplaneImpl& backplane) {
            // The maker runs inside the backplane's constructor, when the UDP receiver exists and
            // its port is known, but before the receiver and dispatcher threads start.
            auto client = std::make_unique<comm::ReliableCommClient>(*this, backplane, backplane.localUDPPort(),
                                                                     *getNotificationDirectory(), proximityGroup);
            // The raw pointer is kept before ownership passes to the backplane, so it is good only
            // as long as the backplane is.
            commClient_ = client.get();
            return client;
        }));
}

ClientSessionImpl::~ClientSessionImpl() {
    // The agents are freed in the callback handed to shutDown, because the session's threads may
    // still be calling them until they have stopped.
    shutDown([this] {
        const std::lock_guard<std::mutex> held(stateLock_);
        systemAgent.reset();
        retiredAgents_.clear();
    });
}

std::string ClientSessionImpl::destroy(int32_t errorCode) {
    {
        // Cleared before the base tears anything down, so registerObject refuses from here on; the
        // lock is let go before the base's destroy runs.
        const std::lock_guard<std::mutex> held(stateLock_);
        connected_ = false;
    }
    return "ClientSessionImpl:  destroy with error code " + std::to_string(errorCode) + "\n" + SessionImpl::destroy(errorCode);
}

comm::ReliableCommClient& ClientSessionImpl::commClient() const {
    // commClient_ is never set back to null, so the presence of the backplane is what tells
    // whether it may be used.
    if (!backplane()) throw util::InvalidSessionException("Veltra session has been destroyed");
    return *commClient_;
}

bool ClientSessionImpl::connected() const {
    const std::lock_guard<std::mutex> held(stateLock_);
    return connected_;
}

int32_t ClientSessionImpl::getID() const { return commClient_->sessionID(); }

void ClientSessionImpl::authenticate(const Credentials& credentials) {
    commClient().authenticate(serverInetAddress, serverPort, credentials);
}

void ClientSessionImpl::connect(const Credentials& credentials) {
    if (connected()) return;
    // A refusal throws here, before the agent or the join state is touched.
    commClient().joinWorld(serverInetAddress, serverPort, visibilityRadius, peerSprayCap, netLatency, credentials);
    auto agent = std::make_unique<agents::system::ClientSystemAgent>(*this);
    const std::lock_guard<std::mutex> held(stateLock_);
    // An agent still held from an earlier join is swapped out and retired; on a first join there
    // is none, and retire ignores null.
    retire(std::exchange(systemAgent, std::move(agent)));
    connected_ = true;
}

// Takes ownership, so the caller's pointer is empty afterwards. The list grows by one agent with
// each join that ends and shrinks only when the session is freed.
void ClientSessionImpl::retire(std::unique_ptr<agents::system::ClientSystemAgent> agent) {
    if (!agent) return;
    agent->destroy();
    retiredAgents_.push_back(std::move(agent));
}

void ClientSessionImpl::disconnect() {
    std::exception_ptr failure;
    try {
        // Tests the backplane instead of calling commClient(), which would throw on a destroyed
        // session and turn a late disconnect into a failure.
        if (backplane()) commClient_->leaveWorld();
    } catch (...) {
        // Held back until the local state is cleared, then thrown again at the end.
        failure = std::current_exception();
    }
    {
        // Not joined whether or not the server heard of it: the reader is gone either way.
        const std::lock_guard<std::mutex> held(stateLock_);
        connected_ = false;
        wodUser.reset();
        retire(std::move(systemAgent));
    }
    if (failure) std::rethrow_exception(failure);
}

void ClientSessionImpl::registerObject(const comm::RegistrationTable& properties) {
    // Held across the server's answer, so no other registration can slip in between the check of
    // wodUser and its assignment; stateLock_ is free meanwhile for the other threads.
    const std::lock_guard<std::mutex> registering(registering_);
    if (!connected()) throw util::ServerException("No connected server found");
    const std::optional<std::string> type = properties.get("ObjectType");
    auto descriptor = std::make_shared<ClientWorldObjectDescriptorImpl>(properties);
    // A table without an ObjectType counts as a user object.
    const bool user = !type || *type == comm::WorldObjectDescriptor::USER_TYPE;
    if (user) {
        const std::lock_guard<std::mutex> held(stateLock_);
        // Checked before the server is asked, so a second user object never reaches it.
        if (wodUser) throw platform::IllegalArgumentException(wodUser->universalName().value_or("") + " has been registered.");
    }
    commClient().registerWorldObject(properties);
    if (user) {
        const std::lock_guard<std::mutex> held(stateLock_);
        // Set only after the server has accepted; a refusal leaves room for another attempt.
        wodUser = descriptor;
    }
    // Set before the announcement, so those notified already find the owner.
    if (const std::optional<std::string> owner = properties.get("Owner")) descriptor->setOwner(owner);
    newWorldObject(descriptor);
}

void ClientSessionImpl::unregisterObject(const std::string& universalName) {
    // When the server's side throws, the object stays in the group and wodUser stays set.
    commClient().unregisterWorldObject(universalName);
    deleteWorldObject(universalName, false);
    const std::lock_guard<std::mutex> held(stateLock_);
    if (wodUser && wodUser->universalName() == universalName) wodUser.reset();
}

void ClientSessionImpl::newWorldObject(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) {
    // Entered into the group before the notification, so a listener that looks the object up finds
    // it.
    broadcastGroup->addWorldObjectDescriptor(descriptor);
    worldObjectNotifier_->newWorldObjectNotification(descriptor);
}

void ClientSessionImpl::deleteWorldObject(const std::string& universalName, bool keepMember) {
    std::shared_ptr<comm::WorldObjectDescriptor> descriptor;
    if (keepMember) {
        descriptor = broadcastGroup->getWorldObjectDescriptor(universalName);
    } else if (const std::shared_ptr<comm::GroupIndividual> member = broadcastGroup->deleteMember(universalName)) {
        descriptor = member->worldObjectDescriptor();
    }
    if (descriptor) worldObjectNotifier_->deleteWorldObjectNotification(descriptor);
}

std::shared_ptr<comm::GroupServlet> ClientSessionImpl::getServletGroup(const std::string& servletName) {
    return std::make_shared<comm::GroupServlet>(servletName);
}

std::shared_ptr<comm::GroupIndividual> ClientSessionImpl::getIndividualGroup(const std::string& universalName) {
    // A member with a negative peer number is not good enough and the search goes on; 0 is a valid
    // number.
    if (auto member = broadcastGroup->getMember(universalName); member && member->peerNumber() >= 0) return member;
    if (auto member = proximityGroup->getMember(universalName)) return member;
    std::shared_ptr<comm::GroupIndividual> member;
    try {
        member = commClient().getIndividual(universalName);
    } catch (const platform::IOException& e) {
        throw platform::IOException("the server was not asked for " + universalName + " (" + e.what() + ")");
    }
    // Kept under its name, so a later lookup can be answered without the server.
    if (member) broadcastGroup->newMember(universalName, member);
    return member;
}

std::shared_ptr<comm::GroupPrivate> ClientSessionImpl::getPrivateGroup(const std::vector<std::string>& names) {
    auto group = std::make_shared<comm::GroupPrivate>();
    // Runs from the last name down to index 1: for three names i is 2, then 1. With one name or
    // none the test fails at once, so an empty list is harmless.
    for (size_t i = names.size(); i-- > 1;) {
        if (std::shared_ptr<comm::GroupIndividual> member = getIndividualGroup(names[i])) group->newMember(names[i], member);
    }
    return group;
}

std::shared_ptr<ClientWorldObjectDescriptorImpl> ClientSessionImpl::getClientWorldObjectDescriptor(
    const std::optional<std::string>& universalName) {
    if (!universalName) {
        const std::lock_guard<std::mutex> held(stateLock_);
        return wodUser;
    }
    // Gives none both for an unknown name and for a descriptor that is not of the client's kind.
    return std::dynamic_pointer_cast<ClientWorldObjectDescriptorImpl>(broadcastGroup->getWorldObjectDescriptor(*universalName));
}

std::shared_ptr<comm::WorldObjectDescriptor> ClientSessionImpl::getWorldObjectDescriptor(const std::string& universalName) {
    return getClientWorldObjectDescriptor(universalName);
}

int64_t ClientSessionImpl::getNetworkLatency(const std::string& reference) {
    agents::system::ClientSystemAgent* agent = nullptr;
    {
        // Only the pointer is fetched under the lock; the probe may wait, and would otherwise hold
        // up every user of the join state.
        const std::lock_guard<std::mutex> held(stateLock_);
        agent = systemAgent.get();
    }
    // The agent outlives a disconnect meanwhile: it is retired, not freed.
    return agent ? agent->latencyProbe(reference) : -1;
}

}  // namespace kqm::veltra::client
