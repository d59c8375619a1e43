#pragma once

#include <string>

namespace kqm::veltra::listeners {

// Told by a session that a fatal error has ended it: the error text followed by the
// session's shut-down report.
class FatalErrorListener {
public:
    virtual ~FatalErrorListener() = default;
    virtual void fatalError(const std::string& text) = 0;
};

}  // namespace kqm::veltra::listeners
