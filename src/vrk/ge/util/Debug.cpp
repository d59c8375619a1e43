/*
 * Filters log lines by tag and level and sends them to standard output and, when set, to a window
 * and a size-limited file. One shared instance is made by create() and set up by init(); the
 * static out() forms drop their lines until it exists. Settings live in the session as "debug_"
 * parameters: update() rereads them on a change and analyzeSettings() brings window, file and
 * filter into line, and the window's own buttons take the same route. Locks are taken in the order
 * classLock(), mLock, mStringVectorLock, and no session call is made while mLock is held.
 */
#include "vrk/ge/util/Debug.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/Button.h"
#include "platform/Exceptions.h"
#include "platform/Frame.h"
#include "platform/Label.h"
#include "platform/Object.h"
#include "platform/Panel.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"
#include "platform/TextField.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"

namespace vrk::ge::util {

std::atomic<Debug*> Debug::mDebug{nullptr};
// Until settings are published, isLoggable() turns down every level below INT_MAX.
std::atomic<int> Debug::sThreshold{INT_MAX};
std::atomic<bool> Debug::sUseTags{false};

// Made on first use, so it exists even for a call during static initialization. It is recursive
// because a thread may log again while one of its own lines is being handled.
std::recursive_mutex& Debug::classLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The instance is looked for under the lock, so two threads starting together get the same one.
Debug& Debug::create() {
    std::lock_guard<std::recursive_mutex> guard(classLock());
    Debug* d = mDebug.load();
    if (!d) {
        // The log lives until the process ends: every thread may still log during shut-down.
        d = new Debug();
        mDebug.store(d);
    }
    return *d;
}

Debug* Debug::getInstance() { return mDebug.load(); }

// Returns to the defaults before the session is read, so nothing of an earlier session survives.
// Clearing mDisposed lets a log that was shut down open its window and file again.
void Debug::init(SessionMgr& session) {
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        mSessionMgr = &session;
        mDebugWindow = false;
        mDebugTag.clear();
        mDebugLevel = 0;
        mDebugToFile = false;
        mDebugOutFile = INITIAL_OUT_FILE;
        mDebugUseTags = false;
        mDebugDumpTags = false;
        mDebugX = 0, mDebugY = 0, mDebugW = 400, mDebugH = 300;
        mDebugAllTags.clear();
        closeLogFile();
        mLinesLost = 0;
        mDisposed = false;
        mTagDumpWritten = false;
        if (mDebugFrame) mDebugFrame->setVisible(false);
        // Makes the next analyzeSettings() run buildWindow() again, which refills the fields of
        // the kept frame.
        mWindowExists.store(false);
    }
    // Outside the block above, so that mLock is free while the session is asked.
    readSessionMgrValues();
    analyzeSettings();
}

void Debug::readSessionMgrValues() {
    SessionMgr* s = mSessionMgr;
    if (!s) return;
    bool window = s->getParameterBoolean("debug_window");
    std::set<std::string> tags;
    // Values in the list that are not strings are ignored.
    for (const auto& v : s->copyParameterList("debug_tag"))
        if (v.is(platform::Value::Kind::String)) tags.insert(v.asString());
    int level = s->getParameterInt("debug_level");
    bool toFile = s->getParameterBoolean("debug_to_file");
    std::string outFile = s->getParameterString("debug_out_file").value_or("");
    bool useTags = s->getParameterBoolean("debug_use_tags");
    bool dumpTags = s->getParameterBoolean("debug_dump_tags");
    int x = s->getParameterInt("debug_x"), y = s->getParameterInt("debug_y");
    int w = s->getParameterInt("debug_w"), h = s->getParameterInt("debug_h");

    // All values are taken over in one locked step, so doOut() does not see a mixture of old and
    // new settings.
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mDebugWindow = window;
    mDebugTag = std::move(tags);
    mDebugLevel = level;
    mDebugToFile = toFile;
    mDebugOutFile = outFile;
    mDebugUseTags = useTags;
    mDebugDumpTags = dumpTags;
    mDebugX = x, mDebugY = y, mDebugW = w, mDebugH = h;
}

// Compares the settings with the present state and changes only what differs, so it can run after
// every parameter change.
void Debug::analyzeSettings() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDebugWindow) {
        if (!mWindowExists.load() && !mDisposed) buildWindow();
        if (mWindowExists.load()) {
            mDebugFrame->setBounds(mDebugX, mDebugY, mDebugW, mDebugH);
            mDebugFrame->setVisible(true);
        }
    } else if (mWindowExists.load()) {
        mDebugFrame->setVisible(false);
    }
    if (mDebugToFile) {
        // A file that is already open stays open: a new "debug_out_file" takes effect when the
        // file is next opened, here or in doReset().
        if (!mDebugStream) openLogFile(mDebugOutFile);
    } else {
        closeLogFile();
    }
    if (mWindowExists.load()) mFileOpenButton->setLabel(mDebugToFile ? "Close" : "Open");
    if (mDebugDumpTags) {
        // Written once for each time the setting is switched on. With no tags gathered yet it
        // waits for a later settings change, since doOut() collects tags but does not write them.
        if (!mTagDumpWritten && !mDebugAllTags.empty()) writeTagDump();
    } else {
        mTagDumpWritten = false;
    }
    publishFilter();
}

void Debug::buildWindow() {
    {
        std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
        mStringVector.clear();
        mStringVector.reserve(STRING_CAPACITY);
        mCurrentLine = 0;
        mReviewMode = false;
    }
    using platform::Panel;
    if (!mDebugFrame) {
        // Made once: the display thread may still be handling the frame's input.
        auto frame = platform::Frame::create("Debug");
        auto row = [] { return std::make_unique<Panel>(Panel::Layout::FLOW, 3, 3); };
        Panel& content = frame->getContentPane();
        // The panels own the components; the plain pointers kept here stay valid because the frame
        // is not replaced.
        mDebugArea = &content.add(std::make_unique<platform::TextArea>(30, 100), Panel::Region::CENTER);
        mFilePanel = &content.add(row(), Panel::Region::NORTH);
        mFileLabel = &mFilePanel->add(std::make_unique<platform::Label>("File:"));
        mFilenameEntry = &mFilePanel->add(std::make_unique<platform::TextField>("", 20));
        mFileOpenButton = &mFilePanel->add(std::make_unique<platform::Button>("Open"));
        mClearButton = &mFilePanel->add(std::make_unique<platform::Button>("Clear"));
        mSouthPanel = &content.add(std::make_unique<Panel>(Panel::Layout::BORDER), Panel::Region::SOUTH);
        mCommentPanel = &mSouthPanel->add(row(), Panel::Region::NORTH);
        mCommentLabel = &mCommentPanel->add(std::make_unique<platform::Label>("Comment:"));
        mCommentEntry = &mCommentPanel->add(std::make_unique<platform::TextField>("", 35));
        mParamPanel = &mSouthPanel->add(row(), Panel::Region::SOUTH);
        mParamLabel = &mParamPanel->add(std::make_unique<platform::Label>("Param:"));
        mParamEntry = &mParamPanel->add(std::make_unique<platform::TextField>("", 10));
        mValueLabel = &mParamPanel->add(std::make_unique<platform::Label>("  Value:"));
        mValueEntry = &mParamPanel->add(std::make_unique<platform::TextField>("", 8));
        mSetValueButton = &mParamPanel->add(std::make_unique<platform::Button>("Set"));
        mGetValueButton = &mParamPanel->add(std::make_unique<platform::Button>("View"));
        for (platform::Button* b : {mFileOpenButton, mClearButton, mSetValueButton, mGetValueButton})
            b->setActionListener(this);
        for (platform::Component* c : {static_cast<platform::Component*>(mCommentPanel),
                                       static_cast<platform::Component*>(mCommentEntry),
                                       static_cast<platform::Component*>(mSouthPanel),
                                       static_cast<platform::Component*>(mDebugArea)})
            c->addKeyListener(this);
        // The frame and several of its parts share one listener, and keyReleased() does not ask
        // which of them sent the key.
        frame->addKeyListener(this);
        // Stored only when complete: if building throws, the next call starts again with a new
        // frame.
        mDebugFrame = std::move(frame);
    }
    mDebugArea->setText("");
    mFilenameEntry->setText(mDebugOutFile);
    mFileOpenButton->setLabel("Open");
    mCommentEntry->setText("comment");
    mParamEntry->setText("debug_h");
    mValueEntry->setText(std::to_string(mDebugH));
    // Set last, because updateDisplay() takes this flag, without mLock, as the sign that the text
    // area is there.
    mWindowExists.store(true);
}

// Copies the two filter settings to atomics for isLoggable(), which takes no lock.
void Debug::publishFilter() {
    sThreshold.store(mDebugLevel);
    sUseTags.store(mDebugUseTags);
}

void Debug::openLogFile(const std::string& name) {
    // Opening truncates: a log closed at shut-down would lose everything it holds.
    if (mDisposed) return;
    try {
        mDebugStream = std::make_unique<platform::FileOutputStream>(name);
        // The name really opened is kept apart from mDebugOutFile, which may change while this
        // file is in use; writeToFile() renames the open one.
        mOpenFileName = name;
        mFileBytes = 0;
    } catch (const std::exception& e) {
        // Problems of the log itself go to the error stream, since reporting them through out()
        // would come back here.
        std::cerr << "Debug: cannot create the log file: " << platform::describe(e) << "\n";
    }
}

void Debug::closeLogFile() {
    if (!mDebugStream) return;
    try {
        mDebugStream->close();
    } catch (const std::exception& e) {
        std::cerr << "Debug: closing the log file: " << platform::describe(e) << "\n";
    }
    // Dropped even when closing failed, so afterwards there is no stream in any case.
    mDebugStream.reset();
}

// The caller makes sure that a stream is open. Together with the earlier file, at most two logs
// are kept, each up to MAX_FILE_BYTES.
void Debug::writeToFile(const std::string& line) {
    // With a cap of 100 and 90 bytes written, a line of 10 still fits and one of 11 starts a new
    // file. mFileBytes never exceeds the cap, so the subtraction cannot wrap. An empty file is not
    // moved aside, whatever the length of the line.
    if (mFileBytes > 0 && line.size() > MAX_FILE_BYTES - mFileBytes) {
        // The file goes to its earlier name and starts afresh; when it cannot move (the
        // earlier name is a folder, say), the new start truncates it all the same.
        const std::string name = mOpenFileName;
        closeLogFile();
        std::error_code error;
        // An earlier log already under that name is replaced.
        std::filesystem::rename(name, name + PREVIOUS_FILE_SUFFIX, error);
        if (error) std::cerr << "Debug: cannot keep the earlier log as " << name << PREVIOUS_FILE_SUFFIX << ": " << error.message() << "\n";
        openLogFile(name);
        // Without a stream, doOut() skips the file until a settings change or a reset opens one.
        if (!mDebugStream) return;
    }
    // A single line longer than the cap keeps its start.
    const std::string cut = line.size() > MAX_FILE_BYTES ? line.substr(0, MAX_FILE_BYTES - 1) + "\n" : std::string();
    const std::string& text = cut.empty() ? line : cut;
    mDebugStream->write(reinterpret_cast<const uint8_t*>(text.data()), 0, static_cast<int>(text.size()));
    mDebugStream->flush();
    mFileBytes += text.size();
}

// A run of failures gives one message at its start and one at its end: after three failed lines,
// the next that succeeds reports 3 lost and sets the count back to 0.
void Debug::fileLine(const std::string& line) {
    try {
        writeToFile(line);
    } catch (const std::exception& e) {
        if (mLinesLost++ == 0) std::cerr << "Debug.doOut(): " << platform::describe(e) << "\n";
        return;
    }
    if (mLinesLost == 0) return;
    std::cerr << "Debug.doOut(): the log file takes lines again; it lost the " << mLinesLost << " lines before this one\n";
    mLinesLost = 0;
}

void Debug::writeTagDump() {
    try {
        platform::FileOutputStream dump(TAG_DUMP_FILENAME);
        for (const auto& tag : mDebugAllTags) {
            const std::string line = tag + "\n";
            dump.write(reinterpret_cast<const uint8_t*>(line.data()), 0, static_cast<int>(line.size()));
        }
        dump.close();
        // Set only after a successful close, so a failed dump is tried again at the next settings
        // change.
        mTagDumpWritten = true;
    } catch (const std::exception& e) {
        std::cerr << "Debug: cannot write " << TAG_DUMP_FILENAME << ": " << platform::describe(e) << "\n";
    }
}

// The short forms pass an empty tag; with tag filtering on, their lines appear only if "debug_tag"
// contains an empty string.
void Debug::out(const std::string& message) { out("", "", message, 0); }
void Debug::out(const std::string& message, int level) { out("", "", message, level); }
void Debug::out(const std::string& cname, const std::string& message) { out(cname, "", message, 0); }
void Debug::out(const std::string& cname, const std::string& message, int level) { out(cname, "", message, level); }

void Debug::out(const std::string& cname, const std::string& tag, const std::string& message, int level) {
    // Held for the whole call, so lines of different threads come out whole and one after the
    // other.
    std::lock_guard<std::recursive_mutex> guard(classLock());
    if (Debug* d = mDebug.load()) d->doOut(cname, tag, message, level);
}

// A cheap test before a message is built. With tags in use it has to say yes, as only doOut() sees
// the tag; otherwise a threshold of 2 turns down level 1. A value that is briefly out of date does
// little harm, because doOut() checks again under the lock.
bool Debug::isLoggable(int level) { return sUseTags.load(std::memory_order_relaxed) || level >= sThreshold.load(std::memory_order_relaxed); }

void Debug::doOut(const std::string& cname, const std::string& tag, const std::string& message, int level) {
    try {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        // Tags that are filtered out are remembered once each for the tag dump; a tag that passes
        // must still meet the level below.
        if (mDebugUseTags && !mDebugTag.count(tag)) {
            if (std::find(mDebugAllTags.begin(), mDebugAllTags.end(), tag) == mDebugAllTags.end())
                mDebugAllTags.push_back(tag);
            return;
        }
        if (level < mDebugLevel) return;
        // For example "[12]", a tab, then "VCOptions:text", where 12 is the current event number.
        std::string line = "[" + std::to_string(event::VRKEvent::getCreatorEventNumber()) + "]\t" + cname + ":" +
                           message + "\n";
        if (mDebugWindow) {
            std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
            mStringVector.push_back(line);
            if (!mReviewMode) updateDisplay();
            // The oldest line goes as soon as the capacity is reached, so the space reserved in
            // buildWindow() is enough and the vector does not grow.
            if (mStringVector.size() >= static_cast<size_t>(STRING_CAPACITY)) mStringVector.erase(mStringVector.begin());
        }
        // Written by length, so percent signs and null bytes in a message pass unchanged.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        if (mDebugToFile && mDebugStream) fileLine(line);
    } catch (const std::exception& e) {
        // A failure ends here, so logging does not throw these exceptions into the code that logs.
        std::cerr << "Debug.doOut(): " << platform::describe(e) << "\n";
    }
}

// Shows the lines that end at mCurrentLine: up to STRINGS_TO_SHOW before it and the line itself.
void Debug::updateDisplay() {
    if (!mWindowExists.load()) return;
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
        const int32_t size = static_cast<int32_t>(mStringVector.size());
        // Paging back over a cleared log has no line to stand on: the view stays empty.
        if (!mReviewMode) mCurrentLine = size - 1;
        else mCurrentLine = std::clamp(mCurrentLine, 0, std::max(0, size - 1));
        for (int32_t i = std::max(0, mCurrentLine - STRINGS_TO_SHOW); i <= mCurrentLine && i < size; ++i)
            text += mStringVector[static_cast<size_t>(i)];
        mDebugArea->setText(text);
    }
}

// Moves the view by delta lines, negative towards older ones, and stops it following the log.
// Going too far back is corrected by the clamp in updateDisplay(): index 2 moved by -5 becomes 0.
void Debug::page(int32_t delta) {
    {
        std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
        mReviewMode = true;
        mCurrentLine += delta;
        // Past the newest line the view follows the log again, from the next line on.
        if (delta > 0 && mCurrentLine >= static_cast<int32_t>(mStringVector.size())) {
            mReviewMode = false;
            return;
        }
    }
    updateDisplay();
}

void Debug::keyReleased(const platform::KeyEvent& e) {
    using platform::KeyEvent;
    switch (e.getKeyCode()) {
        case KeyEvent::VK_ENTER: {
            const std::string comment = mCommentEntry->getText();
            // The high level lets the comment pass ordinary thresholds, though tag filtering still
            // applies to its empty tag.
            if (!comment.empty()) out("COMMENT", "", comment, 999);
            mCommentEntry->setText("");
            break;
        }
        case KeyEvent::VK_UP: page(-1); break;
        case KeyEvent::VK_PAGE_UP: page(-STRINGS_TO_SHOW); break;
        case KeyEvent::VK_DOWN: page(1); break;
        case KeyEvent::VK_PAGE_DOWN: page(STRINGS_TO_SHOW); break;
        case KeyEvent::VK_END: {
            {
                std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
                // Unlike paging past the end, this redraws at once with the newest lines.
                mReviewMode = false;
            }
            updateDisplay();
            break;
        }
        case KeyEvent::VK_F1 + 9: {
            SessionMgr* session = nullptr;
            {
                std::lock_guard<std::recursive_mutex> guard(mLock);
                session = mSessionMgr;
            }
            // The window is closed through its setting, so that setting and window stay in
            // agreement.
            if (session) session->putParameter("debug_window", false);
            break;
        }
        default: break;
    }
}

void Debug::actionPerformed(const platform::ActionEvent& e) {
    SessionMgr* session = nullptr;
    bool toFile = false;
    {
        // Copied so that mLock is released before the session is changed, which leads back into
        // update().
        std::lock_guard<std::recursive_mutex> guard(mLock);
        session = mSessionMgr;
        toFile = mDebugToFile;
    }
    const platform::Component* source = e.getSource();
    // Clearing works without a session; the buttons below need one.
    if (source == mClearButton) {
        std::lock_guard<std::recursive_mutex> lines(mStringVectorLock);
        mStringVector.clear();
        mCurrentLine = 0;
        mDebugArea->setText("");
        mReviewMode = false;
        return;
    }
    if (!session) return;
    if (source == mFileOpenButton) {
        // The observer path opens or closes the file and relabels the button.
        if (!toFile) {
            // The name goes first, because switching the file on opens it under the name known at
            // that moment.
            session->putParameter("debug_out_file", platform::str::trim(mFilenameEntry->getText()));
            session->putParameter("debug_to_file", true);
        } else {
            session->putParameter("debug_to_file", false);
        }
    } else if (source == mSetValueButton) {
        const std::string name = mParamEntry->getText();
        // The name "kill" is a command, not a parameter; the value field is ignored for it.
        if (name == "kill") Mgr::shutdown(true);
        else session->putParameter(name, mValueEntry->getText());
    } else if (source == mGetValueButton) {
        const std::string name = mParamEntry->getText();
        mValueEntry->setText(session->hasParameter(name) ? session->getParameterObject(name).toString() : "<unknown>");
    }
}

namespace {

// The calling thread's stack below this function, one "\tat " line a frame: the function's
// name where the program exports it, else the module and the offset in it.
[[gnu::noinline]] std::string stackLines() {
    // Holds the innermost 64 frames; a deeper stack loses its outer end.
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::string text;
    // Frame 0 is this function, kept out of line so that skipping one entry skips just itself.
    for (int i = 1; i < count; ++i) {
        // Zeroed, so that a failed lookup gives "?" and the full address as offset.
        Dl_info info{};
        std::string name;
        if (::dladdr(frames[i], &info) && info.dli_sname) {
            int status = -1;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            // Names that do not demangle, such as those of C functions, are used as they are.
            name = status == 0 && demangled ? demangled : info.dli_sname;
            // The demangled text is allocated with malloc and already copied; freeing null does
            // nothing.
            std::free(demangled);
        } else {
            char offset[32];
            const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
            // A module loaded at 0x1000 with a frame at 0x1234 gives "+0x234".
            std::snprintf(offset, sizeof offset, "+0x%zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(frames[i]) - base));
            name = std::string(info.dli_fname ? info.dli_fname : "?") + offset;
        }
        text += "\tat " + name + "\n";
    }
    return text;
}

}  // namespace

// The stack is that of the caller, usually where the exception was caught, not where it was
// thrown.
std::string Debug::getStackTrace(const std::exception& e) { return platform::describe(e) + "\n" + stackLines(); }

std::string Debug::dumpStack() { return "Stack trace\n" + stackLines(); }

void Debug::reset() {
    if (Debug* d = mDebug.load()) d->doReset();
}

void Debug::dispose() {
    if (Debug* d = mDebug.load()) d->doDispose();
}

void Debug::hide() {
    if (Debug* d = mDebug.load()) d->doHide();
}

void Debug::show() {
    if (Debug* d = mDebug.load()) d->doShow();
}

void Debug::print(const std::string& s) { out("Console", "", s, 0); }
void Debug::print(const platform::Object* o) { out("Console", "", o ? o->toString() : "null", 0); }
void Debug::println() { out("Console", "", "\n", 0); }

// Hides the frame but leaves the setting, so lines are still gathered and doShow() brings back a
// current view.
void Debug::doHide() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mWindowExists.load()) mDebugFrame->setVisible(false);
}

void Debug::doShow() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mWindowExists.load()) mDebugFrame->setVisible(true);
}

// Ends window and file while standard output goes on. mDisposed stops later settings changes from
// rebuilding the window or truncating the closed file, until init() clears it.
void Debug::doDispose() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mWindowExists.load()) mDebugFrame->setVisible(false);
    mWindowExists.store(false);
    closeLogFile();
    mDisposed = true;
}

// Starts the file afresh, under the present "debug_out_file" name; the old content is lost if the
// name is the same.
void Debug::doReset() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    closeLogFile();
    if (mDebugToFile) openLogFile(mDebugOutFile);
}

void Debug::update(platform::Observable<std::string>& source, const std::string& key) {
    try {
        // The cast is needed because the observable part may lie at a different address from the
        // session object itself.
        if (!mSessionMgr || &source != static_cast<platform::Observable<std::string>*>(mSessionMgr)) return;
        if (!platform::str::startsWith(key, "debug_")) return;
        std::cout << "Got param change: " << key << "\n";
        readSessionMgrValues();
        analyzeSettings();
    } catch (const std::exception& e) {
        // Caught here so that a failing log setting does not disturb whoever changed the
        // parameter.
        std::cerr << "Debug.update(): " << platform::describe(e) << "\n";
    }
}

void Debug::animate(int64_t currentTime) { out("ClockMgr", "", "currentTime: [" + std::to_string(currentTime) + "]", 0); }

void Debug::shutdown() { dispose(); }

int Debug::getLevel() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mDebugLevel;
}

bool Debug::isFileOpen() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mDebugStream != nullptr;
}

std::shared_ptr<platform::Frame> Debug::getFrame() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Null until a window is first built; the shared pointer keeps the frame alive for the caller.
    return mDebugFrame;
}

}  // namespace vrk::ge::util
