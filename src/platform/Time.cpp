/*
 * Reads the system's wall clock, which can jump when it is set, and suspends the calling thread on
 * request.
 */
#include "platform/Time.h"

#include <chrono>
#include <thread>

namespace platform {

int64_t currentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void sleepMillis(int64_t millis) {
    if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

}  // namespace platform
