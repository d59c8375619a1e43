#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kqm::veltra::listeners {
class FatalErrorListener;
class WorldObjectListener;
}  // namespace kqm::veltra::listeners

namespace vrk::ge::net {

// What the network manager asks of the game client of this machine. The manager calls it
// from its network thread (connect, the sends, the heartbeats) and from any thread for
// isConnected and disconnect, which must not block.
class ClientRole {
public:
    using Bytes = std::vector<uint8_t>;
    virtual ~ClientRole() = default;

    virtual void setName(const std::string& friendlyName) = 0;
    virtual void setLocal(const std::string& host, int32_t port) = 0;
    virtual void setRemote(const std::string& host, int32_t port) = 0;
    // Connects with the credentials: true when connected; platform::IOException when it
    // could not. May take as long as the session allows.
    virtual bool connect(const Bytes& authentication) = 0;
    // Whether connected; while not, false also tells a connect in progress to give up.
    virtual bool isConnected(bool continueWithConnect) = 0;
    // The session's creator is known (SessionMgr::getCreatorName).
    virtual void setCreator() = 0;
    // The session's client or pending table changed.
    virtual void updateGroups() = 0;
    virtual void addFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) = 0;
    virtual void removeFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) = 0;
    // Address a serialized event by its receiver mask and send it; true when it went out.
    virtual bool sendSystemEvent(const Bytes& serializedEvent) = 0;
    virtual bool sendGameEvent(const Bytes& serializedEvent) = 0;
    virtual bool sendChatEvent(const Bytes& serializedEvent) = 0;
    // Called once a second while connected.
    virtual void sendHeartbeats() = 0;
    // Takes the session down on a thread of the client's own.
    virtual void disconnect() = 0;
};

// What the network manager asks of the game server on the hosting machine. shutDown must
// not block.
class ServerRole {
public:
    virtual ~ServerRole() = default;
    // The game starts: joining closes.
    virtual void gameStart() = 0;
    // Takes the client of that universal name out of the session.
    virtual void removeClient(const std::string& universalName) = 0;
    // The join admitted under the universal name brought no player in time: its sessions end,
    // a user it registered with them, unless its player came in after all, and their places
    // in the session are free. Called on the network manager's thread, and on a join's own
    // (admitJoin) when that join takes the seat.
    virtual void endJoin(const std::string& universalName) = 0;
    // Destroys the session on a thread of the server's own.
    virtual void shutDown() = 0;
};

// Makes the game client and server for the network manager.
class RoleMaker {
public:
    virtual ~RoleMaker() = default;
    // A new client that tells the listener of the players' world objects.
    virtual std::shared_ptr<ClientRole> makeClient(kqm::veltra::listeners::WorldObjectListener& listener) = 0;
    // A new running server on the port for at most that many players; null when none
    // could be made.
    virtual std::shared_ptr<ServerRole> makeServer(const std::string& host, int32_t port, int32_t playerLimit) = 0;
};

}  // namespace vrk::ge::net
