/*
 * Logs a failed save or load in two entries; the first says IOException whatever the exception's
 * type.
 */
#include "vrk/ge/Savable.h"

#include <string>

#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

void Savable::logFailure(const char* className, const char* operation, const std::exception& e) {
    util::Debug::out(std::string("IOException in ") + className + "." + operation + "()", 1);
    util::Debug::out(util::Debug::getStackTrace(e), 1);
}

}  // namespace vrk::ge
