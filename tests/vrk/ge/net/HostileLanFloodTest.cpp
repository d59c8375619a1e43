#include "HostileLan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/RequestPool.h"
#include "platform/Exceptions.h"
#include "platform/InetAddress.h"
#include "platform/TcpSocket.h"

namespace nettest {
namespace {

using Clock = std::chrono::steady_clock;
using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::Constants;

const platform::InetAddress HOST_ADDRESS = *platform::InetAddress::parse("127.0.0.1");
const platform::InetAddress HOSTILE = *platform::InetAddress::parse("127.0.0.9");
const platform::InetAddress HONEST = *platform::InetAddress::parse("127.0.0.4");

// Connections to the host's command port, as many from each of the addresses, each sending
// a request a byte a second or nothing at all; one that the server closes is opened again at
// once. A machine of its own: a thread of the flood's keeps its connections, the system's own
// sockets polled all at once, so that it notices a close as it comes and never waits for the
// test. It has at most MAX_CONNECTING connections on their way at once: a burst of them (as
// the server's closes at its time limits come in bursts) would overflow the server's backlog,
// and a connection whose last step of the handshake the server's system dropped holds no
// place there until it is sent again, a second later.
class Flood {
public:
    enum class Pace { BYTE_A_SECOND, SILENT };
    static constexpr int32_t MAX_CONNECTING = 8;

    Flood(int32_t port, const std::vector<platform::InetAddress>& from, int32_t perAddress, Pace pace)
        : mPort(port), mPace(pace), mRequest(request()) {
        for (const platform::InetAddress& address : from)
            for (int32_t i = 0; i < perAddress; ++i) mConnections.emplace_back().from = address;
        mThread = std::thread([this] {
            while (!mStop.load()) step();
        });
    }
    ~Flood() {
        mStop.store(true);
        mThread.join();
        for (Connection& c : mConnections) c.close();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // The connections made so far.
    int32_t opened() const { return mOpened.load(); }

private:
    // Waits a few milliseconds for a close, opens again what was closed, and sends the bytes
    // that are due.
    void step() {
        std::vector<pollfd> polled;
        for (const Connection& c : mConnections) polled.push_back({c.fd, static_cast<short>(c.connecting ? POLLOUT : POLLIN), 0});
        ::poll(polled.data(), polled.size(), 5);
        const Clock::time_point now = Clock::now();
        int32_t connecting = 0;
        for (const Connection& c : mConnections) connecting += c.connecting ? 1 : 0;
        for (size_t i = 0; i < mConnections.size(); ++i) {
            Connection& c = mConnections[i];
            if (c.connecting && (polled[i].revents != 0 || now - c.since > std::chrono::seconds(2))) {
                --connecting;
                if (polled[i].revents != 0 && c.connected()) ++mOpened;
                else c.close();
            } else if (c.fd >= 0 && polled[i].revents != 0 && c.closedByPeer()) {
                c.close();
            }
            if (c.fd < 0 && connecting < MAX_CONNECTING) {
                c.open(mPort, now);
                connecting += c.connecting ? 1 : 0;
            }
            if (c.fd < 0 || c.connecting || mPace == Pace::SILENT || now < c.next) continue;
            if (!c.send(mRequest[c.sent % mRequest.size()])) {
                c.close();
                continue;
            }
            ++c.sent;
            c.next = now + std::chrono::seconds(1);
        }
    }

    struct Connection {
        platform::InetAddress from;
        int fd = -1;
        bool connecting = false;
        size_t sent = 0;
        Clock::time_point since;
        Clock::time_point next;

        // Starts a connection to the host on loopback; none when no socket could be had.
        void open(int32_t port, Clock::time_point now) {
            fd = test::startConnection(from, port);
            if (fd < 0) return;
            connecting = true;
            sent = 0;
            since = now;
            next = now;
        }
        // Whether the connection has been made; it is closed when it failed.
        bool connected() {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                close();
                return false;
            }
            connecting = false;
            return true;
        }
        // Whether the server has closed the connection (it never answers a flood's request).
        bool closedByPeer() const {
            uint8_t byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        bool send(uint8_t byte) const { return ::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1; }
        void close() {
            if (fd >= 0) ::close(fd);
            fd = -1;
            connecting = false;
        }
    };
    // A servlet request with a long payload: whole only after minutes at that pace.
    static std::vector<uint8_t> request() {
        CommandOutput out(Constants::CMD_SERVLET_REQUEST);
        out.writeUTF("flood");
        out.writeUTF(std::string(Constants::SERVLET_AUTHENTICATOR));
        out.writeBlock(std::vector<uint8_t>(1000, 1));
        return out.bytes();
    }

    const int32_t mPort;
    const Pace mPace;
    const std::vector<uint8_t> mRequest;
    std::vector<Connection> mConnections;  // the flood's thread's
    std::atomic<int32_t> mOpened{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// An honest command from another machine: the server's peer entry asked for and read back;
// how long it took, or none when it failed.
std::optional<Clock::duration> honestCommand(int32_t port) {
    const Clock::time_point start = Clock::now();
    try {
        auto socket = platform::TcpSocket::connect(HOST_ADDRESS, port, HONEST, 0, 5000);
        CommandOutput request(Constants::CMD_GET_INDIVIDUAL);
        request.writeUTF(std::string(Constants::SERVER_UNIVERSAL_NAME));
        socket->write(request.bytes());
        kqm::veltra::comm::CommandInput in(*socket, start + std::chrono::seconds(5));
        if (in.readUTF().rfind("udp:", 0) != 0) return std::nullopt;
        socket->close();
    } catch (const platform::IOException&) {
        return std::nullopt;
    }
    return Clock::now() - start;
}

// What a machine of its own asks while a flood goes on: honest commands every 20 ms once
// the flood has got in (the host listens), as long as going(asked so far) holds (asked every
// quarter of a second) and the limit has not passed; how long each answered one took, and
// how many failed while going() still held (the host ends its server once it has played).
struct Honest {
    // How many are asked at least, for their share to tell.
    static constexpr size_t ENOUGH = 100;

    std::vector<Clock::duration> answered;
    int32_t failed = 0;

    size_t asked() const { return answered.size() + static_cast<size_t>(failed); }

    static Honest askedDuring(const Flood& flood, int32_t port, const std::function<bool(size_t asked)>& going,
                              Clock::duration limit) {
        Honest honest;
        const Clock::time_point end = Clock::now() + limit;
        Clock::time_point next = Clock::now();
        Clock::time_point looked = Clock::now();
        while (Clock::now() < end) {
            const Clock::time_point now = Clock::now();
            if (now >= looked) {
                if (!going(honest.asked())) break;
                looked = now + std::chrono::milliseconds(250);
            }
            if (now >= next && flood.opened() > 0) {
                next = now + std::chrono::milliseconds(20);
                if (const auto took = honestCommand(port)) honest.answered.push_back(*took);
                else if (going(honest.asked())) ++honest.failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return honest;
    }
    // ENOUGH at least were asked, at least the share of them answered (1: none failed),
    // and half of those within a second. How long they took is the machine's load as much as
    // the server's, so no more is asked of it than a server that holds honest commands up
    // behind slow ones (seconds each) would miss; the figures go to the test's record.
    void expectAnswered(double share) {
        testing::Test::RecordProperty("honest_commands", std::to_string(asked()));
        testing::Test::RecordProperty("honest_commands_failed", std::to_string(failed));
        ASSERT_GE(asked(), ENOUGH);
        if (share >= 1.0) EXPECT_EQ(failed, 0);
        else EXPECT_GE(static_cast<double>(answered.size()), share * static_cast<double>(asked())) << failed << " of " << asked();
        ASSERT_FALSE(answered.empty());
        std::sort(answered.begin(), answered.end());
        const auto at = [&](size_t percent) {
            return std::chrono::duration_cast<std::chrono::microseconds>(answered[answered.size() * percent / 100]);
        };
        testing::Test::RecordProperty("honest_command_median_us", std::to_string(at(50).count()));
        testing::Test::RecordProperty("honest_command_p99_us", std::to_string(at(99).count()));
        EXPECT_LT(at(50), std::chrono::seconds(1));
    }
};

// Whether the host still plays (it has not played its rounds, and it runs), for
// Honest::askedDuring. A loaded machine asks the honest commands more slowly than the game
// plays: from the host's last rounds on, while fewer than Honest::ENOUGH have been asked, a
// player is held, so that the game waits for them.
class PlayingUntilEnoughAsked {
public:
    PlayingUntilEnoughAsked(std::string hostDigests, int32_t rounds, test::TestProcess& host, test::TestProcess& player)
        : mHostDigests(std::move(hostDigests)), mRounds(static_cast<size_t>(rounds)), mHost(host), mPlayer(player) {}

    bool operator()(size_t asked) {
        const size_t played = lineCount(mHostDigests);
        // Two rounds before the end: the player may have handed in the round under way.
        if (asked < Honest::ENOUGH && played + 2 >= mRounds && !mHeld) mHeld.emplace(mPlayer);
        if (asked >= Honest::ENOUGH) mHeld.reset();
        return played < mRounds && mHost.wait(std::chrono::seconds(0)) < 0;
    }

private:
    const std::string mHostDigests;
    const size_t mRounds;
    test::TestProcess& mHost;
    test::TestProcess& mPlayer;
    std::optional<HeldPlayer> mHeld;
};

}  // namespace

// A host and a player, each a process of its own, play while a machine on 127.0.0.9 keeps
// fifty connections to the host's command port sending a byte a second, from before the
// player joins to the end: the player joins and both play every round alike, and the honest
// commands of a third machine, asked all the while, are all answered, and promptly (see
// Honest::expectAnswered). The game is played at its own tick, so that it lasts the seconds
// that the flood needs: the server closes its connections after the request's time limit and
// they are opened again, and a hundred honest commands are asked.
TEST_F(HostileLan, ASlowSendersFloodHoldsUpNoHonestCommand) {
    start({"127.0.0.1", "127.0.0.2"}, Game{.players = 2, .rounds = 2, .gameTickMillis = 0});

    constexpr int32_t connections = 50;
    Flood flood(port, {HOSTILE}, connections, Flood::Pace::BYTE_A_SECOND);
    // Until the host has played its rounds: then it waits for the player to leave and ends.
    Honest honest;
    {
        PlayingUntilEnoughAsked playing(digests(0), configs[0].rounds, *machines[0], *machines[1]);
        honest = Honest::askedDuring(flood, port, std::ref(playing), std::chrono::minutes(3));
    }
    for (size_t i = 0; i < machines.size(); ++i) EXPECT_EQ(machines[i]->wait(std::chrono::seconds(60)), 0) << configs[i].address;

    const std::vector<std::string> host = linesOf(digests(0));
    EXPECT_EQ(host.size(), 2u);
    EXPECT_EQ(linesOf(digests(1)), host);
    EXPECT_GT(flood.opened(), connections);
    honest.expectAnswered(1.0);
}

// The game's three machines play from their second round to the end while other machines keep
// connections to the host's command port, sending a byte a second or nothing, and open each
// again as it is closed: every player stays, and the worlds are alike after every round. The
// honest commands of a further machine on 127.0.0.4 are asked all the while. The game's tick
// is long enough for the rounds to last the seconds that the flood needs.
class HostileLanFlood : public HostileLan, public testing::WithParamInterface<Flood::Pace> {
protected:
    // The attackers' addresses, as many from 127.0.0.<first> on, each with as many
    // connections; the share of the honest commands to be answered.
    void playThrough(uint32_t first, int32_t addresses, int32_t each, double answered) {
        const Game game{.rounds = 5, .gameTickMillis = 30};
        start({HOST, "127.0.0.2", "127.0.0.3"}, game);
        ASSERT_TRUE(awaitLines(digests(0), 1, std::chrono::seconds(120))) << tailOf(log(0));

        std::vector<platform::InetAddress> attackers;
        for (int32_t k = 0; k < addresses; ++k)
            attackers.push_back(platform::InetAddress(0x7F000000u + first + static_cast<uint32_t>(k)));
        Flood flood(port, attackers, each, GetParam());
        Honest honest;
        {
            PlayingUntilEnoughAsked playing(digests(0), game.rounds, *machines[0], *machines[2]);
            honest = Honest::askedDuring(flood, port, std::ref(playing), std::chrono::minutes(2));
        }
        for (size_t i = 0; i < machines.size(); ++i) expectCleanExit(i);

        EXPECT_EQ(lineCount(digests(0)), static_cast<size_t>(game.rounds));
        for (size_t i : {1, 2}) {
            EXPECT_EQ(partedAfter(digests(0), digests(i)), "") << configs[i].address;
            EXPECT_FALSE(hasLine(events(i), "main")) << configs[i].address << ":\n" << tailOf(log(i));
        }
        EXPECT_GT(flood.opened(), addresses * each);
        honest.expectAnswered(answered);
    }
};

// Four addresses (127.0.0.5-8) keep as many connections as the host's server holds for one
// address, all the places it holds together: every honest command is answered.
TEST_P(HostileLanFlood, FourAddressesHoldingEveryPlaceLockNoOneOut) {
    playThrough(5, 4, kqm::veltra::comm::RequestPool::MAX_CONNECTIONS_PER_ADDRESS, 1.0);
}

// Three hundred addresses (127.0.0.10 on), more than the server holds places, keep one
// connection each, above the players' and the honest machine's addresses: which connection
// the server gives up for a newcomer does not depend on the order of the addresses, so the
// machines with the lowest addresses go on: the players' events all arrive, and two of three
// honest commands at least are answered. A server that gives up the lowest address's
// connection answers fewer than half (40-49 %, loaded or not); on two loaded cores, where the
// server's threads wait for a core among 300 connections, a few honest commands fail now and
// then (93 % answered seen).
TEST_P(HostileLanFlood, ThreeHundredAddressesHoldingAPlaceEachPassOverTheLowestAddresses) {
    playThrough(10, 300, 1, 2.0 / 3.0);
}

INSTANTIATE_TEST_SUITE_P(Paces, HostileLanFlood, testing::Values(Flood::Pace::BYTE_A_SECOND, Flood::Pace::SILENT),
                         [](const testing::TestParamInfo<Flood::Pace>& info) {
                             return info.param == Flood::Pace::SILENT ? "Silent" : "ByteASecond";
                         });

}  // namespace nettest
