#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace test {

// While it lives, no file of this process grows past the limit: a write past it fails with
// EFBIG, as on a full disk. This fails a write whoever runs the test: the superuser writes
// into read-only files and folders, but not past this limit. The signal that such a write
// raises is ignored meanwhile. The limit is the process's, every thread's; one at a time.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        mSavedSignal = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, mSaved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        ::signal(SIGXFSZ, mSavedSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    sighandler_t mSavedSignal = SIG_DFL;
};

}  // namespace test
