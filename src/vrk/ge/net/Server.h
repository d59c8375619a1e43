#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/listeners/SessionListener.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "kqm/veltra/server/Authenticator.h"
#include "vrk/ge/net/NetworkConstants.h"
#include "vrk/ge/net/NetworkRoles.h"

namespace kqm::veltra::server {
class ServerSessionImpl;
}

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::net {

class NetworkMgr;

// The hosting side of a networked game: it owns one framework server session, is that
// session's authentication servlet (joining passes while allowed and while the network
// manager accepts the credentials; a join may then register no object but the user object
// of the universal name it was admitted under), tells the network manager when the session of an
// admitted join ends, closes joining when the game starts and then ends every session that
// holds no player, takes a departed client out of the session, and destroys the session on a
// thread of its own at shut-down.
//
// Status: STATUS_WAITING -> gameStart -> STATUS_INPROGRESS -> shutDown -> STATUS_FINISHED
// (shutDown also straight from waiting); each step acts once. authenticate runs on the
// command server's thread under the server's own lock; the other operations come from the
// network manager's thread. The destructor joins the server's thread and destroys a session
// still standing, so the command server never asks a freed servlet; a session let go of is
// kept, destroyed, until then.
class Server : public kqm::veltra::server::Authenticator,
               public ServerRole,
               public kqm::veltra::listeners::WorldObjectListener,
               public kqm::veltra::listeners::SessionListener,
               public NetworkConstants {
public:
    static constexpr const char* CNAME = "Server";
    static constexpr bool DB = true;

    // A server on a new session at the port for at most playerLimit clients (and as many
    // world objects), its address set to host:port; none, with the failure logged, when the
    // session could not be made or the server's set-up failed (the session is destroyed).
    static std::shared_ptr<Server> create(const std::string& host, int32_t port, int32_t playerLimit);

    // Takes the session and, once set up, becomes its authentication servlet; the set-up's
    // failure is printed and leaves setUpFailed() true.
    Server(std::unique_ptr<kqm::veltra::server::ServerSessionImpl> session, int32_t playerLimit);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The admission gate: the network manager's answer while joining is allowed, else false
    // without asking it; authenticate holds no seat, admitJoin names the user the join may
    // register (NetworkMgr::admitJoin) and ends the earlier joins under that name (whose
    // player is not in, or the name would not be admitted), so that joining again never holds
    // more than one session. The manager's failure passes out.
    bool authenticate(const std::optional<std::vector<uint8_t>>& data) override;
    std::optional<Admission> admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                       const platform::InetAddress& client) override;
    // Whether joining is still allowed as an admitted join's session is made (under the
    // session's monitor, under which gameStart closes joining).
    bool stillAdmits(const Admission& admission) override;

    // The session's clients: an admitted join's name is remembered with its session, and
    // the network manager hears when the last session under that name ends (joinEnded).
    void newSession(int32_t sessionId, const std::shared_ptr<kqm::veltra::comm::Group>& sessionGroup) override;
    void deleteSession(int32_t sessionId) override;

    int32_t getStatus() const { return mStatus.load(); }
    void setStandalone(bool flag) { mStandalone = flag; }
    void setStartOnPlayerLimit(bool flag) { mStartOnPlayerLimit = flag; }
    void setLocal(const std::string& host, int32_t port);
    void setAllowJoin(bool flag) { mAllowJoin.store(flag); }
    std::string getUniversalName() const;
    bool setUpFailed() const { return mSetUpFailed; }

    // Takes the client of that universal name out of the session: its user object leaves the
    // session's tables without an announcement (the game tells the others), its session slot
    // is emptied and its connection closed. The game's client table is not touched.
    void removeClient(const std::string& universalName) override;
    // Ends the sessions admitted under the name unless its player is in (in the session
    // manager's client table), whether or not their user registered: each session's slot is
    // emptied, its user deleted and its connection closed. The network manager has let the
    // seat go already and hears nothing of these ends.
    void endJoin(const std::string& universalName) override;
    // removeClient for every key of the session manager's client table, the last first.
    void removeAllClients();

    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) override;
    void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override {}

    // Closes joining, ends every session whose admitted user is no player of the game (not in
    // the session manager's client table), so that none stays among the players or sends to
    // them, and sends the "GameStart" request to the clients; once.
    void gameStart() override;
    // Destroys the session on the server's thread, once; never waits.
    void shutDown() override;
    void start();
    void stop();

    // The session while the server holds it; none after the take-down.
    kqm::veltra::server::ServerSessionImpl* getSession();

private:
    void run();
    // Logs what asks, and whether joining passes on to the network manager; under mAuthLock.
    bool passing(const std::string& what);
    static void logSlots(kqm::veltra::server::ServerSessionImpl& session);
    // Ends the sessions admitted under the name unless its player is in (endJoin), each with
    // a line saying why.
    void endJoinsOfNoPlayer(const std::string& name, const std::string& why);
    // The universal names of the session manager's client table: the game's players.
    std::set<std::string> players() const;
    // At the game's start: ends the sessions admitted under no name of the players, each with
    // a line; the network manager hears of their ends as of any.
    void endSessionsOfNoPlayer();
    static void log(int level, const std::string& message);

    std::mutex mSessionLock;  // mServerSession, mThread and the status steps
    std::unique_ptr<kqm::veltra::server::ServerSessionImpl> mServerSession;
    std::vector<std::unique_ptr<kqm::veltra::server::ServerSessionImpl>> mGarbage;  // let go of, destroyed
    std::thread mThread;
    std::mutex mAuthLock;  // one join decided at a time
    std::mutex mJoinsLock;
    std::map<int32_t, std::string> mJoins;  // the admitted name of each session
    NetworkMgr* mNetworkMgr = nullptr;
    SessionMgr* mSessionMgr = nullptr;
    std::atomic<int32_t> mStatus{STATUS_WAITING};
    std::atomic<bool> mAllowJoin{true};
    bool mStandalone = false;
    // Kept as created; the server session's own cap on sessions is what enforces it.
    [[maybe_unused]] int32_t mPlayerLimit;
    bool mStartOnPlayerLimit = false;
    mutable std::mutex mNameLock;
    std::string mLocalAddress;
    int32_t mLocalPort = 0;
    std::string mUniversalName;
    bool mSetUpFailed = false;
};

}  // namespace vrk::ge::net
