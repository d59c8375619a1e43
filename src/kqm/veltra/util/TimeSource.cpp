/*
 * Keeps the process's time source in a platform::Installed holder that names SystemTimeSource as
 * its default; current and install both go through that one holder.
 */
#include "kqm/veltra/util/TimeSource.h"

#include "kqm/veltra/util/SystemTimeSource.h"
#include "platform/Installed.h"

namespace kqm::veltra::util {

using InstalledTimeSource = platform::Installed<TimeSource, SystemTimeSource>;

std::shared_ptr<TimeSource> TimeSource::current() { return InstalledTimeSource::current(); }

std::shared_ptr<TimeSource> TimeSource::install(std::shared_ptr<TimeSource> source) {
    return InstalledTimeSource::install(std::move(source));
}

}  // namespace kqm::veltra::util
