#pragma once

#include <memory>

namespace kqm::veltra::comm {
class WorldObjectDescriptor;
}

namespace kqm::veltra::listeners {

// Told by a session when a world object is added to it or removed from it.
class WorldObjectListener {
public:
    virtual ~WorldObjectListener() = default;
    virtual void newWorldObject(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) = 0;
    virtual void deleteWorldObject(const std::shared_ptr<comm::WorldObjectDescriptor>& descriptor) = 0;
};

}  // namespace kqm::veltra::listeners
