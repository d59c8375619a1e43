#include "vrk/ge/net/Server.h"

#include <exception>
#include <set>
#include <utility>

#include "kqm/veltra/channels/EventReceiverChannel.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupSession.h"
#include "kqm/veltra/server/Server.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/GroupException.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::net {

using kqm::veltra::server::ServerSessionImpl;

void Server::log(int level, const std::string& message) { util::Debug::out(CNAME, message, level); }

std::shared_ptr<Server> Server::create(const std::string& host, int32_t port, int32_t playerLimit) {
    std::shared_ptr<Server> server;
    try {
        std::unique_ptr<kqm::veltra::server::ServerSession> made =
            kqm::veltra::server::Server::createSession(port, playerLimit, playerLimit);
        std::unique_ptr<ServerSessionImpl> session(dynamic_cast<ServerSessionImpl*>(made.get()));
        if (!session) throw platform::IllegalStateException("the framework made a server session of another kind");
        made.release();
        server = std::make_shared<Server>(std::move(session), playerLimit);
        if (server->setUpFailed()) {
            // Half made: the session is destroyed with it and nobody gets the server.
            server.reset();
            throw platform::IllegalStateException("the server's set-up failed");
        }
        server->setLocal(host, port);
        log(1, "create() new server at port " + std::to_string(port));
        return server;
    } catch (const std::exception& e) {
        log(1, "Exception Server.create(): " + platform::describe(e));
        log(1, util::Debug::getStackTrace(e));
        return nullptr;
    }
}

Server::Server(std::unique_ptr<ServerSessionImpl> session, int32_t playerLimit)
    : mServerSession(std::move(session)), mPlayerLimit(playerLimit) {
    try {
        mNetworkMgr = Mgr::getNetworkMgr();
        mSessionMgr = Mgr::getSessionMgr();
        if (!mNetworkMgr || !mSessionMgr) throw platform::IllegalStateException("no network or session manager");
        mServerSession->setKeepAliveValues(KEEP_ALIVE_COUNT, KEEP_ALIVE_BURST);
        mServerSession->setServerClient(mSessionMgr->getMyUniversalName());
        kqm::veltra::comm::ChannelBackplane* backplane = mServerSession->getChannelBackplane();
        if (!backplane) throw kqm::veltra::util::InvalidSessionException("the session has been destroyed");
        backplane->setAutoDeleteTolerance(AUTODELETE_TOLERANCE);
    } catch (const std::exception& e) {
        kqm::veltra::util::diagnostics::printException(
            "Exception CollaborationServer.CollaborationServer (add new listener):  ", e);
        mSetUpFailed = true;
    }
    // The session's authentication servlet from now on: the command server asks it on its own
    // thread, so only the whole server is registered.
    if (auto* directory = mServerSession->getNotificationDirectory()) directory->addSessionListener(this);
    registerOn(*mServerSession);
}

Server::~Server() {
    std::unique_ptr<ServerSessionImpl> session;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mSessionLock);
        session = std::move(mServerSession);
        thread = std::move(mThread);
    }
    if (thread.joinable()) thread.join();
    if (session) {
        try {
            session->destroy(0);
        } catch (const std::exception& e) {
            log(0, "~Server() Exception during serversession.destroy(): " + platform::describe(e));
        }
    }
    // Freed with the server: no thread of the server holds one any more.
    std::vector<std::unique_ptr<ServerSessionImpl>> sessions;
    {
        std::lock_guard<std::mutex> lock(mSessionLock);
        if (session) mGarbage.push_back(std::move(session));
        sessions.swap(mGarbage);
    }
}

ServerSessionImpl* Server::getSession() {
    std::lock_guard<std::mutex> lock(mSessionLock);
    return mServerSession.get();
}

bool Server::passing(const std::string& what) {
    log(0, what + " IN");
    if (mAllowJoin.load() && mNetworkMgr) {
        log(0, what + " OUT (passing to NetworkMgr)");
        return true;
    }
    log(0, what + " OUT (not allowed to join)");
    return false;
}

bool Server::authenticate(const std::optional<std::vector<uint8_t>>& data) {
    std::lock_guard<std::mutex> lock(mAuthLock);
    return passing("authenticate()") && mNetworkMgr->authenticate(data.value_or(std::vector<uint8_t>{}));
}

std::optional<Server::Admission> Server::admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                                   const platform::InetAddress& client) {
    std::lock_guard<std::mutex> lock(mAuthLock);
    if (!passing("admitJoin()")) return std::nullopt;
    std::optional<std::string> name = mNetworkMgr->admitJoin(credentials.value_or(std::vector<uint8_t>{}), client);
    if (!name) return std::nullopt;
    // Only the machine of the name joins under it (the manager checked), and never while its
    // player is in: an earlier join under the name is one it gave up, whose session would
    // otherwise stand until the join time ends.
    endJoinsOfNoPlayer(*name, "it joins again");
    return Admission{std::move(name)};
}

bool Server::stillAdmits(const Admission&) { return mAllowJoin.load(); }

void Server::endJoin(const std::string& universalName) { endJoinsOfNoPlayer(universalName, "it brought no player in time"); }

std::set<std::string> Server::players() const {
    std::set<std::string> names;
    if (!mSessionMgr) return names;
    std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    const util::HashVector& clients = *mSessionMgr->getClientTable();
    for (int32_t i = 0; i < clients.size(); ++i) {
        const platform::Value key = clients.getKeyAt(i);
        if (key.is(platform::Value::Kind::String)) names.insert(key.asString());
    }
    return names;
}

void Server::endJoinsOfNoPlayer(const std::string& name, const std::string& why) {
    ServerSessionImpl* session = getSession();
    if (!session) return;
    // A registered user is no player yet: a guest may register its own and never be taken in
    // (without a place in the world nobody hears of it), and would then hold its place for
    // good. Only the game's client table says who came in; it is read before the session's
    // monitor is taken, so that the monitor never waits on the game's lock. A player whose
    // arrival is still on its way as its join time ends goes with the join: its time is up.
    if (players().count(name)) return;
    // Under the session's monitor, which its notifications hold too: no session comes or goes
    // meanwhile.
    std::lock_guard<std::recursive_mutex> held(session->monitor());
    std::vector<int32_t> ended;
    {
        std::lock_guard<std::mutex> lock(mJoinsLock);
        for (auto join = mJoins.begin(); join != mJoins.end();) {
            if (join->second != name) {
                ++join;
                continue;
            }
            // Forgotten first: its end is no news to the manager.
            ended.push_back(join->first);
            join = mJoins.erase(join);
        }
    }
    for (const int32_t id : ended) {
        log(0, "the join of " + name + " in session " + std::to_string(id) + " is ended: " + why);
        session->deleteClientSession(id);
    }
}

void Server::endSessionsOfNoPlayer() {
    ServerSessionImpl* session = getSession();
    if (!session || !mSessionMgr) return;
    const std::set<std::string> names = players();
    std::lock_guard<std::recursive_mutex> held(session->monitor());
    std::vector<std::pair<int32_t, std::string>> ended;
    for (int32_t id = 0; id < session->getMaxSessions(); ++id) {
        const std::shared_ptr<kqm::veltra::server::SessionRecord> record = session->getClientSession(id);
        if (record && (!record->userName || !names.count(*record->userName)))
            ended.emplace_back(id, record->userName.value_or("no name"));
    }
    for (const auto& [id, name] : ended) {
        log(0, "gameStart(): the session " + std::to_string(id) + " of " + name + " is ended: it holds no player");
        session->deleteClientSession(id);
    }
}

void Server::newSession(int32_t sessionId, const std::shared_ptr<kqm::veltra::comm::Group>& sessionGroup) {
    const auto* group = dynamic_cast<const kqm::veltra::comm::GroupSession*>(sessionGroup.get());
    const std::shared_ptr<kqm::veltra::server::SessionRecord> record = group ? group->sessionRecord() : nullptr;
    if (!record || !record->userName) return;
    std::lock_guard<std::mutex> lock(mJoinsLock);
    mJoins[sessionId] = *record->userName;
}

void Server::deleteSession(int32_t sessionId) {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mJoinsLock);
        const auto found = mJoins.find(sessionId);
        if (found == mJoins.end()) return;
        name = found->second;
        mJoins.erase(found);
        // A join again under the name while the earlier session stood keeps its seat.
        for (const auto& [id, other] : mJoins)
            if (other == name) return;
    }
    if (mNetworkMgr) mNetworkMgr->joinEnded(name);
}

void Server::setLocal(const std::string& host, int32_t port) {
    std::lock_guard<std::mutex> lock(mNameLock);
    mLocalAddress = host;
    mLocalPort = port;
    mUniversalName = host + std::string(DELIMITER) + std::to_string(port);
}

std::string Server::getUniversalName() const {
    std::lock_guard<std::mutex> lock(mNameLock);
    return mUniversalName;
}

void Server::logSlots(ServerSessionImpl& session) {
    for (int32_t i = session.getMaxSessions() - 1; i >= 0; --i) {
        if (const std::shared_ptr<kqm::veltra::server::SessionRecord> record = session.getClientSession(i))
            log(0, "removeClient() SessionRecord(" + std::to_string(i) + ") is: " + record->hostAddress.toString());
    }
}

void Server::removeClient(const std::string& universalName) {
    try {
        // A session the server let go of is destroyed and kept until the server goes, so the
        // pointer stays good while the calls below find it destroyed.
        ServerSessionImpl* session = getSession();
        if (!session) throw kqm::veltra::util::InvalidSessionException("the server has shut down");
        log(0, "removeClient() *** before");
        logSlots(*session);
        const std::shared_ptr<kqm::veltra::server::ServerWorldObjectDescriptor> descriptor =
            session->getServerWorldObjectDescriptor(universalName);
        if (!descriptor) {
            log(0, "removeClient() could not locate serverworldobjectdescriptor");
        } else {
            log(0, "removeClient() clobbering serverworldobjectdescriptor");
            // Out of the user and peer tables first, so that the session's deletion finds no
            // object of its own to announce and the name is free for a rejoin.
            session->withdrawWorldObject(universalName);
            session->deleteClientSession(descriptor->sessionID());
        }
        log(0, "removeClient() *** after");
        logSlots(*session);
    } catch (const std::exception& e) {
        log(0, "removeClient() Exception: " + platform::describe(e));
    }
}

void Server::removeAllClients() {
    std::vector<std::string> names;
    if (mSessionMgr) {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        const util::HashVector& clients = *mSessionMgr->getClientTable();
        for (int32_t i = clients.size() - 1; i >= 0; --i) {
            const platform::Value key = clients.getKeyAt(i);
            if (key.is(platform::Value::Kind::String)) names.push_back(key.asString());
        }
    }
    for (const std::string& name : names) {
        try {
            removeClient(name);
        } catch (...) {
        }
    }
}

void Server::newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) {
    log(0, "newWorldObject(): " + (descriptor ? descriptor->universalName().value_or("") : std::string()));
}

void Server::gameStart() {
    log(0, "gameStart() IN");
    {
        // Joining closes under the session's monitor: a join whose session is made later is
        // refused (stillAdmits), so every session of a join is in the table for the check below.
        ServerSessionImpl* session = getSession();
        std::unique_lock<std::recursive_mutex> held;
        if (session) held = std::unique_lock<std::recursive_mutex>(session->monitor());
        int32_t waiting = STATUS_WAITING;
        if (!mStatus.compare_exchange_strong(waiting, STATUS_INPROGRESS)) return;
        mAllowJoin.store(false);
    }
    endSessionsOfNoPlayer();
    auto failed = [](const std::exception& e) { log(0, "gameStart() Exception: " + platform::describe(e)); };
    try {
        ServerSessionImpl* session = getSession();
        if (!session) throw kqm::veltra::util::InvalidSessionException("the server has shut down");
        const std::shared_ptr<kqm::veltra::comm::GroupEventReceiver> group =
            session->getEventReceiverGroup(session->getBroadcastGroup(), "GameStart");
        kqm::veltra::channels::EventReceiverChannel channel(*session);
        channel.sendRequest(*group, "SERVER", std::nullopt);
    } catch (const platform::IOException& e) {
        failed(e);
    } catch (const kqm::veltra::util::InvalidSessionException& e) {
        failed(e);
    } catch (const kqm::veltra::util::GroupException& e) {
        failed(e);
    }
}

void Server::shutDown() {
    {
        std::lock_guard<std::mutex> lock(mSessionLock);
        if (mStatus.exchange(STATUS_FINISHED) == STATUS_FINISHED) return;
        log(0, "shutDown() IN");
    }
    start();
}

void Server::start() {
    log(1, "STARTING THREAD");
    std::thread earlier;
    {
        std::lock_guard<std::mutex> lock(mSessionLock);
        earlier = std::move(mThread);
    }
    // An earlier run has little to do (nothing unless finished); it is joined first.
    if (earlier.joinable()) {
        if (earlier.get_id() == std::this_thread::get_id()) earlier.detach();
        else earlier.join();
    }
    std::lock_guard<std::mutex> lock(mSessionLock);
    mThread = std::thread([this] { run(); });
}

void Server::stop() {
    // The thread only destroys the session and ends by itself; the destructor joins it.
    log(1, "STOPPING THREAD");
}

void Server::run() {
    log(1, "run() IN");
    if (mStatus.load() == STATUS_FINISHED) {
        log(1, "run() DISCONECTING IN THREAD");
        std::unique_ptr<ServerSessionImpl> session;
        {
            std::lock_guard<std::mutex> lock(mSessionLock);
            session = std::move(mServerSession);
        }
        if (session) {
            log(0, "run() calling serversession destroy...");
            try {
                session->destroy(0);
            } catch (const std::exception& e) {
                log(0, "run() Exception during serversession.destroy(): " + platform::describe(e));
                log(0, util::Debug::getStackTrace(e));
            }
            log(0, "run() done calling serversession destroy");
            std::lock_guard<std::mutex> lock(mSessionLock);
            mGarbage.push_back(std::move(session));
        }
    }
    log(1, "run() OUT");
}

}  // namespace vrk::ge::net
