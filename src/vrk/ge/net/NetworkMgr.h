#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/listeners/FatalErrorListener.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "platform/Collections.h"
#include "platform/InetAddress.h"
#include "platform/Observable.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/net/NetworkConstants.h"
#include "vrk/ge/net/NetworkRoles.h"
#include "vrk/ge/net/PeerBacklog.h"
#include "vrk/ge/net/SenderProof.h"
#include "vrk/ge/net/WaitingMachines.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {
class ClockMgr;
class SessionMgr;
namespace event {
class EventMgr;
}
}  // namespace vrk::ge

namespace vrk::ge::net {

class GameInfoMgr;

// The game's network manager: toward the event manager a conduit that sends the serialized
// external events through the game client, the owner of this machine's game client and
// server (made by the installed RoleMaker), an observer of the session's network settings,
// and the keeper of the session's client table, into which it takes the players whose world
// objects appear and out of which it marks those whose objects go.
//
// Threads. The clock thread, the screens, the framework's threads and the manager's own
// network thread call in; none of them but the network thread ever waits on the network.
//  - The network thread, started with the first role (a CONNECT_START, or hosting) and
//    ended by reset and shut-down (waiting at most THREAD_JOIN_MILLIS), connects, starts
//    and stops the roles, sends the queued bytes in order (system, then game, then chat;
//    each kind in the order handed in), and tells the client once a second to send its
//    heartbeats.
//  - The event manager hands in bytes (any thread) and flushes (clock thread, every tick):
//    bytes are only queued, and only while the client is connected.
//  - The players' arrivals and departures reported by the framework's threads, and the
//    removals, are applied on the clock thread at the next flush, under the session's
//    client-table lock: the client table then holds the arrivals (their CLIENT_CONNECT or
//    CLIENT_RECONNECT posted), the departures are marked disconnected (CLIENT_DISCONNECT
//    posted) and, before the game starts, taken out.
//  - Leaving (the quits, the settings "client" and "server" going back to waiting, this
//    machine's own CLIENT_QUIT) takes effect at the next flush: what this machine posted
//    along with it still goes out first.
//
// Received events do not pass through the manager: the client's event receivers hand them
// to the event manager with the origin that originOf proves, and count what each peer has
// waiting through admitReceived.
//
// Lock order: the quit lock, then the manager's lock, then the session's client-table lock; the
// session's own locks (isGameStarted, getCreatorName) are never taken under the table lock.
// No role operation that may block is called under the manager's lock.
class NetworkMgr : public event::EventConduitImpl,
                   public platform::Observer<std::string>,
                   public NetworkConstants,
                   public kqm::veltra::listeners::WorldObjectListener,
                   public kqm::veltra::listeners::FatalErrorListener,
                   public ResetListener,
                   public ShutdownListener,
                   public SenderProof {
public:
    static constexpr const char* CNAME = "NetworkMgr";
    static constexpr bool DB = true;
    static constexpr int32_t OUTBYTES_CYCLE = 128;
    static constexpr int32_t SENDS_PER_SEC = 10;
    // The reasons of removeClient.
    static constexpr int32_t REMOVE_DISCONNECT = 0;
    static constexpr int32_t REMOVE_VOLUNTARY = 1;
    static constexpr int32_t REMOVE_FORCIBLE = 2;
    // The clock tick, and the period of the client's heartbeats.
    static constexpr int64_t TICK_MILLIS = 1000;
    static constexpr int64_t HEARTBEAT_MILLIS = 1000;
    // How long reset and shut-down wait for the network thread; a thread still busy then
    // finishes on its own, touching nothing of the manager's but its lock.
    static constexpr int64_t THREAD_JOIN_MILLIS = 1000;

    NetworkMgr();
    ~NetworkMgr() override;
    NetworkMgr(const NetworkMgr&) = delete;
    NetworkMgr& operator=(const NetworkMgr&) = delete;

    std::string toString() const { return CNAME; }

    // The maker of every game client and server from now on, for the whole process (at
    // first the game's own Client and Server; null: none, so that every role fails); returns
    // the one it replaces.
    static std::shared_ptr<RoleMaker> installRoleMaker(std::shared_ptr<RoleMaker> maker);

    // Takes the registry's clock, session and event managers, reads the settings, and
    // registers as the event manager's system, game and chat conduit and as the system-event
    // processor that sees CONNECT_START, CANCEL_CONNECT and CLIENT_QUIT, and with the clock
    // at TICK_MILLIS; true. Starts no thread.
    bool init() override;

    // True exactly while the server runs (SERVER_RUNNING).
    bool isActive() override;

    // ---- Toward the event manager -------------------------------------------------------
    // Keeps a share of CONNECT_START, CANCEL_CONNECT and CLIENT_QUIT for the next flush.
    // Hands LAN_SEARCH_START and GAME_INFO_REQUEST to the LAN game finder in the client
    // role, made for the first of them (a hosting machine's finder searches nothing); its
    // answer. False for every other event.
    using EventConduitImpl::processSystemEvent;
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    // Keep nothing; false.
    using EventConduitImpl::processGameEvent;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    using EventConduitImpl::processChatEvent;
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    // Queue a serialized event for sending; false, keeping nothing, while no client is
    // connected. An immediate one wakes the network thread at once as every other does, but
    // takes its place behind the bytes of its kind handed in before it: lockstep needs every
    // machine to get the host's events in the order in which the host applied them, and a
    // phase's results that overtook a deal the host took in before the phase would be
    // replayed on the other machines without it.
    bool processSystemEvent(const Bytes& bytes, const Origin& origin) override;
    bool processSystemEventImmediate(const Bytes& bytes, const Origin& origin) override;
    bool processGameEvent(const Bytes& bytes, const Origin& origin) override;
    bool processGameEventImmediate(const Bytes& bytes, const Origin& origin) override;
    bool processChatEvent(const Bytes& bytes, const Origin& origin) override;
    // The clock thread's flush: handles the kept system events, applies the players'
    // arrivals and departures and the pending leaving, and wakes the network thread; true.
    bool flushSystemEvents() override;
    bool flushGameEvents() override;
    bool flushChatEvents() override;

    // The clock tick: drops the pending players admitted more than "connect_time" seconds
    // ago, and has the server end their joins (ServerRole::endJoin) on the network thread;
    // the machines that have waited longer than that since their first join have spent their
    // time (WaitingMachines).
    void animate(int64_t now) override;

    // ---- Session settings ---------------------------------------------------------------
    // The session's change of a network setting re-reads the settings and acts on them
    // (analyzeSettings); "GAME_START" and "GAME_END" lead to doGameStart and doGameEnd.
    void update(platform::Observable<std::string>& source, const std::string& key) override;
    // Reads "name", "client", "client_type", "server", "restore", "connect_time",
    // "restore_secs", "local_port", "remote_ip_address", "remote_port", "max_players" and
    // "single_player".
    void readFromSessionMgr();
    // Acts on the changed key: "server" at SERVER_LAUNCH or SERVER_LAN_LAUNCH hosts a game
    // (the server, then this machine's own client), "server" back at waiting or disabled
    // makes the creator leave; "client" back at waiting or disabled makes a joined machine
    // leave.
    void analyzeSettings(const std::string& key);
    // The game starts: joining closes (the server's gameStart), the host's LAN game finder
    // stops answering and a joiner's is destroyed. The game ends.
    void doGameStart();
    void doGameEnd();

    // ---- Players --------------------------------------------------------------------------
    // A joiner's credentials: its universal name and player name as strings of the data
    // streams, then its skin preference list as an int count and that many ints.
    struct Credentials {
        std::optional<std::string> universalName;
        // The first MAX_PREFERENCES entries of the list, as ints; none when the credentials
        // end after the names, the count is not positive or the list is cut short.
        std::shared_ptr<platform::Vector> preferences;
    };
    static constexpr int32_t MAX_PREFERENCES = 6;
    // The credentials read from the bytes; IOException when the names cannot be read.
    static Credentials readCredentials(const Bytes& data);
    // Whether a join with the credentials would be admitted now (a bare authentication, or a
    // request of the authenticator servlet); it holds no seat. Asked by the game server on
    // any thread. A player is admitted while the game has not started, when its name is not
    // in the session yet and the scenario has a seat left, or a seat that its machine may
    // take (WaitingMachines::seatToTake). Until this machine's own player has joined, only
    // its own name is admitted.
    bool authenticate(const Bytes& data);
    // A join from the client's address: admitted as authenticate says, and only when the
    // universal name it claims has that address as its host and no other name of that
    // address waits to join (a player waiting to join may join again under its name, which
    // keeps the time of its first join). The admitted player waits in the pending table with
    // its preference list, which its CLIENT_CONNECT carries as first payload object, until its
    // world object arrives, its join ends (joinEnded) or "connect_time" passes since it was
    // admitted. A seat taken from a machine that had spent its time is given up, and the
    // server ends that machine's join (ServerRole::endJoin) before this one goes on. The
    // admitted name; none when refused.
    std::optional<std::string> admitJoin(const Bytes& data, const platform::InetAddress& client);
    // The joined session of the player ended (any thread): a player still waiting gives its
    // seat up at the next flush.
    void joinEnded(const std::string& universalName);
    // The connected players.
    int32_t activeClients();
    // The session's notices that a world object appeared or went (any thread); only user
    // objects are players, every other object is left out of the tables.
    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) override;
    void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) override;
    // Takes the player out of the session (on the host through the server) and marks it
    // disconnected: REMOVE_VOLUNTARY tells the others it quit, the other reasons that it was
    // lost. Any thread.
    void removeClient(const std::string& universalName, int32_t reason);
    // A fatal error of the session or the client: on a machine that joined, the creator is
    // lost (CLIENT_DISCONNECT with CREATOR_ERROR naming the creator). Any thread.
    void fatalError(const std::string& message) override;
    // Adds a payload size to the bytes handed out for sending.
    void setOutgoingBytes(int32_t count);
    int32_t getOutgoingBytes() const { return mOutgoingBytes.load(); }

    // ---- What the event receivers ask ---------------------------------------------------
    // The origin that a sender's universal name proves: its seat (its index in the client
    // table, -1 when absent) and whether it is the session's creator.
    Origin originOf(const std::string& universalName) override;
    // Counts a received event of the sender toward what it has waiting: the hold that its
    // decoding is charged to and the decoded event keeps, or none when the event is to be
    // dropped. The event that takes a sender past PeerBacklog's caps (here by its count, in
    // settleReceived by what its decoding made) is dropped with one line and the sender is
    // removed (REMOVE_FORCIBLE); its later events are dropped silently until it joins again.
    std::shared_ptr<PeerBacklog::Hold> admitReceived(const std::string& sender) override;
    void settleReceived(const std::string& sender, const PeerBacklog::Hold& hold) override;
    const PeerBacklog& getBacklog() const { return mBacklog; }

    // ---- Leaving --------------------------------------------------------------------------
    // This machine leaves the network game: as a joined player (a connect still under way is
    // abandoned at once), as the creator (server and own client), or in whichever role it
    // has. Any thread; never blocks.
    void doClientQuit();
    void doCreatorQuit();
    void doQuit();
    // Back to the state after init: no client, server, LAN game finder or thread, empty
    // tables and queues. A connect under way is abandoned. Waits at most THREAD_JOIN_MILLIS
    // for the thread.
    void reset() override;
    // Stops the roles, the LAN game finder and the thread (waiting as reset does).
    void shutdown() override;
    // Logs the manager's state (never the credentials).
    void dump();

    int32_t getClientState() const { return mClientState.load(); }
    int32_t getServerState() const { return mServerState.load(); }

    // This machine's address is something other than the loopback address "127.0.0.1";
    // false also when the local host cannot be told.
    static bool isAvailable();
    // The local host's address text; "" when none is known.
    static std::string getLocalIPAddress();

private:
    struct Run;
    struct Request;
    struct Change;
    struct Outgoing;
    enum class Joined { CONNECTED, FAILED, ABANDONED };

    // Network thread.
    void startNetworkThread();  // under mMutex
    void run(const std::shared_ptr<Run>& run);
    void perform(const Request& request, Run& run);
    void join(const std::string& remote, Run& run);
    void host(Run& run);
    Joined startClient(const std::string& remote, Run& run, bool hosting);
    bool startServer(Run& run);
    void leave(bool client, bool server);
    // Makes the LAN game finder in the role, in place of any other, or destroys it; its
    // ports come from the session's LAN settings and its reports go to the event manager.
    // The host's is made when it hosts a LAN game; a joiner's when the join screen asks for
    // the first search or game record, and it lasts until this machine leaves as a client,
    // hosts, resets or the game starts. A finder is freed on the clock thread when the clock
    // runs, so that no tick of it is under way then. None is made, with one line logged, on a
    // machine whose own address cannot be resolved: it has no network play, and a search
    // asked of it ends at once with LAN_SEARCH_SUCCEED and no game found. A host's finder
    // (run given) is made only while that run is current.
    void startGameInfoMgr(bool server, const Run* run = nullptr);
    void stopGameInfoMgr();
    std::shared_ptr<GameInfoMgr> gameInfoMgr() const;
    bool findGames(const std::shared_ptr<event::SystemEvent>& e);
    void send(ClientRole& client, const Outgoing& out);
    bool isCurrent(const Run& run) const;  // under mMutex
    void endThread(std::unique_lock<std::mutex>& lock);
    static void awaitEnd(std::thread& thread, Run& run, std::vector<std::thread>& garbage);

    // Queues.
    bool keep(int32_t kind, const Bytes& bytes);
    void purgeBytes();  // under mMutex
    void request(Request request);
    void queueChange(Change change);

    // Clock thread.
    void handleSessionEvent(const event::SystemEvent& e);
    void clientQuit(const event::SystemEvent& e);
    void applyChanges();
    void arrive(const std::string& name, const std::optional<std::string>& friendlyName);
    void depart(const std::string& name, int32_t removeReason);
    void loseCreator();
    void releaseSeat(const std::string& name);
    // authenticate (no client) and admitJoin.
    std::optional<std::string> admit(const Bytes& data, const platform::InetAddress* client);
    void clearTables();
    void post(const std::shared_ptr<event::SystemEvent>& e);
    void postDisconnect(int32_t reason, const std::string& friendlyName, const std::string& universalName);
    // A sender past the backlog's cap (its text) is dropped: one line, and it is removed.
    void cutOff(const std::string& sender, const std::string& cap);
    void updateGroups();

    void requestLeave(bool client, bool server);
    void stopEverything();
    Bytes credentials();
    std::optional<std::string> proveSeat(int32_t seat);

    ClockMgr* mClockMgr = nullptr;
    SessionMgr* mSessionMgr = nullptr;
    event::EventMgr* mEventMgr = nullptr;

    // Everything below up to the thread fields is guarded by mMutex.
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Bytes> mSystemEventByteQueue;
    std::deque<Bytes> mGameEventByteQueue;
    std::deque<Bytes> mChatEventByteQueue;
    std::deque<Request> mRequests;
    std::deque<Change> mChanges;
    std::string mName;
    std::shared_ptr<ClientRole> mClient;
    int32_t mClientSetting = CLIENT_DISABLED;
    int32_t mClientType = PLAYER;
    bool mClientChosen = false;
    std::shared_ptr<ServerRole> mServer;
    std::shared_ptr<GameInfoMgr> mGameInfoMgr;
    int32_t mServerSetting = SERVER_DISABLED;
    bool mServerChosen = false;
    int32_t mLocalPort = VRK_JOIN;
    std::string mRemoteIPAddress;
    int32_t mRemotePort = VRK_JOIN;
    int32_t mMaxPlayers = MAX_CLIENTS;
    int32_t mRestoreSetting = RESTORE_DISABLED;
    int32_t mRestoreState = RESTORE_INACTIVE;
    int32_t mRestoreSeconds = RESTORE_TIME_SECS;
    int32_t mConnectTimeLimit = 90;
    bool mCreator = false;
    bool mSinglePlayer = true;
    bool mAllowLogin = true;
    bool mConnectAbandoned = false;
    bool mLeaveClient = false;
    bool mLeaveServer = false;
    bool mCreatorLost = false;
    // The players whose CLIENT_QUIT arrived: their departure was voluntary.
    std::set<std::string> mDisconnected;
    // The network thread and what it shares with the manager; threads that did not end in
    // time are kept until the manager goes.
    std::thread mNetworkThread;
    std::shared_ptr<Run> mNetworkThreadRun;
    std::vector<std::thread> mGarbage;

    std::atomic<int32_t> mClientState{CLIENT_INACTIVE};
    std::atomic<int32_t> mServerState{SERVER_INACTIVE};
    std::atomic<bool> mAllowUpdate{false};
    std::atomic<bool> mInitialized{false};
    std::atomic<int32_t> mOutgoingBytes{0};
    // The players that left (clock thread).
    util::HashVector mDeletedClientTable;
    PeerBacklog mBacklog;
    // The machines whose joins wait for their players; under the session's client-table lock.
    WaitingMachines mWaitingMachines;
    // Serializes reset, shut-down and the quits.
    std::recursive_mutex mQuitMutex;
};

}  // namespace vrk::ge::net
