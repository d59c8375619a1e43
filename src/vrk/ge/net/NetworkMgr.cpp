/*
 * Joins network games as a client, hosts them as a server, and carries events and player changes
 * between those roles and the game. Callers queue requests and event bytes under mMutex; one
 * network thread takes them out and calls the roles with that lock released. Callbacks about
 * players only queue changes, which flushSystemEvents applies to the session's client tables and
 * posts as events. An ordinary leave waits behind the bytes already queued, whereas reset,
 * shutdown and the destructor tear everything down at once. init must run first, as it stores the
 * managers the rest works with.
 */
#include "vrk/ge/net/NetworkMgr.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"
#include "platform/Strings.h"
#include "platform/Time.h"
#include "platform/Value.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/net/GameInfoMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/net/Client.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/PendingClientRecord.h"
#include "vrk/ge/net/Server.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::net {

using event::SystemEvent;
using platform::Value;
using Clock = std::chrono::steady_clock;

// What the network thread shares with the manager. running is read and written under the
// manager's lock; the end is told under the run's own lock.
struct NetworkMgr::Run {
    bool running = true;
    // awaitEnd waits on these after the manager has dropped its own pointer to the run; the
    // thread's shared pointer keeps them alive until it has told its end.
    std::mutex endLock;
    std::condition_variable ended;
    bool done = false;
};

// Work for the network thread, done in the order asked; a LEAVE waits until the bytes
// queued before it have gone out.
struct NetworkMgr::Request {
    enum Kind { CONNECT, HOST, GAME_START, REMOVE, END_JOIN, LEAVE };
    Kind kind;
    std::string text;  // CONNECT: the address to join; REMOVE, END_JOIN: the player's universal name
    bool client = false;  // LEAVE: the roles to leave
    bool server = false;
};

// A change of the players, applied on the clock thread.
struct NetworkMgr::Change {
    // CLEAR empties the player tables after a leave; JOIN_ENDED frees the seat of a join that
    // broke off before its player arrived.
    enum Kind { ARRIVAL, DEPARTURE, CREATOR_LOST, CLEAR, JOIN_ENDED };
    Kind kind;
    std::string name;
    std::optional<std::string> friendlyName;  // ARRIVAL
    int32_t reason = REMOVE_DISCONNECT;       // DEPARTURE
};

// One serialized event moved out of its queue, so that it can be sent while the manager's lock is
// released and the queues keep changing.
struct NetworkMgr::Outgoing {
    int32_t kind;  // SYSTEM, GAME or CHAT
    Bytes bytes;
};

namespace {

void log(int level, const std::string& message) { VRK_DEBUG(NetworkMgr::CNAME, level, message); }

// Runs a call into a role or a processor; a failure is logged and goes no further.
template <class F>
void guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        log(0, std::string(what) + " Exception: " + platform::describe(e));
    } catch (...) {
        log(0, std::string(what) + " Exception: unknown");
    }
}

// The game's own client and server.
class GameRoleMaker : public RoleMaker {
public:
    std::shared_ptr<ClientRole> makeClient(kqm::veltra::listeners::WorldObjectListener& listener) override {
        return std::make_shared<Client>(listener);
    }
    std::shared_ptr<ServerRole> makeServer(const std::string& host, int32_t port, int32_t playerLimit) override {
        // Gives null when no server could be created, which startServer treats as a failure; a
        // server that is returned has already been started.
        std::shared_ptr<Server> server = Server::create(host, port, playerLimit);
        if (server) server->start();
        return server;
    }
};

// The maker in force, replaceable at run time through installRoleMaker, with the lock that guards
// the replacement.
struct RoleMakerHolder {
    std::mutex lock;
    std::shared_ptr<RoleMaker> maker = std::make_shared<GameRoleMaker>();
};

RoleMakerHolder& roleMakers() {
    // Built on first use, so it is ready whatever order other static objects are initialized in.
    static RoleMakerHolder holder;
    return holder;
}

// Returns a copy of the shared pointer, so a maker stays alive while it makes a role even if
// another one is installed meanwhile.
std::shared_ptr<RoleMaker> roleMaker() {
    RoleMakerHolder& holder = roleMakers();
    std::lock_guard<std::mutex> lock(holder.lock);
    return holder.maker;
}

// The session keys that make update read the settings again. They match the keys
// readFromSessionMgr reads; a new setting must be added in both places, or a change of it goes
// unnoticed until something else causes a read.
bool isNetworkKey(const std::string& key) {
    static const char* const kKeys[] = {"name",         "client",      "client_type",       "server",
                                        "restore",      "connect_time", "restore_secs",     "local_port",
                                        "remote_ip_address", "remote_port", "max_players", "single_player"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
}

// The string keys of the table.
std::vector<std::string> namesOf(const util::HashVector& table) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < table.size(); ++i) {
        const Value key = table.getKeyAt(i);
        if (key.is(Value::Kind::String)) names.push_back(key.asString());
    }
    return names;
}

// The name of a player's world object: its user object (the session took it under the
// name its join was admitted with); "" for any other object, which is no player.
std::string nameOf(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& d) {
    // Null, a foreign type and an unreadable name all end in "", so callers need a single test
    // before they queue a change.
    if (!d) return "";
    try {
        const std::string name = d->universalName().value_or("");
        if (d->objectType() == kqm::veltra::comm::WorldObjectDescriptor::USER_TYPE) return name;
        log(0, "the world object " + name + " of the type " + d->objectType().value_or("") + " is no player");
        return "";
    } catch (const std::exception& e) {
        log(0, "a world object without a readable name: " + platform::describe(e));
        return "";
    }
}

}  // namespace

NetworkMgr::NetworkMgr() = default;

NetworkMgr::~NetworkMgr() {
    // The finder goes first, since its thread and its ticks deliver events to the event manager
    // that is unhooked next.
    stopGameInfoMgr();
    // Each stored manager is compared with the registry's present one before use: one that has
    // been replaced or removed in the meantime is not called.
    if (mEventMgr && mEventMgr == Mgr::getEventMgr()) {
        // The object was added once as a processor and once as a conduit; the casts choose which
        // of its two base interfaces is removed.
        mEventMgr->removeSystemEventProcessor(static_cast<event::EventProcessor*>(this));
        mEventMgr->removeSystemEventProcessor(static_cast<event::EventConduit*>(this));
        mEventMgr->removeGameEventConduit(this);
        mEventMgr->removeChatEventConduit(this);
    }
    if (mClockMgr && mClockMgr == Mgr::getClockMgr()) mClockMgr->unregister(this);
    if (mSessionMgr && mSessionMgr == Mgr::getSessionMgr()) mSessionMgr->deleteObserver(this);
    std::lock_guard<std::recursive_mutex> quit(mQuitMutex);
    stopEverything();
    // The threads that did not end in time end once their call into a role returns.
    for (std::thread& t : mGarbage) {
        // The destructor may run on one of these threads. A thread cannot join itself, so that one
        // is detached; the others are joined, which may block until their call into a role
        // returns.
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else if (t.joinable()) t.join();
    }
    while (std::shared_ptr<SystemEvent> e = mSystemEventQueue.dequeue()) guarded("~NetworkMgr()", [&] { e->destroy(); });
}

// Swaps the given maker in and returns the former one, so a caller can put it back later. Roles
// already made stay as they are. With a null maker installed, startClient and startServer fail as
// if no role could be made.
std::shared_ptr<RoleMaker> NetworkMgr::installRoleMaker(std::shared_ptr<RoleMaker> maker) {
    RoleMakerHolder& holder = roleMakers();
    std::lock_guard<std::mutex> lock(holder.lock);
    std::swap(holder.maker, maker);
    return maker;
}

bool NetworkMgr::init() {
    EventConduitImpl::init();
    mClockMgr = Mgr::getClockMgr();
    mSessionMgr = Mgr::getSessionMgr();
    mEventMgr = Mgr::getEventMgr();
    // Read before the event hooks go in, so the first event that arrives finds the settings
    // loaded.
    readFromSessionMgr();
    if (mEventMgr) {
        mEventMgr->addSystemEventProcessor(this);
        mEventMgr->addSystemEventConduit(this);
        mEventMgr->addGameEventConduit(this);
        mEventMgr->addChatEventConduit(this);
    }
    if (mClockMgr) mClockMgr->registerListener(this, TICK_MILLIS, true);
    mAllowUpdate.store(true);
    mInitialized.store(true);
    return true;
}

bool NetworkMgr::isActive() { return mServerState.load() == SERVER_RUNNING; }

// ---- Toward the event manager -------------------------------------------------------------

bool NetworkMgr::processSystemEvent(const std::shared_ptr<SystemEvent>& e) {
    if (!e) return false;
    switch (e->getID()) {
        case SystemEvent::CONNECT_START:
        case SystemEvent::CANCEL_CONNECT:
        case SystemEvent::CLIENT_QUIT: return EventConduitImpl::processSystemEvent(e);
        case SystemEvent::LAN_SEARCH_START:
        case SystemEvent::GAME_INFO_REQUEST: return findGames(e);
        default: return false;
    }
}

// Typed game and chat events are declined here; what travels to other machines comes in already
// serialized, through the overloads that take bytes.
bool NetworkMgr::processGameEvent(const std::shared_ptr<event::GameEvent>&) { return false; }

bool NetworkMgr::processChatEvent(const std::shared_ptr<event::ChatEvent>&) { return false; }

// Queues bytes for the network thread, or returns false and drops them unless a client is
// connected. State and client are tested under the lock that also covers their changes, so nothing
// is queued for a client that has already been taken out.
bool NetworkMgr::keep(int32_t kind, const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mClientState.load() != CLIENT_CONNECTED || !mClient) return false;
    switch (kind) {
        case SYSTEM: mSystemEventByteQueue.push_back(bytes); break;
        case GAME: mGameEventByteQueue.push_back(bytes); break;
        default: mChatEventByteQueue.push_back(bytes); break;
    }
    mWake.notify_all();
    return true;
}

// Call with mMutex held, as the callers here do; the network thread reads these queues under the
// same lock.
void NetworkMgr::purgeBytes() {
    mSystemEventByteQueue.clear();
    mGameEventByteQueue.clear();
    mChatEventByteQueue.clear();
}

// The immediate variants queue exactly like the plain ones: only the kind decides when bytes go
// out, and the origin plays no part in sending.
bool NetworkMgr::processSystemEvent(const Bytes& bytes, const Origin&) { return keep(SYSTEM, bytes); }
bool NetworkMgr::processSystemEventImmediate(const Bytes& bytes, const Origin&) { return keep(SYSTEM, bytes); }
bool NetworkMgr::processGameEvent(const Bytes& bytes, const Origin&) { return keep(GAME, bytes); }
bool NetworkMgr::processGameEventImmediate(const Bytes& bytes, const Origin&) { return keep(GAME, bytes); }
bool NetworkMgr::processChatEvent(const Bytes& bytes, const Origin&) { return keep(CHAT, bytes); }

// One pass handles the session's events, then the changes of players, and only then turns a wish
// to leave into a request. A quit handled in this pass therefore leads to a LEAVE in the same
// pass, queued behind the bytes that are already waiting.
bool NetworkMgr::flushSystemEvents() {
    while (std::shared_ptr<SystemEvent> e = mSystemEventQueue.dequeue()) {
        guarded("flushSystemEvents()", [&] { handleSessionEvent(*e); });
        // Guarded apart from the handling, so an event whose handling threw is destroyed all the
        // same.
        guarded("flushSystemEvents()", [&] { e->destroy(); });
    }
    applyChanges();
    bool stopSearching = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Both roles are made on the network thread, so without that thread there is nothing to
        // leave and the flags are simply cleared.
        if ((mLeaveClient || mLeaveServer) && mNetworkThreadRun) {
            mRequests.push_back({Request::LEAVE, "", mLeaveClient, mLeaveServer});
            mWake.notify_all();
        }
        // A joiner's finder goes together with its client. A host's finder is left alone here,
        // because leave stops it along with the server.
        stopSearching = mLeaveClient && mGameInfoMgr && !mGameInfoMgr->isGameServer();
        mLeaveClient = mLeaveServer = false;
    }
    // Called after the lock is released: stopGameInfoMgr takes mMutex itself, and that mutex is
    // not recursive.
    if (stopSearching) stopGameInfoMgr();
    return true;
}

// Nothing is held back for this flush, nor for the chat one: outgoing bytes are sent by the
// network thread as soon as it gets to them.
bool NetworkMgr::flushGameEvents() { return true; }

bool NetworkMgr::flushChatEvents() { return true; }

// Gives up on expected players whose join takes longer than the connect time. With a setting of 30
// the limit is 30000 ms: a record stamped 100000 is kept at 130000 and dropped at 130001. The
// manager's lock and the table lock are taken one after the other, not nested.
void NetworkMgr::animate(int64_t now) {
    if (!mSessionMgr) return;
    int64_t limit;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Widened before multiplying: in 32 bits a setting above 2147483 seconds would overflow.
        limit = int64_t{mConnectTimeLimit} * 1000;
    }
    std::vector<std::string> dropped;
    {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        util::HashVector& pending = *mSessionMgr->getPendingClientTable();
        // Walks backward, so removing an entry does not move those still to be visited. Entries
        // that hold no record are passed over.
        for (int32_t i = pending.size() - 1; i >= 0; --i) {
            auto record = pending.elementAt(i).tryAs<PendingClientRecord>();
            if (!record || now - record->mTimestamp <= limit) continue;
            const Value key = pending.getKeyAt(i);
            log(0, "animate(): " + key.toString() + " did not join in time and is no longer expected");
            pending.removeWithKey(key);
            // Only collected here; the client role and the server hear of the dropped names after
            // the table lock is released.
            dropped.push_back(key.toString());
        }
        mWaitingMachines.expire(now, limit);
    }
    if (dropped.empty()) return;
    updateGroups();
    // Its joined session would otherwise hold a place in the server's table for good.
    std::lock_guard<std::mutex> lock(mMutex);
    // Only a host has joined sessions to end; a machine without a server is done once its groups
    // are updated.
    if (!mServer) return;
    for (const std::string& name : dropped) mRequests.push_back({Request::END_JOIN, name});
    mWake.notify_all();
}

// ---- Session settings ---------------------------------------------------------------------

void NetworkMgr::update(platform::Observable<std::string>&, const std::string& key) {
    if (key == SessionMgr::GAME_START) {
        doGameStart();
    } else if (key == SessionMgr::GAME_END) {
        doGameEnd();
    } else if (mAllowUpdate.load() && isNetworkKey(key)) {
        readFromSessionMgr();
        analyzeSettings(key);
    }
}

void NetworkMgr::readFromSessionMgr() {
    // Falls back to the registry's session when none has been stored yet; with neither, the
    // settings stay as they were.
    SessionMgr* s = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    if (!s) return;
    // All values are fetched into locals before mMutex is taken, so the lock is not held across
    // calls into the session. They are then stored in one go, so a reader under the lock does not
    // see a half-updated set.
    const std::string name = s->getParameterString("name").value_or("");
    const int32_t client = s->getParameterInt("client");
    const int32_t clientType = s->getParameterInt("client_type");
    const int32_t server = s->getParameterInt("server");
    const int32_t restore = s->getParameterInt("restore");
    const int32_t connectTime = s->getParameterInt("connect_time");
    const int32_t restoreSeconds = s->getParameterInt("restore_secs");
    const int32_t localPort = s->getParameterInt("local_port");
    const std::string remoteAddress = s->getParameterString("remote_ip_address").value_or("");
    const int32_t remotePort = s->getParameterInt("remote_port");
    const int32_t maxPlayers = s->getParameterInt("max_players");
    const bool singlePlayer = s->getParameterBoolean("single_player");
    std::lock_guard<std::mutex> lock(mMutex);
    mName = name;
    mClientSetting = client;
    mClientType = clientType;
    mServerSetting = server;
    mRestoreSetting = restore;
    mConnectTimeLimit = connectTime;
    mRestoreSeconds = restoreSeconds;
    mLocalPort = localPort;
    mRemoteIPAddress = remoteAddress;
    mRemotePort = remotePort;
    mMaxPlayers = maxPlayers;
    mSinglePlayer = singlePlayer;
}

// Only "server" and "client" lead to an action; the other keys have done their work once they are
// stored. The decision is made under mMutex and carried out after its release, since request and
// the quit methods lock it themselves.
void NetworkMgr::analyzeSettings(const std::string& key) {
    bool startHosting = false;
    bool leaveServer = false;
    bool leaveClient = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A HOST still waiting in the queue counts as hosting, so setting the key twice in quick
        // succession does not queue a second one.
        const bool hosting =
            mServer || std::any_of(mRequests.begin(), mRequests.end(), [](const Request& r) { return r.kind == Request::HOST; });
        if (key == "server") {
            // SERVER_LAUNCH (1) and SERVER_LAN_LAUNCH (2) mean hosting; SERVER_WAIT (0) and
            // SERVER_DISABLED (-1) end it.
            mServerChosen = mServerSetting >= SERVER_LAUNCH;
            startHosting = mServerChosen && !hosting;
            leaveServer = !mServerChosen && hosting;
        } else if (key == "client") {
            // A chosen value does not connect by itself, since that takes a CONNECT_START with an
            // address; a value below 1 makes a joiner leave. While this machine hosts, the key
            // leaves its own client alone, as that one goes with the server in doCreatorQuit.
            mClientChosen = mClientSetting >= CLIENT_CONNECT;
            leaveClient = !mClientChosen && !hosting && (mClient || mClientState.load() == CLIENT_CONNECTING);
        }
    }
    if (startHosting) {
        log(0, "analyzeSettings(): hosting a game");
        request({Request::HOST, ""});
    } else if (leaveServer) {
        doCreatorQuit();
    } else if (leaveClient) {
        doClientQuit();
    }
}

// Closes the game to newcomers: from here on admit refuses every join. A host's finder is only
// suspended and stops answering, while a joiner's finder is of no more use and is destroyed, after
// the lock is released because stopping it locks again.
void NetworkMgr::doGameStart() {
    bool searching = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAllowLogin = false;
        if (mGameInfoMgr) {
            mGameInfoMgr->suspend();
            searching = !mGameInfoMgr->isGameServer();
        }
        if (mServer) {
            mRequests.push_back({Request::GAME_START, ""});
            mWake.notify_all();
        }
    }
    if (searching) stopGameInfoMgr();
}

void NetworkMgr::doGameEnd() {
    util::Debug::out(CNAME, "doGameEnd() in", 0);
    util::Debug::out(CNAME, "doGameEnd() out", 0);
}

// ---- The network thread -------------------------------------------------------------------

void NetworkMgr::request(Request r) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(std::move(r));
    startNetworkThread();
    mWake.notify_all();
}

// Call with mMutex held. The thread gets its own reference to its Run: once stopEverything has
// dropped the manager's pointer, an old thread can still finish on its own Run while a new thread
// works with another.
void NetworkMgr::startNetworkThread() {
    if (mNetworkThreadRun) return;
    auto run = std::make_shared<Run>();
    mNetworkThreadRun = run;
    mNetworkThread = std::thread([this, run] {
        guarded("run()", [&] { this->run(run); });
        {
            // Set under endLock so that awaitEnd, having just found done false, cannot miss the
            // notification that follows.
            std::lock_guard<std::mutex> end(run->endLock);
            run->done = true;
        }
        run->ended.notify_all();
    });
}

// Needs mMutex. A run is over once running is false, and it is not the manager's run any more once
// the pointer is gone or names another. The network thread asks this again after calls that may
// block, before it stores a result in the manager.
bool NetworkMgr::isCurrent(const Run& run) const { return run.running && mNetworkThreadRun.get() == &run; }

// The network thread's loop. Each pass does one piece of work and starts over, in this order: a
// due heartbeat, the front request unless it is a LEAVE, one queued message, then the LEAVE. With
// LEAVE and HOST queued and two messages waiting, both messages go out first, then the leave, then
// the hosting. mMutex is held except during calls and the wait.
void NetworkMgr::run(const std::shared_ptr<Run>& state) {
    Run& run = *state;
    auto nextBeat = Clock::now() + std::chrono::milliseconds(HEARTBEAT_MILLIS);
    std::unique_lock<std::mutex> lock(mMutex);
    // Runs a call with the manager's lock released.
    auto unlocked = [&](const char* what, auto&& call) {
        lock.unlock();
        guarded(what, call);
        lock.lock();
    };
    auto hasBytes = [&] {
        return !mSystemEventByteQueue.empty() || !mGameEventByteQueue.empty() || !mChatEventByteQueue.empty();
    };
    while (run.running) {
        if (Clock::now() >= nextBeat) {
            // Counted from now and not from the time that was due: after a long call into a role
            // one heartbeat goes out, not a burst of missed ones.
            nextBeat = Clock::now() + std::chrono::milliseconds(HEARTBEAT_MILLIS);
            // The copy keeps the client alive during the call, even if stopEverything takes
            // mClient away while the lock is released.
            std::shared_ptr<ClientRole> client = mClientState.load() == CLIENT_CONNECTED ? mClient : nullptr;
            if (client) unlocked("sendHeartbeats()", [&] { client->sendHeartbeats(); });
            continue;
        }
        if (!mRequests.empty() && mRequests.front().kind != Request::LEAVE) {
            Request r = std::move(mRequests.front());
            mRequests.pop_front();
            unlocked("run()", [&] { perform(r, run); });
            continue;
        }
        if (hasBytes()) {
            std::shared_ptr<ClientRole> client = mClientState.load() == CLIENT_CONNECTED ? mClient : nullptr;
            if (!client) {
                // Nothing can be sent without a connected client. Dropping the bytes lets the loop
                // reach a waiting LEAVE or the wait below; left in place, they would be found
                // again on every pass.
                purgeBytes();
                continue;
            }
            Outgoing out;
            // System events go before game events, and those before chat; within one kind the
            // order of queuing is kept. Since one message is taken per pass, a system event that
            // arrives in between overtakes waiting game and chat bytes.
            std::deque<Bytes>& queue = !mSystemEventByteQueue.empty() ? mSystemEventByteQueue
                                       : !mGameEventByteQueue.empty() ? mGameEventByteQueue
                                                                      : mChatEventByteQueue;
            out.kind = &queue == &mSystemEventByteQueue ? SYSTEM : &queue == &mGameEventByteQueue ? GAME : CHAT;
            out.bytes = std::move(queue.front());
            queue.pop_front();
            unlocked("sendEvents()", [&] { send(*client, out); });
            continue;
        }
        if (!mRequests.empty()) {
            // Only a LEAVE can be at the front here, as other kinds were taken above. The byte
            // queues are empty at this point, so what was queued before it has been handed to the
            // client.
            Request r = std::move(mRequests.front());
            mRequests.pop_front();
            unlocked("run()", [&] { perform(r, run); });
            continue;
        }
        // The predicate is tested before sleeping, so work queued during the last call is not
        // missed, and again after spurious wake-ups. nextBeat bounds the sleep, which keeps
        // heartbeats going on a quiet connection.
        mWake.wait_until(lock, nextBeat, [&] { return !run.running || !mRequests.empty() || hasBytes(); });
    }
}

// Runs on the network thread without the manager's lock. Requests meant for the server work on a
// copy of its pointer taken under the lock; when the server has gone by the time they come up,
// they are dropped.
void NetworkMgr::perform(const Request& r, Run& run) {
    switch (r.kind) {
        case Request::CONNECT: join(r.text, run); break;
        case Request::HOST: host(run); break;
        case Request::GAME_START:
        case Request::REMOVE:
        case Request::END_JOIN: {
            std::shared_ptr<ServerRole> server;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (isCurrent(run)) server = mServer;
            }
            if (!server) break;
            if (r.kind == Request::GAME_START) server->gameStart();
            else if (r.kind == Request::REMOVE) server->removeClient(r.text);
            else server->endJoin(r.text);
            break;
        }
        case Request::LEAVE: leave(r.client, r.server); break;
    }
}

void NetworkMgr::send(ClientRole& client, const Outgoing& out) {
    // A false result alone does not mean the connection is lost: while the client still says it is
    // connected, only this one message is given up.
    bool sent = false;
    switch (out.kind) {
        case SYSTEM: sent = client.sendSystemEvent(out.bytes); break;
        case GAME: sent = client.sendGameEvent(out.bytes); break;
        default: sent = client.sendChatEvent(out.bytes); break;
    }
    // A send that failed for good has taken the client's connection down with it.
    if (sent || client.isConnected(true)) return;
    std::lock_guard<std::mutex> lock(mMutex);
    // stopEverything may have taken this client out during the send, and a state that belongs to a
    // newer client must not be overwritten.
    if (mClient.get() != &client || mClientState.load() != CLIENT_CONNECTED) return;
    log(0, "sendEvents(): the connection is lost; nothing more is sent");
    // This state makes keep refuse further bytes. The client itself stays in mClient until a leave
    // or a stop takes it down.
    mClientState.store(CLIENT_DISCONNECTING);
    purgeBytes();
}

// Carries out a CONNECT request. A machine that has a client already keeps it, and the request is
// refused without an event.
void NetworkMgr::join(const std::string& remote, Run& run) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!isCurrent(run)) return;
        if (mClient) {
            log(0, "CONNECT_START to " + remote + " refused: this machine is connected already");
            return;
        }
    }
    if (mSessionMgr) mSessionMgr->setIsCreator(false);
    // CONNECT_FAIL is posted for a failure only. A connect that was abandoned was ended by a
    // cancel, a leave or a stop on this side, so nothing is reported for it.
    if (startClient(remote, run, false) == Joined::FAILED) post(SystemEvent::create(SystemEvent::CONNECT_FAIL));
}

// A host plays through a client of its own: the server comes up first, then this machine joins
// itself by its own universal name. The creator's name must be stored before that connect, since
// the host's first events may arrive as soon as it has joined.
void NetworkMgr::host(Run& run) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!isCurrent(run) || mServer) return;
    }
    if (!startServer(run)) return;
    std::string own;
    if (mSessionMgr) {
        mSessionMgr->setIsCreator(true);
        own = mSessionMgr->getMyUniversalName();
        mSessionMgr->setCreatorName(own);
    }
    if (startClient(own, run, true) != Joined::CONNECTED) log(0, "host(): this machine's own client could not join its game");
}

// Connects a client role to the given host, for a joiner and for the host's own player alike.
// Several steps block without the lock, so after them the method checks that its run is still
// current and the connect has not been abandoned. FAILED leaves the state at
// CLIENT_FAILED_CONNECT; ABANDONED means that somebody else ended the attempt.
NetworkMgr::Joined NetworkMgr::startClient(const std::string& remote, Run& run, bool hosting) {
    int32_t port;
    std::string name;
    int32_t localPort;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!isCurrent(run)) return Joined::ABANDONED;
        port = mRemotePort;
        name = mName;
        localPort = mLocalPort;
        // Set together with the cleared flag under one lock: a cancel that comes from now on
        // counts for this attempt, and an earlier one no longer does.
        mClientState.store(CLIENT_CONNECTING);
        mConnectAbandoned = false;
        mCreatorLost = false;
    }
    // Ends an attempt before a client is in place. The state is written only while the run is
    // current, so a thread left over from before a reset cannot overwrite what the reset has set.
    auto fail = [&](const std::string& why) {
        log(0, "startClient(): " + why);
        std::lock_guard<std::mutex> lock(mMutex);
        if (isCurrent(run) && !mClient) mClientState.store(CLIENT_FAILED_CONNECT);
        return Joined::FAILED;
    };
    std::string remoteHost = platform::str::trim(remote);
    // The port is optional: "hostA" uses the remote_port setting, "hostA:2350" gives port 2350 and
    // host "hostA", and "hostA:70000" fails because 70000 is above 65535.
    const size_t colon = remoteHost.find(DELIMITER);
    if (colon != std::string::npos) {
        const std::optional<int32_t> given = platform::num::parseInt(platform::str::trim(remoteHost.substr(colon + 1)));
        if (!given || *given < 0 || *given > 65535) return fail("no port in \"" + remote + "\"");
        port = *given;
        remoteHost = remoteHost.substr(0, colon);
    }
    if (remoteHost.empty()) return fail("no host to connect to");
    const std::string local = getLocalIPAddress();
    if (local.empty()) return fail("this machine's address is not known");
    if (mSessionMgr) mSessionMgr->setLocalIPAddress(local);

    std::shared_ptr<ClientRole> client;
    guarded("startClient()", [&] {
        // A maker that throws leaves client null, the same as one that gives none; the test below
        // covers both.
        if (std::shared_ptr<RoleMaker> maker = roleMaker()) client = maker->makeClient(*this);
    });
    if (!client) return fail("no game client could be made");
    client->setName(name);
    client->setLocal(local, localPort);
    client->setRemote(remoteHost, port);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!isCurrent(run) || mConnectAbandoned) return Joined::ABANDONED;
        // Stored before the connect and not after it, so that a cancel or a stop can find the
        // client and make its blocking connect give up.
        mClient = client;
    }
    // A joiner's creator is the host it joins, by its dotted address; it is named before the
    // connect, since the host's first events arrive as soon as this machine has joined and
    // only the creator's are taken.
    std::string creator = remoteHost;
    // When the lookup fails, creator keeps the host as it was typed; the port is appended in
    // either case.
    guarded("startClient()", [&] { creator = platform::Resolver::byName(remoteHost).toString(); });
    creator += std::string(DELIMITER) + std::to_string(port);
    if (!hosting && mSessionMgr) mSessionMgr->setCreatorName(creator);
    bool connected = false;
    // The blocking step, made with no lock held. An exception leaves connected false and is
    // treated as a failed connect.
    guarded("startClient()", [&] { connected = client->connect(credentials()); });
    bool abandoned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A client that is no longer in mClient was taken out by stopEverything during the
        // connect; this attempt must then not set the state to connected.
        abandoned = !isCurrent(run) || mConnectAbandoned || mClient != client;
        if (abandoned) {
            // Only this attempt's own client is cleared: after a stop, mClient is empty or belongs
            // to a later attempt.
            if (mClient == client) {
                mClient.reset();
                mClientState.store(CLIENT_INACTIVE);
            }
        } else if (connected) {
            mClientState.store(CLIENT_CONNECTED);
            mClientChosen = true;
        } else {
            mClient.reset();
            mClientState.store(CLIENT_FAILED_CONNECT);
        }
    }
    if (abandoned) {
        log(0, "startClient(): the connect to " + remote + " was abandoned");
        // The connect may have succeeded just as it was abandoned, so the client is taken down
        // whatever connected says.
        guarded("startClient()", [&] { client->disconnect(); });
        return Joined::ABANDONED;
    }
    if (!connected) {
        log(0, "startClient(): could not connect to " + remote);
        return Joined::FAILED;
    }
    // From here on a lost connection is told through fatalError; a connect that fails is told by
    // its return value instead.
    client->addFatalErrorListener(this);
    client->setCreator();
    log(0, "startClient(): connected to " + creator);
    return Joined::CONNECTED;
}

// Makes the server without holding the lock, then installs it if the run is still current. Returns
// true only when the server is in place; host goes on to join its own game only then.
bool NetworkMgr::startServer(Run& run) {
    const std::string local = getLocalIPAddress();
    int32_t port;
    int32_t limit;
    int32_t setting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        port = mLocalPort;
        limit = mMaxPlayers;
        // Copied before the server is made, so the state set below and the choice to start a
        // finder rest on the same value even if the setting changes meanwhile.
        setting = mServerSetting;
        mServerState.store(SERVER_STARTING);
    }
    std::shared_ptr<ServerRole> server;
    if (!local.empty()) {
        if (mSessionMgr) mSessionMgr->setLocalIPAddress(local);
        guarded("startServer()", [&] {
            if (std::shared_ptr<RoleMaker> maker = roleMaker()) server = maker->makeServer(local, port, limit);
        });
    }
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!isCurrent(run)) {
            abandoned = true;
        } else if (server) {
            mServer = server;
            mServerState.store(setting == SERVER_LAN_LAUNCH ? SERVER_RUNNING_LAN : SERVER_RUNNING);
            mCreator = true;
            // Opens the game to joins; doGameStart closes it again.
            mAllowLogin = true;
        } else {
            mServerState.store(SERVER_INACTIVE);
        }
    }
    if (abandoned) {
        // A stop that came while the server was being made found no mServer to shut down, so this
        // thread has to do it.
        if (server) guarded("startServer()", [&] { server->shutDown(); });
        return false;
    }
    if (!server) {
        log(0, local.empty() ? "startServer(): this machine's address is not known"
                             : "startServer(): no game server could be made");
        return false;
    }
    // Only SERVER_LAN_LAUNCH answers LAN searches; a game hosted with SERVER_LAUNCH must be joined
    // by its address. The run is passed on so that no finder is made once the host's start has
    // been stopped.
    if (setting == SERVER_LAN_LAUNCH) startGameInfoMgr(true, &run);
    log(0, "startServer(): hosting at " + local + std::string(DELIMITER) + std::to_string(port));
    return true;
}

// Replaces a finder that exists already. A host passes its run, which is checked under the lock
// before the new finder is installed; a joiner's search has no run and passes none.
void NetworkMgr::startGameInfoMgr(bool server, const Run* run) {
    stopGameInfoMgr();
    GameInfoMgr::Ports ports;
    // A setting that is no port is refused for the default port.
    const auto port = [](SessionMgr& s, const char* key, int32_t fallback) {
        const int32_t value = s.getParameterInt(key);
        // Ports 1 to 65535 are taken as they are; 0, negative values and for instance 70000 give
        // the fallback.
        if (value > 0 && value <= 65535) return value;
        log(0, std::string("startGameInfoMgr(): ") + key + " " + std::to_string(value) + " is no port; " +
                   std::to_string(fallback) + " is used");
        return fallback;
    };
    if (SessionMgr* s = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr()) {
        ports.findPort = port(*s, "lan_find_port", VRK_FIND);
        ports.infoPort = port(*s, "lan_info_port", VRK_INFO);
        ports.broadcastAddress = s->getParameterString("lan_broadcast_address").value_or(std::string(BROADCAST_ADDRESS));
    }
    try {
        // Without a known address of its own this machine gets no finder; findGames then ends a
        // LAN search by itself.
        ports.localHost = kqm::veltra::comm::Constants::LOCAL_HOST();
    } catch (const platform::UnknownHostException& e) {
        log(0, "startGameInfoMgr(): network play is unavailable: " + std::string(e.what()));
        return;
    }
    auto finder = std::make_shared<GameInfoMgr>();
    // Made under the lock, so that a stop of the host's start either finds the finder in
    // place or keeps it from being made: one made after the stop would answer on with the
    // registry's managers gone.
    std::lock_guard<std::mutex> lock(mMutex);
    if (run && !isCurrent(*run)) return;
    // Only a joiner's finder gets the clock, because a host answers from its receiving thread and
    // needs no ticks.
    finder->init(server, mEventMgr, ports, server ? nullptr : mClockMgr);
    mGameInfoMgr = std::move(finder);
}

// The finder is taken out under the lock and destroyed outside it: destroy joins its thread.
void NetworkMgr::stopGameInfoMgr() {
    std::shared_ptr<GameInfoMgr> finder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Moving it out under the lock gives the finder to exactly one caller when two stop it at
        // the same time; the other finds null and returns.
        finder = std::move(mGameInfoMgr);
        mGameInfoMgr.reset();
    }
    if (!finder) return;
    // The empty task posted below carries a reference to the finder, so on a running clock it is
    // not freed before the clock has got to that task, behind a tick that may still be using it.
    finder->destroy();
    // The clock holds the finder by a plain pointer and does not wait for a tick under way.
    if (mClockMgr && mClockMgr == Mgr::getClockMgr() && mClockMgr->isRunning()) mClockMgr->post([finder] {});
}

// Hands out a shared reference, so a finder stays alive for its user even if it is stopped and
// replaced in the meantime.
std::shared_ptr<GameInfoMgr> NetworkMgr::gameInfoMgr() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mGameInfoMgr;
}

// Passes a search or an info request to the joiner's finder, which is made on the first one and
// kept for the next. A machine whose finder answers as a host does not search and returns false.
bool NetworkMgr::findGames(const std::shared_ptr<SystemEvent>& e) {
    std::shared_ptr<GameInfoMgr> finder = gameInfoMgr();
    if (finder && finder->isGameServer()) return false;
    if (!finder) {
        startGameInfoMgr(false);
        finder = gameInfoMgr();
    }
    if (finder) return finder->processSystemEvent(e);
    // Without a finder a search ends at once with nothing found, so that the join screen
    // does not wait for it.
    if (e->getID() == SystemEvent::LAN_SEARCH_START) post(SystemEvent::create(SystemEvent::LAN_SEARCH_SUCCEED));
    return false;
}

// Carries out a LEAVE on the network thread. The roles are moved out and the states reset under
// the lock, so keep refuses new bytes from that moment; the roles are then taken down with the
// lock released, since their callbacks lock it too.
void NetworkMgr::leave(bool client, bool server) {
    std::shared_ptr<ClientRole> c;
    std::shared_ptr<ServerRole> s;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (client) {
            c = std::move(mClient);
            mClient.reset();
            mClientState.store(CLIENT_INACTIVE);
            mClientChosen = false;
            purgeBytes();
        }
        if (server) {
            s = std::move(mServer);
            mServer.reset();
            mServerState.store(SERVER_INACTIVE);
            mServerChosen = false;
            mCreator = false;
        }
    }
    log(0, std::string("leave(): ") + (c ? "the client " : "") + (s ? "the server " : "") + "left");
    if (c) {
        // Removed first, so the disconnect made on purpose is not reported to fatalError as a lost
        // connection. The client goes before the server, so a host's own client leaves a server
        // that is still running.
        guarded("leave()", [&] { c->removeFatalErrorListener(this); });
        guarded("leave()", [&] { c->disconnect(); });
    }
    if (s) {
        // Stopped before the server goes down, so the finder no longer answers searches for a game
        // that is closing.
        stopGameInfoMgr();
        guarded("leave()", [&] { s->shutDown(); });
    }
    // The tables are emptied on the clock thread, after the changes that were queued before this
    // one. When neither role was there, the tables are left as they are.
    if (c || s) queueChange({Change::CLEAR, "", std::nullopt});
}

// ---- Players ------------------------------------------------------------------------------

NetworkMgr::Credentials NetworkMgr::readCredentials(const Bytes& data) {
    io::UnsyncByteArrayInputStream bytes(data);
    io::VRKDataInputStream in(bytes);
    Credentials credentials;
    credentials.universalName = in.readUTF();
    in.readUTF();  // the player's name
    if (in.available() <= 0) return credentials;
    try {
        const int32_t count = in.readInt();
        if (count <= 0) return credentials;
        auto preferences = std::make_shared<platform::Vector>();
        // At most MAX_PREFERENCES are read whatever count claims, so a huge count does not make a
        // long loop. The list is attached only after the loop, so one cut short leaves no
        // half-filled list behind.
        for (int32_t i = 0; i < std::min(count, MAX_PREFERENCES); ++i) preferences->add(Value::integer(in.readInt()));
        credentials.preferences = preferences;
    } catch (const std::exception&) {
        // A list cut short is no list: the names alone still count.
    }
    return credentials;
}

// Without a client address admit runs its checks on names and room but holds no seat.
bool NetworkMgr::authenticate(const Bytes& data) { return admit(data, nullptr).has_value(); }

std::optional<std::string> NetworkMgr::admitJoin(const Bytes& data, const platform::InetAddress& client) {
    return admit(data, &client);
}

// Decides whether a player may join and, when the join's address is given, holds a seat for it in
// the pending table. Checks that need no tables come first: readable credentials, a usable name, a
// matching address, logins still open. The rest runs under the table lock. Returns the universal
// name, or nothing for a refusal.
std::optional<std::string> NetworkMgr::admit(const Bytes& data, const platform::InetAddress* client) {
    const std::string what = client ? "admitJoin(): " : "authenticate(): ";
    Credentials credentials;
    try {
        credentials = readCredentials(data);
    } catch (const std::exception& e) {
        log(0, what + "unreadable credentials refused: " + platform::describe(e));
        return std::nullopt;
    }
    const std::optional<std::string>& universalName = credentials.universalName;
    // The longest name is 21 characters: 15 for a dotted address, 1 for the colon and 5 for the
    // port.
    if (!universalName || universalName->empty() || universalName->size() > MAX_UNIVERSAL_NAME_LENGTH) {
        log(0, what + "credentials without a universal name refused");
        return std::nullopt;
    }
    // A machine joins under its own address only, as the session takes its user object.
    if (client && !kqm::veltra::server::ServerSessionImpl::nameOfAddress(*universalName, *client)) {
        log(0, what + *universalName + " refused: the join comes from " + client->toString());
        return std::nullopt;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mAllowLogin) {
            log(0, what + *universalName + " refused: the game has started");
            return std::nullopt;
        }
    }
    if (!mSessionMgr) return std::nullopt;
    const std::string own = mSessionMgr->getMyUniversalName();
    const std::optional<std::string> machine = WaitingMachines::machineOf(*universalName);
    // Held from the first look at the tables until the seat is entered, so two joins that arrive
    // together cannot both get the last seat or the same name.
    std::unique_lock<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    util::HashVector& pending = *mSessionMgr->getPendingClientTable();
    const Value key(*universalName);
    // Until the host's own player is in, nobody else is: nobody takes the creator's name.
    if (*universalName != own && !mSessionMgr->getClientTable()->containsKey(Value(own))) {
        log(0, what + *universalName + " refused: the host's own player has not joined yet");
        return std::nullopt;
    }
    // A player may join again while it waits: only its own machine joins under its name.
    const bool retry = client && pending.containsKey(key);
    if (mSessionMgr->getClientTable()->containsKey(key) || (!retry && pending.containsKey(key))) {
        log(0, what + *universalName + " refused: it is in the session already");
        return std::nullopt;
    }
    // A machine waits in one seat at a time, whatever names its address makes up.
    if (client && !retry) {
        // With "hostA:2346" waiting, a join from the same machine as "hostA:2400" is refused,
        // while "hostA:2346" once more is a retry and skips this search.
        for (int32_t i = 0; i < pending.size(); ++i) {
            const Value waiting = pending.getKeyAt(i);
            if (!waiting.is(Value::Kind::String) ||
                !kqm::veltra::server::ServerSessionImpl::nameOfAddress(waiting.asString(), *client))
                continue;
            log(0, what + *universalName + " refused: " + waiting.asString() + " of the same machine is joining");
            return std::nullopt;
        }
    }
    std::optional<std::string> takenFrom;
    // A retry holds its seat already and needs no further room, so a full game does not turn it
    // away.
    if (!retry && !mSessionMgr->isRoomInCurrentScenario()) {
        // A machine that has waited out its join time without bringing its player keeps
        // no other machine's player out.
        takenFrom = machine ? mWaitingMachines.seatToTake(*machine, namesOf(pending)) : std::nullopt;
        if (!takenFrom) {
            log(0, what + *universalName + " refused: the game is full");
            return std::nullopt;
        }
    }
    if (!client) {
        log(0, what + *universalName + " may join (no seat is held without a join)");
        return universalName;
    }
    if (takenFrom) {
        // One waiting player goes out for the one that comes in, so the number of seats held does
        // not grow in a full game.
        pending.removeWithKey(Value(*takenFrom));
        log(0, what + *universalName + " takes the seat of " + *takenFrom +
                   ", whose machine has waited longer than the join time without bringing its player");
    }
    auto record = std::make_shared<PendingClientRecord>();
    // Joining again keeps the time of the first join: the seat is held for the join time
    // however often its machine joins again.
    const auto earlier = retry ? pending.getWithKey(key).tryAs<PendingClientRecord>() : nullptr;
    const int64_t now = platform::currentTimeMillis();
    // With a first join at 1000 and another at 20000 the stamp stays 1000: for a connect time of
    // 30 seconds, animate drops the seat after 31000 and not after 50000.
    record->mTimestamp = earlier ? earlier->mTimestamp : now;
    record->mUniversalName = universalName;
    record->mVec = credentials.preferences;
    // The old entry goes first, so a retry replaces its record instead of relying on how the table
    // treats a key it already holds.
    pending.removeWithKey(key);
    pending.addWithKey(key, Value(record));
    // Done before the table lock is released; the other uses of mWaitingMachines here are under
    // that lock as well, and a new one should be too.
    if (machine) mWaitingMachines.seated(*machine, now, namesOf(pending));
    log(0, what + *universalName + " admitted; its seat is held while it joins");
    // Released before mMutex is taken and before the server is called, so endJoin runs with
    // neither lock held.
    tables.unlock();
    // At once, on the server's thread that asks: the joined session that had the seat holds
    // the place in the server's table that this join is to take.
    if (takenFrom) {
        std::shared_ptr<ServerRole> server;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            server = mServer;
        }
        if (server) guarded("admitJoin()", [&] { server->endJoin(*takenFrom); });
    }
    return universalName;
}

// Only queued: the seat is released by releaseSeat when the clock thread applies the changes.
void NetworkMgr::joinEnded(const std::string& universalName) { queueChange({Change::JOIN_ENDED, universalName, std::nullopt}); }

void NetworkMgr::releaseSeat(const std::string& name) {
    bool released;
    {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        util::HashVector& pending = *mSessionMgr->getPendingClientTable();
        // No entry means that the player has arrived or was dropped by animate in the meantime;
        // nothing has changed then and the groups need no update.
        released = pending.containsKey(Value(name));
        pending.removeWithKey(Value(name));
    }
    if (!released) return;
    log(0, "the join of " + name + " ended before its player arrived; its seat is free");
    updateGroups();
}

// Counts connected records only. A player who left after the start of the game keeps a
// disconnected record in the table, so the table's size would count too many.
int32_t NetworkMgr::activeClients() {
    if (!mSessionMgr) return 0;
    std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    int32_t n = 0;
    for (const Value& v : mSessionMgr->getClientTable()->getValueVector()) {
        auto record = v.tryAs<ClientDescriptor>();
        if (record && record->isConnected()) ++n;
    }
    return n;
}

// Takes mMutex, so callers must not hold it; removeClient and fatalError, which do, push onto
// mChanges directly. Changes are applied in the order they were queued.
void NetworkMgr::queueChange(Change change) {
    std::lock_guard<std::mutex> lock(mMutex);
    mChanges.push_back(std::move(change));
}

void NetworkMgr::newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) {
    const std::string name = nameOf(descriptor);
    if (name.empty()) return;
    std::optional<std::string> friendlyName;
    // A friendly name that cannot be read is left out, and the player arrives all the same.
    guarded("newWorldObject()", [&] { friendlyName = descriptor->friendlyName(); });
    queueChange({Change::ARRIVAL, name, friendlyName});
}

void NetworkMgr::deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) {
    const std::string name = nameOf(descriptor);
    // Reported as a plain disconnect; depart makes it a voluntary one when the player's
    // CLIENT_QUIT has come in before.
    if (!name.empty()) queueChange({Change::DEPARTURE, name, std::nullopt, REMOVE_DISCONNECT});
}

// Returns without waiting: the network thread tells the server, and the departure is applied at
// the next flush. When the player's world object is deleted as a result, the second departure
// finds no connected record and does nothing, so the game is told once.
void NetworkMgr::removeClient(const std::string& universalName, int32_t reason) {
    log(0, "removeClient(): " + universalName + " for reason " + std::to_string(reason));
    std::lock_guard<std::mutex> lock(mMutex);
    if (mServer) {
        mRequests.push_back({Request::REMOVE, universalName});
        mWake.notify_all();
    }
    mChanges.push_back({Change::DEPARTURE, universalName, std::nullopt, reason});
}

// The state change makes keep refuse more bytes. For a joiner a lost connection also means a lost
// creator; the creator itself queues no such change. The session is asked before mMutex is taken.
void NetworkMgr::fatalError(const std::string& message) {
    log(0, "fatalError(): " + message);
    const bool creator = mSessionMgr && mSessionMgr->isCreator();
    std::lock_guard<std::mutex> lock(mMutex);
    if (mClientState.load() == CLIENT_CONNECTED) {
        mClientState.store(CLIENT_DISCONNECTING);
        purgeBytes();
    }
    if (!creator) mChanges.push_back({Change::CREATOR_LOST, "", std::nullopt});
}

// Adds to a running total despite its name; dump prints the sum.
void NetworkMgr::setOutgoingBytes(int32_t count) { mOutgoingBytes.fetch_add(count); }

// ---- Clock thread: the session's events and the players -----------------------------------

void NetworkMgr::handleSessionEvent(const SystemEvent& e) {
    const int32_t id = e.getID();
    if (id == SystemEvent::CLIENT_QUIT) {
        clientQuit(e);
        return;
    }
    if (e.isFromPeer()) {
        log(0, SystemEvent::idName(id) + " from player #" + std::to_string(e.getSenderPlayerNum()) +
                   " refused: only this machine posts it");
        return;
    }
    if (id == SystemEvent::CONNECT_START) {
        const std::string address = platform::str::trim(e.getPayloadString().value_or(""));
        // An empty address ends in the same CONNECT_FAIL as a failed connect, without starting the
        // network thread.
        if (address.empty()) {
            log(0, "CONNECT_START without an address");
            post(SystemEvent::create(SystemEvent::CONNECT_FAIL));
            return;
        }
        request({Request::CONNECT, address});
        return;
    }
    // CANCEL_CONNECT: a connect under way gives up (the join screen then leaves).
    std::shared_ptr<ClientRole> connecting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Connects that have not begun are simply dropped. One that is under way gets the flag,
        // which startClient tests before and after its blocking call.
        mRequests.erase(std::remove_if(mRequests.begin(), mRequests.end(),
                                       [](const Request& r) { return r.kind == Request::CONNECT; }),
                        mRequests.end());
        if (mClientState.load() == CLIENT_CONNECTING) {
            mConnectAbandoned = true;
            // May still be null when the attempt has not made its client yet; the flag alone stops
            // it then.
            connecting = mClient;
        }
    }
    if (connecting) guarded("CANCEL_CONNECT", [&] { connecting->isConnected(false); });
}

// Turns a player number back into the universal name at that index of the client table. Numbers
// outside the table give nothing, which includes the -1 that originOf starts from.
std::optional<std::string> NetworkMgr::proveSeat(int32_t seat) {
    if (!mSessionMgr) return std::nullopt;
    std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    const util::HashVector& clients = *mSessionMgr->getClientTable();
    if (seat < 0 || seat >= clients.size()) return std::nullopt;
    const Value key = clients.getKeyAt(seat);
    if (!key.is(Value::Kind::String)) return std::nullopt;
    return key.asString();
}

// Three cases: a peer may quit only for itself, this machine's own name makes it leave the game,
// and another name posted on this machine removes that player as a voluntary leaver.
void NetworkMgr::clientQuit(const SystemEvent& e) {
    const std::optional<std::string> name = e.getPayloadString();
    if (!name || name->empty()) {
        log(0, "CLIENT_QUIT without a name: ignored");
        return;
    }
    if (e.isFromPeer()) {
        // A seat without a name gives an empty optional, which never equals the name tested here,
        // so such a quit is refused.
        if (proveSeat(e.getSenderPlayerNum()) != name) {
            log(0, "CLIENT_QUIT for " + *name + " from player #" + std::to_string(e.getSenderPlayerNum()) +
                       " refused: a player quits only for itself");
            return;
        }
    } else if (mSessionMgr && *name == mSessionMgr->getMyUniversalName()) {
        doQuit();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Remembered for depart: the player's world object may be deleted as a plain disconnect,
        // which is then still told as voluntary.
        mDisconnected.insert(*name);
    }
    removeClient(*name, REMOVE_VOLUNTARY);
}

// Swaps the queue out and works on the private copy, since the handlers lock mMutex themselves;
// changes queued meanwhile wait for the next flush. Each change is guarded on its own, so one that
// fails does not stop the rest. Without a session they are dropped.
void NetworkMgr::applyChanges() {
    std::deque<Change> changes;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        changes.swap(mChanges);
    }
    if (!mSessionMgr) return;
    for (const Change& c : changes) {
        guarded("applyChanges()", [&] {
            switch (c.kind) {
                case Change::ARRIVAL: arrive(c.name, c.friendlyName); break;
                case Change::DEPARTURE: depart(c.name, c.reason); break;
                case Change::CREATOR_LOST: loseCreator(); break;
                case Change::CLEAR: clearTables(); break;
                case Change::JOIN_ENDED: releaseSeat(c.name); break;
            }
        });
    }
}

// Turns an arrival into a seat. A new name gets a record and leads to CLIENT_CONNECT; a name with
// a disconnected record takes that record back and leads to CLIENT_RECONNECT; a connected one is
// ignored. Events and groups follow only after the table lock is released.
void NetworkMgr::arrive(const std::string& name, const std::optional<std::string>& friendlyName) {
    int32_t id;
    std::shared_ptr<platform::Vector> preferences;
    {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        util::HashVector& clients = *mSessionMgr->getClientTable();
        const Value key(name);
        if (auto pending = mSessionMgr->getPendingClientTable()->getWithKey(key).tryAs<PendingClientRecord>())
            preferences = pending->mVec;
        if (clients.containsKey(key)) {
            auto record = clients.getWithKey(key).tryAs<ClientDescriptor>();
            if (!record || record->isConnected()) {
                log(0, "newWorldObject(): " + name + " is in the session already");
                return;
            }
            // The record is filled anew but keeps its player number, so the player returns to the
            // seat it had.
            record->init(name, friendlyName, record->getPlayerNumber());
            record->setTimestamp(platform::currentTimeMillis());
            id = SystemEvent::CLIENT_RECONNECT;
        } else {
            auto record = std::make_shared<ClientDescriptor>(name, friendlyName);
            record->setTimestamp(platform::currentTimeMillis());
            clients.addWithKey(key, Value(record));
            id = SystemEvent::CLIENT_CONNECT;
        }
        // Still under the lock that covered the new record, so admit finds the player in one table
        // or the other and not in neither.
        mSessionMgr->getPendingClientTable()->removeWithKey(key);
        if (const std::optional<std::string> machine = WaitingMachines::machineOf(name)) mWaitingMachines.arrived(*machine);
        mDeletedClientTable.removeWithKey(key);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // An earlier quit is forgotten; otherwise a later loss of the connection would be told as
        // voluntary.
        mDisconnected.erase(name);
    }
    mBacklog.restore(name);
    log(0, "newWorldObject(): " + name + (id == SystemEvent::CLIENT_CONNECT ? " joined" : " joined again"));
    std::shared_ptr<SystemEvent> e = SystemEvent::create(id, name);
    // The host's rules hand the list on to the pre-game room, which gives the skin.
    if (id == SystemEvent::CLIENT_CONNECT && preferences) e->addPayload(Value(preferences));
    post(e);
    updateGroups();
}

// Marks a player as gone and tells the game why. A departure may be reported twice, by
// removeClient and by the deleted world object; the second finds no connected record and returns
// before an event is posted.
void NetworkMgr::depart(const std::string& name, int32_t removeReason) {
    std::string friendlyName = name;
    // Asked before the table lock: the session takes its own lock first and then that one.
    const bool started = mSessionMgr->isGameStarted();
    {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        util::HashVector& clients = *mSessionMgr->getClientTable();
        const Value key(name);
        mSessionMgr->getPendingClientTable()->removeWithKey(key);
        auto record = clients.getWithKey(key).tryAs<ClientDescriptor>();
        if (!record || !record->isConnected()) return;
        // After the start the disconnected record stays in the client table: player numbers are
        // indexes into it, so removing an entry would shift the others, and arrive needs the
        // record to seat a returning player.
        record->disconnect();
        friendlyName = record->getName().value_or(name);
        mDeletedClientTable.removeWithKey(key);
        mDeletedClientTable.addWithKey(key, Value(record));
        // Before the game the seats are not given yet: one who left takes none.
        if (!started) clients.removeWithKey(key);
    }
    bool voluntary = removeReason == REMOVE_VOLUNTARY;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A quit remembered in mDisconnected turns a plain disconnect into a voluntary leave. A
        // removal with REMOVE_FORCIBLE is not softened that way and gives CREATOR_ERROR or
        // CLIENT_ERROR.
        voluntary = voluntary || (removeReason == REMOVE_DISCONNECT && mDisconnected.count(name) != 0);
    }
    const bool creator = mSessionMgr->getCreatorName() == name;
    const int32_t reason = creator ? (voluntary ? SystemEvent::CREATOR_VOLUNTARY : SystemEvent::CREATOR_ERROR)
                                   : (voluntary ? SystemEvent::CLIENT_VOLUNTARY : SystemEvent::CLIENT_ERROR);
    log(0, "deleteWorldObject(): " + name + " left (reason " + std::to_string(reason) + ")");
    postDisconnect(reason, friendlyName, name);
    updateGroups();
}

// Reports the host as gone when a joiner's connection fails, since no deletion of the host's
// object can be expected over it.
void NetworkMgr::loseCreator() {
    const std::optional<std::string> creator = mSessionMgr->getCreatorName();
    if (!creator) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Several fatal errors on one connection give one event. startClient and clearTables clear
        // the flag for the next game.
        if (mCreatorLost) return;
        mCreatorLost = true;
    }
    std::string friendlyName = *creator;
    const bool started = mSessionMgr->isGameStarted();
    {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        util::HashVector& clients = *mSessionMgr->getClientTable();
        const Value key(*creator);
        // A creator without a record, lost before its arrival was applied, is still reported,
        // under its universal name in place of a friendly one.
        if (auto record = clients.getWithKey(key).tryAs<ClientDescriptor>()) {
            // Its departure was told already.
            if (!record->isConnected()) return;
            record->disconnect();
            friendlyName = record->getName().value_or(*creator);
            if (!started) clients.removeWithKey(key);
        }
    }
    log(0, "fatalError(): the creator " + *creator + " is lost");
    postDisconnect(SystemEvent::CREATOR_ERROR, friendlyName, *creator);
    updateGroups();
}

// Forgets the players of the game just left, on a CLEAR change or in reset. mMutex is taken only
// after the table lock is released.
void NetworkMgr::clearTables() {
    if (mSessionMgr) {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        mSessionMgr->getClientTable()->clear();
        mSessionMgr->getPendingClientTable()->clear();
        mWaitingMachines.clear();
    }
    mDeletedClientTable.clear();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDisconnected.clear();
        mCreatorLost = false;
    }
    mBacklog.clear();
}

// Delivers an event and destroys it, so the caller must not use it afterwards. Without an event
// manager it is only destroyed.
void NetworkMgr::post(const std::shared_ptr<SystemEvent>& e) {
    if (mEventMgr) mEventMgr->processSystemEvent(e);
    e->destroy();
}

void NetworkMgr::postDisconnect(int32_t reason, const std::string& friendlyName, const std::string& universalName) {
    // Both names are attached before post, which destroys the event.
    std::shared_ptr<SystemEvent> e = SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, reason);
    e->addPayload(Value(friendlyName));
    e->setPayload(universalName);
    post(e);
}

// Works on a copy of the client pointer, so the role is called without mMutex; callers must not
// hold that lock. Without a client there are no groups to update.
void NetworkMgr::updateGroups() {
    std::shared_ptr<ClientRole> client;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        client = mClient;
    }
    if (client) guarded("updateGroups()", [&] { client->updateGroups(); });
}

// ---- What the event receivers ask ---------------------------------------------------------

NetworkMgr::Origin NetworkMgr::originOf(const std::string& universalName) {
    Origin origin;
    origin.senderPlayerNum = -1;
    if (!mSessionMgr) return origin;
    origin.fromCreator = mSessionMgr->getCreatorName() == universalName;
    std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    origin.senderPlayerNum = mSessionMgr->getClientTable()->indexOfKey(Value(universalName));
    return origin;
}

// Counts a received event against what its sender already has waiting. The hold is returned for an
// admitted event; null tells the receiver to drop it. REFUSED only drops, whereas CUT_OFF also has
// the sender removed.
std::shared_ptr<PeerBacklog::Hold> NetworkMgr::admitReceived(const std::string& sender) {
    std::shared_ptr<PeerBacklog::Hold> hold;
    switch (mBacklog.admit(sender, hold)) {
        case PeerBacklog::Admission::ADMITTED: return hold;
        case PeerBacklog::Admission::REFUSED: return nullptr;
        case PeerBacklog::Admission::CUT_OFF: break;
    }
    cutOff(sender, std::to_string(PeerBacklog::MAX_EVENTS) + " events");
    return nullptr;
}

// The second cap, on bytes: a hold that is overdrawn removes its sender just as too many waiting
// events do.
void NetworkMgr::settleReceived(const std::string& sender, const PeerBacklog::Hold& hold) {
    if (hold.overdrawn()) cutOff(sender, std::to_string(PeerBacklog::MAX_BYTES) + " bytes");
}

void NetworkMgr::cutOff(const std::string& sender, const std::string& cap) {
    log(0, "event receivers: " + sender + " has " + std::to_string(mBacklog.waitingEvents(sender)) + " events (" +
               std::to_string(mBacklog.waitingBytes(sender)) + " bytes decoded) waiting, past the cap of " + cap +
               "; what it sends is dropped and it is removed");
    // Only queues the removal; depart later reports it as an error, not as a voluntary leave.
    removeClient(sender, REMOVE_FORCIBLE);
}

// ---- Leaving ------------------------------------------------------------------------------

void NetworkMgr::requestLeave(bool client, bool server) {
    std::shared_ptr<ClientRole> connecting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.erase(std::remove_if(mRequests.begin(), mRequests.end(),
                                       [&](const Request& r) {
                                           return (client && r.kind == Request::CONNECT) ||
                                                  (server && r.kind == Request::HOST);
                                       }),
                        mRequests.end());
        // Or-ed together, so a client's leave and a server's leave asked for before one flush end
        // up in one request for both.
        mLeaveClient = mLeaveClient || client;
        mLeaveServer = mLeaveServer || server;
        if (client && mClientState.load() == CLIENT_CONNECTING) {
            // The same way out as a cancelled connect: the flag for startClient, and a call after
            // the lock is released that makes the blocking connect give up.
            mConnectAbandoned = true;
            connecting = mClient;
        }
    }
    if (connecting) guarded("requestLeave()", [&] { connecting->isConnected(false); });
}

void NetworkMgr::doClientQuit() {
    // This mutex keeps a quit from running in the middle of a reset, a shutdown or the destructor.
    std::lock_guard<std::recursive_mutex> quit(mQuitMutex);
    log(0, "doClientQuit()");
    requestLeave(true, false);
}

// A host leaves both roles, since its own client cannot stay in a game whose server goes.
void NetworkMgr::doCreatorQuit() {
    std::lock_guard<std::recursive_mutex> quit(mQuitMutex);
    log(0, "doCreatorQuit()");
    requestLeave(true, true);
}

void NetworkMgr::doQuit() {
    bool hosting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Settled under the lock and acted on after its release, because requestLeave takes mMutex
        // itself.
        hosting = mCreator || mServer;
    }
    if (hosting) doCreatorQuit();
    else doClientQuit();
}

// Waits a limited time for the thread's own end signal, as std::thread::join has no time limit. A
// thread still inside a call into a role is put into garbage, which the destructor joins. Called
// on the network thread itself, the signal cannot come, so that thread ends up there as well.
void NetworkMgr::awaitEnd(std::thread& thread, Run& run, std::vector<std::thread>& garbage) {
    if (!thread.joinable()) return;
    bool ended;
    {
        std::unique_lock<std::mutex> end(run.endLock);
        ended = run.ended.wait_for(end, std::chrono::milliseconds(THREAD_JOIN_MILLIS), [&] { return run.done; });
    }
    if (ended && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
        return;
    }
    log(0, "the network thread is still busy; it ends on its own");
    garbage.push_back(std::move(thread));
}

// Tears everything down at once; unlike leave, it throws away queued bytes, requests and changes.
// Roles, run and thread are moved out under a single hold of mMutex, so the old thread finds
// itself no longer current and stores nothing more. Its callers hold mQuitMutex.
void NetworkMgr::stopEverything() {
    std::shared_ptr<ClientRole> client;
    std::shared_ptr<ServerRole> server;
    std::shared_ptr<Run> run;
    std::thread thread;
    bool connecting;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        connecting = mClientState.load() == CLIENT_CONNECTING;
        client = std::move(mClient);
        mClient.reset();
        server = std::move(mServer);
        mServer.reset();
        mConnectAbandoned = true;
        purgeBytes();
        mRequests.clear();
        mChanges.clear();
        mLeaveClient = mLeaveServer = false;
        mClientState.store(CLIENT_INACTIVE);
        mServerState.store(SERVER_INACTIVE);
        mRestoreState = RESTORE_INACTIVE;
        mCreator = mClientChosen = mServerChosen = false;
        mAllowLogin = true;
        run = std::move(mNetworkThreadRun);
        mNetworkThreadRun.reset();
        // Cleared under the lock the network thread tests it with, and before the wake-up below,
        // so the thread cannot go back to waiting.
        if (run) run->running = false;
        thread = std::move(mNetworkThread);
    }
    mWake.notify_all();
    if (client) {
        // A connect under way gives up and the network thread takes its client down.
        if (connecting) {
            guarded("reset()", [&] { client->isConnected(false); });
        } else {
            guarded("reset()", [&] { client->removeFatalErrorListener(this); });
            guarded("reset()", [&] { client->disconnect(); });
        }
    }
    // The roles go down before the wait, so a network thread that is inside a call into one of
    // them has a chance to return in time.
    if (server) guarded("reset()", [&] { server->shutDown(); });
    stopGameInfoMgr();
    if (run) awaitEnd(thread, *run, mGarbage);
}

// Brings the manager back to having neither joined nor hosted, while its hooks in the event
// manager and the clock stay. Session events not yet handled are destroyed unseen, the tables are
// emptied once the roles are down, and the settings are read anew.
void NetworkMgr::reset() {
    std::lock_guard<std::recursive_mutex> quit(mQuitMutex);
    log(0, "reset() in");
    stopEverything();
    while (std::shared_ptr<SystemEvent> e = mSystemEventQueue.dequeue()) guarded("reset()", [&] { e->destroy(); });
    clearTables();
    readFromSessionMgr();
    log(0, "reset() out");
}

// Stops the roles and the threads only: unlike reset, it leaves the player tables and the queued
// session events as they are.
void NetworkMgr::shutdown() {
    std::lock_guard<std::recursive_mutex> quit(mQuitMutex);
    stopEverything();
}

void NetworkMgr::dump() {
    std::string text;
    {
        // The text is put together under mMutex and printed after its release; the tables are read
        // afterwards under their own lock.
        std::lock_guard<std::mutex> lock(mMutex);
        text = "dump(): name " + mName + "; client setting " + std::to_string(mClientSetting) + ", type " +
               std::to_string(mClientType) + ", state " + std::to_string(mClientState.load()) + (mClient ? "" : " (none)") +
               "; server setting " + std::to_string(mServerSetting) + ", state " + std::to_string(mServerState.load()) +
               (mServer ? "" : " (none)") + "; restore setting " + std::to_string(mRestoreSetting) + ", state " +
               std::to_string(mRestoreState) + ", " + std::to_string(mRestoreSeconds) + " s; local port " +
               std::to_string(mLocalPort) + "; remote " + mRemoteIPAddress + DELIMITER.data() +
               std::to_string(mRemotePort) + "; players at most " + std::to_string(mMaxPlayers) + "; connect time " +
               std::to_string(mConnectTimeLimit) + " s; creator " + (mCreator ? "yes" : "no") + "; single player " +
               (mSinglePlayer ? "yes" : "no") + "; logins " + (mAllowLogin ? "allowed" : "closed") + "; thread " +
               (mNetworkThreadRun ? "running" : "none") + "; waiting to go out: " +
               std::to_string(mSystemEventByteQueue.size()) + " system, " + std::to_string(mGameEventByteQueue.size()) +
               " game, " + std::to_string(mChatEventByteQueue.size()) + " chat; bytes handed out " +
               std::to_string(mOutgoingBytes.load());
    }
    util::Debug::out(CNAME, text, 0);
    if (!mSessionMgr) return;
    std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
    const util::HashVector& clients = *mSessionMgr->getClientTable();
    for (int32_t i = 0; i < clients.size(); ++i) {
        auto record = clients.elementAt(i).tryAs<ClientDescriptor>();
        util::Debug::out(CNAME,
                         "dump(): player " + std::to_string(i) + ": " + clients.getKeyAt(i).toString() +
                             (record ? " \"" + record->getName().value_or("") + "\"" +
                                           (record->isConnected() ? " connected" : " disconnected")
                                     : std::string(" (no player record)")),
                         0);
    }
    const util::HashVector& pending = *mSessionMgr->getPendingClientTable();
    for (int32_t i = 0; i < pending.size(); ++i)
        util::Debug::out(CNAME, "dump(): expected: " + pending.getKeyAt(i).toString(), 0);
}

// Writes what readCredentials reads, so a change of the layout must be made in both. With two
// preferences the bytes hold the universal name, the player's name, the count 2 and two integers.
NetworkMgr::Bytes NetworkMgr::credentials() {
    io::UnsyncByteArrayOutputStream bytes;
    io::VRKDataOutputStream out(bytes);
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        name = mName;
    }
    out.writeUTF(mSessionMgr ? mSessionMgr->getMyUniversalName() : std::string());
    out.writeUTF(name);
    std::vector<int32_t> preferences;
    if (GameMgr* game = Mgr::getGameMgr()) {
        // A failure while the preferences are read keeps those gathered so far, and the join goes
        // on with them.
        guarded("credentials()", [&] {
            const std::shared_ptr<platform::Vector> prefs = game->getConnectionPrefs();
            for (int32_t i = 0; i < prefs->size(); ++i)
                if (prefs->get(i).is(Value::Kind::Int)) preferences.push_back(prefs->get(i).asInt());
        });
    }
    // Cut to the limit the reader applies, so the count written next matches what the other side
    // will take.
    if (preferences.size() > static_cast<size_t>(MAX_PREFERENCES)) preferences.resize(MAX_PREFERENCES);
    out.writeInt(static_cast<int32_t>(preferences.size()));
    for (const int32_t skin : preferences) out.writeInt(skin);
    return bytes.toByteArray();
}

// A machine that resolves itself to the loopback address counts as having no network, and so does
// one whose lookup fails.
bool NetworkMgr::isAvailable() {
    try {
        return platform::Resolver::getLocalHost().address.toString() != "127.0.0.1";
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike isAvailable this accepts the loopback address. The empty string stands for a failed
// lookup, on which startClient and startServer give up.
std::string NetworkMgr::getLocalIPAddress() {
    try {
        return platform::Resolver::getLocalHost().address.toString();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace vrk::ge::net
