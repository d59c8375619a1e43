#pragma once

namespace vrk::ge {

// Told by the registry's reset, once per reset.
class ResetListener {
public:
    virtual ~ResetListener() = default;
    virtual void reset() = 0;
};

}  // namespace vrk::ge
