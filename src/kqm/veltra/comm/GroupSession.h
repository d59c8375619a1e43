#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kqm/veltra/comm/GroupEndpoint.h"

namespace kqm::veltra::server {
class SessionRecord;
}

namespace kqm::veltra::comm {

// The UDP endpoint of one client session on the server, with the server's record of that
// session. The record owns its group (SessionRecord::group), so the group refers to the
// record without owning it: once the server session has let the record go, sessionRecord()
// gives none.
class GroupSession : public GroupEndpoint {
public:
    GroupSession(std::optional<platform::InetAddress> host, int32_t port,
                 std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier,
                 const std::shared_ptr<server::SessionRecord>& record);

    std::shared_ptr<server::SessionRecord> sessionRecord() const { return sessionRecord_.lock(); }

private:
    const std::weak_ptr<server::SessionRecord> sessionRecord_;
};

}  // namespace kqm::veltra::comm
