// The session framework's stand-alone server: a bare server session on the default command
// port whose world objects move as their motion updates arrive. The optional argument
// "nonet" marks a stand-alone test. It serves until SIGINT or SIGTERM.
#include <string>
#include <vector>

#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/server/Server.h"
#include "platform/Streams.h"

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return kqm::veltra::server::Server::main(args, kqm::veltra::comm::ReliableCommServer::DEFAULT_PORT);
}
