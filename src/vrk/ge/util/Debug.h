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

#include "platform/ActionListener.h"
#include "platform/KeyListener.h"
#include "platform/Observable.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace platform {
class Button;
class FileOutputStream;
class Frame;
class Label;
class Object;
class Panel;
class TextArea;
class TextField;
}  // namespace platform

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::util {

// The program's single log. A line that passes the tag filter and the level threshold
// goes to the debug window (when it is on), to standard output and, when file logging is
// on, to the log file, each flushed as it is written:
//   "[" + creator event number + "]\t" + class name + ":" + message + "\n"
// Settings are session parameters ("debug_level", "debug_tag", "debug_use_tags",
// "debug_window", "debug_x", "debug_y", "debug_w", "debug_h", "debug_to_file",
// "debug_out_file", "debug_dump_tags"); the log observes the session manager and applies a
// change of any "debug_" key at once. Before the singleton exists every call is dropped.
//
// Log file: only a regular file (or a new one) is opened, without waiting, so a named pipe
// or a device under the name is refused (logged on standard error) instead of holding up
// the start. It is kept under MAX_FILE_BYTES: a line that would pass the cap first moves
// the file to its name + PREVIOUS_FILE_SUFFIX (replacing the earlier one) and starts it
// afresh, so the two together hold at most twice the cap. A file that stops taking lines
// (a full disk, a file-size limit) is told on standard error once, however many lines it
// then loses, and once more, with the count of lines lost, when it takes a line again.
//
// Debug window (a platform::Frame titled "Debug", shown while "debug_window" is on): the
// current line and the three before it, a file row (name, "Open"/"Close", "Clear"), a
// comment row (Enter logs the comment at level 999 under "COMMENT") and a parameter row
// ("Set" stores a session parameter, or shuts the program down for the name "kill";
// "View" shows one). Up, Page Up, Down and Page Down page through the last STRING_CAPACITY
// lines in review mode, End leaves it, F10 switches the window off. Hiding keeps the lines;
// showing again re-sizes and re-places it. The window draws on the display thread at its
// next pump and never makes a logging thread wait for it.
//
// Locks, always taken in this order: the class-wide lock (each out call), the singleton's
// lock (doOut, analyzeSettings), the line list's lock (mStringVector, mCurrentLine,
// mReviewMode), then the window's components' own. The window's handlers run on the
// display thread without the first two.
class Debug : public platform::Observer<std::string>,
              public platform::ActionListener,
              public platform::KeyListener,
              public ClockListener,
              public ShutdownListener {
public:
    static constexpr const char* CNAME = "Debug";
    static constexpr const char* TAG_DUMP_FILENAME = "debug_tag_dump.txt";
    static constexpr const char* INITIAL_OUT_FILE = "debug_out.txt";
    static constexpr int32_t STRING_CAPACITY = 50;
    static constexpr int32_t STRINGS_TO_SHOW = 3;
    static constexpr bool DEBUG_TO_CONSOLE = true;
    static constexpr bool ON = true;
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
    // Hide the window and close the log file for good: neither a changed setting nor reset
    // opens them again, so what the file holds stays; lines still go to standard output.
    // Only init (a new start) opens them again.
    static void dispose();
    static void hide();
    static void show();

    // Console mirror: logs the text (an object's text form, "null" for none) with class
    // name "Console".
    static void print(const std::string& s);
    static void print(const platform::Object* o);
    static void println();

    void doOut(const std::string& cname, const std::string& tag, const std::string& message, int level);
    // Shows the current line and the STRINGS_TO_SHOW before it (the newest outside review mode).
    void updateDisplay();
    void doHide();
    void doShow();
    void doDispose();
    void doReset();

    // Session-parameter observer.
    void update(platform::Observable<std::string>& source, const std::string& key) override;
    // The window's buttons and keys (display thread).
    void actionPerformed(const platform::ActionEvent& e) override;
    void keyTyped(const platform::KeyEvent& e) override {}
    void keyPressed(const platform::KeyEvent& e) override {}
    void keyReleased(const platform::KeyEvent& e) override;
    // Clock-listener operation (nothing registers the log with the clock).
    void animate(int64_t currentTime) override;
    void shutdown() override;

    // The current settings (for tests and the state dump).
    int getLevel() const;
    bool isFileOpen() const;
    // The debug window's frame once it was first needed, else null.
    std::shared_ptr<platform::Frame> getFrame() const;

private:
    Debug() = default;
    void buildWindow();
    void openLogFile(const std::string& name);
    void closeLogFile();
    void writeToFile(const std::string& line);
    // writeToFile, with its failures told once and the recovery after them.
    void fileLine(const std::string& line);
    void writeTagDump();
    void publishFilter();
    // Up, Page Up, Down, Page Down: review mode, the view moved by delta lines.
    void page(int32_t delta);

    static std::recursive_mutex& classLock();
    static std::atomic<Debug*> mDebug;
    static std::atomic<int> sThreshold;      // INT_MAX until the singleton exists
    static std::atomic<bool> sUseTags;

    mutable std::recursive_mutex mLock;
    SessionMgr* mSessionMgr = nullptr;
    std::unique_ptr<platform::FileOutputStream> mDebugStream;
    std::string mOpenFileName;  // the name the open file was created under
    size_t mFileBytes = 0;      // bytes in the open file
    int64_t mLinesLost = 0;     // lines that the file failed to take since it last took one
    bool mDisposed = false;  // closed at shut-down: neither the file nor the window opens again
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

    // The window's lines and view, guarded by mStringVectorLock.
    mutable std::recursive_mutex mStringVectorLock;
    std::vector<std::string> mStringVector;
    int32_t mCurrentLine = 0;
    bool mReviewMode = false;

    // The window: absent until first needed (and again after init or dispose). The frame and
    // its parts are made once and kept for the life of the log, so the display thread's
    // handlers never see them go; an absent window is built again by resetting them.
    std::atomic<bool> mWindowExists{false};
    std::shared_ptr<platform::Frame> mDebugFrame;
    platform::TextArea* mDebugArea = nullptr;
    platform::Panel* mFilePanel = nullptr;
    platform::Label* mFileLabel = nullptr;
    platform::TextField* mFilenameEntry = nullptr;
    platform::Button* mFileOpenButton = nullptr;
    platform::Button* mClearButton = nullptr;
    platform::Panel* mSouthPanel = nullptr;
    platform::Panel* mParamPanel = nullptr;
    platform::Label* mParamLabel = nullptr;
    platform::TextField* mParamEntry = nullptr;
    platform::Label* mValueLabel = nullptr;
    platform::TextField* mValueEntry = nullptr;
    platform::Button* mSetValueButton = nullptr;
    platform::Button* mGetValueButton = nullptr;
    platform::Panel* mCommentPanel = nullptr;
    platform::Label* mCommentLabel = nullptr;
    platform::TextField* mCommentEntry = nullptr;
};

}  // namespace vrk::ge::util

// Logs a line, building the message only when the line can be written.
#define VRK_DEBUG(cname, level, message)                                              \
    do {                                                                              \
        if (::vrk::ge::util::Debug::isLoggable(level))                                \
            ::vrk::ge::util::Debug::out((cname), (message), (level));                 \
    } while (0)
