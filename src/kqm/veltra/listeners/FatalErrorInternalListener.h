#pragma once

#include <string>

namespace kqm::veltra::listeners {

// Told by a framework thread of its session that it has failed.
class FatalErrorInternalListener {
public:
    virtual ~FatalErrorInternalListener() = default;
    virtual void fatalErrorInternal(const std::string& text) = 0;
};

}  // namespace kqm::veltra::listeners
