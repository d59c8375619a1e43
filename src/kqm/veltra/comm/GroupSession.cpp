/*
 * Builds a session's endpoint and keeps its record only as a weak pointer, which avoids an
 * ownership cycle with the record.
 */
#include "kqm/veltra/comm/GroupSession.h"

namespace kqm::veltra::comm {

GroupSession::GroupSession(std::optional<platform::InetAddress> host, int32_t port,
                           std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier,
                           const std::shared_ptr<server::SessionRecord>& record)
    : GroupEndpoint(host, port, std::move(notifier)), sessionRecord_(record) {}

}  // namespace kqm::veltra::comm
