#pragma once

#include <cstdint>

namespace vrk::ge {

// An object with an integer id that names it on every machine of a game.
class GameObject {
public:
    virtual ~GameObject() = default;
    virtual int32_t getID() const = 0;
    // Stores the id; it does not move the object's entry in the registry.
    virtual void setID(int32_t id) = 0;
};

}  // namespace vrk::ge
