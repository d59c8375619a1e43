#include "vrk/ge/util/Debug.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>

#include "platform/Exceptions.h"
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
        if (!mDebugStream) openLogFile();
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

void Debug::openLogFile() {
    // Opening truncates: a log closed at shut-down would lose everything it holds.
    if (mDisposed) return;
    mDebugStream = std::fopen(mDebugOutFile.c_str(), "w");
    if (!mDebugStream)
        std::cerr << "Debug: cannot create the log file " << mDebugOutFile << ": " << std::strerror(errno) << "\n";
}

void Debug::closeLogFile() {
    if (mDebugStream) std::fclose(mDebugStream);
    mDebugStream = nullptr;
}

void Debug::writeTagDump() {
    std::FILE* f = std::fopen(TAG_DUMP_FILENAME, "w");
    if (!f) {
        std::cerr << "Debug: cannot create " << TAG_DUMP_FILENAME << ": " << std::strerror(errno) << "\n";
        return;
    }
    for (const auto& tag : mDebugAllTags) std::fprintf(f, "%s\n", tag.c_str());
    std::fclose(f);
    mTagDumpWritten = true;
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
        if (mDebugToFile && mDebugStream) {
            std::fwrite(line.data(), 1, line.size(), mDebugStream);
            std::fflush(mDebugStream);
        }
    } catch (const std::exception& e) {
        std::cerr << "Debug.doOut(): " << platform::describe(e) << "\n";
    }
}

std::string Debug::getStackTrace(const std::exception& e) { return platform::describe(e); }

std::string Debug::dumpStack() { return "Stack trace"; }

void Debug::reset() {
    if (Debug* d = mDebug.load()) d->doReset();
}

void Debug::dispose() {
    if (Debug* d = mDebug.load()) d->doDispose();
}

void Debug::hide() {}
void Debug::show() {}

void Debug::print(const std::string& s) { out("Console", "", s, 0); }
void Debug::println() { out("Console", "", "\n", 0); }

void Debug::doDispose() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    closeLogFile();
    mDisposed = true;
}

void Debug::doReset() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    closeLogFile();
    if (mDebugToFile) openLogFile();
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
