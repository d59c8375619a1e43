#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "platform/Exceptions.h"
#include "platform/Time.h"
#include "support/TestResolver.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "support/Eventually.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/GameInfoMgr.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/net/NetworkRoles.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;
using vrk::ge::net::NetworkMgr;

using test::eventually;

// A joiner's credentials: its universal name and its player name, then, when given, a
// preference list's count and the entries that follow it (which may disagree with it).
inline Bytes credentials(const std::optional<std::string>& universalName, const std::string& name,
                         std::optional<int32_t> count = std::nullopt, const std::vector<int32_t>& entries = {}) {
    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    out.writeUTF(universalName);
    out.writeUTF(name);
    if (count) out.writeInt(*count);
    for (const int32_t entry : entries) out.writeInt(entry);
    return bytes.toByteArray();
}

// A game client that records what the manager asks of it. connect answers at once, throws,
// or (slow) waits until told to give up; a send, or the next heartbeat, may be held at a gate.
class StandInClient : public vrk::ge::net::ClientRole {
public:
    enum class Connect { SUCCEED, THROW, SLOW };
    explicit StandInClient(Connect how) : mHow(how) {}

    void setName(const std::string&) override {}
    void setLocal(const std::string&, int32_t) override {}
    void setRemote(const std::string& host, int32_t port) override {
        std::lock_guard<std::mutex> lock(mLock);
        remote = host + ":" + std::to_string(port);
    }
    bool connect(const Bytes& offered) override {
        std::unique_lock<std::mutex> lock(mLock);
        credentials = offered;
        connecting = true;
        mChanged.notify_all();
        if (mHow == Connect::THROW) throw platform::IOException("connection refused");
        if (mHow == Connect::SLOW) mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return gaveUp; });
        connected = true;
        return true;
    }
    bool isConnected(bool continueWithConnect) override {
        std::lock_guard<std::mutex> lock(mLock);
        if (!continueWithConnect) gaveUp = true;
        mChanged.notify_all();
        return connected && !disconnected;
    }
    void setCreator() override {}
    void updateGroups() override {
        std::lock_guard<std::mutex> lock(mLock);
        ++groupUpdates;
    }
    void addFatalErrorListener(kqm::veltra::listeners::FatalErrorListener*) override {}
    void removeFatalErrorListener(kqm::veltra::listeners::FatalErrorListener*) override {}
    bool sendSystemEvent(const Bytes& b) override { return record("system", b); }
    bool sendGameEvent(const Bytes& b) override { return record("game", b); }
    bool sendChatEvent(const Bytes& b) override { return record("chat", b); }
    void sendHeartbeats() override {
        std::unique_lock<std::mutex> lock(mLock);
        ++heartbeats;
        waitAtGate(lock, heartbeatHeld);
        heartbeatHeld = false;
    }
    void disconnect() override {
        std::lock_guard<std::mutex> lock(mLock);
        disconnected = true;
    }

    // Holds every send until open.
    void holdSends(bool hold) { setGate(held, hold); }
    // Holds the next heartbeat until open (5 s at most), and no later one: a manager that
    // kept its lock through heartbeats is held up once, not at every heartbeat for good.
    void holdNextHeartbeat(bool hold) { setGate(heartbeatHeld, hold); }
    std::vector<std::string> sentTexts() {
        std::lock_guard<std::mutex> lock(mLock);
        return sent;
    }
    template <class F>
    auto with(F&& f) {
        std::lock_guard<std::mutex> lock(mLock);
        return f();
    }

    std::string remote;
    Bytes credentials;
    bool connecting = false;
    bool connected = false;
    bool gaveUp = false;
    bool disconnected = false;
    bool held = false;
    bool heartbeatHeld = false;
    int32_t groupUpdates = 0;
    int32_t heartbeats = 0;
    int32_t sendsStarted = 0;
    std::vector<std::string> sent;

private:
    bool record(const char* kind, const Bytes& b) {
        std::unique_lock<std::mutex> lock(mLock);
        ++sendsStarted;
        mChanged.notify_all();
        waitAtGate(lock, held);
        sent.push_back(std::string(kind) + ":" + std::string(b.begin(), b.end()));
        return true;
    }

    void setGate(bool& gate, bool hold) {
        std::lock_guard<std::mutex> lock(mLock);
        gate = hold;
        mChanged.notify_all();
    }
    // Waits at the gate until it opens, for 5 s at most.
    void waitAtGate(std::unique_lock<std::mutex>& lock, const bool& gate) {
        mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return !gate; });
    }

    Connect mHow;
    std::mutex mLock;
    std::condition_variable mChanged;
};

class StandInServer : public vrk::ge::net::ServerRole {
public:
    void gameStart() override { started = true; }
    void removeClient(const std::string& name) override {
        std::lock_guard<std::mutex> lock(mLock);
        removed.push_back(name);
    }
    void endJoin(const std::string& name) override {
        std::lock_guard<std::mutex> lock(mLock);
        ended.push_back(name);
    }
    void shutDown() override { down = true; }
    std::vector<std::string> removedNames() {
        std::lock_guard<std::mutex> lock(mLock);
        return removed;
    }
    std::vector<std::string> endedJoins() {
        std::lock_guard<std::mutex> lock(mLock);
        return ended;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> down{false};

private:
    std::mutex mLock;
    std::vector<std::string> removed;
    std::vector<std::string> ended;
};

// Makes the clients in the order of the connect behaviours given, and one server.
class StandInMaker : public vrk::ge::net::RoleMaker {
public:
    std::shared_ptr<vrk::ge::net::ClientRole> makeClient(kqm::veltra::listeners::WorldObjectListener&) override {
        std::lock_guard<std::mutex> lock(mLock);
        const auto how = next < plan.size() ? plan[next] : StandInClient::Connect::SUCCEED;
        ++next;
        clients.push_back(std::make_shared<StandInClient>(how));
        return clients.back();
    }
    std::shared_ptr<vrk::ge::net::ServerRole> makeServer(const std::string&, int32_t, int32_t) override {
        std::lock_guard<std::mutex> lock(mLock);
        server = std::make_shared<StandInServer>();
        return server;
    }
    std::shared_ptr<StandInClient> client(size_t i) {
        std::lock_guard<std::mutex> lock(mLock);
        return i < clients.size() ? clients[i] : nullptr;
    }
    std::shared_ptr<StandInServer> theServer() {
        std::lock_guard<std::mutex> lock(mLock);
        return server;
    }

    std::vector<StandInClient::Connect> plan;

private:
    std::mutex mLock;
    size_t next = 0;
    std::vector<std::shared_ptr<StandInClient>> clients;
    std::shared_ptr<StandInServer> server;
};

// Records the system events that the event manager delivers.
class SystemRecorder : public vrk::ge::event::EventProcessor {
public:
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>& e) override {
        std::lock_guard<std::mutex> lock(mLock);
        seen.push_back(e->toString());
        ids.push_back(e->getID());
        ints.push_back(e->getPayloadInt());
        strings.push_back(e->getPayloadString().value_or(""));
        objects.push_back(e->hasPayload() ? e->getPayload(0).toString() : "");
        return true;
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return true; }
    std::vector<int32_t> idsSeen() {
        std::lock_guard<std::mutex> lock(mLock);
        return ids;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mLock);
        seen.clear();
        ids.clear();
        ints.clear();
        strings.clear();
        objects.clear();
    }

    std::mutex mLock;
    std::vector<std::string> seen;
    std::vector<int32_t> ids;
    std::vector<int32_t> ints;
    std::vector<std::string> strings;
    std::vector<std::string> objects;
};

// The registry of a network game on this machine with its clock stopped (the test ticks),
// stand-in roles, and a recorder of the system events delivered.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        maker = std::make_shared<StandInMaker>();
        previous = NetworkMgr::installRoleMaker(maker);
        vrk::ge::Mgr::create();
        session().putParameter("single_player", false);
        vrk::ge::Mgr::init();
        vrk::ge::Mgr::getClockMgr()->stop();
        vrk::ge::Mgr::getClockMgr()->join();
        events().addSystemEventProcessor(&recorder);
    }
    void TearDown() override {
        events().removeSystemEventProcessor(&recorder);
        vrk::ge::Mgr::destroy();
        NetworkMgr::installRoleMaker(previous);
    }

    static vrk::ge::SessionMgr& session() { return *vrk::ge::Mgr::getSessionMgr(); }
    static vrk::ge::event::EventMgr& events() { return *vrk::ge::Mgr::getEventMgr(); }
    static NetworkMgr& network() { return *vrk::ge::Mgr::getNetworkMgr(); }

    // One tick of the event manager: it delivers what was posted and flushes the manager.
    void tick() { events().animate(0); }
    void post(int32_t id, const std::string& text) {
        auto e = vrk::ge::event::SystemEvent::create(id, text);
        events().processSystemEvent(e);
        e->destroy();
        tick();
        tick();
    }
    // Ticks until a system event of that id was delivered.
    bool delivered(int32_t id) {
        return eventually([&] {
            tick();
            auto ids = recorder.idsSeen();
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        });
    }
    // A LAN search asked of the network manager as the join screen asks it, on the clock's
    // passes at the test's time: once the request is delivered (which makes the finder), a
    // pass sends the find; once the answer is delivered, a pass past the search's time ends
    // it. The time goes on from the clock's last pass, by which the finder dates the
    // request (the wall clock may have gone far beyond). False when an event did not come.
    bool searchUntilAnswered() {
        post(vrk::ge::event::SystemEvent::LAN_SEARCH_START, "");
        int64_t now = vrk::ge::Mgr::getClockMgr()->getCurrentTimeMsec();
        if (now == 0) now = platform::currentTimeMillis();
        vrk::ge::Mgr::getClockMgr()->runPass(now += vrk::ge::net::GameInfoMgr::CHECK_INTERVAL_MSEC);
        if (!delivered(vrk::ge::event::SystemEvent::GAME_INFO)) return false;
        vrk::ge::Mgr::getClockMgr()->runPass(now + vrk::ge::net::GameInfoMgr::SEARCH_TIME_MSEC +
                                             vrk::ge::net::GameInfoMgr::CHECK_INTERVAL_MSEC);
        return delivered(vrk::ge::event::SystemEvent::LAN_SEARCH_SUCCEED);
    }
    void connect(const std::string& address = "10.0.0.9:2346") {
        post(vrk::ge::event::SystemEvent::CONNECT_START, address);
    }
    // A player's world object as the session reports it: its user object.
    static std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor> player(const std::string& universal,
                                                                            const std::string& friendly) {
        return std::make_shared<kqm::veltra::client::ClientWorldObjectDescriptorImpl>(
            universal, friendly, std::string(kqm::veltra::comm::WorldObjectDescriptor::USER_TYPE), std::nullopt);
    }

    std::shared_ptr<StandInMaker> maker;
    std::shared_ptr<vrk::ge::net::RoleMaker> previous;
    SystemRecorder recorder;
};

}  // namespace nettest
