/*
 * Joins a session on a remote host, sends serialized events to groups of its peers and watches
 * that the host still answers. connect() makes the session, adds the receivers, joins, registers
 * the names and hooks into the clock; events then pass through sendBuilt() to sendRequest(). A
 * silent host, failed sends and a lost session end in fail(), which keeps the first message, wakes
 * a waiting connect and has disconnect() start a thread for takeDown(). Separate mutexes guard the
 * connection flags, names, session, groups and heartbeat, and group lookups run with none of these
 * held.
 */
#include "vrk/ge/net/Client.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "kqm/veltra/channels/EventReceiverChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSession.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/SessionImpl.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"
#include "platform/Strings.h"
#include "platform/Time.h"
#include "platform/Value.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/net/VRKEventReceiver.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::net {

using kqm::veltra::client::ClientSession;
using platform::Value;

// The body of both sendHeartbeat() and sendCreatorHeartbeat(). event() does not look at the bytes:
// the arrival alone restarts its count.
const Client::Bytes Client::HEARTBEAT_BYTE{0, 0};

namespace {

// Both tables are indexed by SYSTEM_KIND, GAME_KIND and CHAT_KIND and must keep that order. The
// receiver names are also the ones connect() registers on the backplane, so a string changed here
// has to change there too.
const char* const kReceiverNames[] = {"SystemEvent", "GameEvent", "ChatEvent"};
const char* const kSendNames[] = {"sendSystemEvent()", "sendGameEvent()", "sendChatEvent()"};

// A timing setting (the heartbeat's seconds, the send's pause): the session's when above 0,
// else the fallback.
int32_t settingOr(SessionMgr* session, const char* key, int32_t fallback) {
    const int32_t value = session ? session->getParameterInt(key) : 0;
    return value > 0 ? value : fallback;
}

// Whether a group that receiversOf made names a peer that the server can forward to.
bool reachesSomebody(const std::shared_ptr<kqm::veltra::comm::Group>& group) {
    // A null group stays null through dynamic_cast, and a group of another class fails one of the
    // two casts; both count as reaching nobody.
    const auto* receivers = dynamic_cast<const kqm::veltra::comm::GroupEventReceiver*>(group.get());
    const auto* members = receivers ? dynamic_cast<const kqm::veltra::comm::GroupMultipoint*>(receivers->receivers().get()) : nullptr;
    if (!members) return false;
    // One member with a peer number of 0 or more is enough. Members that are null, -1 and 3 reach
    // somebody; null and -1 alone do not.
    for (const auto& member : members->members())
        if (member.second && member.second->peerNumber() >= 0) return true;
    return false;
}

}  // namespace

// The client's registration with the clock: it holds the client weakly, so that a tick in
// progress never reaches a freed client. Hooks are kept to the end of the program, since the
// clock may still hold one for a pass after it was unregistered.
struct Client::ClockHook : ClockListener {
    explicit ClockHook(std::weak_ptr<Client> c) : client(std::move(c)) {}
    void animate(int64_t now) override {
        // The locked pointer keeps the client alive for the length of the tick. If the other
        // owners let go meanwhile, the client's destructor runs here, on the thread that runs the
        // tick.
        if (std::shared_ptr<Client> c = client.lock()) c->animate(now);
    }
    std::weak_ptr<Client> client;
};

// The client's fatal-error listener on each of its sessions: a session that fails from within
// (its joined connection ended: the host has gone) destroys itself and tells its directory's
// listeners, and the client fails with it, whether or not its own listener has come yet.
struct Client::LossHook : kqm::veltra::listeners::FatalErrorListener {
    // The client owns this hook through mLossHook, and takeDown() takes it off the session's
    // directory before the session is destroyed, so a plain reference serves.
    explicit LossHook(Client& c) : client(c) {}
    void fatalError(const std::string& message) override { client.fail(message); }
    Client& client;
};

void Client::log(int level, const std::string& message) { util::Debug::out(CNAME, message, level); }

// Members are initialised in the order of their declaration, whatever the order of this list. The
// header therefore has to declare mSessionMgr before the three limits, and the limits before the
// two counters that start from them.
Client::Client(kqm::veltra::listeners::WorldObjectListener& listener)
    : mWorldObjectListener(listener),
      mSessionMgr(Mgr::getSessionMgr()),
      mSerialMgr(Mgr::getSerialMgr()),
      mUniversalName(mSessionMgr ? mSessionMgr->getMyUniversalName() : std::string()),
      mHeartbeatLimit(settingOr(mSessionMgr, HEARTBEAT_SETTING, HEARTBEAT_SECONDS)),
      mTimeoutLimit(settingOr(mSessionMgr, TIMEOUT_SETTING, TIMEOUT_SECONDS)),
      mSendRetryMillis(settingOr(mSessionMgr, SEND_RETRY_SETTING, SEND_RETRY_MILLIS)),
      mHeartbeatSeconds(mHeartbeatLimit),
      mTimeoutSeconds(mTimeoutLimit),
      mLossHook(std::make_unique<LossHook>(*this)) {}

// The order matters. A waiting connect is woken first; then the finished status keeps disconnect()
// from starting another thread; then a take-down thread already running is joined; and takeDown()
// runs here for whatever is still held. After an earlier take-down that last call finds no session
// and does little.
Client::~Client() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mIsConnected = false;
        mContinueWithConnect = false;
    }
    mAbandon.notify_all();
    {
        std::lock_guard<std::mutex> lock(mHeartbeatMutex);
        mStatus = STATUS_FINISHED;
    }
    joinTakeDownThread();
    takeDown();
    // No thread of the client holds a session any more; freeing one joins what is left of
    // its threads.
    std::vector<std::unique_ptr<ClientSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        // The sessions are swapped out so that they are freed without mSessionMutex. A session
        // thread that reports a failure needs that mutex in start(), and joining it with the mutex
        // held would block both.
        sessions.swap(mGarbage);
    }
    sessions.clear();
    // A session's failure told as it went (the loss hook, on one of the threads just joined)
    // may have passed its look at the status before the one above and started the take-down
    // thread since.
    joinTakeDownThread();
}

// The handle is moved out under the lock and joined outside it, because the thread's own
// takeDown() takes mSessionMutex. The moved-from mThread is not joinable, so a second call finds
// nothing to do.
void Client::joinTakeDownThread() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        thread = std::move(mThread);
    }
    if (!thread.joinable()) return;
    // When the destructor runs on the take-down thread itself, join() would throw a deadlock
    // error, so the thread is let go instead.
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
}

// ---- Set-up -------------------------------------------------------------------------------------

void Client::setName(const std::string& friendlyName) {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    mFriendlyName = friendlyName;
}

void Client::setLocal(const std::string& host, int32_t port) {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    mLocalAddress = host;
    mLocalPort = port;
}

void Client::setRemote(const std::string& host, int32_t port) {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    mRemoteAddress = host;
    mRemotePort = port;
}

// The host is stored before the port is parsed. A text without a delimiter, such as "alpha", sets
// the host to alpha, leaves the former port in place and is logged rather than thrown; an
// unreadable port ends the same way. Blanks around the port are dropped before parsing.
void Client::setRemote(const std::string& universalName) {
    try {
        const size_t colon = universalName.find(DELIMITER);
        {
            std::lock_guard<std::mutex> lock(mNamesMutex);
            mRemoteAddress = universalName.substr(0, colon);
        }
        if (colon == std::string::npos) throw platform::NoSuchElementException("no port after the host");
        const std::string port = platform::str::trim(universalName.substr(colon + 1));
        const std::optional<int32_t> value = platform::num::parseInt(port);
        if (!value) throw platform::NumberFormatException("For input string: \"" + port + "\"");
        std::lock_guard<std::mutex> lock(mNamesMutex);
        mRemotePort = *value;
    } catch (const std::exception& e) {
        log(0, "setRemote() Exception: " + platform::describe(e));
    }
}

std::string Client::getRemoteAddress() const {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    return mRemoteAddress;
}

int32_t Client::getRemotePort() const {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    return mRemotePort;
}

std::string Client::getRemoteUniversalName() const {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    return mRemoteAddress + std::string(DELIMITER) + std::to_string(mRemotePort);
}

// A query that can also abandon: false, passed while the client is not connected, makes a connect
// in progress give up and wakes its pause(). Once connected, the argument changes nothing.
bool Client::isConnected(bool continueWithConnect) {
    std::lock_guard<std::mutex> lock(mMutex);
    // An abandon holds for the rest of the connect: a later true does not revive it.
    if (!mIsConnected && !continueWithConnect) {
        mContinueWithConnect = false;
        mAbandon.notify_all();
    }
    return mIsConnected;
}

bool Client::abandoned() {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mContinueWithConnect;
}

// connect() does not clear mFailure, so a client that has failed once counts as lost in a later
// connect as well.
bool Client::lost() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFailure.has_value();
}

// True when the full time passed and the connect should go on, false as soon as it is abandoned or
// lost. The predicate is tested before the wait begins, so an abandon that came earlier returns at
// once, and a spurious wake-up goes back to waiting.
bool Client::pause(int64_t millis) {
    std::unique_lock<std::mutex> lock(mMutex);
    return !mAbandon.wait_for(lock, std::chrono::milliseconds(millis),
                              [&] { return !mContinueWithConnect || mFailure.has_value(); });
}

// The pointer is handed out bare and used after the lock is released. For that reason takeDown()
// moves a destroyed session to mGarbage instead of freeing it: a pointer fetched before the
// take-down still names an existing object until the client's destructor empties that list.
ClientSession* Client::getSession() {
    std::lock_guard<std::mutex> lock(mSessionMutex);
    return mClientSession.get();
}

// ---- Connecting ---------------------------------------------------------------------------------

bool Client::connect(const Bytes& authentication) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Both flags are reset together, so an abandon asked for before this connect began does
        // not count against it.
        mIsConnected = false;
        mContinueWithConnect = true;
    }
    const std::string remote = getRemoteAddress();
    const int32_t port = getRemotePort();
    const platform::InetAddress address = platform::Resolver::byName(remote);
    // Ends a connect that failed: it logs, takes down what has been made so far and throws. It has
    // a bool result just so that callers can write "return giveUp(...)"; it does not return.
    auto giveUp = [&](const std::string& line, const std::string& message) -> bool {
        log(0, line);
        takeDown();
        throw platform::IOException(message);
    };

    // The session.
    for (int32_t attempt = 0; attempt < SESSION_ATTEMPTS && !getSession() && !abandoned(); ++attempt) {
        log(1, "Trying to connect to " + remote + " : " + std::to_string(port));
        try {
            std::unique_ptr<ClientSession> session = kqm::veltra::client::Client::createSession(address, port);
            // Both listeners are in place before the session is published in mClientSession and
            // before it joins, so that world objects and failures reported from the join on find
            // them.
            session->getNotificationDirectory()->addWorldObjectListener(&mWorldObjectListener);
            session->getNotificationDirectory()->addFatalErrorListener(mLossHook.get());
            std::lock_guard<std::mutex> lock(mSessionMutex);
            mClientSession = std::move(session);
        } catch (const std::exception& e) {
            log(0, "connect() Exception: " + platform::describe(e));
        }
    }
    ClientSession* session = getSession();
    // Tested before abandoned(), so an abandon that came before a session was made is reported as
    // a failed session.
    if (!session) return giveUp("connect() failed ... mClientSession is null", "--client session failed");
    if (abandoned()) return giveUp("connect() abandoned", "--client session abandoned");
    log(1, "mClientSession is NOT null");

    // The receivers.
    kqm::veltra::comm::ChannelBackplane* backplane = session->getChannelBackplane();
    event::EventMgr* events = Mgr::getEventMgr();
    NetworkMgr* proof = Mgr::getNetworkMgr();
    if (!backplane || !events || !proof)
        return giveUp("connect() failed ... no backplane or registry", "--client session failed");
    // The receivers are added before the join, so that an event arriving as soon as the join
    // succeeds already has somewhere to go.
    backplane->addEventReceiver("SystemEvent", std::make_shared<SystemEventReceiver>(*this, *events, *proof));
    backplane->addEventReceiver("GameEvent", std::make_shared<GameEventReceiver>(*this, *events, *proof));
    backplane->addEventReceiver("ChatEvent", std::make_shared<ChatEventReceiver>(*this, *events, *proof));
    // The backplane does not own the client: the client takes its session down before it goes.
    backplane->addEventReceiver("Heartbeat",
                                std::shared_ptr<kqm::veltra::client::EventReceiver>(this, [](kqm::veltra::client::EventReceiver*) {}));
    log(1, "added event receivers");
    backplane->setAutoDeleteTolerance(AUTODELETE_TOLERANCE);
    log(1, "set autodelete tolerance");
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        // sendRequest() copies this shared pointer under the same lock. While it is null, a send
        // that has a group throws "not connected" in each try and ends by failing the client.
        mReliable = std::make_shared<kqm::veltra::channels::EventReceiverChannel>(*session);
    }

    kqm::veltra::comm::RegistrationTable table;
    {
        // The names are copied into the table here, so setName() has to come before connect() for
        // its name to be the one registered.
        std::lock_guard<std::mutex> lock(mNamesMutex);
        table.put("UniversalName", mUniversalName);
        table.put("FriendlyName", mFriendlyName);
    }
    table.put("PositionX", "0");
    table.put("PositionY", "0");
    table.put("PositionZ", "0");

    // The join, for "connect_time" seconds and a margin; an abandon ends it at once, and so
    // does a refused connection: nothing listens at the address, and asking again makes no
    // game appear.
    const int32_t connectTime = mSessionMgr ? mSessionMgr->getParameterInt("connect_time") : 90;
    log(1, "connect() time limit: " + std::to_string(connectTime));
    // The time limit becomes a number of tries, since the loop below counts attempts and does not
    // look at a clock.
    const int64_t tries = joinTries(connectTime);
    bool joined = false;
    for (int64_t attempt = 0; attempt < tries && !joined; ++attempt) {
        try {
            session->connect(authentication);
            joined = true;
        } catch (const platform::ConnectException& e) {
            log(0, "connect() Exception: " + platform::describe(e) + "; no game listens at " + remote + " : " +
                       std::to_string(port));
            break;
        } catch (const std::exception& e) {
            log(1, "connect() Exception: " + platform::describe(e));
            // Errors other than a refused connection are taken as passing: wait, then try again. A
            // false from pause() means an abandon or a loss, and further tries would be pointless.
            if (!pause(CONNECT_SLEEP_MILLISECONDS)) break;
        }
    }
    if (!joined) {
        // The thrown message tells the caller the reason. An abandon is named first, then a loss;
        // what remains is a refused connection or tries that ran out.
        if (abandoned()) return giveUp("connect() abandoned", "--client session abandoned");
        if (lost()) return giveUp("connect() failed: the session was lost", "--client session lost");
        return giveUp("connect() failed (2)", "--client session failed connect object");
    }
    log(1, "connect succeeded");

    bool registered = false;
    // Registering needs the joined session, so it has a loop and a count of its own after the
    // join, and a failure here does not repeat the join.
    for (int32_t attempt = 0; attempt < REGISTER_ATTEMPTS && !registered; ++attempt) {
        try {
            session->registerObject(table);
            registered = true;
        } catch (const std::exception& e) {
            log(1, "connect() Exception: " + platform::describe(e));
            if (!pause(CONNECT_SLEEP_MILLISECONDS)) break;
        }
    }
    if (!registered) {
        if (abandoned()) return giveUp("connect() abandoned", "--client session abandoned");
        if (lost()) return giveUp("connect() failed: the session was lost", "--client session lost");
        return giveUp("connect() failed (3)", "--client session failed register object");
    }
    log(1, "register of data succeeded");

    // The heartbeat's way back to this client, asked while the server answers: the heartbeat
    // is due exactly when the server has been silent, and must not wait on it then.
    std::shared_ptr<Group> heartbeat;
    try {
        heartbeat = heartbeatGroupOf(*session);
    } catch (const std::exception& e) {
        // A failed lookup does not fail the connect: lookUpHeartbeat() asks again from
        // sendHeartbeats() as long as no group is stored and the heartbeat is not yet due.
        log(0, "connect() Exception: " + platform::describe(e));
    }
    if (!heartbeat)
        log(0, "connect(): the server named no peer for " + mUniversalName + "; it is asked again before the heartbeat is due");
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        mHeartbeatGroup = heartbeat;
    }

    {
        std::lock_guard<std::mutex> lock(mHeartbeatMutex);
        // A client that failed meanwhile stays down.
        if (mStatus != STATUS_FINISHED) mStatus = STATUS_INPROGRESS;
        // The count of silent ticks begins from the full limit at this point, not from whatever
        // the counter held before the connect.
        mHeartbeatSeconds = mHeartbeatLimit;
    }
    if (ClockMgr* clock = Mgr::getClockMgr()) {
        // weak_from_this() gives an empty pointer unless a shared_ptr owns this client. The hook
        // would then drop its ticks, and a silent server would go unnoticed.
        auto hook = std::make_shared<ClockHook>(weak_from_this());
        {
            std::lock_guard<std::mutex> lock(mSessionMutex);
            mClockHook = hook;
        }
        clock->registerListener(hook.get(), TICK_MILLIS, false);
    }
    // Fills the broadcast list from the players known by now. A later change of the client tables
    // shows in the list after another updateGroups().
    updateGroups();
    log(0, "connection succeeded");

    bool keepSession;
    bool failed;
    {
        // The failure is read and mIsConnected set under one lock. A fail() that gets the lock
        // earlier makes this connect give up; one that gets it later goes on to disconnect(),
        // which clears the flag again.
        std::lock_guard<std::mutex> lock(mMutex);
        failed = mFailure.has_value();
        mIsConnected = !failed;
        keepSession = mContinueWithConnect;
    }
    // Lost since it joined: the connect has failed. A loss from now on is told to the
    // fatal-error listener, when it comes if not before.
    if (failed) return giveUp("connect() failed: the session was lost", "--client session lost");
    if (!keepSession) {
        // Abandoned after it joined: the session it made is not kept.
        log(0, "connect() abandoned after it joined: the session is destroyed");
        takeDown();
    }
    log(0, "returning from successful connection");
    return true;
}

// Turns a time limit into a number of attempts: the pauses that fit in it, plus one because the
// first attempt comes without a pause. A negative limit counts as 0, and the 64-bit product cannot
// overflow for a 32-bit limit. Were the margin 10 seconds and the pause 500 ms, a limit of 90
// would give 100 * 1000 / 500 + 1 = 201. The time the attempts take themselves is not counted, so
// the whole can last longer.
int64_t Client::joinTries(int32_t connectTimeSeconds) {
    const int64_t seconds = int64_t{std::max(connectTimeSeconds, 0)} + JOIN_MARGIN_SECONDS;
    return seconds * 1000 / CONNECT_SLEEP_MILLISECONDS + 1;
}

// Replaces the former listener. A failure that came while there was none is told here at once, on
// the caller's thread.
void Client::addFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFatalErrorListener = listener;
    }
    tellFailure();
}

// Removes the listener just when it is the current one, so a late removal by a replaced listener
// does no harm to its successor. tellFailure() calls outside the lock, so a call already under way
// may still arrive after this returns.
void Client::removeFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFatalErrorListener == listener) mFatalErrorListener = nullptr;
}

// ---- Groups -------------------------------------------------------------------------------------

std::shared_ptr<Client::Group> Client::receiversOf(const std::vector<std::string>& names, const char* receiverName) {
    ClientSession* session = getSession();
    // No session gives null, whereas a failed lookup throws. sendBuilt() depends on the
    // difference: it repeats the lookup after an exception but lets null through, and
    // sendRequest() then refuses it without a retry.
    if (!session) return nullptr;
    return session->getEventReceiverGroup(session->getPrivateGroup(names), receiverName);
}

// Both groups are looked up before either is stored, so a lookup that throws leaves the former
// pair in place. Failures are logged and not passed on; sendEvent() looks the creator up again
// when the stored group reaches nobody.
void Client::setCreator() {
    log(0, "setCreator() IN");
    try {
        const std::vector<std::string> names{"", mSessionMgr ? mSessionMgr->getCreatorName().value_or("") : ""};
        try {
            // Looked up before the lock: the server may be slow to answer, or gone.
            std::shared_ptr<Group> system = receiversOf(names, "SystemEvent");
            std::shared_ptr<Group> game = receiversOf(names, "GameEvent");
            std::lock_guard<std::mutex> lock(mGroupsMutex);
            mCreatorSystemEventGroup = std::move(system);
            mCreatorGameEventGroup = std::move(game);
        } catch (const std::exception& e) {
            log(0, "setCreator() Exception0: " + platform::describe(e));
        }
    } catch (const std::exception& e) {
        log(0, "setCreator() Exception1: " + platform::describe(e));
    }
    log(0, "setCreator() OUT");
}

// Rebuilds the broadcast list and drops the groups made for the former players. mGroupsMutex is
// taken first and the client table lock inside it; seatsGroup() and sendEvent() hold the table
// lock without mGroupsMutex, and the order has to stay that way, or two threads could wait for
// each other.
void Client::updateGroups() {
    std::lock_guard<std::mutex> lock(mGroupsMutex);
    log(0, "updateGroups() IN");
    std::vector<std::string> names{""};
    if (mSessionMgr) {
        const std::string own = mSessionMgr->getMyUniversalName();
        // Asked before the table lock: the session takes its own lock first and then that one.
        const bool started = mSessionMgr->isGameStarted();
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        const util::HashVector& players = *mSessionMgr->getClientTable();
        log(0, "updateGroups() mPlayers: " + players.toString());
        // Suppose this machine is b, the table holds a and b connected and c not, and d is
        // pending. The list then gains a and d before the start, and a alone after it.
        for (int32_t i = 0; i < players.size(); ++i) {
            const Value key = players.getKeyAt(i);
            const auto record = players.elementAt(i).tryAs<ClientDescriptor>();
            if (!key.is(Value::Kind::String) || key.asString() == own || !record || !record->isConnected()) continue;
            names.push_back(key.asString());
        }
        if (!started) {
            const util::HashVector& pending = *mSessionMgr->getPendingClientTable();
            for (int32_t i = 0; i < pending.size(); ++i) {
                const Value key = pending.getKeyAt(i);
                if (key.is(Value::Kind::String) && key.asString() != own) names.push_back(key.asString());
            }
        }
    }
    // The member is replaced at the very end, so an exception while the tables are read leaves the
    // former list whole.
    mBroadcastNames = std::move(names);
    dropCachedGroups();
    log(0, "updateGroups() OUT");
}

std::string Client::dumpNameList() {
    std::lock_guard<std::mutex> lock(mGroupsMutex);
    std::string text = "\n***mBroadcastNames";
    for (size_t i = 0; i < mBroadcastNames.size(); ++i)
        text += "\n\t[" + std::to_string(i) + "]: " + mBroadcastNames[i];
    return text + "\n\n";
}

// The list is copied so that the lookup runs without mGroupsMutex. Unlike seat groups, a broadcast
// group is not cached: it is built again for each send from the current names.
std::shared_ptr<Client::Group> Client::everyOtherPlayer(int32_t kind) {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(mGroupsMutex);
        names = mBroadcastNames;
    }
    return receiversOf(names, kReceiverNames[kind]);
}

// The form for callers who want a group and no exception: a failed lookup is logged and gives
// null. The send methods use everyOtherPlayer() directly, because sendBuilt() needs the exception
// to know that it should try again.
std::shared_ptr<Client::Group> Client::broadcastGroup(int32_t kind) {
    static const char* const kGetters[] = {"getSystemEventGroup()", "getGameEventGroup()", "getChatEventGroup()"};
    try {
        return everyOtherPlayer(kind);
    } catch (const std::exception& e) {
        log(0, std::string(kGetters[kind]) + " Exception: " + platform::describe(e));
        return nullptr;
    }
}

std::shared_ptr<Client::Group> Client::getSystemEventGroup() { return broadcastGroup(SYSTEM_KIND); }
std::shared_ptr<Client::Group> Client::getGameEventGroup() { return broadcastGroup(GAME_KIND); }
std::shared_ptr<Client::Group> Client::getChatEventGroup() { return broadcastGroup(CHAT_KIND); }

// Stands to seatsGroup() as broadcastGroup() does to everyOtherPlayer(): the same lookup, with an
// exception turned into a log line and null.
std::shared_ptr<Client::Group> Client::getGroup(int32_t receivers, int32_t kind) {
    try {
        return seatsGroup(receivers, kind);
    } catch (const std::exception& e) {
        log(0, "getGroup() Exception: " + platform::describe(e));
        return nullptr;
    }
}

// Bit i of the mask stands for entry i of the client table, so 0x05 names entries 0 and 2. The
// result is null for a kind out of range, for a mask that matches no player and when there is no
// session; a failed lookup throws.
std::shared_ptr<Client::Group> Client::seatsGroup(int32_t receivers, int32_t kind) {
    if (kind < SYSTEM_KIND || kind > CHAT_KIND) return nullptr;
    // The low eight bits choose the seats and are also the cache key, so 0x105 and 0x005 share one
    // group.
    const int32_t r = receivers & 0xFF;
    uint64_t players;
    {
        std::lock_guard<std::mutex> lock(mGroupsMutex);
        const std::map<int32_t, std::shared_ptr<Group>>& cache = mGroups[kind];
        if (const auto found = cache.find(r); found != cache.end()) return found->second;
        // The change counter is noted under the same lock as the cache miss. Comparing it again
        // after the lookup shows whether dropCachedGroups() ran in between.
        players = mPlayersSeen;
    }
    std::vector<std::string> names{""};
    if (mSessionMgr) {
        std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
        const util::HashVector& players = *mSessionMgr->getClientTable();
        // A bit past the table names nobody.
        for (int32_t i = 0; i < 8 && i < players.size(); ++i) {
            const Value key = players.getKeyAt(i);
            if ((r >> i & 1) != 0 && key.is(Value::Kind::String)) names.push_back(key.asString());
        }
    }
    // The list starts with one entry that stands for no seat, so a size of 1 means that no player
    // was chosen.
    if (names.size() == 1) return nullptr;
    // A group that could not be made whole throws before it is cached; one made while the
    // players changed is not kept for the players after the change.
    std::shared_ptr<Group> group = receiversOf(names, kReceiverNames[kind]);
    std::lock_guard<std::mutex> lock(mGroupsMutex);
    // A null group is not cached either, so that a request made without a session does not spoil
    // the ones after it.
    if (group && players == mPlayersSeen) mGroups[kind][r] = group;
    return group;
}

// The caller must hold mGroupsMutex; it is not taken here, since both callers already have it.
// Raising mPlayersSeen tells a seatsGroup() lookup under way that its result belongs to the former
// players.
void Client::dropCachedGroups() {
    for (auto& cache : mGroups) cache.clear();
    ++mPlayersSeen;
}

// ---- Events out ---------------------------------------------------------------------------------

bool Client::sendTo(const Bytes& data, const std::vector<std::string>& names, int32_t kind) {
    // The lookup is passed on unrun, so that sendBuilt() can repeat it after an exception. It
    // refers to the names by reference, which holds because sendBuilt() runs it before it returns.
    return sendBuilt([&] { return receiversOf(names, kReceiverNames[kind]); }, data,
                     static_cast<int32_t>(names.size()) - 1, kind);
}

// Repeats the lookup alone; once that returns, the result is sendRequest()'s, which has its own
// tries. The calling thread sleeps after each failed lookup: with 3 attempts and a pause of 500 ms
// it would be held for 1.5 seconds, and the client would then be failed.
bool Client::sendBuilt(const std::function<std::shared_ptr<Group>()>& build, const Bytes& data, int32_t count, int32_t kind) {
    for (int32_t attempt = 1; attempt <= SEND_ATTEMPTS; ++attempt) {
        std::shared_ptr<Group> group;
        try {
            group = build();
        } catch (const std::exception& e) {
            log(0, std::string(kSendNames[kind]) + " Exception: " + platform::describe(e));
            platform::sleepMillis(mSendRetryMillis);
            continue;
        }
        return sendRequest(group, mUniversalName, data, count);
    }
    return sendFailed();
}

// These two pass the list on unchanged, so the caller supplies its leading entry; the overloads
// for a single name put it in themselves.
bool Client::sendSystemEvent(const Bytes& data, const std::vector<std::string>& names) { return sendTo(data, names, SYSTEM_KIND); }
bool Client::sendGameEvent(const Bytes& data, const std::vector<std::string>& names) { return sendTo(data, names, GAME_KIND); }

bool Client::sendSystemEvent(const Bytes& data, const std::string& universalName) {
    return sendTo(data, {"", universalName}, SYSTEM_KIND);
}

bool Client::sendGameEvent(const Bytes& data, const std::string& universalName) {
    log(0, "sendGameEvent() sending serializedEvent to: " + universalName);
    return sendTo(data, {"", universalName}, GAME_KIND);
}

bool Client::sendSystemEvent(const Bytes& serializedEvent) { return sendEvent(serializedEvent, SYSTEM_KIND); }

bool Client::sendGameEvent(const Bytes& serializedEvent) {
    log(1, "sendGameEvent() IN");
    return sendEvent(serializedEvent, GAME_KIND);
}

// Chooses the receivers from the address mask in the event's bytes. The creator bit is looked at
// first, then the broadcast bit, and then the seats, or before the start the one player named in
// the payload. Exceptions and unknown receivers give false and leave the client connected; lookups
// or sends that keep failing inside sendBuilt() take it down.
bool Client::sendEvent(const Bytes& serializedEvent, int32_t kind) {
    const char* what = kSendNames[kind];
    try {
        const int32_t mask = event::VRKEvent::getAddressInt(serializedEvent);
        const bool started = mSessionMgr && mSessionMgr->isGameStarted();
        std::function<std::shared_ptr<Group>()> target;
        int32_t count = 1;
        // On the creator's own machine the creator bit names this machine, which has the
        // event already: the other bits decide (a step the host passes on to everyone keeps
        // the creator bit of its way up).
        const bool toCreator = (mask & event::VRKEvent::CREATOR_MASK) != 0 && !(mSessionMgr && mSessionMgr->isCreator());
        if (toCreator) {
            if (kind == SYSTEM_KIND) log(1, "sendSystemEvent() Selecting CREATOR GROUP");
            if (!started) {
                // Before the start the creator's current name is looked up for each event, and the
                // groups stored by setCreator() are not consulted.
                const std::string creator = mSessionMgr ? mSessionMgr->getCreatorName().value_or("") : "";
                return sendTo(serializedEvent, {"", creator}, kind);
            }
            std::shared_ptr<Group> creator;
            {
                std::lock_guard<std::mutex> lock(mGroupsMutex);
                creator = kind == SYSTEM_KIND ? mCreatorSystemEventGroup : mCreatorGameEventGroup;
            }
            // A creator named while the server did not know its object yet (a joiner names it
            // before its connect returns) was left out of the group: it is looked up again,
            // or the event would reach nobody.
            if (!reachesSomebody(creator)) {
                creator = receiversOf({"", mSessionMgr ? mSessionMgr->getCreatorName().value_or("") : ""},
                                      kReceiverNames[kind]);
                if (!reachesSomebody(creator)) {
                    log(0, std::string(what) + " WARNING: the creator is not known to the server");
                    return false;
                }
                std::lock_guard<std::mutex> lock(mGroupsMutex);
                (kind == SYSTEM_KIND ? mCreatorSystemEventGroup : mCreatorGameEventGroup) = creator;
            }
            // The group is already made and known to reach a peer, so this step cannot fail; what
            // is left to repeat is the send itself.
            target = [creator] { return creator; };
        } else if ((mask & event::VRKEvent::PLAYER_MASK[event::VRKEvent::BROADCAST]) != 0) {
            target = [this, kind] { return everyOtherPlayer(kind); };
            if (mSessionMgr && mSessionMgr->isCreator()) {
                std::lock_guard<std::recursive_mutex> tables(mSessionMgr->getClientTableLock());
                count = mSessionMgr->getClientTable()->size() - 1;
            }
        } else if (started) {
            target = [this, mask, kind] { return seatsGroup(mask, kind); };
        } else {
            // Before the start an event for one player names it in its string payload; the
            // player receives it with this machine's name there instead.
            const Value made = mSerialMgr ? mSerialMgr->readFromByteArray(serializedEvent) : Value();
            std::shared_ptr<event::VRKEvent> e = kind == SYSTEM_KIND
                                                     ? std::static_pointer_cast<event::VRKEvent>(made.tryAs<event::SystemEvent>())
                                                     : std::static_pointer_cast<event::VRKEvent>(made.tryAs<event::GameEvent>());
            if (!e) {
                log(0, std::string(what) + " Exception: the bytes hold no event of the kind");
                return false;
            }
            // The target's name has to be read before setPayload() puts this machine's name in its
            // place. The event is serialized again because the bytes passed in still carry the old
            // payload.
            const std::string targetName = e->getPayloadString().value_or("");
            e->setPayload(mUniversalName);
            const std::optional<Bytes> rebuilt = e->serialize();
            e->destroy();
            if (!rebuilt) {
                log(0, std::string(what) + " Exception: the event could not be serialized again");
                return false;
            }
            return sendTo(*rebuilt, {"", targetName}, kind);
        }
        return sendBuilt(target, serializedEvent, count, kind);
    } catch (const std::exception& e) {
        log(0, std::string(what) + " Exception: " + platform::describe(e));
        return false;
    }
}

// Chat knows two routes, everyone or the seats in the mask. A creator bit is not treated apart,
// and before the start the payload is neither read for a name nor rewritten.
bool Client::sendChatEvent(const Bytes& serializedEvent) {
    try {
        const int32_t mask = event::VRKEvent::getAddressInt(serializedEvent);
        std::function<std::shared_ptr<Group>()> target;
        if ((mask & event::VRKEvent::PLAYER_MASK[event::VRKEvent::BROADCAST]) != 0) {
            log(1, "sendChatEvent() Selecting BROADCAST GROUP");
            target = [this] { return everyOtherPlayer(CHAT_KIND); };
        } else {
            log(1, "sendChatEvent() Selecting CUSTOM GROUP");
            target = [this, mask] { return seatsGroup(mask, CHAT_KIND); };
        }
        return sendBuilt(target, serializedEvent, 1, CHAT_KIND);
    } catch (const std::exception& e) {
        log(0, "sendChatEvent() Exception: " + platform::describe(e));
        return false;
    }
}

// The last step of event and heartbeat sends alike. mSendMutex is held from start to end, pauses
// between tries included, so sends leave one at a time and a failing one holds up the others. A
// missing destination, name or event gives false at once and leaves the client connected.
bool Client::sendRequest(const std::shared_ptr<Group>& destination, const std::optional<std::string>& name,
                         const std::optional<Bytes>& serializedEvent, int32_t) {
    std::lock_guard<std::mutex> sending(mSendMutex);
    if (!destination) {
        log(0, "sendRequest() WARNING: dest is null");
        return false;
    }
    if (!name) {
        log(0, "sendRequest() WARNING: name is null");
        return false;
    }
    if (!serializedEvent) {
        log(0, "sendRequest() WARNING: serializedEvent is null");
        return false;
    }
    // Compressed once, ahead of the loop, so that each try sends the same bytes. Without a serial
    // manager, or when compression fails, just this event is dropped.
    const std::optional<Bytes> compressed =
        mSerialMgr ? mSerialMgr->compress(*serializedEvent, event::GameEvent::MAX_PAYLOAD_SIZE) : std::nullopt;
    if (!compressed) {
        log(0, "sendRequest() WARNING: the event of " + std::to_string(serializedEvent->size()) +
                   " bytes cannot be compressed");
        return false;
    }
    if (NetworkMgr* manager = Mgr::getNetworkMgr()) manager->setOutgoingBytes(static_cast<int32_t>(compressed->size()));
    std::shared_ptr<kqm::veltra::channels::EventReceiverChannel> reliable;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        // The copy keeps the channel alive through the tries without holding mSessionMutex during
        // a send.
        reliable = mReliable;
    }
    for (int32_t attempt = 1; attempt <= SEND_ATTEMPTS; ++attempt) {
        try {
            // Thrown rather than returned, so that a missing channel takes the same path as a
            // failed send: log, pause, try again and in the end fail.
            if (!reliable) throw platform::IOException("not connected");
            reliable->sendRequest(*destination, mUniversalName, compressed);
            return true;
        } catch (const std::exception& e) {
            log(0, "sendRequest() Exception: " + platform::describe(e));
            platform::sleepMillis(mSendRetryMillis);
        }
    }
    // mSendMutex is still held here, and fail() may call the fatal-error listener on this thread.
    // That listener must not send through this client from within the call, since the mutex cannot
    // be taken twice.
    return sendFailed();
}

bool Client::sendFailed() {
    log(0, "sendRequest() failed in " + std::to_string(SEND_ATTEMPTS) + " tries... disconnecting");
    fail(ERROR_SEND_FAILED);
    return false;
}

// ---- Heartbeat ----------------------------------------------------------------------------------

int32_t Client::getStatus() const {
    std::lock_guard<std::mutex> lock(mHeartbeatMutex);
    return mStatus;
}

// Measures the server's silence in clock ticks. With a heartbeat limit of 2, the second tick
// without a sign of life changes the status to STATUS_HEARTBEAT and loads the full timeout; with a
// timeout limit of 3, the third tick after that fails the client. event() sets the status and the
// first count back at either stage.
void Client::animate(int64_t) {
    try {
        bool timedOut = false;
        {
            std::lock_guard<std::mutex> lock(mHeartbeatMutex);
            if (mStatus == STATUS_INPROGRESS) {
                if (--mHeartbeatSeconds <= 0) {
                    mStatus = STATUS_HEARTBEAT;
                    mTimeoutSeconds = mTimeoutLimit;
                }
            } else if (mStatus == STATUS_HEARTBEAT) {
                log(0, "animate() mStatus == STATUS_HEARTBEAT");
                timedOut = --mTimeoutSeconds <= 0;
            }
        }
        // The rest runs without mHeartbeatMutex, because fail() leads to disconnect(), which takes
        // that mutex itself.
        if (!timedOut) return;
        if (mSessionMgr && mSessionMgr->isCreator()) {
            log(0, "animate() mTimeoutSeconds == 0... but we're the creator ???");
            return;
        }
        log(0, "animate() mTimeoutSeconds == 0... we're disconnecting ourself");
        fail(ERROR_HEARTBEAT_TIMEOUT);
    } catch (const std::exception& e) {
        log(0, "animate() Exception: " + platform::describe(e));
    }
}

// Does nothing until connect() has finished. The creator sends to everyone at a fixed interval;
// another player sends to itself, through the server, and just when the server has been silent
// long enough for animate() to change the status.
void Client::sendHeartbeats() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mIsConnected) return;
    }
    bool send = false;
    if (mSessionMgr && mSessionMgr->isCreator()) {
        {
            std::lock_guard<std::mutex> lock(mHeartbeatMutex);
            // The call that finds 0 sends and reloads the count, and the following calls lower it.
            // Were the constant 5, calls 1 and 7 would send, which makes one in six.
            if (mCreatorHeartbeatSeconds <= 0) {
                mCreatorHeartbeatSeconds = CREATOR_HEARTBEAT_SECONDS;
                send = true;
            } else {
                --mCreatorHeartbeatSeconds;
            }
            // The creator does not wait for a server heartbeat: its own call puts the watch back
            // to the start.
            if (mStatus != STATUS_FINISHED) mStatus = STATUS_INPROGRESS;
            mHeartbeatSeconds = mHeartbeatLimit;
        }
        if (send) sendCreatorHeartbeat();
        return;
    }
    bool due;
    {
        std::lock_guard<std::mutex> lock(mHeartbeatMutex);
        due = mStatus == STATUS_HEARTBEAT;
        // Sends during the first six values of the timeout count and then waits in silence for the
        // rest. With a limit of 30 those are 30 down to 25.
        send = due && mTimeoutSeconds > mTimeoutLimit - 6;
    }
    // Asked while the server still counts as answering; during a silence the lookup could hold
    // this thread up.
    if (!due) lookUpHeartbeat();
    if (send) sendHeartbeat();
}

// A group whose one receiver is this client's own peer: what is sent to it goes by way of the
// server and comes back to event(), which proves that the server is alive. Null when the session
// has no such peer yet.
std::shared_ptr<Client::Group> Client::heartbeatGroupOf(ClientSession& session) {
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> own = session.getIndividualGroup(mUniversalName);
    return own ? session.getEventReceiverGroup(own, "Heartbeat") : nullptr;
}

// Fills in the heartbeat group that connect() could not get, and returns early once there is one.
// The lookup itself runs without mSessionMutex, so that a slow server does not block getSession()
// and the sends; the session is compared again before the result is stored.
void Client::lookUpHeartbeat() {
    ClientSession* session = nullptr;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        if (mHeartbeatGroup || !mClientSession) return;
        session = mClientSession.get();
    }
    std::shared_ptr<Group> heartbeat;
    try {
        heartbeat = heartbeatGroupOf(*session);
    } catch (const std::exception& e) {
        log(1, "sendHeartbeats() Exception: " + platform::describe(e));
    }
    if (!heartbeat) return;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        // A session let go of meanwhile takes its way back with it.
        if (mClientSession.get() != session || mHeartbeatGroup) return;
        mHeartbeatGroup = heartbeat;
    }
    log(0, "sendHeartbeats(): the server named the peer of " + mUniversalName + "; the heartbeat is sent");
}

// Goes to the SystemEvent receivers of the other players, not to the Heartbeat receiver that
// sendHeartbeat() uses for its own way back.
bool Client::sendCreatorHeartbeat() { return sendRequest(getSystemEventGroup(), mUniversalName, HEARTBEAT_BYTE, 1); }

bool Client::sendHeartbeat() {
    // Notes the time of the attempt, not of a success: it is stored even when no group is known
    // and nothing is sent.
    mHeartbeatSent.store(platform::currentTimeMillis());
    std::shared_ptr<Group> own;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        own = mHeartbeatGroup;
    }
    // Not a failure of the client: the timeout in animate() goes on counting and decides.
    if (!own) return false;
    return sendRequest(own, mUniversalName, HEARTBEAT_BYTE, 1);
}

// Called by the backplane as the Heartbeat receiver. Neither argument is read; the call itself is
// the sign of life that ends a silence.
void Client::event(const std::string&, const std::optional<Bytes>&) {
    std::lock_guard<std::mutex> lock(mHeartbeatMutex);
    // A client taken down stays down.
    if (mStatus == STATUS_FINISHED) return;
    if (mStatus == STATUS_HEARTBEAT) log(0, "event() restored heartbeat counter");
    mStatus = STATUS_INPROGRESS;
    mHeartbeatSeconds = mHeartbeatLimit;
}

// ---- Take-down ----------------------------------------------------------------------------------

void Client::fail(std::string_view message) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The first reason is kept. If a heartbeat timeout is followed by a lost session, the
        // listener hears of the timeout.
        if (!mFailure) mFailure = std::string(message);
    }
    // A connect in progress gives up.
    mAbandon.notify_all();
    // The listener is told on the failing thread, before this call asks for the take-down.
    tellFailure();
    disconnect();
}

// Tells the failure at most once. It takes both a message and a listener, so whichever of fail()
// and addFatalErrorListener() comes second does the telling. The flag is set under the lock, but
// the call is made outside it, so the listener may itself call isConnected() or
// removeFatalErrorListener().
void Client::tellFailure() {
    kqm::veltra::listeners::FatalErrorListener* listener = nullptr;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mFailure || mFailureTold || !mFatalErrorListener) return;
        mFailureTold = true;
        listener = mFatalErrorListener;
        message = *mFailure;
    }
    listener->fatalError(message);
}

// The change to finished is tested and made under one lock, so of several callers a single one
// goes on to start the thread. It returns without waiting: the caller may be a thread of the clock
// or of the session itself, and the take-down must not run on those.
void Client::disconnect() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mIsConnected = false;
    }
    {
        std::lock_guard<std::mutex> lock(mHeartbeatMutex);
        if (mStatus == STATUS_FINISHED) return;
        mStatus = STATUS_FINISHED;
    }
    start();
}

void Client::start() {
    log(0, "STARTING THREAD");
    std::lock_guard<std::mutex> lock(mSessionMutex);
    // One take-down thread per client: the status lets disconnect start it once.
    if (mThread.joinable()) return;
    // Assigning to a std::thread that is still joinable would end the program; the test above
    // rules that out. The thread uses the bare this pointer, which is why the destructor joins it.
    mThread = std::thread([this] { run(); });
}

void Client::stop() {
    // The take-down thread ends by itself; the destructor joins it.
    log(0, "STOPPING THREAD");
}

void Client::run() {
    if (getStatus() != STATUS_FINISHED) return;
    log(0, "run() DISCONECTING IN");
    takeDown();
    log(0, "run() DISCONECTING OUT");
}

// Called from the take-down thread, from a connect that gives up and from the destructor, possibly
// at the same time. Moving the session and the hook out under the lock hands each to one caller;
// another finds null and leaves it alone.
void Client::takeDown() {
    std::unique_ptr<ClientSession> session;
    std::shared_ptr<ClockHook> hook;
    {
        std::lock_guard<std::mutex> lock(mSessionMutex);
        session = std::move(mClientSession);
        hook = std::move(mClockHook);
    }
    if (hook) {
        if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(hook.get());
        // The clock may be in a pass that still holds the hook.
        static auto* const hooks = new std::vector<std::shared_ptr<ClockHook>>;
        // The list is shared by the clients of the program, hence a lock of its own. Being made
        // with new, it has no destructor that would free the hooks at exit.
        static std::mutex hooksLock;
        std::lock_guard<std::mutex> lock(hooksLock);
        hooks->push_back(std::move(hook));
    }
    {
        std::lock_guard<std::mutex> lock(mGroupsMutex);
        // Done even when there is no session to destroy, so that groups made through a former
        // session are not found in the cache by a later send.
        dropCachedGroups();
    }
    if (!session) return;
    try {
        if (auto* directory = session->getNotificationDirectory()) {
            // The listeners come off before the session leaves, so that what it reports on its way
            // out is not taken for a new failure.
            directory->removeWorldObjectListener(&mWorldObjectListener);
            directory->removeFatalErrorListener(mLossHook.get());
        }
        // Leaving the world first frees the seat and the name on the server at once (the
        // others hear of it) instead of after the server's next failed sends.
        if (auto* impl = dynamic_cast<kqm::veltra::client::ClientSessionImpl*>(session.get()); impl && impl->connected())
            impl->disconnect();
    } catch (const std::exception& e) {
        log(0, "run() Exception0: " + platform::describe(e));
    }
    // A try of its own, so that a leave that threw is still followed by the destroy.
    try {
        if (auto* impl = dynamic_cast<kqm::veltra::SessionImpl*>(session.get()))
            kqm::veltra::util::diagnostics::printLine(impl->destroy(0));
        else session->destroy();
    } catch (const std::exception& e) {
        log(0, "run() Exception1: " + platform::describe(e));
    }
    std::lock_guard<std::mutex> lock(mSessionMutex);
    // Kept rather than freed, because another thread may still be using the bare pointer from
    // getSession(). The client's destructor frees it.
    mGarbage.push_back(std::move(session));
}

}  // namespace vrk::ge::net
