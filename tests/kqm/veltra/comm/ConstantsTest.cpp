#include <gtest/gtest.h>

#include <unistd.h>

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
    for (const char* text : {"udp:127.0.0.1:70000:3", "udp:127.0.0.1:-1:3", "udp:127.0.0.1:4x:3", "udp:127.0.0.1:4000:",
                             "udp:127.0.0.1:4000", "udp:127.0.0.1:4000:2147483648", "udp", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PeerInformation::parse(text), platform::Exception);
    }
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

TEST(ConstantsDeathTest, AnUnresolvableLocalHostEndsTheProcessWith127) {
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->setLocalHost(std::nullopt);
    test::ScopedResolver installed(resolver);
    Constants::setLocalHost(std::nullopt);
    // The lines go to standard output; the child sends them where the death test looks.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Constants::LOCAL_HOST();
        },
        testing::ExitedWithCode(127),
        "Incomplete Network configuration:\nUnable to resolve localhost. \n"
        "Check your system 'hosts' file and network properties.\n");
}
