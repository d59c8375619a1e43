// The loopback round trip of an event between two players through the server: player A
// sends an event request to B's "GameEvent" receiver, B's machine sends one back to A's, and
// A times the pair, over a bounded count. The floor is the round trip of the same bytes over
// one plain TCP connection between two threads of the process. The framework's own
// diagnostics go to standard output and are left there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/channels/EventReceiverChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSession.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "platform/InetAddress.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int WARM_UP = 100;
constexpr int ROUND_TRIPS = 2000;
// A compressed game event of about this size is typical of a round's traffic.
constexpr size_t PAYLOAD = 96;

// Requests handed from a receiver (on the command link's reader) to a thread that acts on
// them, since a receiver must not send on the link it is called from.
class Mailbox : public kqm::veltra::client::EventReceiver {
public:
    void event(const std::string&, const std::optional<Bytes>& data) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mQueue.push_back(data.value_or(Bytes{}));
        }
        mArrived.notify_one();
    }
    // The next request; none after close.
    std::optional<Bytes> take() {
        std::unique_lock<std::mutex> lock(mLock);
        mArrived.wait(lock, [&] { return !mQueue.empty() || mClosed; });
        if (mQueue.empty()) return std::nullopt;
        Bytes b = std::move(mQueue.front());
        mQueue.pop_front();
        return b;
    }
    void close() {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mClosed = true;
        }
        mArrived.notify_all();
    }

private:
    std::mutex mLock;
    std::condition_variable mArrived;
    std::deque<Bytes> mQueue;
    bool mClosed = false;
};

kqm::veltra::comm::RegistrationTable user(const std::string& name) {
    kqm::veltra::comm::RegistrationTable t;
    t.put("UniversalName", name);
    for (const char* key : {"PositionX", "PositionY", "PositionZ"}) t.put(key, "0");
    return t;
}

int32_t freePort() {
    platform::ServerSocket probe(0, 0, platform::InetAddress::loopback());
    return probe.getLocalPort();
}

// A joined player with its user registered and a mailbox under "GameEvent".
struct Player {
    Player(int32_t port, const std::string& name, const std::string& peer) : name(name) {
        session = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
        session->connect(std::nullopt);
        session->registerObject(user(name));
        session->getChannelBackplane()->addEventReceiver("GameEvent", mailbox);
        channel = std::make_unique<kqm::veltra::channels::EventReceiverChannel>(*session);
        this->peer = peer;
    }
    void send(const Bytes& bytes) {
        if (!group) group = session->getEventReceiverGroup(session->getPrivateGroup({"", peer}), "GameEvent");
        channel->sendRequest(*group, name, bytes);
    }
    std::string name;
    std::string peer;
    std::unique_ptr<kqm::veltra::client::ClientSession> session;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    std::unique_ptr<kqm::veltra::channels::EventReceiverChannel> channel;
    std::shared_ptr<kqm::veltra::comm::Group> group;
};

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[at];
}

void BM_EventRoundTripThroughTheServer(benchmark::State& state) {
    kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::loopback());
    const int32_t port = freePort();
    kqm::veltra::server::ServerSessionImpl server(port, 6, 6);
    Player a(port, "127.0.0.1:1001", "127.0.0.1:1002");
    Player b(port, "127.0.0.1:1002", "127.0.0.1:1001");
    std::thread echo([&] {
        while (std::optional<Bytes> got = b.mailbox->take()) b.send(*got);
    });
    const Bytes payload(PAYLOAD, 0x5A);
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < WARM_UP + ROUND_TRIPS; ++i) {
            const auto start = Clock::now();
            a.send(payload);
            if (!a.mailbox->take()) break;
            if (i >= WARM_UP) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    b.mailbox->close();
    echo.join();
    for (Player* p : {&a, &b}) p->session->destroy();
    server.destroy(0);
    if (micros.empty()) {
        state.SkipWithError("no round trip completed");
        return;
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["round_trips"] = static_cast<double>(micros.size());
}
BENCHMARK(BM_EventRoundTripThroughTheServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes there and back over one loopback TCP connection.
void BM_TcpRoundTripFloor(benchmark::State& state) {
    platform::ServerSocket listener(0, 1, platform::InetAddress::loopback());
    std::unique_ptr<platform::TcpSocket> accepted;
    std::thread acceptor([&] { accepted = listener.accept(); });
    auto client = platform::TcpSocket::connect(platform::InetAddress::loopback(), listener.getLocalPort());
    acceptor.join();
    client->setTcpNoDelay(true);
    accepted->setTcpNoDelay(true);
    std::thread echo([&] {
        Bytes b(PAYLOAD);
        try {
            for (;;) {
                accepted->readFully(b);
                accepted->write(b);
            }
        } catch (const std::exception&) {
        }
    });
    Bytes payload(PAYLOAD, 0x5A), back(PAYLOAD);
    std::vector<double> micros;
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP + ROUND_TRIPS; ++i) {
            const auto start = Clock::now();
            client->write(payload);
            client->readFully(back);
            if (i >= WARM_UP) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    client->close();
    echo.join();
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_TcpRoundTripFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
