#pragma once

#include <string>

namespace test {

// What the process writes to standard output while the capture lives (both the C stream and
// std::cout, and anything else writing to descriptor 1), kept in memory rather than in a
// temporary file: tests capture around every clock pass of whole games. Captures nest: an
// inner one hands the output back to the outer one when it stops. One thread at a time.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture (standard output goes where it went before) and returns what was
    // written meanwhile; again what was returned the first time when called again.
    const std::string& stop();

private:
    int mSaved = -1;
    int mFile = -1;
    std::string mText;
};

}  // namespace test
