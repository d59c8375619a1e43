/*
 * Runs both ends of the LAN find exchange over two UDP sockets. init picks the role, opens the
 * sockets and starts one thread that loops in run, answering requests as a host or matching
 * answers as a joiner. On the joiner, processSystemEvent queues requests, animate resends or
 * expires them on the clock's tick, and the receiving thread matches answers to them;
 * mRequestsLock guards that shared list. stop ends the loop by clearing mRunning and shutting the
 * receive socket down, and destroy joins the thread before it closes the sockets.
 */
#include "vrk/ge/net/GameInfoMgr.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Resolver.h"
#include "platform/Time.h"
#include "platform/Value.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::net {

// Fills all 21 bytes: the prefix at 0 to 3, then the 17 bytes of the game code at 4 to 20, with no
// terminator.
GameInfoMgr::FindDatagram GameInfoMgr::findDatagram() {
    FindDatagram bytes{};
    std::copy(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), bytes.begin());
    std::copy(GAME_CODE_BYTES.begin(), GAME_CODE_BYTES.end(), bytes.begin() + DATAGRAM_PREFIX_LENGTH);
    return bytes;
}

int32_t GameInfoMgr::findMismatch(std::span<const uint8_t> received) {
    static const FindDatagram pattern = findDatagram();
    // A wrong length reports index 20, which keeps -1 for an exact match and lets the loop below
    // index both arrays with one bound.
    if (received.size() != pattern.size()) return FIND_PACKET_LENGTH - 1;
    for (int32_t i = FIND_PACKET_LENGTH - 1; i >= 0; --i) {
        if (received[static_cast<size_t>(i)] != pattern[static_cast<size_t>(i)]) return i;
    }
    return -1;
}

std::optional<GameInfoMgr::InfoDatagram> GameInfoMgr::makeInfoDatagram(io::SerialMgr& serial, GameDescriptor& record) {
    const std::optional<std::vector<uint8_t>> bytes = serial.writeToByteArray(record);
    // 256 - 4 leaves 252 bytes for the record: 252 still fit, 253 give no datagram.
    if (!bytes || bytes->size() > static_cast<size_t>(INFO_PACKET_LENGTH - DATAGRAM_PREFIX_LENGTH)) return std::nullopt;
    InfoDatagram datagram{};
    std::copy(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), datagram.begin());
    std::copy(bytes->begin(), bytes->end(), datagram.begin() + DATAGRAM_PREFIX_LENGTH);
    return datagram;
}

bool GameInfoMgr::hasPrefix(std::span<const uint8_t> received) {
    // The size test must come first: std::equal would read past the end of a shorter span.
    return received.size() >= DATAGRAM_PREFIX.size() &&
           std::equal(DATAGRAM_PREFIX.begin(), DATAGRAM_PREFIX.end(), received.begin());
}

std::shared_ptr<GameDescriptor> GameInfoMgr::readInfoDatagram(io::SerialMgr& serial, std::span<const uint8_t> received) {
    if (!hasPrefix(received)) return nullptr;
    // hasPrefix has established at least 4 bytes, so the subtraction below cannot wrap; a bare
    // prefix passes a length of 0.
    const size_t length = std::min(received.size(), static_cast<size_t>(INFO_PACKET_LENGTH));
    return serial
        .readFromByteArray(received.data() + DATAGRAM_PREFIX_LENGTH, length - DATAGRAM_PREFIX_LENGTH)
        .tryAs<GameDescriptor>();
}

namespace {

void log(const std::string& message) { util::Debug::out(GameInfoMgr::CNAME, message, 0); }

}  // namespace

// Destroying a std::thread that is still joinable terminates the program, hence the call. After an
// explicit destroy the thread is joined and mClock is null, so those steps are skipped.
GameInfoMgr::~GameInfoMgr() { destroy(); }

bool GameInfoMgr::init(bool amGameServer, event::EventProcessor* processor) {
    return init(amGameServer, processor, Ports(), Mgr::getClockMgr());
}

bool GameInfoMgr::init(bool amGameServer, event::EventProcessor* processor, const Ports& ports, ClockMgr* clock) {
    // Everything the receiving thread reads is set before start creates it at the end; a field set
    // later would race with that thread.
    mPorts = ports;
    mAmGameServer = amGameServer;
    mSessionMgr = Mgr::getSessionMgr();
    mSerialMgr = Mgr::getSerialMgr();
    mEventProcessor = processor;
    if (!amGameServer && clock) {
        mClock = clock;
        mClock->registerListener(this, CHECK_INTERVAL_MSEC, false);
    }
    if (amGameServer) {
        mReceiveSocket = openSocket("initFindSocket", ports.findPort, platform::InetAddress::any(), true);
        mSendSocket = openSocket("initInfoSocket", 0, ports.localHost, false);
    } else {
        mReceiveSocket = openSocket("initInfoSocket", ports.infoPort, ports.localHost, false);
        mSendSocket = openSocket("initFindSocket", 0, ports.localHost, false);
        // Sending to a broadcast address needs this socket option. If setting it fails the socket
        // is kept, so requests to a single host can still go out.
        if (mSendSocket) {
            try {
                mSendSocket->setBroadcast(true);
            } catch (const std::exception& e) {
                log("initFindSocket() Exception: " + platform::describe(e));
            }
        }
    }
    mMode = MODE_IDLE;
    mIsSuspended = false;
    start();
    return true;
}

// Turns a failed open into a log line and a null pointer, so init goes on with the other socket;
// users must test the pointer.
std::unique_ptr<platform::DatagramSocket> GameInfoMgr::openSocket(const char* step, int32_t port,
                                                                  const platform::InetAddress& address, bool reuse) {
    try {
        return std::make_unique<platform::DatagramSocket>(port, address, reuse);
    } catch (const std::exception& e) {
        log(std::string(step) + "() Exception: " + platform::describe(e));
        return nullptr;
    }
}

// The thread is joined before the sockets close because it may be inside a call on one of them.
// Not to be called on the receiving thread, for instance by a processor handling a result: a
// thread cannot join itself.
void GameInfoMgr::destroy() {
    stop();
    if (mThread.joinable()) mThread.join();
    if (mClock) {
        mClock->unregister(this);
        mClock = nullptr;
    }
    if (mReceiveSocket) mReceiveSocket->close();
    if (mSendSocket) mSendSocket->close();
}

// Without a socket to receive on there is no thread: it would have nothing to wait for.
void GameInfoMgr::start() {
    if (!mReceiveSocket || mThread.joinable()) return;
    // Set before the thread exists: run tests it first and would otherwise end at once.
    mRunning = true;
    mThread = std::thread([this] { run(); });
}

// Wakes the receiving thread out of its wait; the thread ends and destroy joins it.
void GameInfoMgr::stop() {
    // Cleared before the shutdown, so the receiver it wakes finds mRunning false and leaves
    // without logging an error.
    mRunning = false;
    if (mReceiveSocket) mReceiveSocket->shutdown();
}

void GameInfoMgr::run() {
    while (mRunning) {
        if (mAmGameServer) {
            receiveRequest();
        } else {
            receiveResponse();
        }
    }
}

size_t GameInfoMgr::pendingRequests() {
    std::lock_guard lock(mRequestsLock);
    return mCurrentRequests.size();
}

int32_t GameInfoMgr::getSendPort() const { return mSendSocket ? mSendSocket->getLocalPort() : 0; }

int32_t GameInfoMgr::getReceivePort() const { return mReceiveSocket ? mReceiveSocket->getLocalPort() : 0; }

// Only queues the request; animate sends it on its next tick. An info request without an address
// text queues nothing, yet it sets the mode and returns true.
bool GameInfoMgr::processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) {
    const int32_t id = e->getID();
    if (id != event::SystemEvent::LAN_SEARCH_START && id != event::SystemEvent::GAME_INFO_REQUEST) return false;
    // A request's age is counted on the clock that ticks the finder, when it has one.
    const int64_t clockTime = mClock ? mClock->getCurrentTimeMsec() : 0;
    const int64_t now = clockTime > 0 ? clockTime : platform::currentTimeMillis();
    auto request = std::make_shared<InfoRequest>();
    if (id == event::SystemEvent::LAN_SEARCH_START) {
        request->mKind = MODE_LAN_BROADCAST;
        request->mAddress = mPorts.broadcastAddress;
    } else {
        request->mKind = MODE_INFO_REQUEST;
        request->mAddressPort = e->hasPayloadString() ? e->getPayloadString() : std::nullopt;
        if (request->mAddressPort) {
            const std::string& text = *request->mAddressPort;
            // "hostA:2346" gives "hostA"; without a colon, find returns npos and substr keeps the
            // whole text.
            request->mAddress = text.substr(0, text.find(DELIMITER));
        }
    }
    if (request->mAddress) {
        try {
            // A failed lookup still queues the request, so it goes stale and reports its failure
            // like an unanswered one.
            request->mResolved = platform::Resolver::byName(*request->mAddress);
        } catch (const std::exception& ex) {
            log("processSystemEvent() Exception: " + platform::describe(ex));
        }
        // A request taken at 10000 gets 14000; animate's strict test keeps it at 14000 and drops
        // it at 14001.
        request->mStaleTime = now + SEARCH_TIME_MSEC;
        std::lock_guard lock(mRequestsLock);
        mCurrentRequests.push_back(request);
    }
    mMode = request->mKind;
    return true;
}

// Sorts the list under the lock and acts on the copies after releasing it, so a processor called
// back may queue a new request without deadlock. The shared pointers keep a request alive if the
// receiving thread takes it off meanwhile; it may then be sent once more.
void GameInfoMgr::animate(int64_t now) {
    if (mAmGameServer) return;
    std::vector<std::shared_ptr<InfoRequest>> stale;
    std::vector<std::shared_ptr<InfoRequest>> live;
    {
        std::lock_guard lock(mRequestsLock);
        for (auto it = mCurrentRequests.rbegin(); it != mCurrentRequests.rend(); ++it) {
            ((*it)->mStaleTime < now ? stale : live).push_back(*it);
        }
        // The same test as above with the same now, so exactly the requests put in stale leave the
        // list.
        std::erase_if(mCurrentRequests, [now](const auto& r) { return r->mStaleTime < now; });
        if (mCurrentRequests.empty()) mMode = MODE_IDLE;
    }
    for (const auto& request : stale) notifyFailure(*request);
    for (const auto& request : live) sendRequest(*request);
}

// A SocketException ends the receiving; after another exception the request stays pending and the
// next tick tries again.
void GameInfoMgr::sendRequest(const InfoRequest& request) {
    const FindDatagram datagram = findDatagram();
    try {
        if (!mSendSocket) throw platform::IllegalStateException("no find socket");
        if (!request.mResolved) throw platform::UnknownHostException(request.mAddress.value_or(""));
        mSendSocket->send(datagram, *request.mResolved, mPorts.findPort);
    } catch (const platform::SocketException& e) {
        log("sendRequest() IOException: ... stopping ... " + platform::describe(e));
        stop();
    } catch (const std::exception& e) {
        log("sendRequest() Exception: " + platform::describe(e));
    }
}


void GameInfoMgr::receiveRequest() {
    // One byte longer than a find datagram, 22 instead of 21: a longer one then shows a length of
    // 22 and fails the length test instead of being cut down to a match.
    std::array<uint8_t, FIND_PACKET_LENGTH + 1> buffer{};
    try {
        const platform::DatagramSocket::Received got = mReceiveSocket->receive(buffer);
        const size_t length = std::min(static_cast<size_t>(got.length), buffer.size());
        const std::string source = got.address.toString();
        if (findMismatch(std::span(buffer.data(), length)) != -1) {
            if (auto line = mRefusals.line(source, "receiveRequest() (mSendFindBuffer[i] != recvData[i])... returning")) log(*line);
            return;
        }
        // While suspended the limiter is not asked, so ignored requests do not use up the source's
        // answers.
        if (mIsSuspended || !mLimiter.allow(source, platform::currentTimeMillis())) return;
        sendResponse(got.address);
    } catch (const platform::IOException& e) {
        // stop shuts the socket down to end this wait, so with mRunning false the exception is no
        // error.
        if (!mRunning) return;
        log("receiveRequest() IOException: ... stopping ...  " + platform::describe(e));
        stop();
    } catch (const std::exception& e) {
        log("receiveRequest() Exception: " + platform::describe(e));
    }
}

// Unlike sendRequest, a SocketException here is only logged: the host goes on to the next request.
void GameInfoMgr::sendResponse(const platform::InetAddress& address) {
    try {
        if (!mSessionMgr || !mSerialMgr) throw platform::IllegalStateException("no session");
        const std::shared_ptr<GameDescriptor> record = mSessionMgr->getGameDescriptor();
        if (!record) throw platform::IllegalStateException("no lobby record");
        const std::optional<InfoDatagram> datagram = makeInfoDatagram(*mSerialMgr, *record);
        if (!datagram) throw platform::IllegalArgumentException("lobby record longer than the datagram");
        if (!mSendSocket) throw platform::IllegalStateException("no info socket");
        mSendSocket->send(*datagram, address, mPorts.infoPort);
    } catch (const platform::SocketException& e) {
        log("sendResponse() IOException: " + platform::describe(e));
    } catch (const std::exception& e) {
        log("sendResponse() Exception: " + platform::describe(e));
    }
}

void GameInfoMgr::receiveResponse() {
    InfoDatagram buffer{};
    try {
        const platform::DatagramSocket::Received got = mReceiveSocket->receive(buffer);
        const size_t length = std::min(static_cast<size_t>(got.length), buffer.size());
        // Checked before the list is touched, so a stray datagram cannot take an info request off
        // it.
        if (!hasPrefix(std::span(buffer.data(), length))) return;
        const std::shared_ptr<InfoRequest> request = getRequestByAddress(got.address);
        if (!request) return;
        if (!mSerialMgr) throw platform::IllegalStateException("no serializer");
        // Bytes that hold no record leave this null, and notifySuccess then sends its event
        // without a payload.
        request->mGameDescriptor = readInfoDatagram(*mSerialMgr, std::span(buffer.data(), length));
        notifySuccess(*request);
    } catch (const platform::IOException& e) {
        if (!mRunning) return;
        log("receiveResponse() IOException:  ... stopping ...  " + platform::describe(e));
        stop();
    } catch (const std::exception& e) {
        log("receiveResponse() Exception: " + platform::describe(e));
    }
}

// Two passes, newest first: an info request asked of this address wins over a LAN search, even one
// queued after it.
std::shared_ptr<InfoRequest> GameInfoMgr::getRequestByAddress(const platform::InetAddress& address) {
    std::lock_guard lock(mRequestsLock);
    for (auto it = mCurrentRequests.rbegin(); it != mCurrentRequests.rend(); ++it) {
        if ((*it)->mKind == MODE_INFO_REQUEST && (*it)->mResolved == address) {
            std::shared_ptr<InfoRequest> match = *it;
            // A reverse iterator's base is one past its element, so the base of the next one
            // points at the match itself. Returning at once matters, as erase invalidates the
            // iterators.
            mCurrentRequests.erase(std::next(it).base());
            return match;
        }
    }
    for (auto it = mCurrentRequests.rbegin(); it != mCurrentRequests.rend(); ++it) {
        if ((*it)->mKind == MODE_LAN_BROADCAST) {
            (*it)->mAddressPort = address.toString() + std::string(DELIMITER) + std::to_string(VRK_INFO);
            // A copy: the pending search learns the next answer's address meanwhile.
            return std::make_shared<InfoRequest>(**it);
        }
    }
    return nullptr;
}

void GameInfoMgr::notifySuccess(const InfoRequest& request) {
    auto e = event::SystemEvent::create(event::SystemEvent::GAME_INFO, request.mAddressPort.value_or(""));
    if (request.mGameDescriptor) e->addPayload(platform::Value(request.mGameDescriptor));
    report(e);
}

// For an info request the missing payload marks the failure. A LAN search has reported its hosts
// as they answered, so its event only marks the end of the search time, also when no host
// answered.
void GameInfoMgr::notifyFailure(const InfoRequest& request) {
    if (request.mKind == MODE_INFO_REQUEST) {
        report(event::SystemEvent::create(event::SystemEvent::GAME_INFO, request.mAddressPort.value_or("")));
    } else {
        report(event::SystemEvent::create(event::SystemEvent::LAN_SEARCH_SUCCEED));
    }
}

// Runs the processor on the calling thread. Exceptions are caught so that they neither end that
// thread nor skip destroying the event.
void GameInfoMgr::report(const std::shared_ptr<event::SystemEvent>& e) {
    try {
        if (mEventProcessor) mEventProcessor->processSystemEvent(e);
    } catch (const std::exception& ex) {
        log("notify() Exception: " + platform::describe(ex));
    }
    e->destroy();
}

}  // namespace vrk::ge::net
