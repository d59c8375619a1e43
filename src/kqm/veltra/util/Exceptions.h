#pragma once

#include <string>

#include "platform/Exceptions.h"

// The framework's own failures. Each holds an optional message (empty when made without).
namespace kqm::veltra::util {

// The server refused an authentication or a join (its answer -2).
class AuthenticationException : public platform::Exception {
public:
    explicit AuthenticationException(const std::string& message = "") : platform::Exception(message) {}
    const char* kind() const noexcept override { return "AuthenticationException"; }
};

// The server failed a request (its answer -1), a session or object table is full, or a
// session that is not connected was asked to register.
class ServerException : public platform::Exception {
public:
    explicit ServerException(const std::string& message = "") : platform::Exception(message) {}
    const char* kind() const noexcept override { return "ServerException"; }
};

// A send was asked of a backplane whose session has been destroyed.
class InvalidSessionException : public platform::Exception {
public:
    explicit InvalidSessionException(const std::string& message = "") : platform::Exception(message) {}
    const char* kind() const noexcept override { return "InvalidSessionException"; }
};

}  // namespace kqm::veltra::util
