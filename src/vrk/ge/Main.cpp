#include "vrk/ge/Main.h"

#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/Time.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKFrame.h"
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
        // The registry first: a start-up that fails there opens no window.
        app.start();
        app.createGUI();
        app.loadResources();
        app.showShell();
    } catch (...) {
        Mgr::destroy();
        app.mFrame.reset();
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

void Main::createGUI() {
    gui::DisplayBuffer* display = Mgr::getUIMgr();
    if (!display) return;
    display->setSplashImage(mSessionMgr->getParameterString("splash_file").value_or(""));
    display->setIntroVideo(mSessionMgr->getParameterString("intro_movie").value_or(""));
    if (event::EventMgr* events = Mgr::getEventMgr()) {
        events->addOutputGameEventProcessor(display);
        events->addSystemEventProcessor(display);
    }
    mFrame = std::make_unique<gui::VRKFrame>("zorvanegames");
    mFrame->setSize(gui::DisplayBuffer::SCREEN_WIDTH, gui::DisplayBuffer::SCREEN_HEIGHT);
    // The native screen opens the window on the display thread; WindowsEnvironment gives
    // it the program's handles first. A display buffer left without init ends the program
    // in start with the message.
    if (mToolkitGraphics || WindowsEnvironment::init(mFrame.get())) display->init(mFrame.get());
    display->start();
}

bool Main::loadResources() {
    gui::DisplayBuffer* display = Mgr::getUIMgr();
    while (display && !display->isInitialized()) platform::sleepMillis(200);
    std::string name = "tarvel.res";
    if (auto files = mSessionMgr->getParameterVector("resource_file");
        files && files->size() > 0 && files->get(0).is(platform::Value::Kind::String))
        name = files->get(0).asString();
    const std::filesystem::path file = std::filesystem::path(mPath.empty() ? "." : mPath) / name;
    std::error_code ignored;
    gui::ResourceMgr* resources = Mgr::getResourceMgr();
    std::string failure;
    if (!std::filesystem::is_regular_file(file, ignored))
        failure = "resource file " + file.string() + " not found: the shell starts without screens";
    else if (!resources || !resources->init() || !resources->loadResources())
        failure = "resource file " + file.string() + " could not be loaded: the shell starts without its screens";
    if (failure.empty()) return true;
    std::cerr << CNAME << ": " << failure << std::endl;
    VRK_DEBUG(CNAME, 0, failure);
    return false;
}

void Main::showShell() {
    gui::DisplayBuffer* display = Mgr::getUIMgr();
    if (!display) return;
    gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto root = resources ? std::dynamic_pointer_cast<gui::VContainer>(resources->getResource("CONTAINER 0")) : nullptr;
    if (!root) {
        root = std::make_shared<gui::VContainer>();
        root->init();
        root->setID("CONTAINER 0");
        root->setSize(gui::DisplayBuffer::SCREEN_WIDTH, gui::DisplayBuffer::SCREEN_HEIGHT);
    }
    display->setRootContainer(root);
    if (auto mainMenu = resources ? resources->getResource("MAIN") : nullptr) {
        auto on = event::UIEvent::create(display, event::UIEvent::VISIBLE_ON);
        mainMenu->processEventFromParent(*on);
        on->destroy();
    } else {
        display->fadeIn();
    }
}

void Main::shutdown() {}

void Main::reset() {
    if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter("single_player", true);
}

}  // namespace vrk::ge
