#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/agents/serverMotion/ServerMotionAgent.h"
#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "kqm/veltra/server/CartesianProximityDeterminator.h"
#include "kqm/veltra/server/DefaultProximityDeterminator.h"
#include "kqm/veltra/server/RegionProximityDeterminator.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/FakeTime.h"

using kqm::veltra::agents::serverMotion::ServerMotionAgent;
using kqm::veltra::client::Client;
using kqm::veltra::client::ClientSession;
using kqm::veltra::channels::MotionChannel;
using kqm::veltra::comm::RegistrationTable;
using kqm::veltra::server::ServerSessionImpl;
using kqm::veltra::server::ServerWorldObjectDescriptor;
using kqm::veltra::server::SessionRecord;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

std::string user(int32_t n) { return "127.0.0.1:" + std::to_string(1000 + n); }

RegistrationTable placedAt(const std::string& name, float x, const char* type = nullptr) {
    RegistrationTable t;
    t.put("UniversalName", name);
    if (type) t.put("ObjectType", type);
    t.put("PositionX", std::to_string(x));
    t.put("PositionY", "0");
    t.put("PositionZ", "0");
    return t;
}

// The seven floats of a motion message.
std::vector<uint8_t> motion(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes(28);
    kqm::veltra::util::ByteArrayDataOutputStream out(bytes);
    for (const float v : values) out.writeFloat(v);
    return bytes;
}

// A server session on fake time from 0, with a motion channel; its heartbeat beats as the
// test moves the time.
struct MotionServer : testing::Test {
    void TearDown() override {
        test::printedBy([&] {
            server->destroy();
            agent.reset();
            channel->disable();
            channel.reset();
            server.reset();
        });
    }

    // A client session without a connection, at loopback, whose user stands at x.
    std::shared_ptr<ServerWorldObjectDescriptor> enterUser(int32_t n, float x, float visibility) {
        auto record = std::make_shared<SessionRecord>(nullptr, LOOPBACK, 5000 + n, 0, 0, visibility);
        server->newClientSession(record);
        auto object = std::make_shared<ServerWorldObjectDescriptor>(placedAt(user(n), x), record->sessionID);
        server->newWorldObject(object);
        return object;
    }

    // Hands the channel a motion message in the sender's name, as the dispatcher does.
    void deliver(const std::string& sender, std::initializer_list<float> values) {
        const std::vector<uint8_t> payload = motion(values);
        kqm::veltra::util::ByteArrayDataInputStream in(payload);
        channel->newNetworkData(sender, in, MotionChannel::MOTION, 99);
    }

    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    std::unique_ptr<ServerSessionImpl> server = std::make_unique<ServerSessionImpl>(test::freeTcpPort());
    std::unique_ptr<MotionChannel> channel = std::make_unique<MotionChannel>(*server);
    std::unique_ptr<ServerMotionAgent> agent;
};

std::vector<std::string> names(const ServerWorldObjectDescriptor::SprayList& list) {
    std::vector<std::string> got;
    for (const auto& entry : list) got.push_back(entry.lock()->universalName().value_or("?"));
    return got;
}

}  // namespace

// Each constructor installs its determinator on the session: by kind (an unknown kind as the
// default), as given, or none meaning a default one.
TEST_F(MotionServer, EachConstructorInstallsItsDeterminator) {
    using Kind = std::string (*)(const std::shared_ptr<kqm::veltra::server::ProximityDeterminator>&);
    const Kind kindOf = [](const std::shared_ptr<kqm::veltra::server::ProximityDeterminator>& d) -> std::string {
        if (std::dynamic_pointer_cast<kqm::veltra::server::DefaultProximityDeterminator>(d)) return "default";
        if (std::dynamic_pointer_cast<kqm::veltra::server::CartesianProximityDeterminator>(d)) return "cartesian";
        if (std::dynamic_pointer_cast<kqm::veltra::server::RegionProximityDeterminator>(d)) return "region";
        return "other";
    };
    const std::pair<int32_t, const char*> kinds[] = {{ServerMotionAgent::PROXIMITY_CARTESIAN, "cartesian"},
                                                     {ServerMotionAgent::PROXIMITY_DEFAULT, "default"},
                                                     {ServerMotionAgent::PROXIMITY_REGION, "region"},
                                                     {3, "default"},
                                                     {-1, "default"}};
    for (const auto& [kind, expected] : kinds) {
        agent.reset();
        agent = std::make_unique<ServerMotionAgent>(*channel, *server, kind);
        EXPECT_EQ(kindOf(server->getProximityDeterminator()), expected) << kind;
    }
    const auto mine = std::make_shared<kqm::veltra::server::CartesianProximityDeterminator>();
    agent.reset();
    agent = std::make_unique<ServerMotionAgent>(*channel, *server, mine);
    EXPECT_EQ(server->getProximityDeterminator(), mine);
    agent.reset();
    agent = std::make_unique<ServerMotionAgent>(*channel, *server);
    EXPECT_EQ(kindOf(server->getProximityDeterminator()), "default");
    EXPECT_NE(server->getProximityDeterminator(), mine);
}

// An update moves and turns the object its sender names and makes its position valid; a name
// that is not registered is ignored. Every 5 seconds the session's proximity is brought up to
// date, so users that came within range see each other. Once the agent is gone, neither
// happens.
TEST_F(MotionServer, UpdatesMoveObjectsAndTheBeatUpdatesProximity) {
    agent = std::make_unique<ServerMotionAgent>(*channel, *server, ServerMotionAgent::PROXIMITY_CARTESIAN);
    const auto a = enterUser(1, 0, 5);
    const auto b = enterUser(2, 10, 5);
    RegistrationTable unplaced;
    unplaced.put("UniversalName", "car");
    unplaced.put("ObjectType", "vehicle");
    const auto car = std::make_shared<ServerWorldObjectDescriptor>(unplaced, 0);
    server->newWorldObject(car);
    EXPECT_TRUE(car->positionInvalid());

    EXPECT_EQ(test::printedBy([&] {
                  deliver("car", {1, 2, 3, 0, 1, 0, 0.5f});
                  deliver("127.0.0.1:9999", {4, 4, 4, 4, 4, 4, 4});
              }),
              "");
    EXPECT_FALSE(car->positionInvalid());
    EXPECT_EQ((std::vector<float>{car->x(), car->y(), car->z(), car->rx(), car->ry(), car->rz(), car->theta()}),
              (std::vector<float>{1, 2, 3, 0, 1, 0, 0.5f}));

    test::printedBy([&] { time->advance(5000); });
    EXPECT_TRUE(a->serverSprayUsers()->empty());
    deliver(user(2), {4, 0, 0, 1, 0, 0, 0});
    EXPECT_TRUE(a->serverSprayUsers()->empty());
    test::printedBy([&] { time->advance(4999); });
    EXPECT_TRUE(a->serverSprayUsers()->empty());
    test::printedBy([&] { time->advance(1); });
    EXPECT_EQ(names(*a->serverSprayUsers()), std::vector<std::string>{user(2)});
    EXPECT_EQ(names(*b->serverSprayUsers()), std::vector<std::string>{user(1)});

    agent.reset();
    deliver(user(2), {40, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(b->x(), 4);
    b->setPosition(40, 0, 0);
    test::printedBy([&] { time->advance(5000); });
    EXPECT_EQ(names(*a->serverSprayUsers()), std::vector<std::string>{user(2)});
}

struct MotionServerThreaded : MotionServer {};

// An update takes the session's monitor, so a proximity pass, which holds it, reads each
// position whole: updates that keep x equal to y never show it otherwise, however slowly the
// pass reads and the object moves.
TEST_F(MotionServerThreaded, AProximityPassSeesEachPositionWhole) {
    struct Slow : kqm::veltra::server::ProximityDeterminator {
        bool proximityTest(const kqm::veltra::comm::WorldObjectDescriptor& a, const kqm::veltra::comm::WorldObjectDescriptor&,
                           float) override {
            const float x = a.x();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (a.y() != x) torn.fetch_add(1);
            return true;
        }
        std::atomic<int32_t> torn{0};
    };
    struct SlowToMove : ServerWorldObjectDescriptor {
        using ServerWorldObjectDescriptor::ServerWorldObjectDescriptor;
        void setPosition(float x, float y, float z) override {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ServerWorldObjectDescriptor::setPosition(x, y, z);
        }
    };
    const auto slow = std::make_shared<Slow>();
    agent = std::make_unique<ServerMotionAgent>(*channel, *server, slow);
    enterUser(2, 0, 5);
    auto record = std::make_shared<SessionRecord>(nullptr, LOOPBACK, 5001, 0, 0, 5.0f);
    server->newClientSession(record);
    server->newWorldObject(std::make_shared<SlowToMove>(placedAt(user(1), 0), record->sessionID));
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (float k = 1; !done.load(); ++k) deliver(user(1), {k, k, 0, 1, 0, 0, 0});
    });
    test::printedBy([&] {
        for (int pass = 0; pass < 200; ++pass) server->updateUserProximity();
    });
    done.store(true);
    dispatcher.join();
    EXPECT_EQ(slow->torn.load(), 0);
}

namespace {

// A server on loopback and fake time whose motion agent tests distance, and two clients of
// visibility 5 whose users stand 10 apart on x; the first client has a motion channel.
// Freed, the clients and the server are destroyed before the channels and the agent go.
struct Meeting {
    Meeting() {
        for (int32_t n = 1; n <= 2; ++n) {
            clients.push_back(Client::createSession(LOOPBACK, port, 0, -1, 5.0f));
            clients.back()->connect(std::nullopt);
            clients.back()->registerObject(placedAt(user(n), n == 1 ? 0.0f : 10.0f));
        }
        motion = std::make_unique<MotionChannel>(*clients[0]);
        // The server becomes the first client's proximity peer when its push has been read.
        EXPECT_TRUE(test::eventually([&] { return clients[0]->getProximityGroup()->size() == 1; }));
    }
    ~Meeting() {
        for (const auto& client : clients) client->destroy();
        server.destroy();
    }

    // The first client sends an update of the named user, standing at x.
    void move(int32_t n, float x) { motion->sendPositionOrientation(*clients[0]->getProximityGroup(), user(n), x, 0, 0, 1, 0, 0, 0); }
    float serverX(int32_t n) { return server.getWorldObjectDescriptor(user(n))->x(); }
    bool knows(int32_t client, int32_t n) {
        return clients[static_cast<size_t>(client - 1)]->getClientWorldObjectDescriptor(user(n)) != nullptr;
    }

    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    const int32_t port = test::freeTcpPort();
    ServerSessionImpl server{port};
    MotionChannel serverChannel{server};
    ServerMotionAgent agent{serverChannel, server, ServerMotionAgent::PROXIMITY_CARTESIAN};
    std::vector<std::unique_ptr<ClientSession>> clients;
    std::unique_ptr<MotionChannel> motion;
};

}  // namespace

// The clients learn nothing of each other until a motion update brings the first user within
// 5 of the second; the next 5-second beat then announces each to the other. An update in the
// second user's name sent from the first client's port moves nothing.
TEST(ServerMotionAgentThreaded, LoopbackClientsMeetWhenTheyComeWithinRange) {
    testing::internal::CaptureStdout();
    {
        Meeting m;
        m.move(2, 1);
        m.move(1, 1);
        EXPECT_TRUE(test::eventually([&] { return m.serverX(1) == 1; }));
        EXPECT_EQ(m.serverX(2), 10);
        m.time->advance(5000);
        EXPECT_FALSE(m.knows(1, 2));
        EXPECT_FALSE(m.knows(2, 1));
        EXPECT_TRUE(std::dynamic_pointer_cast<ServerWorldObjectDescriptor>(m.server.getWorldObjectDescriptor(user(1)))
                        ->serverSprayUsers()
                        ->empty());

        m.move(1, 6);
        EXPECT_TRUE(test::eventually([&] { return m.serverX(1) == 6; }));
        EXPECT_FALSE(m.knows(1, 2));
        m.time->advance(5000);
        EXPECT_TRUE(test::eventually([&] { return m.knows(1, 2) && m.knows(2, 1); }));
        EXPECT_EQ(m.serverX(2), 10);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Discarding packet from bogus user " + user(2) + "\n"), std::string::npos) << printed;
}
