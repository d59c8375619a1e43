#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/util/ByteBuffer.h"

namespace kqm::veltra::server {

// A service of the server session that clients ask by name over the command link, and that
// the command server asks about the credentials of a joining client
// (Constants::SERVLET_AUTHENTICATOR). Registered on the server's backplane
// (ChannelBackplane::addServlet); asked on the command server's request threads, one
// request at a time.
class Servlet {
public:
    virtual ~Servlet() = default;
    // The answer to a request from the requester (none when the command server asks itself)
    // with the data (none when the client sent none); none for no result.
    virtual std::optional<util::ByteBuffer> request(const std::optional<std::string>& requester,
                                                    const std::optional<std::vector<uint8_t>>& data) = 0;
};

}  // namespace kqm::veltra::server
