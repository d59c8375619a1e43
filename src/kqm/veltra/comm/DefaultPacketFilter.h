#pragma once

#include "kqm/veltra/comm/PacketFilter.h"

namespace kqm::veltra::comm {

// A client's filter: every packet goes through.
class DefaultPacketFilter : public PacketFilter {
public:
    bool newNetworkData(const std::string&, Packet&, int8_t, int32_t, int32_t, int64_t, int64_t) override { return true; }
};

}  // namespace kqm::veltra::comm
