/*
 * Checks how IPv4 text becomes an address and how names are resolved. The first test needs no
 * resolver; the second installs a test resolver that holds its own answers and records each name
 * it is asked for, so the expected results don't depend on the machine's network.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "platform/InetAddress.h"
#include "platform/Resolver.h"
#include "support/TestResolver.h"

using platform::InetAddress;
using platform::Resolver;

TEST(InetAddress, ParsesDottedTextOnly) {
    EXPECT_EQ(InetAddress::parse("127.0.0.1"), InetAddress::loopback());
    // The first number is the highest byte: 127, 1, 2, 255 give 7F 01 02 FF.
    EXPECT_EQ(InetAddress::parse("127.1.2.255")->toHostOrder(), 0x7F0102FFu);
    EXPECT_EQ(InetAddress::parse("0.0.0.0"), InetAddress::any());
    // Leading zeros are accepted but not kept, so 001 prints as 1.
    EXPECT_EQ(InetAddress::parse("127.001.0.9")->toString(), "127.1.0.9");
    for (const char* bad : {"", "127.0.0", "127.0.0.256", "127.0.0.1.5", " 127.0.0.1", "127.0.0.1 ", "127..0.1",
                            "1270.0.0.1", "-1.0.0.1", "+1.0.0.1", "localhost", "127.0.0.1:80", "127.0.0."}) {
        EXPECT_FALSE(InetAddress::parse(bad).has_value()) << bad;
    }
    // Loopback covers more than 127.0.0.1.
    EXPECT_TRUE(InetAddress::parse("127.9.8.7")->isLoopback());
    EXPECT_FALSE(InetAddress::broadcast().isLoopback());
}

TEST(Resolver, NamesGoThroughTheInstalledResolverOnly) {
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->add("host-a", *InetAddress::parse("127.0.0.7"));
    resolver->setLocalHost(platform::LocalHost{"machine", *InetAddress::parse("127.0.0.9")});
    const test::ScopedResolver installed(resolver);

    EXPECT_EQ(Resolver::byName("127.0.0.3"), *InetAddress::parse("127.0.0.3"));
    // An empty name gives the loopback address, also without asking the resolver.
    EXPECT_EQ(Resolver::byName(""), InetAddress::loopback());
    EXPECT_TRUE(resolver->asked().empty());  // dotted text is never looked up
    EXPECT_EQ(Resolver::byName("host-a").toString(), "127.0.0.7");
    EXPECT_THROW(Resolver::byName("host-b"), platform::UnknownHostException);
    // The failed lookup is recorded too, in the order asked.
    EXPECT_EQ(resolver->asked(), (std::vector<std::string>{"host-a", "host-b"}));

    EXPECT_EQ(Resolver::getLocalHost().name, "machine");
    EXPECT_EQ(Resolver::getLocalHost().address.toString(), "127.0.0.9");
    // Changed after installation: the next call must fail, not repeat the earlier answer.
    resolver->setLocalHost(std::nullopt);
    EXPECT_THROW(Resolver::getLocalHost(), platform::UnknownHostException);
}
