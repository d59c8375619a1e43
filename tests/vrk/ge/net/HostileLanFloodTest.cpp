#include "HostileLan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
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

// Fifty connections from one machine, each sending a request a byte a second; one that the
// server closes is opened again.
class Flood {
public:
    static constexpr int CONNECTIONS = 50;

    explicit Flood(int32_t port) : mPort(port), mRequest(request()) {}

    // Sends the bytes that are due and opens again what was closed.
    void step(Clock::time_point now) {
        for (Connection& c : mConnections) {
            if (c.socket && now < c.next) continue;
            try {
                if (!c.socket) {
                    c.socket = platform::TcpSocket::connect(HOST_ADDRESS, mPort, HOSTILE, 0, 2000);
                    c.sent = 0;
                    ++mOpened;
                }
                c.socket->writeSome(std::span(mRequest).subspan(c.sent % mRequest.size(), 1));
                ++c.sent;
            } catch (const platform::IOException&) {
                // Closed by the server (or not yet listening): opened again at once.
                c.socket.reset();
                continue;
            }
            c.next = now + std::chrono::seconds(1);
        }
    }
    int32_t opened() const { return mOpened; }

private:
    struct Connection {
        std::unique_ptr<platform::TcpSocket> socket;
        size_t sent = 0;
        Clock::time_point next;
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
    const std::vector<uint8_t> mRequest;
    std::array<Connection, CONNECTIONS> mConnections;
    int32_t mOpened = 0;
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

}  // namespace

// A host and a player, each a process of its own, play while a machine on 127.0.0.9 keeps
// fifty connections to the host's command port sending a byte a second, from before the
// player joins to the end: the player joins and both play every round alike, and the honest
// commands of a third machine, asked all the while, are answered within 100 ms (99 of 100).
// The game is played at its own tick, so that it lasts the seconds that the flood needs: the
// server closes its connections after the request's time limit and they are opened again,
// and a hundred honest commands are asked.
TEST_F(HostileLan, ASlowSendersFloodHoldsUpNoHonestCommand) {
    start({"127.0.0.1", "127.0.0.2"}, Game{.players = 2, .rounds = 2, .gameTickMillis = 0});

    Flood flood(port);
    std::vector<Clock::duration> answered;
    int32_t failed = 0;
    Clock::time_point nextHonest = Clock::now();
    // Until the host has played its rounds: then it waits for the player to leave and ends.
    const auto playing = [&] {
        return lineCount(configs[0].digestFile) < static_cast<size_t>(configs[0].rounds) &&
               machines[0]->wait(std::chrono::seconds(0)) < 0;
    };
    while (playing()) {
        const Clock::time_point now = Clock::now();
        flood.step(now);
        if (now >= nextHonest) {
            nextHonest = now + std::chrono::milliseconds(20);
            // Asked once the host listens: the flood has got in.
            if (flood.opened() > 0) {
                if (const auto took = honestCommand(port)) answered.push_back(*took);
                else ++failed;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (size_t i = 0; i < machines.size(); ++i) EXPECT_EQ(machines[i]->wait(std::chrono::seconds(60)), 0) << configs[i].address;

    const std::vector<std::string> host = linesOf(configs[0].digestFile);
    EXPECT_EQ(host.size(), 2u);
    EXPECT_EQ(linesOf(configs[1].digestFile), host);
    EXPECT_GT(flood.opened(), Flood::CONNECTIONS);
    EXPECT_EQ(failed, 0);
    ASSERT_GE(answered.size(), 100u);
    std::sort(answered.begin(), answered.end());
    const auto p99 = std::chrono::duration_cast<std::chrono::microseconds>(answered[answered.size() * 99 / 100]);
    RecordProperty("honest_commands", std::to_string(answered.size()));
    RecordProperty("honest_command_p99_us", std::to_string(p99.count()));
    EXPECT_LT(p99, std::chrono::milliseconds(100));
}

}  // namespace nettest
