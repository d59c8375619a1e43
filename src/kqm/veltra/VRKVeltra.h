#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace kqm::veltra::comm {
class ChannelBackplaneImpl;
}

namespace kqm::veltra {

// A process-wide note of the backplanes of a process that hosts the server and also joins it
// as a client, and of its universal name. Nothing in the framework fills it: the application
// that runs both ends may register them here and reset them when its network game ends. The
// command client's reader does not consult it (it blocks in its read in every process).
//
// It holds the backplanes without owning them: whoever stores one clears it (reset, or a
// set to none) before that backplane is freed. Any thread.
class VRKVeltra {
public:
    VRKVeltra() = delete;

    static void setClientChannel(comm::ChannelBackplaneImpl* channel);
    static comm::ChannelBackplaneImpl* getClientChannel();
    static void setServerChannel(comm::ChannelBackplaneImpl* channel);
    static comm::ChannelBackplaneImpl* getServerChannel();
    static void setUniversalName(std::optional<std::string> name);
    // Whether a server backplane is stored.
    static bool localServer();
    // Whether the stored universal name is this one; false when none is stored.
    static bool localName(const std::string& universalName);
    // Destroys the stored client backplane's command client and the stored server
    // backplane's command server (code 0; failures ignored) and forgets everything.
    static void reset();

private:
    static inline std::mutex lock_;  // guards the three fields below
    static inline comm::ChannelBackplaneImpl* mClientChannel = nullptr;
    static inline comm::ChannelBackplaneImpl* mServerChannel = nullptr;
    static inline std::optional<std::string> mUniversalName;
};

}  // namespace kqm::veltra
