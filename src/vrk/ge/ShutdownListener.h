#pragma once

namespace vrk::ge {

// Told once when the program shuts down (the registry's shutdown).
class ShutdownListener {
public:
    virtual ~ShutdownListener() = default;
    virtual void shutdown() = 0;
};

}  // namespace vrk::ge
