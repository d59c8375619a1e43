#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "platform/Exceptions.h"
#include "platform/InetAddress.h"
#include "support/TestResolver.h"

using kqm::veltra::comm::Constants;
using kqm::veltra::comm::PeerInformation;
using platform::InetAddress;

TEST(PeerInformation, ParsesHostPortAndPeerNumber) {
    const PeerInformation peer = PeerInformation::parse("udp:127.0.0.1:4000:3");
    EXPECT_EQ(peer.host, InetAddress::loopback());
    EXPECT_EQ(peer.port, 4000);
    EXPECT_EQ(peer.peerNumber, 3);
    EXPECT_EQ(peer.toString(), "udp:127.0.0.1:4000:3");

    // The name is resolved during the parse, so printing gives the address and not "localhost".
    // 65535 is the highest UDP port.
    const PeerInformation named = PeerInformation::parse("udp:localhost:65535:0");
    EXPECT_EQ(named.host, InetAddress::loopback());
    EXPECT_EQ(named.toString(), "udp:127.0.0.1:65535:0");
}

TEST(PeerInformation, MalformedStringsFailTheParse) {
    try {
        PeerInformation::parse("tcp:127.0.0.1:4000:3");
        ADD_FAILURE() << "a tcp peer parsed";
    } catch (const platform::IOException& e) {
        EXPECT_STREQ(e.what(), "Unable to match protocol for peer:  tcp:127.0.0.1:4000:3");
    }
    // Ports above 65535, below 0 or with a stray letter, then an empty or absent peer number, one
    // that is one past the int32 maximum, and strings with no fields to split.
    for (const char* text : {"udp:127.0.0.1:70000:3", "udp:127.0.0.1:-1:3", "udp:127.0.0.1:4x:3", "udp:127.0.0.1:4000:",
                             "udp:127.0.0.1:4000", "udp:127.0.0.1:4000:2147483648", "udp", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PeerInformation::parse(text), platform::Exception);
    }
    // Well formed, so the failure comes from the lookup and has its own type.
    EXPECT_THROW(PeerInformation::parse("udp:no.such.host:4000:3"), platform::UnknownHostException);
}

TEST(Constants, LocalHostIsTheOneSetOrElseTheResolversOnce) {
    Constants::setLocalHost(InetAddress(0x7F000005));
    EXPECT_EQ(Constants::LOCAL_HOST(), InetAddress(0x7F000005));

    auto resolver = std::make_shared<test::TestResolver>();
    resolver->setLocalHost(platform::LocalHost{"here", InetAddress(0x7F000009)});
    test::ScopedResolver installed(resolver);
    Constants::setLocalHost(std::nullopt);
    EXPECT_EQ(Constants::LOCAL_HOST(), InetAddress(0x7F000009));
    // Decided once: a changed resolver does not change it.
    resolver->setLocalHost(std::nullopt);
    EXPECT_EQ(Constants::LOCAL_HOST(), InetAddress(0x7F000009));
    Constants::setLocalHost(std::nullopt);
}

// An address that cannot be told is a failure of the use, never the process's end; nothing
// of it is remembered, so the resolver is asked again at the next use.
TEST(Constants, AnUnresolvableLocalHostFailsTheUseAndIsAskedAgain) {
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->setLocalHost(std::nullopt);
    test::ScopedResolver installed(resolver);
    Constants::setLocalHost(std::nullopt);
    try {
        Constants::LOCAL_HOST();
        ADD_FAILURE() << "an address without a resolvable local host";
    } catch (const platform::UnknownHostException& e) {
        EXPECT_NE(std::string(e.what()).find("this machine's own address cannot be resolved"), std::string::npos) << e.what();
    }
    // The address is not cleared between the failure and this use, so success here shows the
    // failure was not kept.
    resolver->setLocalHost(platform::LocalHost{"here", InetAddress(0x7F000007)});
    EXPECT_EQ(Constants::LOCAL_HOST(), InetAddress(0x7F000007));
    Constants::setLocalHost(std::nullopt);
}
