/*
 * Takes client sessions through their life, mostly against a ServerSessionImpl in the same
 * process: what a session refuses before a join, joining and registering, seeing another client's
 * objects, leaving, being cut off, and being destroyed by a fatal error. The last test checks the
 * VRKVeltra hook, whose state belongs to the whole process. Results can arrive after a call has
 * returned, so Watch records what a session is told and waits for it, and eventually() polls the
 * server's state. A session has to connect before it can register.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/VRKVeltra.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/listeners/FatalErrorListener.h"
#include "kqm/veltra/listeners/WorldObjectListener.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"

using kqm::veltra::client::Client;
using kqm::veltra::client::ClientSession;
using kqm::veltra::client::ClientSessionImpl;
using kqm::veltra::comm::RegistrationTable;
using kqm::veltra::server::ServerSessionImpl;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

std::string user(int32_t n) { return "127.0.0.1:" + std::to_string(1000 + n); }

// Without a type the table registers the client's user, and a session takes one such at a time.
// With a type, as for "car", it registers a further object beside the user.
RegistrationTable table(const std::string& name, const char* type = nullptr) {
    RegistrationTable t;
    t.put("UniversalName", name);
    if (type) t.put("ObjectType", type);
    for (const char* key : {"PositionX", "PositionY", "PositionZ"}) t.put(key, "0");
    return t;
}

ClientSessionImpl& impl(const std::unique_ptr<ClientSession>& session) { return dynamic_cast<ClientSessionImpl&>(*session); }

// The world objects a session is told of ("+name") and told are gone ("-name"). Made before
// the session it watches, so that it outlives the session's threads.
struct Watch : kqm::veltra::listeners::WorldObjectListener {
    void watch(ClientSession& session) { session.getNotificationDirectory()->addWorldObjectListener(this); }
    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& d) override {
        names.add("+" + d->universalName().value_or(""));
    }
    void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& d) override {
        names.add("-" + d->universalName().value_or(""));
    }
    // Whether the name was told, waiting for it at most 10 s.
    bool told(const std::string& entry) {
        // Asks for one entry more in each round and searches the whole list again, so names told
        // before the call count too and their order doesn't matter. With "+car" and "+bike"
        // recorded, a search for "+bike" ends by round 2 at the latest. A list shorter than n
        // means the wait ran out, which ends the search.
        for (size_t n = 1;; ++n) {
            const std::vector<std::string> got = names.await(n);
            if (std::find(got.begin(), got.end(), entry) != got.end()) return true;
            if (got.size() < n) return false;
        }
    }
    test::Recorded<std::string> names;
};

struct FatalErrors : kqm::veltra::listeners::FatalErrorListener {
    void fatalError(const std::string& text) override { texts.add(text); }
    test::Recorded<std::string> texts;
};

using test::eventually;

std::vector<std::string> memberNames(const kqm::veltra::comm::GroupMultipoint& group) {
    std::vector<std::string> got;
    for (const auto& [name, member] : group.members()) got.push_back(name);
    return got;
}

}  // namespace

// Nothing is registered before a join (no request is even tried: one would fail to connect),
// and the text form of the factory needs a known host and a decimal port.
TEST(ClientSession, RegisteringNeedsAJoinAndTheFactoryChecksItsText) {
    testing::internal::CaptureStdout();
    const auto session = Client::createSession(LOOPBACK, test::freeTcpPort());
    try {
        session->registerObject(table(user(1)));
        ADD_FAILURE();
    } catch (const kqm::veltra::util::ServerException& e) {
        EXPECT_STREQ(e.what(), "No connected server found");
    }
    EXPECT_EQ(session->getClientWorldObjectDescriptor(std::nullopt), nullptr);
    EXPECT_EQ(session->getPublicGroup("any"), nullptr);
    EXPECT_THROW(Client::createSession("127.0.0.1"), platform::NumberFormatException);
    EXPECT_THROW(Client::createSession("127.0.0.1:port"), platform::NumberFormatException);
    // The port is well formed here, so it is the host that is refused.
    EXPECT_THROW(Client::createSession("nowhere:2346"), platform::UnknownHostException);
    testing::internal::GetCapturedStdout();
}

// A fatal internal error destroys the session once and reports the message with the destroy
// report; a second one is dropped.
TEST(ClientSession, FatalInternalErrorActsOnce) {
    testing::internal::CaptureStdout();
    const auto session = Client::createSession(LOOPBACK);
    // Taken while the session is alive, because the session hands out null once it is destroyed.
    kqm::veltra::util::NotificationDirectoryImpl* directory = session->getNotificationDirectory();
    FatalErrors errors;
    directory->addFatalErrorListener(&errors);
    directory->fatalErrorInternalNotifier()->notification("ReliableCommClient:  FATAL ERROR:  cut\n");
    directory->fatalErrorInternalNotifier()->notification("again\n");
    const std::vector<std::string> texts = errors.texts.all();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(texts.size(), 1u);
    // The message comes first, then the destroy report from the session inwards. The directory's
    // line ends it, so the listener is told after the directory has reported its own destroy.
    EXPECT_TRUE(texts[0].starts_with("ReliableCommClient:  FATAL ERROR:  cut\nClientSessionImpl:  destroy with error code 0\n"
                                     "SessionImpl:  destroy with error code 0\nChannelBackplaneImpl:  destroy with error code 0\n"))
        << texts[0];
    EXPECT_TRUE(texts[0].ends_with("NotificationDirectoryImpl:  destroy with error code 0\n")) << texts[0];
    EXPECT_EQ(session->getChannelBackplane(), nullptr);
    EXPECT_EQ(session->getNotificationDirectory(), nullptr);
    EXPECT_THROW(session->connect(std::nullopt), kqm::veltra::util::InvalidSessionException);
}

// Two clients join a server on loopback, register, see each other's objects through the
// download and the proximity announcement, look peers up and leave.
TEST(ClientSessionThreaded, ClientsJoinSeeEachOtherAndLeave) {
    const int32_t port = test::freeTcpPort();
    ServerSessionImpl server(port);
    Watch seenByA, seenByB;
    const auto first = Client::createSession("127.0.0.1:" + std::to_string(port));
    ClientSessionImpl& a = impl(first);
    // Watching starts before the join, so nothing told during it is missed.
    seenByA.watch(a);
    a.connect(std::nullopt);
    // A second connect on a joined session changes nothing: the id stays 0 and the server has no
    // session 1.
    a.connect(std::nullopt);
    EXPECT_EQ(a.getID(), 0);
    EXPECT_EQ(server.getClientSession(1), nullptr);

    a.registerObject(table(user(1)));
    try {
        RegistrationTable second;
        // There is no object type, so this would be a second user. The refusal names the one
        // already registered, user(1), not the new name.
        second.put("UniversalName", user(9));
        a.registerObject(second);
        ADD_FAILURE();
    } catch (const platform::IllegalArgumentException& e) {
        EXPECT_EQ(std::string(e.what()), user(1) + " has been registered.");
    }
    a.registerObject(table("car", "vehicle"));
    a.registerObject(table("bike", "vehicle"));
    EXPECT_EQ(a.getClientWorldObjectDescriptor(std::nullopt)->universalName(), user(1));

    const auto second = Client::createSession(LOOPBACK, port);
    ClientSessionImpl& b = impl(second);
    seenByB.watch(b);
    b.connect(std::nullopt);
    b.registerObject(table(user(2)));
    for (const std::string& name : std::vector<std::string>{"car", "bike", user(1), user(2)}) EXPECT_TRUE(seenByB.told("+" + name)) << name;
    EXPECT_TRUE(seenByA.told("+" + user(2)));
    EXPECT_EQ(memberNames(*b.getProximityGroup()), std::vector<std::string>{"+KQM+VELTRA+SERVER+"});

    // "car" is known to b only from an announcement: the server is asked for its peer, which
    // takes the announced member's place and descriptor.
    EXPECT_LT(b.getBroadcastGroup()->getMember("car")->peerNumber(), 0);
    const auto car = b.getIndividualGroup("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->peerNumber(),
              std::dynamic_pointer_cast<kqm::veltra::comm::GroupIndividual>(server.getServerWorldObjectDescriptor("car")->group())
                  ->peerNumber());
    EXPECT_EQ(b.getBroadcastGroup()->getMember("car"), car);
    EXPECT_NE(b.getClientWorldObjectDescriptor(std::string("car")), nullptr);
    // The first name is never looked up, though it would be found.
    std::vector<std::string> privateNames = memberNames(*b.getPrivateGroup({"bike", user(1), "car"}));
    // The group's order isn't relied on. Once sorted, user(1) comes before "car", as digits sort
    // before letters.
    std::sort(privateNames.begin(), privateNames.end());
    EXPECT_EQ(privateNames, (std::vector<std::string>{user(1), "car"}));

    a.unregisterObject(user(1));
    EXPECT_EQ(a.getClientWorldObjectDescriptor(std::nullopt), nullptr);
    // Unregistering frees the user's place, so the same name is accepted again. Watch keeps a
    // record of calls, so the "-" entry is found even if a new "+" has come in by then.
    a.registerObject(table(user(1)));
    EXPECT_TRUE(seenByB.told("-" + user(1)));

    a.disconnect();
    EXPECT_FALSE(a.connected());
    // The server may drop the session after disconnect() has returned, hence the polling; the
    // lookups that follow count on its being gone. An object with a type, like "car", stays known
    // after its client has left.
    EXPECT_TRUE(eventually([&] { return server.getClientSession(0) == nullptr; }));
    EXPECT_EQ(server.findClientSession(user(1)), -1);
    EXPECT_NE(server.getServerWorldObjectDescriptor("car"), nullptr);
}

// A client whose connection is cut is deleted once an event request to it has failed all
// its tries.
TEST(ClientSessionThreaded, ACutClientIsDeletedAfterItsTries) {
    const int32_t port = test::freeTcpPort();
    ServerSessionImpl server(port);
    const auto session = Client::createSession(LOOPBACK, port);
    session->connect(std::nullopt);
    session->registerObject(table(user(1)));
    const int32_t id = impl(session).getID();
    session->destroy();

    auto& plane = dynamic_cast<kqm::veltra::comm::ChannelBackplaneImpl&>(*server.getChannelBackplane());
    // The receivers are looked up in advance, because the server no longer finds the user by name
    // once the session is deleted, as the last check shows.
    const auto receivers = server.getEventReceiverGroup(server.getIndividualGroup(user(1)), "Echo");
    // One request may not be enough, since a write to a connection the other end has just closed
    // can still succeed locally. Failures are expected and swallowed; what counts is that the
    // server's session disappears.
    EXPECT_TRUE(eventually([&] {
        try {
            plane.reliableEndpointRequest(*receivers, "host", std::vector<uint8_t>{1});
        } catch (const std::exception&) {
        }
        return server.getClientSession(id) == nullptr;
    }));
    EXPECT_EQ(server.getIndividualGroup(user(1)), nullptr);
}

// Three clients join, register and leave over and over from threads of their own.
TEST(ClientSessionThreaded, ClientsComeAndGoFromSeveralThreads) {
    const int32_t port = test::freeTcpPort();
    ServerSessionImpl server(port);
    std::vector<std::unique_ptr<ClientSession>> sessions;
    for (int32_t i = 0; i < 3; ++i) sessions.push_back(Client::createSession(LOOPBACK, port, 1, 5, -1.0f));
    std::vector<std::thread> threads;
    std::atomic<int32_t> failures{0};
    for (int32_t i = 0; i < 3; ++i) {
        // i is captured by value because the loop moves on while the thread runs. The references
        // hold because the threads are joined below, and the vector of sessions is complete before
        // the first thread starts. Each thread uses a session of its own.
        threads.emplace_back([&, i] {
            ClientSession& session = *sessions[static_cast<size_t>(i)];
            try {
                for (int32_t round = 0; round < 3; ++round) {
                    session.connect(std::nullopt);
                    session.registerObject(table(user(i)));
                    const std::string thing = "thing" + std::to_string(i);
                    session.registerObject(table(thing, "thing"));
                    // Taken out before leaving, because an object with a type outlives its client
                    // on the server and the check at the end wants an empty broadcast group.
                    session.unregisterObject(thing);
                    // Asks for the next user in the ring 0, 1, 2, 0. That one may or may not be
                    // registered at this moment, so the result is ignored.
                    session.getIndividualGroup(user((i + 1) % 3));
                    session.disconnect();
                }
            } catch (const std::exception& e) {
                // Caught here because an exception that leaves a thread's function ends the whole
                // process.
                ADD_FAILURE() << i << ": " << e.what();
                failures.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(eventually([&] {
        // Both must hold in the same poll: no session under any id and nobody in the broadcast
        // group.
        for (int32_t id = 0; id < server.getMaxSessions(); ++id)
            if (server.getClientSession(id)) return false;
        return server.getBroadcastGroup()->size() == 0;
    }));
}

// The hook notes a hosting process's backplanes and name; reset stops the noted command
// server and forgets everything.
TEST(ClientSession, VRKVeltraResetStopsTheNotedServer) {
    testing::internal::CaptureStdout();
    const int32_t port = test::freeTcpPort();
    ServerSessionImpl server(port);
    auto* plane = dynamic_cast<kqm::veltra::comm::ChannelBackplaneImpl*>(server.getChannelBackplane());
    // The test counts on finding the hook empty, and reset() leaves it empty for whatever runs
    // later in this process.
    EXPECT_FALSE(kqm::veltra::VRKVeltra::localServer());
    EXPECT_FALSE(kqm::veltra::VRKVeltra::localName("127.0.0.1:1"));
    kqm::veltra::VRKVeltra::setServerChannel(plane);
    kqm::veltra::VRKVeltra::setUniversalName("127.0.0.1:1");
    EXPECT_TRUE(kqm::veltra::VRKVeltra::localServer());
    EXPECT_TRUE(kqm::veltra::VRKVeltra::localName("127.0.0.1:1"));
    EXPECT_FALSE(kqm::veltra::VRKVeltra::localName("127.0.0.1:2"));
    kqm::veltra::VRKVeltra::reset();
    EXPECT_FALSE(kqm::veltra::VRKVeltra::localServer());
    EXPECT_EQ(kqm::veltra::VRKVeltra::getServerChannel(), nullptr);
    EXPECT_FALSE(kqm::veltra::VRKVeltra::localName("127.0.0.1:1"));
    const auto session = Client::createSession(LOOPBACK, port);
    // The command server was stopped by the reset, so the connect fails although the
    // ServerSessionImpl object still exists.
    EXPECT_THROW(session->connect(std::nullopt), platform::IOException);
    testing::internal::GetCapturedStdout();
}
