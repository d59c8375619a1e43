#pragma once

#include <cstdint>
#include <memory>

namespace kqm::veltra::comm {
class Group;
}

namespace kqm::veltra::listeners {

// Told by a server session when it enters a client (with the session id and the client's
// session group) and when it deletes one.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void newSession(int32_t sessionId, const std::shared_ptr<comm::Group>& sessionGroup) = 0;
    virtual void deleteSession(int32_t sessionId) = 0;
};

}  // namespace kqm::veltra::listeners
