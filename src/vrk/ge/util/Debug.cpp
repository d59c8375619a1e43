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

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"

namespace vrk::ge::util {

std::atomic<Debug*> Debug::mDebug{nullptr};
std::atomic<int> Debug::sThreshold{INT_MAX};
std::atomic<bool> Debug::sUseTags{false};

std::recursive_mutex& Debug::classLock() {
    static std::recursive_mutex lock;
    return lock;
}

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
        mDisposed = false;
        mTagDumpWritten = false;
    }
    readSessionMgrValues();
    analyzeSettings();
}

void Debug::readSessionMgrValues() {
    SessionMgr* s = mSessionMgr;
    if (!s) return;
    bool window = s->getParameterBoolean("debug_window");
    std::set<std::string> tags;
    for (const auto& v : s->copyParameterList("debug_tag"))
        if (v.is(platform::Value::Kind::String)) tags.insert(v.asString());
    int level = s->getParameterInt("debug_level");
    bool toFile = s->getParameterBoolean("debug_to_file");
    std::string outFile = s->getParameterString("debug_out_file").value_or("");
    bool useTags = s->getParameterBoolean("debug_use_tags");
    bool dumpTags = s->getParameterBoolean("debug_dump_tags");
    int x = s->getParameterInt("debug_x"), y = s->getParameterInt("debug_y");
    int w = s->getParameterInt("debug_w"), h = s->getParameterInt("debug_h");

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

void Debug::analyzeSettings() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // The debug window has no counterpart on this platform; its setting is kept but shows
    // nothing.
    if (mDebugToFile) {
        if (!mDebugStream) openLogFile(mDebugOutFile);
    } else {
        closeLogFile();
    }
    if (mDebugDumpTags) {
        if (!mTagDumpWritten && !mDebugAllTags.empty()) writeTagDump();
    } else {
        mTagDumpWritten = false;
    }
    publishFilter();
}

void Debug::publishFilter() {
    sThreshold.store(mDebugLevel);
    sUseTags.store(mDebugUseTags);
}

void Debug::openLogFile(const std::string& name) {
    // Opening truncates: a log closed at shut-down would lose everything it holds.
    if (mDisposed) return;
    try {
        mDebugStream = std::make_unique<platform::FileOutputStream>(name);
        mOpenFileName = name;
        mFileBytes = 0;
    } catch (const std::exception& e) {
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
    mDebugStream.reset();
}

void Debug::writeToFile(const std::string& line) {
    if (mFileBytes > 0 && line.size() > MAX_FILE_BYTES - mFileBytes) {
        // The file goes to its earlier name and starts afresh; when it cannot move (the
        // earlier name is a folder, say), the new start truncates it all the same.
        const std::string name = mOpenFileName;
        closeLogFile();
        std::error_code error;
        std::filesystem::rename(name, name + PREVIOUS_FILE_SUFFIX, error);
        if (error) std::cerr << "Debug: cannot keep the earlier log as " << name << PREVIOUS_FILE_SUFFIX << ": " << error.message() << "\n";
        openLogFile(name);
        if (!mDebugStream) return;
    }
    // A single line longer than the cap keeps its start.
    const std::string cut = line.size() > MAX_FILE_BYTES ? line.substr(0, MAX_FILE_BYTES - 1) + "\n" : std::string();
    const std::string& text = cut.empty() ? line : cut;
    mDebugStream->write(reinterpret_cast<const uint8_t*>(text.data()), 0, static_cast<int>(text.size()));
    mDebugStream->flush();
    mFileBytes += text.size();
}

void Debug::writeTagDump() {
    try {
        platform::FileOutputStream dump(TAG_DUMP_FILENAME);
        for (const auto& tag : mDebugAllTags) {
            const std::string line = tag + "\n";
            dump.write(reinterpret_cast<const uint8_t*>(line.data()), 0, static_cast<int>(line.size()));
        }
        dump.close();
        mTagDumpWritten = true;
    } catch (const std::exception& e) {
        std::cerr << "Debug: cannot write " << TAG_DUMP_FILENAME << ": " << platform::describe(e) << "\n";
    }
}

void Debug::out(const std::string& message) { out("", "", message, 0); }
void Debug::out(const std::string& message, int level) { out("", "", message, level); }
void Debug::out(const std::string& cname, const std::string& message) { out(cname, "", message, 0); }
void Debug::out(const std::string& cname, const std::string& message, int level) { out(cname, "", message, level); }

void Debug::out(const std::string& cname, const std::string& tag, const std::string& message, int level) {
    std::lock_guard<std::recursive_mutex> guard(classLock());
    if (Debug* d = mDebug.load()) d->doOut(cname, tag, message, level);
}

bool Debug::isLoggable(int level) { return sUseTags.load(std::memory_order_relaxed) || level >= sThreshold.load(std::memory_order_relaxed); }

void Debug::doOut(const std::string& cname, const std::string& tag, const std::string& message, int level) {
    try {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        if (mDebugUseTags && !mDebugTag.count(tag)) {
            if (std::find(mDebugAllTags.begin(), mDebugAllTags.end(), tag) == mDebugAllTags.end())
                mDebugAllTags.push_back(tag);
            return;
        }
        if (level < mDebugLevel) return;
        std::string line = "[" + std::to_string(event::VRKEvent::getCreatorEventNumber()) + "]\t" + cname + ":" +
                           message + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        if (mDebugToFile && mDebugStream) writeToFile(line);
    } catch (const std::exception& e) {
        std::cerr << "Debug.doOut(): " << platform::describe(e) << "\n";
    }
}

namespace {

// The calling thread's stack below this function, one "\tat " line a frame: the function's
// name where the program exports it, else the module and the offset in it.
[[gnu::noinline]] std::string stackLines() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::string text;
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        std::string name;
        if (::dladdr(frames[i], &info) && info.dli_sname) {
            int status = -1;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled ? demangled : info.dli_sname;
            std::free(demangled);
        } else {
            char offset[32];
            const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
            std::snprintf(offset, sizeof offset, "+0x%zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(frames[i]) - base));
            name = std::string(info.dli_fname ? info.dli_fname : "?") + offset;
        }
        text += "\tat " + name + "\n";
    }
    return text;
}

}  // namespace

std::string Debug::getStackTrace(const std::exception& e) { return platform::describe(e) + "\n" + stackLines(); }

std::string Debug::dumpStack() { return "Stack trace\n" + stackLines(); }

void Debug::reset() {
    if (Debug* d = mDebug.load()) d->doReset();
}

void Debug::dispose() {
    if (Debug* d = mDebug.load()) d->doDispose();
}

void Debug::hide() {}
void Debug::show() {}

void Debug::print(const std::string& s) { out("Console", "", s, 0); }
void Debug::print(const platform::Object* o) { out("Console", "", o ? o->toString() : "null", 0); }
void Debug::println() { out("Console", "", "\n", 0); }

void Debug::doDispose() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    closeLogFile();
    mDisposed = true;
}

void Debug::doReset() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    closeLogFile();
    if (mDebugToFile) openLogFile(mDebugOutFile);
}

void Debug::update(platform::Observable<std::string>& source, const std::string& key) {
    try {
        if (!mSessionMgr || &source != static_cast<platform::Observable<std::string>*>(mSessionMgr)) return;
        if (!platform::str::startsWith(key, "debug_")) return;
        std::cout << "Got param change: " << key << "\n";
        readSessionMgrValues();
        analyzeSettings();
    } catch (const std::exception& e) {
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

}  // namespace vrk::ge::util
