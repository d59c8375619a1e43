#pragma once

#include <optional>
#include <string>
#include <utility>

#include "kqm/veltra/comm/WorldObjectDescriptor.h"

namespace kqm::veltra::server {

// A fixed stand-in for a world object, as the region determinator's self-check uses: every
// name, the type and the information are its one name; it stands at the origin, faces
// nowhere, and cannot be moved or turned.
class dummy : public comm::WorldObjectDescriptor {
public:
    explicit dummy(std::string name) : name(std::move(name)) {}

    std::optional<std::string> universalName() const override { return name; }
    std::optional<std::string> friendlyName() const override { return name; }
    std::optional<std::string> objectType() const override { return name; }
    std::optional<std::string> objectInfo() const override { return name; }
    float x() const override { return 0.0f; }
    float y() const override { return 0.0f; }
    float z() const override { return 0.0f; }
    void setPosition(float, float, float) override {}
    float rx() const override { return 0.0f; }
    float ry() const override { return 0.0f; }
    float rz() const override { return 0.0f; }
    float theta() const override { return 0.0f; }
    void setOrientation(float, float, float, float) override {}

    const std::string name;
};

}  // namespace kqm::veltra::server
