#pragma once

#include <cstdint>
#include <string>

#include "platform/InetAddress.h"
#include "support/Ports.h"
#include "vrk/ge/net/GameInfoMgr.h"

namespace test {

// A LAN game's host as the finder answers for it: answering find datagrams on findPort from
// the address (a loopback address such as "127.0.0.2") to the askers' infoPort with the
// registry's lobby record, until it goes.
class LanHost {
public:
    LanHost(const std::string& address, int32_t findPort, int32_t infoPort) {
        vrk::ge::net::GameInfoMgr::Ports ports;
        ports.findPort = findPort;
        ports.infoPort = infoPort;
        ports.localHost = *platform::InetAddress::parse(address);
        mFinder.init(true, nullptr, ports, nullptr);
    }
    ~LanHost() { mFinder.destroy(); }
    LanHost(const LanHost&) = delete;
    LanHost& operator=(const LanHost&) = delete;

    vrk::ge::net::GameInfoMgr& finder() { return mFinder; }

private:
    vrk::ge::net::GameInfoMgr mFinder;
};

}  // namespace test
