#pragma once

#include <signal.h>
#include <sys/resource.h>

#include "platform/Streams.h"

namespace test {

// While it lives, no file of this process grows past the limit: a write past it fails with
// EFBIG, as on a full disk, because the program's own setting makes it fail
// (platform::failWritesPastFileSizeLimit, which the program's entry calls) instead of raising
// SIGXFSZ. This fails a write whoever runs the test: the superuser writes into read-only
// files and folders, but not past this limit. The limit is the process's, every thread's; one
// at a time. The signal's earlier handling is put back with the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        ::sigaction(SIGXFSZ, nullptr, &mSavedSignal);
        platform::failWritesPastFileSizeLimit();
        const rlimit limit{bytes, mSaved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        ::sigaction(SIGXFSZ, &mSavedSignal, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    struct sigaction mSavedSignal {};
};

}  // namespace test
