#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Observable.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace platform {
class FileOutputStream;
class Object;
}  // namespace platform

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::util {

// The program's single log. A line that passes the tag filter and the level threshold
// goes to standard output and, when file logging is on, to the log file:
//   "[" + creator event number + "]\t" + class name + ":" + message + "\n"
// Settings are session parameters ("debug_level", "debug_tag", "debug_use_tags",
// "debug_to_file", "debug_out_file", "debug_dump_tags"); the log observes the session
// manager and applies a change of any "debug_" key at once. Before the singleton exists
// every call is dropped.
//
// Log file: only a regular file (or a new one) is opened, without waiting, so a named pipe
// or a device under the name is refused (logged on standard error) instead of holding up
// the start. It is kept under MAX_FILE_BYTES: a line that would pass the cap first moves
// the file to its name + PREVIOUS_FILE_SUFFIX (replacing the earlier one) and starts it
// afresh, so the two together hold at most twice the cap.
class Debug : public platform::Observer<std::string>, public ClockListener, public ShutdownListener {
public:
    static constexpr const char* CNAME = "Debug";
    static constexpr const char* TAG_DUMP_FILENAME = "debug_tag_dump.txt";
    static constexpr const char* INITIAL_OUT_FILE = "debug_out.txt";
    static constexpr size_t MAX_FILE_BYTES = size_t(4) * 1024 * 1024;
    static constexpr const char* PREVIOUS_FILE_SUFFIX = ".1";

    // Makes the singleton the first time; later calls return the same object.
    static Debug& create();
    // The singleton, or null before create.
    static Debug* getInstance();

    // Sets the initial values, reads the settings from the session manager and applies them
    // (which opens the log file under the default settings).
    void init(SessionMgr& session);
    void readSessionMgrValues();
    void analyzeSettings();

    // Logging. The short forms fill in the empty class name or tag and level 0.
    static void out(const std::string& message);
    static void out(const std::string& message, int level);
    static void out(const std::string& cname, const std::string& message);
    static void out(const std::string& cname, const std::string& message, int level);
    static void out(const std::string& cname, const std::string& tag, const std::string& message, int level);

    // Whether a line of this level (with the empty tag) can reach any output; lets callers
    // skip building the message. See VRK_DEBUG.
    static bool isLoggable(int level);

    static void noOp() {}
    // The failure's description followed by the call stack where it is asked for (the
    // handler of the failure and its callers), one "\tat " line a frame.
    static std::string getStackTrace(const std::exception& e);
    // "Stack trace" and the current call stack, one "\tat " line a frame. Frames are named
    // by their functions where the program exports their symbols, else by module and offset.
    static std::string dumpStack();

    // Close the log file and, when file logging is on, start it afresh (not after dispose).
    static void reset();
    // Close the log file for good: neither a changed setting nor reset opens it again, so
    // what it holds stays; lines still go to standard output. Only init (a new start)
    // opens it again.
    static void dispose();
    static void hide();
    static void show();

    // Console mirror: logs the text (an object's text form, "null" for none) with class
    // name "Console".
    static void print(const std::string& s);
    static void print(const platform::Object* o);
    static void println();

    void doOut(const std::string& cname, const std::string& tag, const std::string& message, int level);
    void doDispose();
    void doReset();

    // Session-parameter observer.
    void update(platform::Observable<std::string>& source, const std::string& key) override;
    // Clock-listener operation (nothing registers the log with the clock).
    void animate(int64_t currentTime) override;
    void shutdown() override;

    // The current settings (for tests and the state dump).
    int getLevel() const;
    bool isFileOpen() const;

private:
    Debug() = default;
    void openLogFile(const std::string& name);
    void closeLogFile();
    void writeToFile(const std::string& line);
    void writeTagDump();
    void publishFilter();

    static std::recursive_mutex& classLock();
    static std::atomic<Debug*> mDebug;
    static std::atomic<int> sThreshold;      // INT_MAX until the singleton exists
    static std::atomic<bool> sUseTags;

    mutable std::recursive_mutex mLock;
    SessionMgr* mSessionMgr = nullptr;
    std::unique_ptr<platform::FileOutputStream> mDebugStream;
    std::string mOpenFileName;  // the name the open file was created under
    size_t mFileBytes = 0;      // bytes in the open file
    bool mDisposed = false;  // closed at shut-down: the file is not opened again
    bool mTagDumpWritten = false;

    bool mDebugWindow = false;
    std::set<std::string> mDebugTag;
    int mDebugLevel = 0;
    bool mDebugToFile = false;
    std::string mDebugOutFile = INITIAL_OUT_FILE;
    bool mDebugUseTags = false;
    bool mDebugDumpTags = false;
    int mDebugX = 0, mDebugY = 0, mDebugW = 400, mDebugH = 300;
    // Tags that the tag filter dropped, in the order first met.
    std::vector<std::string> mDebugAllTags;
};

}  // namespace vrk::ge::util

// Logs a line, building the message only when the line can be written.
#define VRK_DEBUG(cname, level, message)                                              \
    do {                                                                              \
        if (::vrk::ge::util::Debug::isLoggable(level))                                \
            ::vrk::ge::util::Debug::out((cname), (message), (level));                 \
    } while (0)
