#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/Session.h"

namespace kqm::veltra::comm {
class GroupPrivate;
class GroupProximity;
class GroupServlet;
class RegistrationTable;
}  // namespace kqm::veltra::comm

namespace kqm::veltra::client {

class ClientWorldObjectDescriptorImpl;

// A client's membership of a server's world, as the application drives it: joining and
// leaving, registering its world objects, and the groups by which it addresses peers and
// servlets. Made by Client::createSession.
class ClientSession : public virtual Session {
public:
    using Credentials = std::optional<std::vector<uint8_t>>;

    // Joins the server's world; nothing when joined already. The command client's refusals
    // pass out (platform::UnknownHostException, util::AuthenticationException,
    // util::ServerException, platform::IOException), the session left unjoined.
    virtual void connect(const Credentials& credentials) = 0;
    // Leaves the world.
    virtual void disconnect() = 0;
    // Registers a world object from its table; the object becomes known to the session at
    // once. util::ServerException when not joined or when the server refuses;
    // platform::IllegalArgumentException for a second user object.
    virtual void registerObject(const comm::RegistrationTable& properties) = 0;
    virtual void unregisterObject(const std::string& universalName) = 0;
    // The peers the server reports near this client, and the server itself.
    virtual std::shared_ptr<comm::GroupProximity> getProximityGroup() = 0;
    // The peers of names[1..] (names[0] is not used), those found; a lookup that failed
    // throws, so that a group is never short of a peer that exists.
    virtual std::shared_ptr<comm::GroupPrivate> getPrivateGroup(const std::vector<std::string>& names) = 0;
    virtual std::shared_ptr<comm::GroupServlet> getServletGroup(const std::string& servletName) = 0;
    // The client descriptor of the universal name; none gives this client's own user object.
    virtual std::shared_ptr<ClientWorldObjectDescriptorImpl> getClientWorldObjectDescriptor(
        const std::optional<std::string>& universalName) = 0;
    // The round trip to the peer named by the reference, in milliseconds; -1 when unknown.
    virtual int64_t getNetworkLatency(const std::string& reference) = 0;
    // Asks the server whether it accepts the credentials; refusals pass out as in connect.
    virtual void authenticate(const Credentials& credentials) = 0;
};

}  // namespace kqm::veltra::client
