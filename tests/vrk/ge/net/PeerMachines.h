#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "platform/InetAddress.h"
#include "platform/TcpSocket.h"
#include "support/Eventually.h"
#include "support/NetPeer.h"
#include "support/TestProcess.h"

// What the tests of games between processes share: the machine's process, the reading of
// the files the machines write, and the rogue's sends.
namespace nettest {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* CONFIG_VARIABLE = "TARVEL_NET_PEER";

// One machine of the game, in a process of its own: this test program run again for the
// case PeerProcess.DISABLED_Machine (PeerGameTest.cpp), with the machine's configuration in
// the environment.
class PeerProcess : public test::TestProcess {
public:
    PeerProcess(const test::NetPeerConfig& config, const std::string& logFile)
        : TestProcess("PeerProcess.DISABLED_Machine", CONFIG_VARIABLE, config.toText(), logFile) {}
};

// A player's machine stopped (SIGSTOP) for as long as this lives, then let go on. The host
// waits for each player to hand in its turn (a player's turn timer runs on its own machine),
// so while one is held no round ends and the game cannot: what a test sends the host
// meanwhile is carried out while the game still runs, however slowly a loaded machine runs the
// host's server.
class HeldPlayer {
public:
    explicit HeldPlayer(test::TestProcess& player) : mPlayer(player) { mPlayer.stop(); }
    ~HeldPlayer() { mPlayer.resume(); }
    HeldPlayer(const HeldPlayer&) = delete;
    HeldPlayer& operator=(const HeldPlayer&) = delete;

private:
    test::TestProcess& mPlayer;
};

// The last lines of a file, for a failure's message.
inline std::string tailOf(const std::string& file, size_t count = 60) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

inline std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How many lines linesOf(file) would give, without holding them: the tests poll the digest
// files, whose lines are whole worlds, every few milliseconds.
inline size_t lineCount(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16384> chunk;
    size_t lines = 0;
    char last = '\n';
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        const auto got = static_cast<size_t>(in.gcount());
        // memchr, not a loop of this (unoptimised) test code: the files hold megabytes.
        const char* const end = chunk.data() + got;
        for (const char* at = chunk.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at)
            ++lines;
        last = chunk[got - 1];
    }
    return lines + (last == '\n' ? 0 : 1);
}

// Waits until the file has at least n lines (at most the limit); false when it came first.
inline bool awaitLines(const std::string& file, size_t n, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (lineCount(file) < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline bool hasLine(const std::string& file, const std::string& line) {
    const std::vector<std::string> lines = linesOf(file);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline int countOf(const std::string& file, const std::string& needle) {
    int n = 0;
    for (const std::string& line : linesOf(file)) n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

// Waits until the file holds the text at least n times (at most the limit); false when the
// limit came first.
inline bool awaitCount(const std::string& file, const std::string& needle, int n, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (countOf(file, needle) < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Waits until the host's own player has joined its game (the line "connect <address>:<port>"
// in its events), that is until the host listens; false when the limit came first. Players
// are started only then: a player whose connection is refused gives up at once.
inline bool awaitListening(const test::NetPeerConfig& host, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const std::string line = "connect " + host.address + ":" + std::to_string(host.port);
    return test::eventually([&] { return hasLine(host.digestFile + ".events", line); }, limit);
}

// The numbers of a machine's event line that starts with the word.
inline std::vector<int64_t> numbersAfter(const std::string& eventsFile, const std::string& word) {
    std::vector<int64_t> numbers;
    for (const std::string& line : linesOf(eventsFile)) {
        if (line.rfind(word + " ", 0) != 0) continue;
        std::istringstream in(line.substr(word.size()));
        for (int64_t n; in >> n;) numbers.push_back(n);
    }
    return numbers;
}

// What a rogue process sends.
class Rogue {
public:
    // Sending from the loopback address given.
    explicit Rogue(const char* address = "127.0.0.9") : mSelf(*platform::InetAddress::parse(address)) {}

    // A command's connection that the rogue keeps open (as a join's, which the server then
    // holds as the client's), and the int that began the answer.
    struct Held {
        std::optional<int32_t> answer;
        std::unique_ptr<platform::TcpSocket> socket;  // none when the connect failed
    };

    // One command on a connection of its own from the rogue's address; the answer, if any,
    // is read and dropped.
    void command(const platform::InetAddress& host, int32_t port, const Bytes& bytes) { ask(host, port, bytes); }
    // The same, and the int that begins the answer (a join's session id, a refusal's code);
    // none when the server answered none before it closed the connection (2 s at most).
    std::optional<int32_t> ask(const platform::InetAddress& host, int32_t port, const Bytes& bytes) {
        Held held = hold(host, port, bytes);
        if (held.socket) held.socket->close();
        return held.answer;
    }
    // The same on a connection that stays open.
    Held hold(const platform::InetAddress& host, int32_t port, const Bytes& bytes) {
        Held held;
        try {
            held.socket = platform::TcpSocket::connect(host, port, mSelf, 0, 2000);
            held.socket->write(bytes);
            held.socket->setReadTimeout(2000);
            std::array<uint8_t, 4> answer{};
            size_t got = 0;
            for (int32_t n; got < answer.size() && (n = held.socket->read(std::span(answer).subspan(got))) > 0;)
                got += static_cast<size_t>(n);
            if (got == answer.size())
                held.answer = static_cast<int32_t>(uint32_t{answer[0]} << 24 | uint32_t{answer[1]} << 16 |
                                                   uint32_t{answer[2]} << 8 | answer[3]);
        } catch (const std::exception&) {
            // The server may close the link at once.
        }
        return held;
    }
    // Registers the user of the name in the joined session, without a place in the world (so
    // that nobody hears of it and no machine takes it in as a player); the server's answer,
    // 1 when it took the user.
    std::optional<int32_t> registerUser(const platform::InetAddress& host, int32_t port, int32_t session,
                                        const std::string& universalName, const std::string& friendlyName) {
        kqm::veltra::comm::RegistrationTable user;
        user.put("UniversalName", universalName);
        user.put("FriendlyName", friendlyName);
        kqm::veltra::comm::CommandOutput registration(kqm::veltra::comm::Constants::CMD_REGISTER_WORLD_OBJECT);
        registration.writeInt(session);
        user.write(registration);
        return ask(host, port, registration.bytes());
    }
    // Whether the server ends the held connection within the limit: what it sent meanwhile
    // is read and dropped.
    static bool endedByServer(platform::TcpSocket& socket, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::array<uint8_t, 256> sink{};
        socket.setReadTimeout(100);
        while (std::chrono::steady_clock::now() < end) {
            try {
                if (socket.read(sink) < 0) return true;
            } catch (const platform::SocketTimeoutException&) {
            } catch (const std::exception&) {
                return true;
            }
        }
        return false;
    }
    void datagram(const platform::InetAddress& host, int32_t port, const Bytes& bytes) {
        try {
            platform::DatagramSocket udp(0, mSelf);
            udp.send(bytes, host, port);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the rogue could not send " << bytes.size() << " bytes: " << e.what();
        }
    }
    Bytes random(size_t n) {
        Bytes b(n);
        for (uint8_t& x : b) x = static_cast<uint8_t>(mDraw());
        return b;
    }
    static void putInt(Bytes& b, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    }
    static void putUTF(Bytes& b, const std::string& s) {
        b.push_back(static_cast<uint8_t>(s.size() >> 8));
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }

private:
    platform::InetAddress mSelf;
    std::mt19937 mDraw{20261216};
};

// The first part of the round's digest (its "<round> <label>: <hex>" lines) that two
// machines' parts files hold differently, matched by label (an object's label names its id
// and class), both sides shortened to where they first differ and what follows; then the
// first part that only the other machine holds.
inline std::string firstDifferingPart(const std::string& hostParts, const std::string& otherParts, size_t round) {
    const std::string prefix = std::to_string(round) + " ";
    using Parts = std::vector<std::pair<std::string, std::string>>;  // label, the line's rest
    const auto ofRound = [&prefix](const std::string& file) {
        Parts parts;
        for (const std::string& line : linesOf(file)) {
            if (line.rfind(prefix, 0) != 0) continue;
            const size_t colon = line.find(": ", prefix.size());
            parts.emplace_back(line.substr(prefix.size(), colon - prefix.size()), line.substr(prefix.size()));
        }
        return parts;
    };
    const auto find = [](const Parts& parts, const std::string& label) {
        return std::find_if(parts.begin(), parts.end(), [&label](const auto& p) { return p.first == label; });
    };
    const Parts host = ofRound(hostParts);
    const Parts other = ofRound(otherParts);
    std::string found;
    for (const auto& [label, line] : host) {
        const auto there = find(other, label);
        if (there != other.end() && there->second == line) continue;
        if (there == other.end()) {
            found = "\n  host:  " + line.substr(0, 600) + "\n  other: (none)";
            break;
        }
        // From a little before the first differing character, after the label.
        const std::string& theirs = there->second;
        const size_t differ = std::mismatch(line.begin(), line.end(), theirs.begin(), theirs.end()).first - line.begin();
        const size_t from = std::max(label.size(), differ > 120 ? differ - 120 : 0);
        const std::string at = "[from character " + std::to_string(from) + "] ";
        found = "\n  " + label + "\n  host:  " + at + line.substr(from, 600) + "\n  other: " + at + theirs.substr(from, 600);
        break;
    }
    for (const auto& [label, line] : other) {
        if (find(host, label) != host.end()) continue;
        found += "\n  only on the other: " + line.substr(0, 600);
        break;
    }
    return found;
}

// Where a machine's digests part from the host's: "" when they agree round for round (up to
// the rounds given), else the round and the first part that differs.
inline std::string partedAfter(const std::string& hostDigests, const std::string& otherDigests, size_t rounds = SIZE_MAX) {
    std::vector<std::string> host = linesOf(hostDigests);
    std::vector<std::string> other = linesOf(otherDigests);
    if (host.size() > rounds) host.resize(rounds);
    if (other.size() > rounds) other.resize(rounds);
    for (size_t round = 0; round < std::min(host.size(), other.size()); ++round) {
        if (host[round] == other[round]) continue;
        // The digest of line n is what round n left.
        return "after round " + std::to_string(round + 1) +
               firstDifferingPart(hostDigests + ".parts", otherDigests + ".parts", round + 1);
    }
    if (host.size() != other.size())
        return std::to_string(host.size()) + " rounds on the host, " + std::to_string(other.size()) + " here";
    return "";
}

}  // namespace nettest
