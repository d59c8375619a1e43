#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/Authenticator.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "platform/Exceptions.h"
#include "platform/RefusalLog.h"
#include "support/BackplaneFixtures.h"
#include "support/Bytes.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/TestResolver.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::Constants;
using kqm::veltra::comm::ReliableCommServer;
using kqm::veltra::comm::RequestPool;
using test::fields;
using test::RawConnection;

namespace {

const platform::InetAddress FAR_ADDRESS(0x7F000009u);  // 127.0.0.9

// A command server on a free port of a server backplane, with a stand-in server session, an
// authenticator that accepts (or not) and an event receiver "Echo".
struct Server {
    explicit Server(bool accepting = true)
        : authenticator(std::make_shared<test::RecordingServlet>(accepting ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{0}) : std::nullopt)) {
        backplane.addServlet(std::string(Constants::SERVLET_AUTHENTICATOR), authenticator);
        backplane.addEventReceiver("Echo", receiver);
    }
    int32_t port() const { return link->serverPort(); }

    // The bytes written back to a request from the address, up to the close.
    std::vector<uint8_t> exchange(const CommandOutput& request, platform::InetAddress from = platform::InetAddress::loopback()) {
        RawConnection connection(port(), from);
        connection.send(request);
        return connection.untilClosed();
    }
    // Waits until the requests from the address accepted before have been carried out: those
    // without an answer end their connection once read. An address's requests are carried
    // out in order, so an answer to a later one tells.
    void awaitCarriedOut(platform::InetAddress from = platform::InetAddress::loopback()) {
        CommandOutput peer(Constants::CMD_GET_INDIVIDUAL);
        peer.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
        EXPECT_FALSE(exchange(peer, from).empty());
    }

    test::StandInServer management;
    test::StandInSession session;
    ReliableCommServer* link = nullptr;
    ChannelBackplaneImpl& backplane = session.makeServer(management, nullptr, [this](ChannelBackplaneImpl& made) {
        auto server = std::make_unique<ReliableCommServer>(management, made, made.localUDPPort(), test::freeTcpPort());
        link = server.get();
        return server;
    });
    std::shared_ptr<test::RecordingServlet> authenticator;
    std::shared_ptr<test::RecordingReceiver> receiver = std::make_shared<test::RecordingReceiver>();
};

CommandOutput joinRequest(const std::string& hostText, std::optional<std::vector<uint8_t>> credentials = std::vector<uint8_t>{7}) {
    CommandOutput request(Constants::CMD_JOIN_WORLD);
    request.writeUTF(hostText);
    request.writeInt(4000);
    request.writeInt(3);
    request.writeLong(25);
    request.writeFloat(-1.0f);
    request.writeBlock(credentials);
    return request;
}

std::vector<uint8_t> anInt(int32_t v) {
    return fields([&](CommandOutput& out) { out.writeInt(v); });
}

size_t occurrences(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

CommandOutput servletRequest(const std::string& servlet) {
    CommandOutput request(Constants::CMD_SERVLET_REQUEST);
    request.writeUTF("asker");
    request.writeUTF(servlet);
    request.writeBlock(std::vector<uint8_t>{5});
    return request;
}

}  // namespace

// A refused join answers its code and closes the connection: a host text that is no dotted
// address before the authenticator is asked or any name looked up, refused credentials, a
// full session table; no session is made.
TEST(ReliableCommServerThreaded, RefusedJoinsAnswerTheirCodeAndMakeNoSession) {
    struct Case {
        const char* what;
        std::string hostText;
        bool accepting;
        bool fullTable;
        int32_t answer;
        size_t authenticatorAsked;
        const char* printed;
    };
    const Case cases[] = {
        {"a host name", "no.such.host", true, false, Constants::ERR_UNKNOWN_HOST, 0, "(host address mapping)"},
        {"refused credentials", "127.0.0.1", false, false, Constants::ERR_AUTHENTICATION, 1, "(authentication failed)"},
        {"a full table", "127.0.0.1", true, true, Constants::ERR_SERVER, 1, "Too many sessions!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto resolver = std::make_shared<test::TestResolver>();
        const test::ScopedResolver installed(resolver);
        Server server(c.accepting);
        if (c.fullTable)
            for (int32_t id = 0; id < test::StandInServer::MAX_SESSIONS; ++id) server.management.addClient(id, "u" + std::to_string(id));

        std::vector<uint8_t> got;
        const std::string printed = test::printedBy([&] { got = server.exchange(joinRequest(c.hostText)); });

        EXPECT_EQ(got, anInt(c.answer));
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(server.authenticator->requests.all().size(), c.authenticatorAsked);
        EXPECT_TRUE(resolver->asked().empty());
        EXPECT_TRUE(server.management.downloadedSessions().empty());
        if (!c.fullTable) {
            EXPECT_EQ(server.management.getClientSession(0), nullptr);
        }
    }
}

// A join answers the session id, keeps the connection as the client's joined connection,
// announces the server as the first proximity peer and downloads the world; the record takes
// the connection's address, not the text the client sent. Commands then go out on the
// connection until the session's deletion closes it.
TEST(ReliableCommServerThreaded, JoinKeepsTheConnectionAndAnnouncesTheServer) {
    Server server;
    RawConnection client(server.port());
    client.send(joinRequest("10.9.8.7"));
    CommandInput in(*client.socket, std::nullopt);
    EXPECT_EQ(in.readInt(), 0);
    EXPECT_EQ(in.readInt(), Constants::CMD_ADD_PROXIMITY_PEER);
    EXPECT_EQ(in.readUTF(), Constants::SERVER_UNIVERSAL_NAME);
    EXPECT_EQ(in.readUTF(), "udp:127.0.0.1:" + std::to_string(server.backplane.localUDPPort()) + ":0");
    EXPECT_EQ(server.authenticator->requesters.all(), std::vector<std::optional<std::string>>{std::nullopt});

    const std::shared_ptr<kqm::veltra::server::SessionRecord> record = server.management.getClientSession(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hostAddress, platform::InetAddress::loopback());
    EXPECT_EQ(record->clientUDPPort, 4000);
    EXPECT_EQ(record->sprayCapacity, 3);
    EXPECT_EQ(record->clientServerLatency.load(), 25);

    ReliableCommServer::deleteWorldObject(record->connection.get(), "gone");
    ReliableCommServer::deleteWorldObject(nullptr, "nowhere");
    EXPECT_EQ(in.readInt(), Constants::CMD_DELETE_WORLD_OBJECT);
    EXPECT_EQ(in.readUTF(), "gone");
    server.management.deleteClientSession(0);
    EXPECT_TRUE(client.untilClosed().empty());
    // The world goes out after the server's peer entry: destroy waits for the join to end.
    server.link->destroy(0);
    EXPECT_EQ(server.management.downloadedSessions(), std::vector<int32_t>{0});
}

// A join asks an authenticator for its admission with the joining connection's address, not
// the text the client sent, and its record takes the user name the admission names; a
// refused admission answers as refused credentials do, and so does one that the
// authenticator no longer holds as the session is to be made (joining has closed since).
TEST(ReliableCommServerThreaded, AJoinTakesItsAdmissionForTheConnectionsAddress) {
    struct Admitting : kqm::veltra::server::Authenticator {
        std::optional<Admission> admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                           const platform::InetAddress& client) override {
            asked.add(client);
            if (credentials != std::vector<uint8_t>{7}) return std::nullopt;
            return Admission{"127.0.0.9:5"};
        }
        bool stillAdmits(const Admission& admission) override {
            EXPECT_EQ(admission.userName, "127.0.0.9:5");
            return open;
        }
        test::Recorded<platform::InetAddress> asked;
        std::atomic<bool> open{true};
    };
    Server server;
    auto admitting = std::make_shared<Admitting>();
    server.backplane.addServlet(std::string(Constants::SERVLET_AUTHENTICATOR), admitting);

    const std::string printed = test::printedBy([&] {
        EXPECT_EQ(server.exchange(joinRequest("127.0.0.9", std::vector<uint8_t>{8}), FAR_ADDRESS), anInt(Constants::ERR_AUTHENTICATION));
    });
    EXPECT_NE(printed.find("(authentication failed)"), std::string::npos) << printed;
    EXPECT_EQ(server.management.getClientSession(0), nullptr);

    RawConnection client(server.port(), FAR_ADDRESS);
    client.send(joinRequest("10.9.8.7"));
    CommandInput in(*client.socket, std::nullopt);
    EXPECT_EQ(in.readInt(), 0);
    EXPECT_EQ(admitting->asked.all(), (std::vector<platform::InetAddress>{FAR_ADDRESS, FAR_ADDRESS}));
    const std::shared_ptr<kqm::veltra::server::SessionRecord> record = server.management.getClientSession(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->userName, "127.0.0.9:5");
    EXPECT_TRUE(server.authenticator->requests.all().empty()) << "the servlet that was replaced";
    server.management.deleteClientSession(0);

    admitting->open = false;
    RawConnection late(server.port(), FAR_ADDRESS);
    const std::string closed = test::printedBy([&] {
        late.send(joinRequest("10.9.8.7"));
        EXPECT_EQ(CommandInput(*late.socket, std::nullopt).readInt(), Constants::ERR_AUTHENTICATION);
    });
    EXPECT_NE(closed.find("(joining closed)"), std::string::npos) << closed;
    for (int32_t id = 0; id < test::StandInServer::MAX_SESSIONS; ++id) {
        if (!server.management.getClientSession(id)) continue;
        ADD_FAILURE() << "session " << id << " was made";
        server.management.deleteClientSession(id);
    }
    server.link->destroy(0);
}

// A registration acts only for a session of the request's address; a refusal or a failing
// session answers -1 and announces nothing, and a table of more pairs than a registration
// holds resets the connection unanswered (none below).
TEST(ReliableCommServerThreaded, RegistrationsAnswerAndAnnounceOnlyForTheirSession) {
    struct Case {
        const char* what;
        int32_t sessionID;
        int32_t pairs;
        bool failing;
        std::optional<std::vector<uint8_t>> answer;
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        {"registered", 0, 2, false, anInt(1), {"k0"}},
        {"the session fails it", 0, 2, true, anInt(-1), {}},
        {"another address's session", 1, 2, false, anInt(-1), {}},
        {"a free session id", 5, 2, false, anInt(-1), {}},
        {"a session id out of range", -7, 2, false, anInt(-1), {}},
        {"65 pairs", 0, 65, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server;
        server.management.addClient(0, "near");
        server.management.addClient(1, "far", FAR_ADDRESS);
        server.management.failRegistration = c.failing;
        CommandOutput request(Constants::CMD_REGISTER_WORLD_OBJECT);
        request.writeInt(c.sessionID);
        for (int32_t i = 0; i < c.pairs; ++i) {
            request.writeUTF(i == 0 ? "UniversalName" : "k" + std::to_string(i));
            request.writeUTF("k" + std::to_string(i));
        }
        request.writeUTF("");
        if (c.answer) {
            EXPECT_EQ(server.exchange(request), *c.answer);
        } else {
            RawConnection connection(server.port());
            connection.send(request);
            EXPECT_FALSE(connection.endsInOrder());
        }
        EXPECT_EQ(server.management.announcedObjects(), c.announced);
    }
}

// An event request reaches its receiver only from the address of the sender's session; any
// other is dropped with a line, and the connection closes without a reply either way. The
// requests that act are carried out an address's in order, though the first of them comes
// whole only after the second has been read.
TEST(ReliableCommServerThreaded, EventRequestsActOnlyForTheSendersAddress) {
    Server server;
    server.management.addClient(0, "near");
    server.management.addClient(1, "far", FAR_ADDRESS);
    const std::vector<uint8_t> payload{1, 2, 3};
    using Request = test::RecordingReceiver::Request;
    std::vector<Request> carriedOut;
    const std::string printed = test::printedBy([&] {
        EXPECT_TRUE(server.exchange(test::eventCommand("nobody", "Echo", payload)).empty());
        EXPECT_TRUE(server.exchange(test::eventCommand("far", "Echo", payload)).empty());
        EXPECT_TRUE(server.exchange(test::eventCommand("near", "Missing", payload)).empty());
        const std::vector<uint8_t> first = test::eventCommand("near", "Echo", payload).bytes();
        RawConnection early(server.port());
        early.socket->write(std::span(first).first(6));
        EXPECT_TRUE(server.exchange(test::eventCommand("near", "Echo", std::nullopt)).empty());
        early.socket->write(std::span(first).subspan(6));
        EXPECT_TRUE(early.untilClosed().empty());
        EXPECT_TRUE(server.exchange(test::eventCommand("far", "Echo", std::vector<uint8_t>{}), FAR_ADDRESS).empty());
        // Ended once read, they are carried out after: an address's in order, the two
        // addresses' by threads of their own, either first.
        carriedOut = server.receiver->requests.await(3);
    });
    const auto from = [&](const std::string& sender) {
        std::vector<Request> sent;
        std::copy_if(carriedOut.begin(), carriedOut.end(), std::back_inserter(sent),
                     [&](const Request& r) { return r.first == sender; });
        return sent;
    };
    EXPECT_EQ(carriedOut.size(), 3u);
    EXPECT_EQ(from("near"), (std::vector<Request>{{"near", payload}, {"near", std::nullopt}}));
    EXPECT_EQ(from("far"), (std::vector<Request>{{"far", std::vector<uint8_t>{}}}));
    EXPECT_NE(printed.find("Refused an event request from 127.0.0.1: the sender nobody"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Refused an event request from 127.0.0.1: the sender far"), std::string::npos) << printed;
    EXPECT_NE(printed.find("no event receiver Missing"), std::string::npos) << printed;
}

// Leaving and unregistering act only for a session of the request's address.
TEST(ReliableCommServerThreaded, LeavesAndUnregistrationsActOnlyForTheirAddress) {
    Server server;
    server.management.addClient(0, "near");
    server.management.addClient(1, "far", FAR_ADDRESS);
    const auto leave = [](int32_t id) {
        CommandOutput request(Constants::CMD_LEAVE_WORLD);
        request.writeInt(id);
        return request;
    };
    const auto unregister = [](const std::string& name) {
        CommandOutput request(Constants::CMD_UNREGISTER_WORLD_OBJECT);
        request.writeUTF(name);
        return request;
    };
    server.exchange(leave(1));
    server.exchange(unregister("far"));
    server.exchange(leave(300));
    server.awaitCarriedOut();
    EXPECT_TRUE(server.management.deletedSessions().empty());
    EXPECT_NE(server.management.getServerWorldObjectDescriptor("far"), nullptr);

    server.exchange(unregister("far"), FAR_ADDRESS);
    server.exchange(leave(0));
    server.awaitCarriedOut(FAR_ADDRESS);
    server.awaitCarriedOut();
    EXPECT_EQ(server.management.getServerWorldObjectDescriptor("far"), nullptr);
    EXPECT_EQ(server.management.deletedSessions(), std::vector<int32_t>{0});
}

// A servlet request answers the servlet's result, -1 for none, and -2 for a servlet the
// server does not have, whose name it prints in brackets.
TEST(ReliableCommServerThreaded, ServletRequestsAnswerResultNoneOrFailure) {
    Server server;
    auto answering = std::make_shared<test::RecordingServlet>(std::vector<uint8_t>{7, 8, 9});
    server.backplane.addServlet("Answering", answering);
    server.backplane.addServlet("Silent", std::make_shared<test::RecordingServlet>(std::nullopt));

    EXPECT_EQ(server.exchange(servletRequest("Answering")), test::bytesOf("00 00 00 03 07 08 09"));
    EXPECT_EQ(server.exchange(servletRequest("Silent")), anInt(-1));
    std::vector<uint8_t> got;
    const std::string printed = test::printedBy([&] { got = server.exchange(servletRequest("no.Such")); });
    EXPECT_EQ(got, anInt(-2));
    EXPECT_NE(printed.find("ReliableCommServer.servletRequest (servlet request processing) [no.Such]:  "), std::string::npos)
        << printed;
    EXPECT_EQ(answering->requesters.all(), std::vector<std::optional<std::string>>{"asker"});
    EXPECT_EQ(answering->requests.all(), std::vector<std::optional<std::vector<uint8_t>>>{std::vector<uint8_t>{5}});
}

// Requests that cannot be carried out end their connection with nothing written, and the
// next request is served: an unknown code, counts beyond what the link carries, a peer that
// is not registered. One that could not be read whole is reset; the others were read, and
// end in order.
TEST(ReliableCommServerThreaded, BadRequestsCloseTheirConnectionUnanswered) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* printed;
        bool read;
    };
    const Case cases[] = {
        {"an unknown code", anInt(77), "WARNING:  ReliableCommServer:  Illegal server command:  77", true},
        {"a block of 2^31-1 bytes", test::bytesOf("00 00 00 C8 7F FF FF FF 01 02"), "a block of 2147483647 bytes", false},
        {"a block past the expansion cap", test::bytesOf("00 00 00 C8 01 00 00 01"), "a block of 16777217 bytes", false},
        {"256 destinations", test::bytesOf("00 00 00 01 00 00 01 00"), "for 256 destinations", false},
        {"an unknown peer", test::bytesOf("00 00 00 CD 00 01 78"), "no peer named x", true},
    };
    Server server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string printed = test::printedBy([&] {
            RawConnection connection(server.port());
            connection.socket->write(c.bytes);
            if (c.read) EXPECT_TRUE(connection.untilClosed().empty());
            else EXPECT_FALSE(connection.endsInOrder());
        });
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
    CommandOutput peer(Constants::CMD_GET_INDIVIDUAL);
    peer.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
    EXPECT_EQ(server.exchange(peer), fields([&](CommandOutput& out) { out.writeUTF(server.link->serverPeerInfoString()); }));
}

// An unknown command code is printed as the refusals are: the same line from the same
// address at most once a second, and of varied lines no more than the refusals' table holds,
// so that a flood of junk writes a bounded number of lines.
TEST(ReliableCommServerThreaded, IllegalCommandCodesArePrintedAsRefusalsAre) {
    Server server;
    const ReliableCommServer::Requester from{FAR_ADDRESS, nullptr, [](std::span<const uint8_t>) {}};
    struct Case {
        const char* what;
        std::function<int32_t(int32_t)> code;
        size_t linesASecond;
    };
    const Case cases[] = {
        {"one code", [](int32_t) { return 77; }, 1},
        {"a code each", [](int32_t i) { return 1000 + i; }, platform::RefusalLog::MAX_LINES + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const std::string printed = test::printedBy([&] {
            for (int32_t i = 0; i < 500; ++i) {
                const std::vector<uint8_t> request = anInt(c.code(i));
                CommandInput in(request);
                EXPECT_FALSE(server.link->processRequest(in, from));
            }
        });
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() + 1;
        const size_t lines = occurrences(printed, "WARNING:  ReliableCommServer:  Illegal server command:  ");
        EXPECT_GE(lines, 1u) << printed;
        EXPECT_LE(lines, c.linesASecond * static_cast<size_t>(seconds)) << printed;
    }
}

// Slow senders hold only their own connections: one that sends nothing is cut off at the
// first byte's limit, one that sends a byte a second at the request's limit, each counted
// from its accept and reset (its request was not taken), and a prompt request from another
// address accepted after both is answered at once. The upper bounds are the faults' own: the
// prompt request held up behind the silent one, the silent one cut at the request's limit,
// the trickling one at none (its bytes take many seconds). A loaded machine may be late to run
// the server's readers (whose deadlines then move on by the time they were held up) or the
// test, so a run that passes one of them is made again, RUNS runs at most: a fault passes it
// in every run.
TEST(ReliableCommServerThreaded, SlowSendersHoldOnlyTheirOwnConnection) {
    using Clock = std::chrono::steady_clock;
    struct Times {
        int64_t promptDone = 0;
        int64_t silentCut = 0;
        int64_t tricklingCut = 0;
    };
    const auto run = [] {
        const auto millisSince = [](Clock::time_point start) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        };
        Server server;
        const Clock::time_point start = Clock::now();
        RawConnection silent(server.port(), FAR_ADDRESS);
        RawConnection trickling(server.port(), FAR_ADDRESS);
        RawConnection prompt(server.port());
        std::thread trickle([&] {
            const std::vector<uint8_t> request = servletRequest("Silent").bytes();
            try {
                for (const uint8_t b : request) {
                    trickling.socket->write(std::vector<uint8_t>{b});
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            } catch (const platform::IOException&) {
            }
        });
        prompt.send(servletRequest("no.Such"));

        Times times;
        EXPECT_EQ(prompt.untilClosed(), anInt(-2));
        times.promptDone = millisSince(start);
        EXPECT_FALSE(silent.endsInOrder());
        times.silentCut = millisSince(start);
        // Reset as well, but its writer may be the one told.
        trickling.endsInOrder();
        times.tricklingCut = millisSince(start);
        trickling.socket->shutdown();
        trickle.join();
        EXPECT_GE(times.silentCut, ReliableCommServer::FIRST_BYTE_TIME_LIMIT - 50);
        EXPECT_GE(times.tricklingCut, ReliableCommServer::REQUEST_TIME_LIMIT - 50);
        return times;
    };
    const auto withinTheFaults = [](const Times& t) {
        return t.promptDone < ReliableCommServer::FIRST_BYTE_TIME_LIMIT && t.silentCut < ReliableCommServer::REQUEST_TIME_LIMIT &&
               t.tricklingCut < ReliableCommServer::REQUEST_TIME_LIMIT + 5000;
    };
    constexpr int32_t RUNS = 3;
    Times times;
    for (int32_t runs = 1; runs <= RUNS; ++runs) {
        times = run();
        if (withinTheFaults(times)) {
            RecordProperty("runs", std::to_string(runs));
            break;
        }
    }
    EXPECT_LT(times.promptDone, ReliableCommServer::FIRST_BYTE_TIME_LIMIT);
    EXPECT_LT(times.silentCut, ReliableCommServer::REQUEST_TIME_LIMIT);
    EXPECT_LT(times.tricklingCut, ReliableCommServer::REQUEST_TIME_LIMIT + 5000);
}

namespace {

// Connections from each of the addresses in turn, as many from each, each sending the first
// byte of a request, so that it is held until the request's time limit; by address. A burst
// of connections past the listening backlog would overflow the server's queue and reach it out
// of order, so they go in batches, each followed by a request from another address, which the
// server takes after the batch (none after the last one: the pool may be full then).
std::vector<std::vector<std::unique_ptr<RawConnection>>> holdPlaces(Server& server, const std::vector<platform::InetAddress>& from,
                                                                    int32_t each) {
    constexpr size_t BATCH = ReliableCommServer::BACKLOG / 2;
    CommandOutput fence(Constants::CMD_GET_INDIVIDUAL);
    fence.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
    std::vector<std::vector<std::unique_ptr<RawConnection>>> held(from.size());
    const size_t all = from.size() * static_cast<size_t>(each);
    size_t opened = 0;
    for (size_t a = 0; a < from.size(); ++a) {
        for (int32_t i = 0; i < each; ++i) {
            held[a].push_back(std::make_unique<RawConnection>(server.port(), from[a]));
            held[a].back()->socket->write(std::vector<uint8_t>{0});
            if (++opened % BATCH == 0 && opened < all) EXPECT_FALSE(server.exchange(fence, platform::InetAddress(0x7F0000FEu)).empty());
        }
    }
    return held;
}

// Whether the server resets a connection from the address before it could cut it at its
// first byte's limit (from its accept, which follows the start of the connect): it was
// refused. Waits no longer than that.
bool refusedAtOnce(Server& server, platform::InetAddress from) {
    const auto cut = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReliableCommServer::FIRST_BYTE_TIME_LIMIT);
    try {
        RawConnection connection(server.port(), from);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(cut - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        connection.socket->setReadTimeout(static_cast<int32_t>(left.count()));
        return !connection.endsInOrder();
    } catch (const platform::SocketTimeoutException&) {
        return false;
    } catch (const platform::SocketException&) {
        // Reset before the connect had seen its connection made.
        return true;
    }
}

using Places = std::vector<std::vector<std::unique_ptr<RawConnection>>>;

// A case that looks at what the server does while connections hold places (holdPlaces): the
// places are held only up to the request's time limit, counted from each one's accept. Run
// on a server of its own, made ready by prepare (when given): the places are taken and look
// is run (which stops at the first fault it sees); when all that took less than the limit,
// then is given what look saw, or the case fails with what passed out of look. How fast the
// places are taken and looked at is the machine's, so a run that took longer (a loaded
// machine) is made again, TRIES runs at most. Whether one was in time.
template <class Seen>
bool whilePlacesAreHeld(const std::vector<platform::InetAddress>& from, int32_t each,
                        const std::function<void(Server&)>& prepare, const std::function<Seen(Server&)>& look,
                        const std::function<void(Server&, Places&, Seen&)>& then) {
    constexpr int32_t TRIES = 5;
    for (int32_t tries = 1; tries <= TRIES; ++tries) {
        Server server;
        server.backplane.addServlet("Answering", std::make_shared<test::RecordingServlet>(std::vector<uint8_t>{1}));
        if (prepare) prepare(server);
        const auto start = std::chrono::steady_clock::now();
        Places held = holdPlaces(server, from, each);
        Seen seen;
        std::optional<std::string> failure;
        try {
            seen = look(server);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ReliableCommServer::REQUEST_TIME_LIMIT)) continue;
        testing::Test::RecordProperty("runs_until_one_in_time", std::to_string(tries));
        if (failure) ADD_FAILURE() << *failure;
        else then(server, held, seen);
        return true;
    }
    return false;
}

}  // namespace

// An address may hold only so many connections at once: the next one is closed as it comes,
// with one line for the run, while other addresses are served; once its connections have
// ended, the address is served again.
TEST(ReliableCommServerThreaded, ConnectionsBeyondAnAddresssShareAreRefused) {
    const std::vector<uint8_t> answered = test::bytesOf("00 00 00 01 01");
    struct Seen {
        int32_t refused = 0;
        std::vector<uint8_t> got;
        std::string printed;
    };
    const bool inTime = whilePlacesAreHeld<Seen>(
        {FAR_ADDRESS}, RequestPool::MAX_CONNECTIONS_PER_ADDRESS, nullptr,
        [&](Server& server) {
            Seen seen;
            seen.printed = test::printedBy([&] {
                while (seen.refused < 3 && refusedAtOnce(server, FAR_ADDRESS)) ++seen.refused;
                seen.got = server.exchange(servletRequest("Answering"));
            });
            return seen;
        },
        [&](Server& server, Places& held, Seen& seen) {
            EXPECT_EQ(seen.refused, 3);
            EXPECT_EQ(seen.got, answered);
            EXPECT_EQ(occurrences(seen.printed, "Refused connections from 127.0.0.9"), 1u) << seen.printed;

            for (auto& connection : held[0]) connection->socket->shutdown();
            EXPECT_TRUE(test::eventually([&] {
                std::vector<uint8_t> got;
                try {
                    test::printedBy([&] { got = server.exchange(servletRequest("Answering"), FAR_ADDRESS); });
                } catch (const platform::SocketException&) {
                }
                return got == answered;
            }));
        });
    if (!inTime) GTEST_SKIP() << "no run was in time";
}

// Once every place is held, a newcomer from an address that holds fewer than the largest
// holder, or from a client session's address however many it holds, is served: of the largest
// holders, the connection read the longest is given up for it, whatever the addresses' order,
// and a client session's only when no other address has one being read. The connection given
// up is reset, so that its client knows its request was not taken, and a line says so. A
// newcomer from any other address is refused. The server accepts in order, so a refusal shows
// that every connection before it holds its place. (The session's request is carried out
// after its address's earlier ones have ended, at their time limit.)
TEST(ReliableCommServerThreaded, WhenEveryPlaceIsHeldASmallerHolderOrASessionsAddressIsServed) {
    const std::vector<uint8_t> answered = test::bytesOf("00 00 00 01 01");
    const auto addresses = [](uint32_t first, int32_t count, int32_t step) {
        std::vector<platform::InetAddress> from;
        for (int32_t i = 0; i < count; ++i) from.push_back(platform::InetAddress(first + static_cast<uint32_t>(i * step)));
        return from;
    };
    const auto closedFor = [](const std::string& taken, const std::string& newcomer) {
        return "Closed a connection from " + taken + " still being read to make room for one from " + newcomer;
    };
    struct Seen {
        std::unique_ptr<RawConnection> newcomer;
        std::unique_ptr<RawConnection> request;
        bool refused = false;
        std::vector<uint8_t> got;
        std::string printed;
    };
    bool inTime = false;
    {
        SCOPED_TRACE("four addresses hold every place, the highest first");
        const std::vector<platform::InetAddress> from = addresses(0x7F000008u, 4, -1);
        const int32_t each = RequestPool::MAX_CONNECTIONS / 4;
        ASSERT_EQ(each, RequestPool::MAX_CONNECTIONS_PER_ADDRESS);
        inTime = whilePlacesAreHeld<Seen>(
            from, each, nullptr,
            [&](Server& server) {
                Seen seen;
                seen.printed = test::printedBy([&] {
                    seen.refused = refusedAtOnce(server, from.back());
                    seen.got = server.exchange(servletRequest("Answering"), platform::InetAddress(0x7F000004u));
                });
                return seen;
            },
            [&](Server&, Places& held, Seen& seen) {
                EXPECT_TRUE(seen.refused);
                EXPECT_EQ(seen.got, answered);
                EXPECT_NE(seen.printed.find(closedFor("127.0.0.8", "127.0.0.4")), std::string::npos) << seen.printed;
                EXPECT_EQ(seen.printed.find(closedFor("127.0.0.5", "127.0.0.4")), std::string::npos) << seen.printed;
                EXPECT_FALSE(held[0][0]->endsInOrder());
            });
    }
    if (!inTime) GTEST_SKIP() << "no run was in time";
    {
        SCOPED_TRACE("128 addresses hold two places each; the first is a client session's");
        const std::vector<platform::InetAddress> from = addresses(0x7F000100u, RequestPool::MAX_CONNECTIONS / 2, 1);
        inTime = whilePlacesAreHeld<Seen>(
            from, 2, [&](Server& server) { server.management.addClient(0, "member", from[0]); },
            [&](Server& server) {
                Seen seen;
                seen.printed = test::printedBy([&] {
                    seen.refused = refusedAtOnce(server, from.back());
                    // A newcomer that holds nothing, and keeps its place: every place is still held.
                    seen.newcomer = std::make_unique<RawConnection>(server.port(), platform::InetAddress(0x7F000200u));
                    seen.newcomer->socket->write(std::vector<uint8_t>{0});
                    seen.request = std::make_unique<RawConnection>(server.port(), from[0]);
                    seen.request->send(servletRequest("Answering"));
                    // Refused again: the server has taken every connection before it, the
                    // session's request too.
                    seen.refused = refusedAtOnce(server, from.back()) && seen.refused;
                });
                return seen;
            },
            [&](Server&, Places& held, Seen& seen) {
                EXPECT_TRUE(seen.refused);
                EXPECT_EQ(seen.request->untilClosed(), answered);
                EXPECT_NE(seen.printed.find("Refused connections from 127.0.1.127: 2 of its own and 256 in all are held"),
                          std::string::npos)
                    << seen.printed;
                EXPECT_NE(seen.printed.find(closedFor("127.0.1.1", "127.0.2.0")), std::string::npos) << seen.printed;
                EXPECT_NE(seen.printed.find(closedFor("127.0.1.2", "127.0.1.0")), std::string::npos) << seen.printed;
                EXPECT_EQ(seen.printed.find("Closed a connection from 127.0.1.0 "), std::string::npos) << seen.printed;
                EXPECT_FALSE(held[1][0]->endsInOrder());
            });
    }
    if (!inTime) GTEST_SKIP() << "no run was in time";
}

// The requests of one address are carried out in the order of their accepts, though a later
// one arrives whole first; another address's request does not wait for them. A request
// without an answer has its connection ended in order as soon as it is read, its turn still
// to come: its client knows that the server took it.
TEST(ReliableCommServerThreaded, RequestsOfAnAddressAreCarriedOutInTheirOrder) {
    Server server;
    server.management.addClient(0, "near");
    server.management.addClient(1, "far", FAR_ADDRESS);
    const std::vector<uint8_t> first = test::eventCommand("near", "Echo", std::vector<uint8_t>{1}).bytes();
    RawConnection early(server.port());
    early.socket->write(std::span(first).first(6));
    RawConnection late(server.port());
    late.send(test::eventCommand("near", "Echo", std::vector<uint8_t>{2}));
    EXPECT_TRUE(server.exchange(test::eventCommand("far", "Echo", std::vector<uint8_t>{3}), FAR_ADDRESS).empty());
    using Request = test::RecordingReceiver::Request;
    EXPECT_EQ(server.receiver->requests.await(1), (std::vector<Request>{{"far", std::vector<uint8_t>{3}}}));
    EXPECT_TRUE(late.endsInOrder());
    EXPECT_EQ(server.receiver->requests.all(), (std::vector<Request>{{"far", std::vector<uint8_t>{3}}}));

    early.socket->write(std::span(first).subspan(6));
    EXPECT_TRUE(early.untilClosed().empty());
    EXPECT_EQ(server.receiver->requests.await(3), (std::vector<Request>{{"far", std::vector<uint8_t>{3}},
                                                                         {"near", std::vector<uint8_t>{1}},
                                                                         {"near", std::vector<uint8_t>{2}}}));
}

// destroy stops the thread and the listening; a second one reports its first line only.
TEST(ReliableCommServerThreaded, DestroyStopsListeningOnceAndReportsTwice) {
    Server server;
    const int32_t port = server.port();
    EXPECT_EQ(server.link->destroy(3), "ReliableCommServer:  destroy with error code 3\n");
    EXPECT_EQ(server.link->destroy(4), "ReliableCommServer:  destroy with error code 4\n");
    EXPECT_THROW(RawConnection{port}, platform::SocketException);
}

// A reliable packet goes to the server's backplane for the server's name and is relayed to
// a registered object's client, but relayed only when its sender is an object of the
// request's address; unknown names are skipped.
TEST(ReliableCommServerThreaded, ReliablePacketsAreRelayedOnlyForTheSendersAddress) {
    Server server;
    test::RecordingChannel channel(server.session, 2);
    RawConnection client(server.port());
    client.send(joinRequest("127.0.0.1"));
    CommandInput in(*client.socket, std::nullopt);
    EXPECT_EQ(in.readInt(), 0);
    EXPECT_EQ(in.readInt(), Constants::CMD_ADD_PROXIMITY_PEER);
    in.readUTF();
    in.readUTF();
    CommandOutput registration(Constants::CMD_REGISTER_WORLD_OBJECT);
    registration.writeInt(0);
    registration.writeUTF("UniversalName");
    registration.writeUTF("joined");
    registration.writeUTF("");
    EXPECT_EQ(server.exchange(registration), anInt(1));
    server.management.addClient(1, "near");
    server.management.addClient(2, "far", FAR_ADDRESS);

    const auto relay = [&](const std::string& sender, int32_t minorType) {
        CommandOutput request(Constants::CMD_STREAM_RELIABLE_DATA);
        request.writeInt(3);
        request.writeUTF("nobody");
        request.writeUTF("joined");
        request.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
        const std::vector<uint8_t> packet = test::packetBytes(sender, 2, minorType, {9});
        request.writeBlock(packet);
        EXPECT_TRUE(server.exchange(request).empty());
        return packet;
    };
    std::string printed = test::printedBy([&] {
        relay("far", 1);
        const std::vector<uint8_t> relayed = relay("near", 2);
        EXPECT_EQ(in.readInt(), Constants::CMD_STREAM_RELIABLE_DATA);
        EXPECT_EQ(in.readBlock(), relayed);
    });
    EXPECT_NE(printed.find("Refused a reliable packet to relay from 127.0.0.1: its sender far"), std::string::npos) << printed;
    const auto messages = channel.await(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].sender, "far");
    EXPECT_EQ(messages[1].sender, "near");
}
