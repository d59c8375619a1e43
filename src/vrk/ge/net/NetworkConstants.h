#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vrk::ge::net {

// The constants of the game's network side: ports, the LAN datagrams' prefix and game code,
// heartbeat and time-out seconds, status values, and the values of the client, server,
// restore and LAN settings and states. The settings' values are those of the session
// parameters "client", "client_type", "server" and "restore".
class NetworkConstants {
public:
    // UDP ports. VRK_JOIN is also the default of "local_port" and "remote_port".
    static constexpr int32_t VRK_JOIN = 2346;
    static constexpr int32_t VRK_FIND = 2347;
    static constexpr int32_t VRK_INFO = 2348;
    static constexpr int32_t VRK_DIAG = 2349;

    // Datagrams.
    static constexpr std::array<uint8_t, 4> DATAGRAM_PREFIX = {0xC0, 0xDE, 0x10, 0xDE};
    static constexpr int32_t DATAGRAM_PREFIX_LENGTH = 4;
    static constexpr std::string_view BROADCAST_ADDRESS = "255.255.255.255";
    static constexpr std::string_view GAME_CODE = "zorvanegames_beta";
    static constexpr int32_t GAME_CODE_LENGTH = static_cast<int32_t>(GAME_CODE.size());
    // The game code's bytes (it is plain ASCII).
    static constexpr std::string_view GAME_CODE_BYTES = GAME_CODE;
    static constexpr int32_t FIND_PACKET_LENGTH = GAME_CODE_LENGTH + 4;
    static constexpr int32_t INFO_PACKET_LENGTH = 256;
    // The longest universal name.
    static constexpr std::string_view UNIVERSAL_NAME_TEMPLATE = "999.999.999.999:99999";
    static constexpr int32_t MAX_UNIVERSAL_NAME_LENGTH = static_cast<int32_t>(UNIVERSAL_NAME_TEMPLATE.size());
    static constexpr int32_t BROADCAST_PAYLOAD_SIZE =
        GAME_CODE_LENGTH + static_cast<int32_t>(DATAGRAM_PREFIX.size()) + MAX_UNIVERSAL_NAME_LENGTH + 1;
    // Between host and port in a universal name.
    static constexpr std::string_view DELIMITER = ":";
    static constexpr std::string_view SERVER_MONITOR_NAME = "ServerMonitor";

    // Heartbeat.
    static constexpr int32_t HEARTBEAT_SECONDS = 15;
    static constexpr int32_t CREATOR_HEARTBEAT_SECONDS = 15;
    static constexpr int32_t TIMEOUT_SECONDS = 30;
    static constexpr std::string_view ERROR_HEARTBEAT_TIMEOUT = "heartbeat timeout";

    // Framework tuning.
    static constexpr int32_t KEEP_ALIVE_COUNT = 2147483647;
    static constexpr int32_t KEEP_ALIVE_BURST = 0;
    static constexpr int32_t COMMAND_RETRIES = 5;
    static constexpr int32_t AUTODELETE_TOLERANCE = 6;

    // Connection.
    static constexpr int32_t CONNECT_TIME_LIMIT = 30;
    static constexpr int32_t CONNECT_SLEEP_MILLISECONDS = 500;
    static constexpr int32_t CONNECT_POLL = 1000;
    static constexpr int32_t CONNECT_ATTEMPT_SECS = 30;
    static constexpr int32_t CONNECTED_SLEEP = 100;
    static constexpr int32_t WAITING_SLEEP = 1000;
    static constexpr int32_t CLIENT_IDLE_TIME = 1000;
    static constexpr int32_t MAX_CLIENTS = 6;
    static constexpr int32_t CREATOR_NOTIFY_ON_QUIT_LIMIT = 10;

    // Status of a client or server.
    static constexpr int32_t STATUS_WAITING = 0;
    static constexpr int32_t STATUS_INPROGRESS = 1;
    static constexpr int32_t STATUS_FINISHED = 2;
    static constexpr int32_t STATUS_HEARTBEAT = 3;

    // Client setting ("client").
    static constexpr int32_t CLIENT_DISABLED = -1;
    static constexpr int32_t CLIENT_WAIT = 0;
    static constexpr int32_t CLIENT_CONNECT = 1;
    static constexpr int32_t CLIENT_LAN_WAIT = 2;
    static constexpr int32_t CLIENT_LAN_CONNECT = 3;

    // Client type ("client_type").
    static constexpr int32_t PLAYER = 0;
    static constexpr int32_t AI_PLAYER = 1;
    static constexpr int32_t OBSERVER = 2;

    // Server setting ("server").
    static constexpr int32_t SERVER_DISABLED = -1;
    static constexpr int32_t SERVER_WAIT = 0;
    static constexpr int32_t SERVER_LAUNCH = 1;
    static constexpr int32_t SERVER_LAN_LAUNCH = 2;

    // Restore setting ("restore").
    static constexpr int32_t RESTORE_DISABLED = -1;
    static constexpr int32_t RESTORE_CLIENT = 0;
    static constexpr int32_t RESTORE_SERVER = 1;

    // Client state.
    static constexpr int32_t CLIENT_FAILED_CONNECT = -1;
    static constexpr int32_t CLIENT_INACTIVE = 0;
    static constexpr int32_t CLIENT_WAITING = 1;
    static constexpr int32_t CLIENT_LAN_RECEIVING = 2;
    static constexpr int32_t CLIENT_CONNECTING = 3;
    static constexpr int32_t CLIENT_CONNECTED = 4;
    static constexpr int32_t CLIENT_DISCONNECTING = 5;

    // Server state.
    static constexpr int32_t SERVER_INACTIVE = 0;
    static constexpr int32_t SERVER_RUNNING = 1;
    static constexpr int32_t SERVER_RUNNING_LAN = 2;
    static constexpr int32_t SERVER_STARTING = 3;
    static constexpr int32_t SERVER_STOPPING = 4;

    // Restore state.
    static constexpr int32_t RESTORE_INACTIVE = -1;
    static constexpr int32_t RESTORE_INPROGRESS = 0;
    static constexpr int32_t RESTORE_TIME_SECS = 30;

    // LAN state.
    static constexpr int32_t LAN_INACTIVE = 0;
    static constexpr int32_t LAN_ADVERTISING = 1;
    static constexpr int32_t LAN_SEARCH_INPROGRESS = 2;
    static constexpr int32_t LAN_SEARCH_SUCCESS = 3;
    static constexpr int32_t LAN_SEARCH_FAILURE = 4;

    // LAN timing.
    static constexpr int32_t LAN_SEARCH_SECONDS = 2;
    static constexpr int32_t LAN_POLL = 1000;
    static constexpr int32_t LAN_RECV_SECONDS = 5;
    static constexpr int32_t LAN_SEND_INTERVAL = 2000;

protected:
    ~NetworkConstants() = default;
};

static_assert(NetworkConstants::GAME_CODE_LENGTH == 17);
static_assert(NetworkConstants::FIND_PACKET_LENGTH == 21);
static_assert(NetworkConstants::MAX_UNIVERSAL_NAME_LENGTH == 21);
static_assert(NetworkConstants::BROADCAST_PAYLOAD_SIZE == 43);

}  // namespace vrk::ge::net
