#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kqm/veltra/comm/GroupIndividual.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "platform/InetAddress.h"

namespace test {

// A UDP socket on a free loopback port that stands for a peer: it makes group members that
// point at it and takes what they receive.
class UdpPeer {
public:
    UdpPeer() { socket.setReceiveTimeout(5000); }

    int32_t port() const { return socket.getLocalPort(); }

    // A member for this peer, with no descriptor.
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> member(
        const std::string& name, int32_t peerNumber,
        std::shared_ptr<kqm::veltra::notifiers::UDPPeerPacketNotifier> notifier = nullptr) const {
        return std::make_shared<kqm::veltra::comm::GroupIndividual>(platform::InetAddress::loopback(), port(), peerNumber, name,
                                                                      nullptr, std::move(notifier));
    }

    // The next datagram; SocketTimeoutException after 5 seconds. Its sender's port is kept
    // in fromPort.
    std::vector<uint8_t> next() {
        std::vector<uint8_t> buffer(2048);
        const platform::DatagramSocket::Received got = socket.receive(buffer);
        fromPort = got.port;
        buffer.resize(static_cast<size_t>(std::min<int32_t>(got.length, 2048)));
        return buffer;
    }

    // The datagrams already waiting at the socket, oldest first.
    std::vector<std::vector<uint8_t>> waiting() {
        std::vector<std::vector<uint8_t>> got;
        socket.setReceiveTimeout(1);
        try {
            for (;;) got.push_back(next());
        } catch (const platform::SocketTimeoutException&) {
        }
        socket.setReceiveTimeout(5000);
        return got;
    }

    // Whether nothing arrives within a moment.
    bool quiet() {
        socket.setReceiveTimeout(150);
        bool nothing = false;
        try {
            next();
        } catch (const platform::SocketTimeoutException&) {
            nothing = true;
        }
        socket.setReceiveTimeout(5000);
        return nothing;
    }

    platform::DatagramSocket socket{0, platform::InetAddress::loopback()};
    int32_t fromPort = -1;
};

}  // namespace test
