/*
 * Turns each value into text and passes it to write, which catches a stream's exception and
 * records it in mError. Texts and objects are handed to Debug after that, even when the stream has
 * failed. The println overloads that take a value run the matching print through printLine and
 * then write the line feed.
 */
#include "vrk/ge/util/DebugPrintStream.h"

#include "platform/Numeric.h"
#include "platform/Object.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::util {

DebugPrintStream::DebugPrintStream(platform::OutputStream& out) : mOut(out) {}

DebugPrintStream::DebugPrintStream(platform::OutputStream& out, bool autoFlush) : mOut(out), mAutoFlush(autoFlush) {}

void DebugPrintStream::write(std::string_view text) {
    try {
        mOut.write(reinterpret_cast<const uint8_t*>(text.data()), 0, static_cast<int>(text.size()));
        // A line feed anywhere in the text counts, not just one at its end. A write that throws
        // skips this flush, since both share the try block.
        if (mAutoFlush && text.find('\n') != std::string_view::npos) mOut.flush();
    } catch (const std::exception&) {
        // Nothing resets the flag, and later writes are still attempted after a failure.
        mError = true;
    }
}

void DebugPrintStream::flush() {
    try {
        mOut.flush();
    } catch (const std::exception&) {
        mError = true;
    }
}

void DebugPrintStream::print(bool b) { write(b ? "true" : "false"); }
void DebugPrintStream::print(char16_t c) { write(platform::str::fromUtf16(std::u16string_view(&c, 1))); }
void DebugPrintStream::print(int32_t i) { write(std::to_string(i)); }
void DebugPrintStream::print(int64_t l) { write(std::to_string(l)); }
void DebugPrintStream::print(float f) { write(platform::num::toString(f)); }
void DebugPrintStream::print(double d) { write(platform::num::toString(d)); }
void DebugPrintStream::print(std::u16string_view chars) { write(platform::str::fromUtf16(chars)); }

void DebugPrintStream::print(const std::string& s) {
    write(s);
    Debug::print(s);
}

void DebugPrintStream::print(const platform::Object* o) {
    write(o ? o->toString() : "null");
    Debug::print(o);
}

void DebugPrintStream::println() {
    write("\n");
    Debug::println();
}

void DebugPrintStream::println(bool b) { printLine(b); }
void DebugPrintStream::println(char16_t c) { printLine(c); }
void DebugPrintStream::println(int32_t i) { printLine(i); }
void DebugPrintStream::println(int64_t l) { printLine(l); }
void DebugPrintStream::println(float f) { printLine(f); }
void DebugPrintStream::println(double d) { printLine(d); }
void DebugPrintStream::println(std::u16string_view chars) { printLine(chars); }
// The line feed that printLine adds goes to write and not to println(), so the log gets one
// Debug::print call and no Debug::println.
void DebugPrintStream::println(const std::string& s) { printLine(s); }
void DebugPrintStream::println(const platform::Object* o) { printLine(o); }

}  // namespace vrk::ge::util
