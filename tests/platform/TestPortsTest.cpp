#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"
#include "platform/ServerSocket.h"
#include "support/Eventually.h"
#include "support/Ports.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"

namespace {

constexpr const char* FILE_VARIABLE = "TARVEL_TEST_PORTS_FILE";
constexpr int COUNT = 40;

std::vector<int32_t> takePorts(int count) {
    std::vector<int32_t> ports;
    for (int i = 0; i < count; ++i) ports.push_back(i % 2 ? test::freeTcpPort() : test::freeUdpPort());
    return ports;
}

std::vector<int32_t> readPorts(const std::string& file) {
    std::ifstream in(file);
    std::vector<int32_t> ports;
    for (int32_t port; in >> port;) ports.push_back(port);
    return ports;
}

}  // namespace

// Ports in a row are distinct, free for TCP and UDP, and never of the range from which the
// system hands out ports to sockets bound to port 0 and to outgoing connections.
TEST(TestPorts, PortsInARowAreDistinctFreeAndNoneIsEphemeral) {
    int32_t low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    const std::vector<int32_t> ports = takePorts(COUNT);
    EXPECT_EQ(std::set<int32_t>(ports.begin(), ports.end()).size(), ports.size());
    for (const int32_t port : ports) {
        EXPECT_TRUE(port < low || port > high) << port << " lies in " << low << "-" << high;
        EXPECT_NO_THROW(platform::ServerSocket(port, 1, platform::InetAddress::any())) << port;
        EXPECT_NO_THROW(platform::DatagramSocket(port, platform::InetAddress::any())) << port;
    }
}

// Takes ports and writes them to the file, then holds on to them until the file's ".done"
// exists (disabled: the test below runs it in a process of its own).
TEST(TestPorts, DISABLED_Taker) {
    const char* file = std::getenv(FILE_VARIABLE);
    ASSERT_NE(file, nullptr);
    {
        std::ofstream out(std::string(file) + ".part");
        for (const int32_t port : takePorts(COUNT)) out << port << "\n";
    }
    std::filesystem::rename(std::string(file) + ".part", file);
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(std::string(file) + ".done"); },
                                 std::chrono::seconds(60)));
}

// Two test processes that take ports at the same time never get the same one.
TEST(TestPorts, TwoProcessesAtOnceNeverShareAPort) {
    test::TempFolder folder("test_ports");
    const std::string file = folder.file("taken");
    test::TestProcess other("TestPorts.DISABLED_Taker", FILE_VARIABLE, file, folder.file("taker.log"));
    ASSERT_TRUE(other.started());
    const std::vector<int32_t> mine = takePorts(COUNT);
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(file); }, std::chrono::seconds(60)));
    const std::vector<int32_t> theirs = readPorts(file);
    std::ofstream(file + ".done").flush();
    EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(COUNT));
    for (const int32_t port : mine)
        EXPECT_EQ(std::count(theirs.begin(), theirs.end(), port), 0) << port << " went to both";
}
