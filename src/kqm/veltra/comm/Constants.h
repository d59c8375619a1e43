#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/InetAddress.h"

namespace kqm::veltra::comm {

// The framework's shared constants: the command codes of the command link (16-bit values,
// sent as int32 at the start of every command), the result codes that refusals travel as,
// the names under which the server finds its servlets and event forwarders, and this
// machine's own address.
class Constants {
public:
    Constants() = delete;

    static constexpr int16_t CMD_EVENT_REQUEST = 0;
    static constexpr int16_t CMD_STREAM_RELIABLE_DATA = 1;
    static constexpr int16_t CMD_ADD_PROXIMITY_PEER = 100;
    static constexpr int16_t CMD_REMOVE_PROXIMITY_PEER = 101;
    static constexpr int16_t CMD_NEW_WORLD_OBJECT = 102;
    static constexpr int16_t CMD_DELETE_WORLD_OBJECT = 103;
    static constexpr int16_t CMD_PURGE_WORLD_OBJECT = 104;
    static constexpr int16_t CMD_AUTHENTICATE = 200;
    static constexpr int16_t CMD_JOIN_WORLD = 201;
    static constexpr int16_t CMD_LEAVE_WORLD = 202;
    static constexpr int16_t CMD_REGISTER_WORLD_OBJECT = 203;
    static constexpr int16_t CMD_UNREGISTER_WORLD_OBJECT = 204;
    static constexpr int16_t CMD_GET_INDIVIDUAL = 205;
    static constexpr int16_t CMD_SERVLET_REQUEST = 206;

    // The server failed the request; refused the credentials; could not resolve the host
    // address the client sent.
    static constexpr int32_t ERR_SERVER = -1;
    static constexpr int32_t ERR_AUTHENTICATION = -2;
    static constexpr int32_t ERR_UNKNOWN_HOST = -3;

    static constexpr std::string_view SERVLET_AUTHENTICATOR = "kqm.veltra.server.Authenticator";
    static constexpr std::string_view EVTRCVR_EVENT_FORWARDER_BROADCAST = "kqm.veltra.server.EventForwarderBroadcast";
    static constexpr std::string_view EVTRCVR_EVENT_FORWARDER_PROXIMITY = "kqm.veltra.server.EventForwarderProximity";
    static constexpr std::string_view EVTRCVR_EVENT_FORWARDER_INDIVIDUAL = "kqm.veltra.server.EventForwarderIndividual";
    static constexpr std::string_view EVTRCVR_EVENT_FORWARDER_PRIV_GROUP = "kqm.veltra.server.EventForwarderPrivGroup";

    // The universal name of the server itself (never of a registered object): the peer name
    // of its own proximity entry and a destination of reliable data and peer look-ups.
    static constexpr std::string_view SERVER_UNIVERSAL_NAME = "+KQM+VELTRA+SERVER+";

    // A visibility range that sees everything.
    static constexpr float VAL_VISIBILITY_INFINITE = -1.0f;

    // Whether the platform's runtime is of the version whose datagrams the packets make
    // afresh for every send; never here (the platform sockets take the bytes themselves).
    static constexpr bool TOOLKIT_VERSION_102 = false;

    // This machine's own address: what a client sends when it joins and what a server puts in
    // its peer information string. Set by setLocalHost, or else taken once from the resolver
    // at the first use; when the resolver cannot tell it, platform::UnknownHostException with
    // a message that says so, and the next use asks the resolver again. Its callers (the
    // sessions' construction, the requests, the LAN game finder's set-up) fail with it, so a
    // machine without a usable address has no network play while the rest of the program
    // goes on. Any thread.
    static platform::InetAddress LOCAL_HOST();
    // Sets the address that LOCAL_HOST gives from now on (the game from its configured local
    // address, tests to a loopback address); none forgets it, so that the next use asks the
    // resolver again.
    static void setLocalHost(std::optional<platform::InetAddress> address);
};

}  // namespace kqm::veltra::comm
