/*
 * Points descriptor 1 at an in-memory file and keeps a duplicate of the old target, which stop()
 * puts back before it reads the file into mText. A negative mSaved means that no capture is
 * running, after a failed start as well as after stop().
 */
#include "support/StdoutCapture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace test {

namespace {

// Needed before each switch of the descriptor, or buffered text would land on the wrong side of
// it.
void flushStdout() {
    std::cout.flush();
    std::fflush(stdout);
}

}  // namespace

StdoutCapture::StdoutCapture() {
    flushStdout();
    mFile = ::memfd_create("captured stdout", MFD_CLOEXEC);
    mSaved = mFile < 0 ? -1 : ::dup(STDOUT_FILENO);
    if (mSaved < 0 || ::dup2(mFile, STDOUT_FILENO) < 0) {
        ADD_FAILURE() << "standard output could not be captured: " << std::strerror(errno);
        if (mSaved >= 0) ::close(mSaved);
        if (mFile >= 0) ::close(mFile);
        mSaved = mFile = -1;
    }
}

StdoutCapture::~StdoutCapture() { stop(); }

const std::string& StdoutCapture::stop() {
    if (mSaved < 0) return mText;
    flushStdout();
    ::dup2(mSaved, STDOUT_FILENO);
    ::close(mSaved);
    mSaved = -1;
    const off_t size = ::lseek(mFile, 0, SEEK_END);
    mText.resize(size > 0 ? static_cast<size_t>(size) : 0);
    size_t done = 0;
    // pread may return less than asked; on an error or early end the text is cut to what arrived.
    while (done < mText.size()) {
        const ssize_t n = ::pread(mFile, mText.data() + done, mText.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    mText.resize(done);
    ::close(mFile);
    mFile = -1;
    return mText;
}

}  // namespace test
