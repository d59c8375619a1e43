#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/listeners/FatalErrorListener.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/net/NetworkConstants.h"
#include "vrk/ge/net/NetworkRoles.h"

namespace kqm::veltra::channels {
class EventReceiverChannel;
}
namespace kqm::veltra::client {
class ClientSession;
}
namespace kqm::veltra::comm {
class Group;
}

namespace vrk::ge {
class SessionMgr;
namespace io {
class SerialMgr;
}
}  // namespace vrk::ge

namespace vrk::ge::net {

// The game's client on the session framework, one per networked machine (the creator's
// included). It owns the framework client session and a reliable event channel over it,
// registers the "SystemEvent", "GameEvent", "ChatEvent" and "Heartbeat" receivers, sends
// serialized events to the players their receiver mask names (compressed, retried, and a
// send that fails SEND_ATTEMPTS times disconnects the client), keeps the heartbeat that
// notices a lost connection, and takes its session down on a thread of its own. A client
// serves one connection; make it with std::make_shared (its clock tick holds it weakly).
//
// Whatever ends the connection from within (the session's failure when its joined connection
// ends, the heartbeat's time-out, a send that failed for good) is told to the fatal-error
// listener first, once, and then the client disconnects: at once when the listener is there,
// else as it is added, so that a loss between the connect and the listener's coming is not
// missed. A connect whose session fails gives up at once. A listener that takes the client
// down itself removes itself before it calls disconnect. The heartbeat reaches this client
// through the server by the peer that the server named for it at the connect (or, when the
// server did not answer then, later while the heartbeat is not due), so that a server that
// stalls is never asked anything more to send a due one.
//
// Locks, each guarding only what it names and never held across another's wait:
//  - mMutex: the connected and abandon flags, the fatal-error listener and the failure to
//    tell it (and the connect's pauses, which an abandon or a failure wakes);
//  - mGroupsMutex: the broadcast names, the creator's groups and the group caches; held
//    only to read or store them, never across a lookup of a player at the server (the clock
//    thread's updateGroups takes it, and the server may be slow to answer, or gone);
//  - mSendMutex: sendRequest, so that the sends of one client never overlap;
//  - mHeartbeatMutex: the heartbeat status and counters, so that a received request never
//    waits for a send in progress;
//  - mSessionMutex: the session, the channel and the take-down thread.
// A session the client lets go of is destroyed and kept until the client goes, so a pointer
// to it taken under mSessionMutex stays good after the take-down; its calls then fail. The
// destructor takes a session still standing down itself, joins the take-down thread and
// frees the sessions (which joins what is left of their threads).
class Client : public ClientRole,
               public ClockListener,
               public NetworkConstants,
               public kqm::veltra::listeners::WorldObjectListener,
               public kqm::veltra::client::EventReceiver,
               public std::enable_shared_from_this<Client> {
public:
    using Group = kqm::veltra::comm::Group;
    static constexpr const char* CNAME = "Client";
    static constexpr bool DB = true;
    static constexpr bool NO_THREAD = false;
    static constexpr int32_t SEND_ATTEMPTS = 20;
    // The pause between a send's tries: SEND_RETRY_MILLIS unless the session setting says more
    // than 0 (tests shorten it).
    static constexpr int32_t SEND_RETRY_MILLIS = 200;
    static constexpr const char* SEND_RETRY_SETTING = "send_retry_millis";
    static constexpr int32_t SESSION_ATTEMPTS = 5;
    static constexpr int32_t REGISTER_ATTEMPTS = 61;
    // The seconds for which a join is tried past "connect_time", the time that a host lets an
    // admitted join wait for its player: a seat that the host frees at that time, from a
    // join that brought no player, is still taken by a join that began trying beside it.
    static constexpr int32_t JOIN_MARGIN_SECONDS = 5;
    static constexpr int64_t TICK_MILLIS = 1000;
    // The receiver kinds of getGroup.
    static constexpr int32_t SYSTEM_KIND = 0;
    static constexpr int32_t GAME_KIND = 1;
    static constexpr int32_t CHAT_KIND = 2;
    static const Bytes HEARTBEAT_BYTE;
    // What the fatal-error listener is told when a send fails for good.
    static constexpr std::string_view ERROR_SEND_FAILED = "send failed";
    // The session settings of the heartbeat: the silent seconds after which it is due, and
    // the seconds after that which end a joiner's connection (HEARTBEAT_SECONDS and
    // TIMEOUT_SECONDS unless set to more than 0; tests shorten them).
    static constexpr const char* HEARTBEAT_SETTING = "heartbeat_secs";
    static constexpr const char* TIMEOUT_SETTING = "heartbeat_timeout_secs";

    // Takes the session manager's client table, the serializer, this machine's universal name,
    // the heartbeat settings and the send's pause from the registry; opens nothing. The listener is told of the
    // session's world objects and must outlive the client.
    explicit Client(kqm::veltra::listeners::WorldObjectListener& listener);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::string toString() const { return "\nClient:"; }

    // ---- Set-up -----------------------------------------------------------------------------
    void setName(const std::string& friendlyName) override;
    void setLocal(const std::string& host, int32_t port) override;
    void setRemote(const std::string& host, int32_t port) override;
    // host ":" port; a text without a port (or not a number) logs "setRemote() Exception: "
    // and keeps the host.
    void setRemote(const std::string& universalName);
    std::string getRemoteAddress() const;
    int32_t getRemotePort() const;
    std::string getRemoteUniversalName() const;
    std::string getUniversalName() const { return mUniversalName; }

    // Connects to the remote server with the credentials: the session (up to
    // SESSION_ATTEMPTS), the receivers, the join (joinTries tries), the user
    // object (up to REGISTER_ATTEMPTS) and the peer the server names for it, the heartbeat's
    // way back. True when connected; platform::IOException when not, and as soon as the
    // connect is abandoned (isConnected(false)) before it joined. A connect abandoned after
    // it registered answers true with its session destroyed.
    bool connect(const Bytes& authentication) override;
    // How many times connect tries the join, CONNECT_SLEEP_MILLISECONDS apart: for
    // "connect_time" seconds (connectTimeSeconds, a negative one counted as 0) and
    // JOIN_MARGIN_SECONDS more.
    static int64_t joinTries(int32_t connectTimeSeconds);
    // Whether connected; while not, false abandons a connect in progress for good.
    bool isConnected(bool continueWithConnect) override;
    // The creator's "SystemEvent" and "GameEvent" groups, from SessionMgr::getCreatorName.
    // Their lookups at the server hold none of the locks that updateGroups takes.
    void setCreator() override;
    // Rebuilds the names of every other player (connected, and pending before the start)
    // and drops the cached groups.
    void updateGroups() override;
    std::string dumpNameList();
    void addFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) override;
    void removeFatalErrorListener(kqm::veltra::listeners::FatalErrorListener* listener) override;

    // ---- Groups -------------------------------------------------------------------------------
    // The kind's receivers of every other player; none when the session cannot make them.
    std::shared_ptr<Group> getSystemEventGroup();
    std::shared_ptr<Group> getGameEventGroup();
    std::shared_ptr<Group> getChatEventGroup();
    // The kind's receivers of the players whose seat bits (0-7) the mask sets, cached until
    // the players change. Bits past the client table are skipped; none when no bit is left,
    // for another kind, or before a session stands.
    std::shared_ptr<Group> getGroup(int32_t receivers, int32_t kind);

    // ---- Events out -----------------------------------------------------------------------
    // Addressed by the serialized event's receiver mask, the first that holds of: the creator
    // bit (not on the creator's own machine), the broadcast bit, the seat bits (after the
    // start; before it the string payload names the one player); true when the request went
    // out.
    bool sendSystemEvent(const Bytes& serializedEvent) override;
    bool sendGameEvent(const Bytes& serializedEvent) override;
    bool sendChatEvent(const Bytes& serializedEvent) override;
    // To one player, or to the players of names[1..] (names[0] is not a target).
    bool sendSystemEvent(const Bytes& data, const std::string& universalName);
    bool sendSystemEvent(const Bytes& data, const std::vector<std::string>& names);
    bool sendGameEvent(const Bytes& data, const std::string& universalName);
    bool sendGameEvent(const Bytes& data, const std::vector<std::string>& names);
    // Compresses and sends to the group's receivers with up to SEND_ATTEMPTS tries; the last
    // failure tells the fatal-error listener ERROR_SEND_FAILED and disconnects the client. A
    // missing destination, name or event logs a warning and answers false. count is not used.
    bool sendRequest(const std::shared_ptr<Group>& destination, const std::optional<std::string>& name,
                     const std::optional<Bytes>& serializedEvent, int32_t count);

    // ---- Heartbeat ----------------------------------------------------------------------------
    // The clock tick (every TICK_MILLIS from a successful connect): counts the heartbeat down
    // and, on a joiner, ends a connection silent for the two settings' seconds with
    // fatalError("heartbeat timeout") and a disconnect.
    void animate(int64_t now) override;
    // Once a second while connected (the network manager): the creator's heartbeat to every
    // other player every 16th call; a joiner whose heartbeat is due asks the server for one
    // in each of the first six seconds of its time-out. A joiner that holds no way back for
    // its heartbeat (the connect's lookup was refused, reset or timed out) looks it up again
    // on each call while its heartbeat is not due: the server has lately been heard from then,
    // and a due heartbeat never waits on a server that may have fallen silent.
    void sendHeartbeats() override;
    bool sendCreatorHeartbeat();
    // To this client's own "Heartbeat" receiver through the server; false without a send
    // while no peer for it is known.
    bool sendHeartbeat();
    // Any received request: the connection is alive.
    void event(const std::string& name, const std::optional<Bytes>& data) override;
    int32_t getStatus() const;

    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override { updateGroups(); }
    void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override { updateGroups(); }

    // ---- Take-down ----------------------------------------------------------------------------
    // Not connected from now on; the first call starts the take-down thread.
    void disconnect() override;
    void start();
    void stop();

    // The session while the client holds it; none before the connect and after the take-down.
    kqm::veltra::client::ClientSession* getSession();

private:
    struct ClockHook;
    struct LossHook;

    void run();
    void takeDown();
    // Joins the take-down thread if it was started (detaches it when called on it).
    void joinTakeDownThread();
    bool abandoned();
    // Whether the client has failed (fail).
    bool lost();
    // Records the failure (the first), tells the fatal-error listener (once for the client,
    // when there is one), then disconnects.
    void fail(std::string_view message);
    // Tells the listener of the failure when there are both and it was not told yet.
    void tellFailure();
    // Sleeps, waking early when the connect is abandoned or the client failed; false then.
    bool pause(int64_t millis);
    bool sendEvent(const Bytes& serializedEvent, int32_t kind);
    bool sendTo(const Bytes& data, const std::vector<std::string>& names, int32_t kind);
    // Sends to the group that build makes. One it could not make whole (the server was not
    // asked for a player: refused, reset, timed out) is made again after the pause of a failed
    // send, up to as many tries, as the send itself is: sent short, the event would be lost to
    // that player without a word.
    bool sendBuilt(const std::function<std::shared_ptr<Group>()>& build, const Bytes& data, int32_t count, int32_t kind);
    // The last failed try: tells the fatal-error listener and disconnects; false.
    bool sendFailed();
    // Receivers of names[1..]; a lookup of a player that failed throws.
    std::shared_ptr<Group> receiversOf(const std::vector<std::string>& names, const char* receiverName);
    // getGroup and the broadcast groups, whose lookups that failed throw.
    std::shared_ptr<Group> seatsGroup(int32_t receivers, int32_t kind);
    std::shared_ptr<Group> everyOtherPlayer(int32_t kind);
    std::shared_ptr<Group> broadcastGroup(int32_t kind);
    // This client's own "Heartbeat" receiver, by the peer that the server names for it; none
    // when it names none; a request that failed throws.
    std::shared_ptr<Group> heartbeatGroupOf(kqm::veltra::client::ClientSession& session);
    // The heartbeat's way back, looked up when none is held.
    void lookUpHeartbeat();
    // Under mGroupsMutex: the cached groups go, and a group being made for the players as
    // they were is not cached.
    void dropCachedGroups();
    static void log(int level, const std::string& message);

    kqm::veltra::listeners::WorldObjectListener& mWorldObjectListener;
    SessionMgr* const mSessionMgr;
    io::SerialMgr* const mSerialMgr;
    const std::string mUniversalName;

    std::mutex mSessionMutex;
    std::unique_ptr<kqm::veltra::client::ClientSession> mClientSession;
    std::vector<std::unique_ptr<kqm::veltra::client::ClientSession>> mGarbage;  // let go of, destroyed
    std::shared_ptr<kqm::veltra::channels::EventReceiverChannel> mReliable;
    std::shared_ptr<Group> mHeartbeatGroup;
    std::thread mThread;
    std::shared_ptr<ClockHook> mClockHook;

    mutable std::mutex mNamesMutex;  // the names below
    std::string mLocalAddress;
    int32_t mLocalPort = 0;
    std::string mRemoteAddress;
    int32_t mRemotePort = VRK_JOIN;
    std::string mFriendlyName = "unnamed";

    // The settings' seconds.
    const int32_t mHeartbeatLimit;
    const int32_t mTimeoutLimit;
    const int32_t mSendRetryMillis;
    mutable std::mutex mHeartbeatMutex;
    int32_t mStatus = STATUS_WAITING;
    int32_t mHeartbeatSeconds;
    int32_t mCreatorHeartbeatSeconds = CREATOR_HEARTBEAT_SECONDS;
    int32_t mTimeoutSeconds;
    std::atomic<int64_t> mHeartbeatSent{0};

    std::mutex mGroupsMutex;
    std::vector<std::string> mBroadcastNames{""};
    std::shared_ptr<Group> mCreatorSystemEventGroup;
    std::shared_ptr<Group> mCreatorGameEventGroup;
    std::map<int32_t, std::shared_ptr<Group>> mGroups[3];
    uint64_t mPlayersSeen = 0;  // counts the drops of the caches

    std::mutex mSendMutex;

    std::mutex mMutex;
    std::condition_variable mAbandon;
    bool mIsConnected = false;
    bool mContinueWithConnect = true;
    kqm::veltra::listeners::FatalErrorListener* mFatalErrorListener = nullptr;
    std::optional<std::string> mFailure;
    bool mFailureTold = false;
    // Registered with every session the client makes; the sessions go before it.
    const std::unique_ptr<LossHook> mLossHook;
};

}  // namespace vrk::ge::net
