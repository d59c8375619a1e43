#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/SessionImpl.h"
#include "kqm/veltra/client/ClientManagement.h"
#include "kqm/veltra/client/ClientSession.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::agents::system {
class ClientSystemAgent;
}
namespace kqm::veltra::comm {
class ReliableCommClient;
}
namespace kqm::veltra::notifiers {
class WorldObjectNotifier;
}

namespace kqm::veltra::client {

// The client session: a client backplane (with its command client and its UDP side), the
// proximity group the server fills, the state of the join and of this client's user object,
// and while joined the system agent (clock, latency, keep-alive, pings).
//
// The application calls connect, disconnect, registerObject and unregisterObject; the command
// client's reader calls newWorldObject and deleteWorldObject, and fatalErrorInternal when it
// fails. The join state and the user object are guarded by the session's state lock, so
// those threads may meet. Operations that need the command client fail with
// util::InvalidSessionException "Veltra session has been destroyed" once the session is
// destroyed; the look-ups then find what the groups still hold.
class ClientSessionImpl final : public SessionImpl, public ClientSession, public ClientManagement {
public:
    // Makes the backplane at once: its UDP socket and threads, and the command client, which
    // opens nothing until asked. A serverPort of 0 or less means the command port 11011.
    ClientSessionImpl(platform::InetAddress serverAddress, int32_t serverPort, int32_t sprayCapacity, int64_t latency,
                      float visibilityRange);
    ~ClientSessionImpl() override;

    using SessionImpl::destroy;
    // "ClientSessionImpl:  destroy with error code <code>\n" and the base's report. The
    // session counts as not joined from then on.
    std::string destroy(int32_t errorCode) override;

    void authenticate(const Credentials& credentials) override;
    void connect(const Credentials& credentials) override;
    void disconnect() override;
    void registerObject(const comm::RegistrationTable& properties) override;
    void unregisterObject(const std::string& universalName) override;

    void newWorldObject(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) override;
    void deleteWorldObject(const std::string& universalName, bool keepMember) override;

    std::shared_ptr<comm::GroupProximity> getProximityGroup() override { return proximityGroup; }
    std::shared_ptr<comm::GroupServlet> getServletGroup(const std::string& servletName) override;
    // The broadcast group's member when it has a peer number, else the proximity group's,
    // else the server's answer (entered into the broadcast group); none when the server
    // names none. A request to the server that failed throws platform::IOException: the peer
    // may well exist.
    std::shared_ptr<comm::GroupIndividual> getIndividualGroup(const std::string& universalName) override;
    std::shared_ptr<comm::Group> getPublicGroup(const std::string&) override { return nullptr; }
    std::shared_ptr<comm::GroupPrivate> getPrivateGroup(const std::vector<std::string>& names) override;
    std::shared_ptr<ClientWorldObjectDescriptorImpl> getClientWorldObjectDescriptor(
        const std::optional<std::string>& universalName) override;
    // The system agent's latency probe (agents::system::Pings::latencyProbe); -1 when not
    // joined.
    int64_t getNetworkLatency(const std::string& reference) override;
    std::shared_ptr<comm::WorldObjectDescriptor> getWorldObjectDescriptor(const std::string& universalName) override;
    // The session id the join answered; -1 before.
    int32_t getID() const;
    bool connected() const;

private:
    // The command client; InvalidSessionException once the session is destroyed.
    comm::ReliableCommClient& commClient() const;
    // Under the state lock: destroys the agent and keeps it until the session is freed.
    void retire(std::unique_ptr<agents::system::ClientSystemAgent> agent);

    const std::shared_ptr<comm::GroupProximity> proximityGroup;
    const platform::InetAddress serverInetAddress;
    const int32_t peerSprayCap;
    const int32_t serverPort;
    const int64_t netLatency;
    const float visibilityRadius;
    const std::shared_ptr<notifiers::WorldObjectNotifier> worldObjectNotifier_;
    comm::ReliableCommClient* commClient_ = nullptr;  // owned by the backplane

    std::mutex registering_;  // one registration at a time, so two user objects never both pass
    mutable std::mutex stateLock_;  // guards connected_, wodUser, systemAgent and retiredAgents_
    bool connected_ = false;
    std::shared_ptr<ClientWorldObjectDescriptorImpl> wodUser;
    // Made by connect; disconnect destroys it and retires it, since the heartbeat and the
    // dispatcher may still be calling it, and a probe may be waiting in it. The retired agents
    // are freed once the session's threads have stopped.
    std::unique_ptr<agents::system::ClientSystemAgent> systemAgent;
    std::vector<std::unique_ptr<agents::system::ClientSystemAgent>> retiredAgents_;
};

}  // namespace kqm::veltra::client
