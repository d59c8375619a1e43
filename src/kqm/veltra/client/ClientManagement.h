#pragma once

#include <memory>
#include <string>

namespace kqm::veltra::comm {
class WorldObjectDescriptor;
}

namespace kqm::veltra::client {

// What the client session offers the command client, whose reader thread calls it for the
// world objects the server announces and deletes.
class ClientManagement {
public:
    virtual ~ClientManagement() = default;
    // A world object the server announced (or one this client registered).
    virtual void newWorldObject(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) = 0;
    // The server deleted the world object: keepMember true keeps its member in the session's
    // broadcast group (a deletion), false takes it out too (a purge).
    virtual void deleteWorldObject(const std::string& universalName, bool keepMember) = 0;
};

}  // namespace kqm::veltra::client
