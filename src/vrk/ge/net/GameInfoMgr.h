#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"
#include "platform/RefusalLog.h"
#include "platform/SourceLimiter.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/net/InfoRequest.h"
#include "vrk/ge/net/NetworkConstants.h"

namespace vrk::ge {
class ClockMgr;
class GameDescriptor;
class SessionMgr;
namespace io {
class SerialMgr;
}
}  // namespace vrk::ge

namespace vrk::ge::net {

// The LAN game finder's own UDP exchange, apart from the session framework. A joining machine
// sends a find datagram (the prefix and the game code, exactly FIND_PACKET_LENGTH bytes) to
// the find port of the broadcast address or of one host; a host answers each one with an
// info datagram to the info port of the sender's address: the prefix, then the lobby record
// with its type code, zero-filled to INFO_PACKET_LENGTH bytes. Source ports mean nothing:
// answers go to the info port of the sender's address, and an answer matches by address.
//
// Server role: the receiving thread answers each find datagram with a fresh lobby record
// (at most MAX_ANSWERS_PER_SECOND to one source) unless suspended; a datagram that is not
// one is logged at most once a second for its source address (RefusalLog). Client role: requests come
// as system events LAN_SEARCH_START and GAME_INFO_REQUEST; animate sends each pending
// request's find datagram every tick until it is SEARCH_TIME_MSEC old; the receiving thread
// matches answers; results go to the event processor as GAME_INFO and LAN_SEARCH_SUCCEED.
class GameInfoMgr : public NetworkConstants, public ClockListener, public event::EventProcessor {
public:
    // Where the exchange runs. The host's find socket binds the wildcard address (shared,
    // with address reuse) on findPort and answers from localHost; the joiner's info socket
    // binds localHost on infoPort and it sends from localHost on a free port.
    struct Ports {
        int32_t findPort = VRK_FIND;
        int32_t infoPort = VRK_INFO;
        std::string broadcastAddress = std::string(BROADCAST_ADDRESS);
        platform::InetAddress localHost = platform::InetAddress::loopback();
    };

    static constexpr const char* CNAME = "GameInfoMgr";
    static constexpr int64_t SEARCH_TIME_MSEC = 4000;
    static constexpr int64_t CHECK_INTERVAL_MSEC = 500;
    static constexpr int32_t MODE_IDLE = 0;
    static constexpr int32_t MODE_LAN_BROADCAST = 1;
    static constexpr int32_t MODE_INFO_REQUEST = 2;
    // A host answers one source address at most this often in any second, so that forged
    // sources cannot turn it into a reflector.
    static constexpr int32_t MAX_ANSWERS_PER_SECOND = 4;

    using FindDatagram = std::array<uint8_t, FIND_PACKET_LENGTH>;
    using InfoDatagram = std::array<uint8_t, INFO_PACKET_LENGTH>;

    // The find datagram that every finder sends and compares received ones with.
    static FindDatagram findDatagram();
    // The index of the first differing byte, counted from the last down, of received bytes
    // that are not the find datagram; -1 for the find datagram. Only exactly
    // FIND_PACKET_LENGTH bytes can be one: a shorter or longer datagram differs at the last
    // byte.
    static int32_t findMismatch(std::span<const uint8_t> received);
    // The info datagram carrying the record, or none when the record does not write or does
    // not fit after the prefix.
    static std::optional<InfoDatagram> makeInfoDatagram(io::SerialMgr& serial, GameDescriptor& record);
    // True when the received bytes start with the prefix.
    static bool hasPrefix(std::span<const uint8_t> received);
    // The lobby record of received info bytes (only those that arrived, at most
    // INFO_PACKET_LENGTH), or null when they hold none.
    static std::shared_ptr<GameDescriptor> readInfoDatagram(io::SerialMgr& serial, std::span<const uint8_t> received);

    GameInfoMgr() = default;
    ~GameInfoMgr() override;
    GameInfoMgr(const GameInfoMgr&) = delete;
    GameInfoMgr& operator=(const GameInfoMgr&) = delete;

    // Sets up the role's sockets and starts the receiving thread; a socket that cannot be
    // had is logged and left absent (its role then sends or receives nothing). The client
    // role registers with the clock when it is given one (the first form: the game's clock
    // and the default ports). The session (whose lobby record the host sends) and the
    // serializer are the registry's at this call: the receiving thread reads nothing of the
    // registry, whose managers must outlive the finder's destroy. Returns true.
    bool init(bool amGameServer, event::EventProcessor* processor);
    bool init(bool amGameServer, event::EventProcessor* processor, const Ports& ports, ClockMgr* clock);
    // Stops the thread, unregisters from the clock and closes the sockets. A tick of the
    // clock thread that runs meanwhile finds the sockets closed; the finder must not be
    // freed under such a tick.
    void destroy();
    bool isGameServer() const { return mAmGameServer; }

    // Takes LAN_SEARCH_START and GAME_INFO_REQUEST. A request goes stale SEARCH_TIME_MSEC
    // after the time of the clock's last pass (the time animate is given), or of the wall
    // clock when the finder has no clock or it has not run.
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<event::UIEvent>&) override { return false; }
    bool flushEvents() override { return false; }
    void animate(int64_t now) override;

    void suspend() { mIsSuspended = true; }
    void resume() { mIsSuspended = false; }
    // The kind of the last request taken, or MODE_IDLE when none is pending.
    int32_t getMode() const { return mMode; }
    size_t pendingRequests();
    // The port the client role sends its find datagrams from.
    int32_t getSendPort() const;
    // The port the role receives on (the find port of a host, which may be given as 0).
    int32_t getReceivePort() const;

private:
    void start();
    void stop();
    void run();
    void receiveRequest();
    void receiveResponse();
    void sendRequest(const InfoRequest& request);
    void sendResponse(const platform::InetAddress& address);
    // The pending request an answer from the address belongs to: an info request asked of
    // that address (taken off the list), else a LAN search (which stays pending and learns
    // the address); null when none.
    std::shared_ptr<InfoRequest> getRequestByAddress(const platform::InetAddress& address);
    void notifySuccess(const InfoRequest& request);
    void notifyFailure(const InfoRequest& request);
    void report(const std::shared_ptr<event::SystemEvent>& e);
    std::unique_ptr<platform::DatagramSocket> openSocket(const char* step, int32_t port,
                                                         const platform::InetAddress& address, bool reuse);

    Ports mPorts;
    bool mAmGameServer = false;
    event::EventProcessor* mEventProcessor = nullptr;
    ClockMgr* mClock = nullptr;
    SessionMgr* mSessionMgr = nullptr;
    io::SerialMgr* mSerialMgr = nullptr;
    // Server: the find socket receives, the info socket sends. Client: the other way round.
    std::unique_ptr<platform::DatagramSocket> mReceiveSocket;
    std::unique_ptr<platform::DatagramSocket> mSendSocket;
    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mIsSuspended{false};
    std::atomic<int32_t> mMode{MODE_IDLE};
    std::mutex mRequestsLock;
    std::vector<std::shared_ptr<InfoRequest>> mCurrentRequests;
    platform::SourceLimiter mLimiter{MAX_ANSWERS_PER_SECOND, 1000, 1024};
    platform::RefusalLog mRefusals;  // of junk datagrams
};

}  // namespace vrk::ge::net
