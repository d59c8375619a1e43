#include "vrk/ge/Main.h"

#include <thread>

#include "platform/Time.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

Main* Main::mMain = nullptr;
bool Main::mFullScreen = true;
std::string Main::mPath;

Main::Main() = default;

Main::~Main() {
    if (mMain == this) mMain = nullptr;
}

void Main::main(const std::vector<std::string>& args) {
    // Lives until the process ends: the registry and every thread may reach it.
    static Main app;
    try {
        app.init(args);
        app.start();
    } catch (...) {
        Mgr::destroy();
        util::Debug::dispose();
        throw;
    }
    // The other threads carry the program from here; the process ends in Mgr::shutdown.
    for (;;) platform::sleepMillis(60 * 60 * 1000);
}

void Main::init(const std::vector<std::string>& args) {
    mArgs = args;
    init();
}

void Main::init() {
    mMain = this;
    Mgr::create(this);
    initSessionMgr();
    initDebug();
}

void Main::initSessionMgr() {
    mSessionMgr = Mgr::getSessionMgr();
    mPath = mSessionMgr->readStartupConfiguration(mArgs);
    mToolkitGraphics = mSessionMgr->getParameterBoolean("toolkit_graphics");
    mFullScreen = mSessionMgr->getParameterBoolean("full_screen");
}

void Main::initDebug() {
    // A native full-screen display leaves no room for a debug window.
    if (!mToolkitGraphics && mFullScreen) mSessionMgr->putParameter("debug_window", false);
    mDebugMgr = &util::Debug::create();
    mDebugMgr->init(*mSessionMgr);
    mSessionMgr->addObserver(mDebugMgr);
}

void Main::start() {
    Mgr::init();
    mSessionMgr->reset();
}

void Main::shutdown() {}

void Main::reset() {
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter("single_player", true);
}

}  // namespace vrk::ge
