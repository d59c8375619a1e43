/*
 * Makes server sessions, and runs a stand-alone one until a termination signal arrives. main
 * builds the session, then the motion channel on it, then the agent on both, and waits. After the
 * signal it stops the session and releases the objects in the reverse of that order.
 */
#include "kqm/veltra/server/Server.h"

#include <exception>

#include "kqm/veltra/agents/serverMotion/ServerMotionAgent.h"
#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/TerminationSignals.h"

namespace kqm::veltra::server {

std::unique_ptr<ServerSession> Server::createSession() { return std::make_unique<ServerSessionImpl>(); }

std::unique_ptr<ServerSession> Server::createSession(int32_t tcpPort) { return std::make_unique<ServerSessionImpl>(tcpPort); }

std::unique_ptr<ServerSession> Server::createSession(int32_t tcpPort, int32_t maxSessions, int32_t maxWorldObjects) {
    return std::make_unique<ServerSessionImpl>(tcpPort, maxSessions, maxWorldObjects);
}

int Server::main(const std::vector<std::string>& args, int32_t tcpPort) {
    // Declared ahead of the rest, so it outlasts the other objects in main and a signal during
    // set-up is still seen by wait.
    platform::TerminationSignals signals;
    if (!args.empty() && args[0] == "nonet") {
        util::diagnostics::printLine("... detected standalone test mode ...");
        // Has to be cleared before createSession, which returns with the backplane already
        // running.
        comm::ChannelBackplaneImpl::onNetwork.store(false);
    }
    std::unique_ptr<ServerSession> session;
    try {
        session = createSession(tcpPort);
    } catch (const std::exception& e) {
        util::diagnostics::printException("Exception ServerSessionImpl.main (create server): ", e);
        return 1;
    }
    auto channel = std::make_unique<channels::MotionChannel>(*session);
    // The agent is given references to the channel and the session. The declaration order matters
    // for that reason: if an exception unwinds main, the agent goes first, then the channel, then
    // the session.
    auto agent = std::make_unique<agents::serverMotion::ServerMotionAgent>(*channel, *session);
    util::diagnostics::printLine("... up and running ...");

    signals.wait();
    // The threads that call the agent and the channel stop first; the channel leaves the
    // backplane before it goes, the backplane with the session.
    session->destroy();
    // Released while the channel and the session object it was given still exist; destroy has
    // stopped the session but not freed it.
    agent.reset();
    channel->disable();
    channel.reset();
    session.reset();
    return 0;
}

}  // namespace kqm::veltra::server
