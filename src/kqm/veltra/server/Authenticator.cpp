/*
 * Answers requests and joins through the virtual authenticate, so a subclass that overrides it
 * alone narrows both, while stillAdmits does not consult it.
 */
#include "kqm/veltra/server/Authenticator.h"

#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/server/ServerSession.h"

namespace kqm::veltra::server {

Authenticator::Authenticator() : validReturn_(std::vector<uint8_t>{0}, 1) {}

// The delegated constructor makes validReturn_ first, because a request may arrive as soon as the
// servlet is registered.
Authenticator::Authenticator(ServerSession& session) : Authenticator() { registerOn(session); }

void Authenticator::registerOn(ServerSession& session) {
    backplane_ = session.getChannelBackplane();
    // The empty deleter means that dropping the last shared pointer destroys nothing; without a
    // backplane the servlet stays unregistered.
    if (backplane_) backplane_->addServlet(std::string(CLASS_NAME), std::shared_ptr<Servlet>(this, [](Servlet*) {}));
}

std::optional<util::ByteBuffer> Authenticator::request(const std::optional<std::string>&,
                                                       const std::optional<std::vector<uint8_t>>& data) {
    if (!authenticate(data)) return std::nullopt;
    return validReturn_;
}

bool Authenticator::authenticate(const std::optional<std::vector<uint8_t>>&) { return true; }

std::optional<Authenticator::Admission> Authenticator::admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                                                 const platform::InetAddress&) {
    if (!authenticate(credentials)) return std::nullopt;
    return Admission{};
}

bool Authenticator::stillAdmits(const Admission&) { return true; }

}  // namespace kqm::veltra::server
