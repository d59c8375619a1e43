#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vrk/ge/net/WaitingMachines.h"

using vrk::ge::net::WaitingMachines;

namespace {

// Machines from ever new addresses grow the table no further than its cap: the one that began
// to wait first among those that hold no seat goes, while a machine that holds a seat stays
// however long it has waited.
TEST(WaitingMachines, RemembersAtMostItsCapKeepingTheMachinesThatHoldSeats) {
    WaitingMachines machines;
    const std::vector<std::string> holding{"10.0.0.1:2346"};
    machines.seated("10.0.0.1", 0, holding);
    const auto address = [](size_t i) { return "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256); };
    for (size_t i = 0; i < WaitingMachines::MAX_MACHINES; ++i)
        machines.seated(address(i), static_cast<int64_t>(i) + 1, holding);
    EXPECT_EQ(machines.size(), WaitingMachines::MAX_MACHINES);
    machines.expire(1000000, 0);
    EXPECT_TRUE(machines.spent("10.0.0.1"));
    EXPECT_FALSE(machines.spent(address(0))) << "forgotten";
    EXPECT_TRUE(machines.spent(address(WaitingMachines::MAX_MACHINES - 1)));
    EXPECT_EQ(machines.seatToTake("10.9.9.9", holding), "10.0.0.1:2346");
    EXPECT_EQ(machines.seatToTake("10.0.0.1", holding), std::nullopt) << "its own";
}

}  // namespace
