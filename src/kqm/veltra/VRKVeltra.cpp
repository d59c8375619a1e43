/*
 * Keeps two borrowed backplane pointers and an optional name for the whole process, with one mutex
 * around each read and write of them. A getter hands out the raw pointer after the lock is
 * released, so the lock covers the field and not the life of the backplane. reset empties the
 * fields first and then destroys the command ends it took out.
 */
#include "kqm/veltra/VRKVeltra.h"

#include <exception>

#include "kqm/veltra/comm/ChannelBackplaneImpl.h"

namespace kqm::veltra {

void VRKVeltra::setClientChannel(comm::ChannelBackplaneImpl* channel) {
    const std::lock_guard<std::mutex> held(lock_);
    mClientChannel = channel;
}

comm::ChannelBackplaneImpl* VRKVeltra::getClientChannel() {
    const std::lock_guard<std::mutex> held(lock_);
    return mClientChannel;
}

void VRKVeltra::setServerChannel(comm::ChannelBackplaneImpl* channel) {
    const std::lock_guard<std::mutex> held(lock_);
    mServerChannel = channel;
}

comm::ChannelBackplaneImpl* VRKVeltra::getServerChannel() {
    const std::lock_guard<std::mutex> held(lock_);
    return mServerChannel;
}

void VRKVeltra::setUniversalName(std::optional<std::string> name) {
    const std::lock_guard<std::mutex> held(lock_);
    mUniversalName = std::move(name);
}

bool VRKVeltra::localServer() {
    const std::lock_guard<std::mutex> held(lock_);
    return mServerChannel != nullptr;
}

bool VRKVeltra::localName(const std::string& universalName) {
    const std::lock_guard<std::mutex> held(lock_);
    return mUniversalName == universalName;
}

void VRKVeltra::reset() {
    comm::ChannelBackplaneImpl* client = nullptr;
    comm::ChannelBackplaneImpl* server = nullptr;
    {
        const std::lock_guard<std::mutex> held(lock_);
        // Taken out under the lock but destroyed after it is released, so destroy runs without the
        // mutex held and a second reset finds null here.
        client = std::exchange(mClientChannel, nullptr);
        server = std::exchange(mServerChannel, nullptr);
        mUniversalName.reset();
    }
    // Each end has its own try, so a client destroy that throws does not keep the server's from
    // running.
    try {
        if (client && client->reliableCommClient()) client->reliableCommClient()->destroy(0);
    } catch (const std::exception&) {
    }
    try {
        if (server && server->reliableCommServer()) server->reliableCommServer()->destroy(0);
    } catch (const std::exception&) {
    }
}

}  // namespace kqm::veltra
