#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The failures that the original runtime raised on its own. Game code catches them where
// an operation ends and logs them; every check that the runtime made implicitly (a missing
// object, a bad cast, an index out of range, a division by zero) is made explicitly in C++
// and throws one of these.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& what) : std::runtime_error(what) {}
    // The kind of failure, as a short name ("IOException"), for log lines.
    virtual const char* kind() const noexcept { return "Exception"; }
    std::string describe() const { return std::string(kind()) + ": " + what(); }
};

#define PLATFORM_EXCEPTION(Name, Base)                                        \
    class Name : public Base {                                                \
    public:                                                                   \
        explicit Name(const std::string& what = "") : Base(what) {}           \
        const char* kind() const noexcept override { return #Name; }          \
    }

// Failures of streams, files and sockets. Serializers tell these apart from the others.
PLATFORM_EXCEPTION(IOException, Exception);
PLATFORM_EXCEPTION(EOFException, IOException);
PLATFORM_EXCEPTION(UTFDataFormatException, IOException);
// Sockets: a failed or refused operation, one on a socket that is closed or shut down
// ("Socket closed"), a time limit that passed, a host name that no address answers to.
PLATFORM_EXCEPTION(SocketException, IOException);
// A connection that the remote address refused: nothing listens on its port.
PLATFORM_EXCEPTION(ConnectException, SocketException);
PLATFORM_EXCEPTION(SocketTimeoutException, IOException);
PLATFORM_EXCEPTION(UnknownHostException, IOException);

PLATFORM_EXCEPTION(RuntimeException, Exception);
PLATFORM_EXCEPTION(NullPointerException, RuntimeException);
PLATFORM_EXCEPTION(ClassCastException, RuntimeException);
PLATFORM_EXCEPTION(IndexOutOfBoundsException, RuntimeException);
PLATFORM_EXCEPTION(ArithmeticException, RuntimeException);
PLATFORM_EXCEPTION(IllegalArgumentException, RuntimeException);
PLATFORM_EXCEPTION(NumberFormatException, IllegalArgumentException);
PLATFORM_EXCEPTION(IllegalStateException, RuntimeException);
PLATFORM_EXCEPTION(NoSuchElementException, RuntimeException);
PLATFORM_EXCEPTION(EmptyStackException, RuntimeException);
PLATFORM_EXCEPTION(ClassNotFoundException, Exception);
PLATFORM_EXCEPTION(InterruptedException, Exception);

#undef PLATFORM_EXCEPTION

// A description of any caught failure, for log lines: "Kind: text".
std::string describe(const std::exception& e);

}  // namespace platform
