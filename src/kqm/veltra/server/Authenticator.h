#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kqm/veltra/server/Servlet.h"
#include "kqm/veltra/util/ByteBuffer.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::comm {
class ChannelBackplane;
}

namespace kqm::veltra::server {

class ServerSession;

// The framework's authentication servlet, registered as Constants::SERVLET_AUTHENTICATOR:
// the command server asks it whether a client may authenticate (authenticate, through
// request) or join (admitJoin, with the joining connection's address). This one admits
// everyone; the game's server narrows both.
class Authenticator : public Servlet {
public:
    static constexpr std::string_view CLASS_NAME = "kqm.veltra.server.Authenticator";

    // Registered nowhere.
    Authenticator();
    // Registers itself on the session's backplane under CLASS_NAME. The backplane does not
    // own it: whoever owns the authenticator destroys the session (so that the command server
    // asks no more) before the authenticator goes.
    explicit Authenticator(ServerSession& session);

    // The accepted reply (one byte 0) when authenticate(data) holds, else none. The
    // requester is not looked at.
    std::optional<util::ByteBuffer> request(const std::optional<std::string>& requester,
                                            const std::optional<std::vector<uint8_t>>& data) override;
    // Whether the credentials are accepted: always.
    virtual bool authenticate(const std::optional<std::vector<uint8_t>>& data);

    // What a join's admission lets the client register: the universal name of its user
    // object, then its one world object (SessionRecord::userName), or none for any objects.
    struct Admission {
        std::optional<std::string> userName;
    };
    // Whether the client that joins from the address with the credentials is admitted; none
    // refuses. This one admits as authenticate does and names no user. Asked on the command
    // server's thread before the client's session exists.
    virtual std::optional<Admission> admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                               const platform::InetAddress& client);
    // Whether a join admitted before may still have its session made: asked on the command
    // server's thread under the server session's monitor, with nothing between the answer and
    // the session's making, so that whoever closes joining under that monitor knows every
    // session that will be made from a join before. This one: always.
    virtual bool stillAdmits(const Admission& admission);

protected:
    // Registers on the session's backplane under CLASS_NAME. A subclass made without a
    // session calls it once it is whole: the command server may ask at once, on its thread.
    void registerOn(ServerSession& session);

    // The backplane it was registered on; none when made without a session.
    comm::ChannelBackplane* backplane_ = nullptr;

private:
    const util::ByteBuffer validReturn_;
};

}  // namespace kqm::veltra::server
