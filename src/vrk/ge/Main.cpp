#include "vrk/ge/Main.h"

#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Time.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/gui/VRKMsgFrame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {

// Whether c lies in ancestor's tree.
bool isWithin(const gui::VComponent& c, const gui::VContainer& ancestor) {
    for (auto p = c.getParent(); p; p = p->getParent())
        if (p.get() == &ancestor) return true;
    return false;
}

}  // namespace

Main* Main::mMain = nullptr;
bool Main::mFullScreen = true;
std::string Main::mPath;

Main::Main() = default;

Main::~Main() {
    // Without the main window the window registry may be gone already (the process's end).
    if (mFrame) platform::Window::removeFocusListener(&mProgramFocus);
    if (mMain == this) mMain = nullptr;
}

void Main::main(const std::vector<std::string>& args) {
    // Lives until the process ends: the registry and every thread may reach it.
    static Main app;
    try {
        app.init(args);
        // The registry first: a start-up that fails there opens no window.
        app.start();
        app.createGUI();
        if (!app.loadResources() || !app.showFirstScreen()) app.quitWithoutMainScreen();
    } catch (...) {
        Mgr::destroy();
        platform::Window::removeFocusListener(&app.mProgramFocus);
        app.mFrame.reset();
        util::Debug::dispose();
        throw;
    }
    // The other threads carry the program from here; the process ends in Mgr::shutdown.
    for (;;) platform::sleepMillis(60 * 60 * 1000);
}

int Main::run(const std::vector<std::string>& args) {
    // A log line or a save past a file-size limit fails as on a full disk: the game goes on.
    platform::failWritesPastFileSizeLimit();
    try {
        main(args);
    } catch (const std::exception& e) {
        std::cerr << "tarvel: start-up failed: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

platform::Container* Main::getAWTContainer() { return mMain ? mMain->mFrame.get() : nullptr; }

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
    mSessionMgr->setGameValid(true);
}

void Main::createGUI() {
    prepareGUI();
    if (gui::DisplayBuffer* display = Mgr::getUIMgr()) display->start();
}

void Main::prepareGUI() {
    gui::DisplayBuffer* display = Mgr::getUIMgr();
    if (!display) return;
    display->setSplashImage(mSessionMgr->getParameterString("splash_file").value_or(""));
    display->setIntroVideo(mSessionMgr->getParameterString("intro_movie").value_or("logo.avi"));
    if (event::EventMgr* events = Mgr::getEventMgr()) {
        events->addOutputGameEventProcessor(display);
        events->addSystemEventProcessor(display);
    }
    mFrame = std::make_unique<gui::VRKFrame>(FRAME_TITLE);
    mFrame->setSize(mAppWidth, mAppHeight);
    // Without a display nothing can be shown: the program ends with a message instead of a
    // window that never opens. The native screen also needs the window's handles.
    std::string why;
    if (!platform::Video::canShow(why))
        why = "no display: " + why + "; the game needs a graphical display";
    else if (!mToolkitGraphics && !WindowsEnvironment::init(mFrame.get()))
        why = "no display: the main window's handles cannot be found";
    if (!why.empty()) {
        util::Debug::out(CNAME, why, 0);
        throw platform::IllegalStateException(why);
    }
    mFrame->addWindowListener(this);
    platform::Window::addFocusListener(&mProgramFocus);
    display->init(mFrame.get());
}

std::filesystem::path Main::resourceFile() const {
    std::string name = "tarvel.res";
    if (auto files = mSessionMgr->getParameterVector("resource_file");
        files && files->size() > 0 && files->get(0).is(platform::Value::Kind::String))
        name = files->get(0).asString();
    return std::filesystem::path(mPath.empty() ? "." : mPath) / name;
}

bool Main::loadResources() {
    if (gui::DisplayBuffer* display = Mgr::getUIMgr()) {
        // However long the screen takes (the intro movie plays first); a display thread
        // that ended without it leaves nothing to show the main screen on.
        std::string failure;
        while (!display->isInitialized() && (failure = display->getStartFailure()).empty())
            platform::sleepMillis(200);
        if (!failure.empty()) return cannotBuildMainScreen(failure);
    }
    const std::filesystem::path file = resourceFile();
    std::error_code ignored;
    gui::ResourceMgr* resources = Mgr::getResourceMgr();
    if (!std::filesystem::is_regular_file(file, ignored))
        return cannotBuildMainScreen("resource file " + file.string() + " not found");
    if (!resources || !resources->init() || !resources->loadResources())
        return cannotBuildMainScreen("resource file " + file.string() + " could not be loaded");
    return true;
}

bool Main::showFirstScreen() {
    gui::ResourceMgr* resources = Mgr::getResourceMgr();
    const auto root =
        resources ? std::dynamic_pointer_cast<gui::VContainer>(resources->getResource("CONTAINER 0")) : nullptr;
    const auto mainMenu = resources ? resources->getResource("MAIN") : nullptr;
    if (!root || !mainMenu || !isWithin(*mainMenu, *root))
        return cannotBuildMainScreen("resource file " + resourceFile().string() +
                                     " holds no main menu (\"MAIN\" within \"CONTAINER 0\")");
    gui::DisplayBuffer* display = Mgr::getUIMgr();
    if (!display) return true;
    display->setRootContainer(root);
    gui::VContainer::sendVisible(*mainMenu, this, true);
    return true;
}

bool Main::cannotBuildMainScreen(const std::string& why) {
    mStartFailure = why;
    const std::string line = why + ": the main screen cannot be built";
    std::cerr << CNAME << ": " << line << std::endl;
    VRK_DEBUG(CNAME, 0, line);
    return false;
}

void Main::quitWithoutMainScreen() {
    // The splash would stay for ever: the program says why and ends, as it does when it
    // cannot open its screen.
    gui::VRKMsgFrame message;
    message.init();
    message.notifyQuit("Sorry, unable to run: " + mStartFailure + ".", "OK");
}

void Main::stop() {
    if (gui::DisplayBuffer* display = Mgr::getUIMgr()) display->stop();
}

void Main::windowClosing(const platform::WindowEvent& e) {
    if (!mFrame || e.getWindow() != mFrame.get()) return;
    VRK_DEBUG(CNAME, 0, "windowClosing(): the main window closes; the program ends");
    Mgr::shutdown(true);
}

void Main::windowIconified(const platform::WindowEvent&) { mIsIconified.store(true); }

void Main::windowDeiconified(const platform::WindowEvent&) { mIsIconified.store(false); }

void Main::programActivated() {
    mIsActivated.store(true);
    if (!mIsIconified.load()) Mgr::resume();
}

void Main::programDeactivated() {
    mIsActivated.store(false);
    Mgr::suspend();
}

void Main::shutdown() {
    gui::VRKFrame* frame = mFrame.get();
    if (!frame || !platform::Video::isRunning()) return;
    // The window belongs to the display thread: closed there at once, or at its next pump.
    platform::Video::post([frame] { frame->close(); }, "Main.shutdown()");
}


void Main::reset() {
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter("single_player", true);
}

}  // namespace vrk::ge
