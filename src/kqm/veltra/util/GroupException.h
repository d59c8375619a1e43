#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace kqm::veltra::util {

// The failures of a reliable send to several receivers, reported together once every
// receiver was tried. The list holds each failure as it was caught
// (std::current_exception()); rethrow one to look at it.
class GroupException : public platform::Exception {
public:
    explicit GroupException(const std::string& message = "") : platform::Exception(message) {}
    const char* kind() const noexcept override { return "GroupException"; }

    void addException(std::exception_ptr failure) { exceptionList_.push_back(std::move(failure)); }
    // IndexOutOfBoundsException outside 0 to size - 1.
    std::exception_ptr getException(int32_t index) const;
    int32_t size() const { return static_cast<int32_t>(exceptionList_.size()); }

private:
    std::vector<std::exception_ptr> exceptionList_;
};

}  // namespace kqm::veltra::util
