#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Object;
class OutputStream;
}  // namespace platform

namespace vrk::ge::util {

// A print stream over an output stream (not owned) that also mirrors into the log: every
// print and println writes to the stream as a plain print stream does (text in UTF-8,
// numbers as the original printed them, a line feed after println), and print of a text or
// an object and println() also go to Debug::print and Debug::println. println of a value is
// print of it and then a line feed, so println of a text or an object is mirrored as its
// print is. With automatic flushing the stream is flushed after every line feed written. A
// failing stream is not reported to the caller; checkError tells of it afterwards.
// Nothing in the program makes one.
class DebugPrintStream {
public:
    explicit DebugPrintStream(platform::OutputStream& out);
    DebugPrintStream(platform::OutputStream& out, bool autoFlush);

    void print(bool b);
    void print(char16_t c);
    void print(int32_t i);
    void print(int64_t l);
    void print(float f);
    void print(double d);
    void print(std::u16string_view chars);
    void print(const std::string& s);
    void print(const char* s) { print(std::string(s ? s : "null")); }
    void print(const platform::Object* o);

    void println();
    void println(bool b);
    void println(char16_t c);
    void println(int32_t i);
    void println(int64_t l);
    void println(float f);
    void println(double d);
    void println(std::u16string_view chars);
    void println(const std::string& s);
    void println(const char* s) { println(std::string(s ? s : "null")); }
    void println(const platform::Object* o);

    void flush();
    // Whether the stream failed at any write or flush so far.
    bool checkError() const { return mError; }

private:
    void write(std::string_view text);
    template <class T>
    void printLine(const T& value) {
        print(value);
        write("\n");
    }

    platform::OutputStream& mOut;
    bool mAutoFlush = false;
    bool mError = false;
};

}  // namespace vrk::ge::util
