#pragma once

#include <cstdint>

namespace test {

// Ports for tests that must name a port before the code under test binds it (a server's
// command port in its settings, a LAN finder's find and info ports, a host's port handed to
// machines in other processes). Where the code under test can bind port 0 and tell the port
// it got, let it do that instead.
//
// A port comes from a block of ports that this process holds for as long as it runs: it
// holds a UDP socket bound to the block's first port, which every test process tries to
// bind in turn (each starting at another block), so no two test processes running at once
// hand out the same port; and the blocks lie outside the system's range of ephemeral ports,
// where no socket bound to port 0 and no outgoing connection of any process lands. Each
// port is handed out once in a process, and only when nothing of any process, TCP or UDP,
// is bound to it. Thread-safe.
int32_t freeTcpPort();
int32_t freeUdpPort();

// The TCP connections of this machine that stand open to the port (its clients' ends, as
// the system lists them): a client's request shows here as soon as it is connected, whether
// or not the server has taken it up.
int32_t connectionsOpenTo(int32_t port);

}  // namespace test
