#include "kqm/veltra/util/TimeSource.h"

#include <mutex>

#include "kqm/veltra/util/SystemTimeSource.h"

namespace kqm::veltra::util {

namespace {
std::mutex& installedLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<TimeSource>& installed() {
    static std::shared_ptr<TimeSource> source = std::make_shared<SystemTimeSource>();
    return source;
}
}  // namespace

std::shared_ptr<TimeSource> TimeSource::current() {
    const std::lock_guard<std::mutex> held(installedLock());
    return installed();
}

std::shared_ptr<TimeSource> TimeSource::install(std::shared_ptr<TimeSource> source) {
    if (!source) source = std::make_shared<SystemTimeSource>();
    const std::lock_guard<std::mutex> held(installedLock());
    installed().swap(source);
    return source;
}

}  // namespace kqm::veltra::util
