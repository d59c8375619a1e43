#pragma once

#include <memory>
#include <string>

namespace platform {

// Root of every object that travels as a dynamically typed value: collections, arrays,
// records, events, managers. Objects are shared through ObjectPtr; links between game
// objects are plain pointers and the world keeps the objects alive.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The exact type name: the dotted class name ("vrk.ge.util.HashVector") or, for an
    // array, its descriptor ("[I", "[Lvrk.ge.Player;"). The serializer finds type codes by it.
    virtual std::string className() const = 0;

    // Text form for logs and dumps.
    virtual std::string toString() const { return className(); }

    // Equality used where values are compared (map keys, searches by value). Objects are
    // equal only to themselves unless a class says otherwise.
    virtual bool equals(const Object& other) const { return this == &other; }
    virtual size_t hashCode() const { return std::hash<const void*>()(this); }
};

using ObjectPtr = std::shared_ptr<Object>;

// Declares the exact type name of a class in its body.
#define PLATFORM_CLASS_NAME(dotted)                                   \
    static constexpr const char* CLASS_NAME = dotted;                 \
    std::string className() const override { return CLASS_NAME; }

}  // namespace platform
