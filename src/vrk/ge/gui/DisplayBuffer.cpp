/*
 * Runs the screen on a thread of its own: it opens graphics and audio, paints a splash with a
 * progress bar until another thread sets a root container, then gives the frames to a
 * GraphicsThread. Window input is routed into the widget tree through a process-wide table of
 * selected objects and two lists of key listeners. Drawing and input dispatch share the recursive
 * mGraphicsMutex, while the root, the lists and the table have small locks of their own. Callers
 * use init(), start() and setRootContainer(), later stop() and join(). Settings come from
 * SessionMgr, whose notices arrive in update().
 */
#include "vrk/ge/gui/DisplayBuffer.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Exceptions.h"
#include "platform/PictureFiles.h"
#include "platform/Time.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/GraphicsThread.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/JAudio.h"
#include "vrk/ge/gui/JGraphics.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/NAudio.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/gui/ROduzozed.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKGraphics.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKMsgFrame.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// Slots 0 to SO_LAST_ONE exist from the start. Slots appended by addSelectedObject() follow, the
// first of them at SO_LAST_ONE + 1.
constexpr int32_t FIXED_SLOTS = SelectedObjects::SO_LAST_ONE + 1;

// The selected-object table. Made on first use and never destroyed, so that no widget in
// it outlives the statics its destructor may use.
struct SelectedObjectTable {
    std::mutex lock;
    // A fresh slot holds a plain VComponent, so a reader gets a widget there until someone stores
    // null. Code that reads a slot still has to test for null, since releasing the mouse stores
    // null in some of them.
    std::vector<std::shared_ptr<VComponent>> slots;

    SelectedObjectTable() { fillPlaceholders(); }

    // The caller holds the lock.
    void fillPlaceholders() {
        slots.clear();
        slots.reserve(DisplayBuffer::DEFAULT_VECTOR_CAPACITY);
        for (int32_t i = 0; i < FIXED_SLOTS; ++i) slots.push_back(std::make_shared<VComponent>());
    }
    // The caller holds the lock.
    void checkSlot(int32_t slot) const {
        // The limit is the present size and not FIXED_SLOTS, so appended slots pass the check as
        // well.
        if (slot < 0 || static_cast<size_t>(slot) >= slots.size())
            throw platform::IndexOutOfBoundsException("selected-object slot " + std::to_string(slot) + " of " +
                                                      std::to_string(slots.size()));
    }
};

SelectedObjectTable& table() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static SelectedObjectTable* const instance = new SelectedObjectTable();
    return *instance;
}

// Two listeners count as the same widget when they are one object or have equal IDs. A listener
// that is no widget gives false, and two different widgets without IDs are not the same.
bool isSameWidget(const platform::KeyListener* a, const VComponent& b) {
    const auto* widget = dynamic_cast<const VComponent*>(a);
    if (!widget) return false;
    if (widget == &b) return true;
    return widget->getID() && b.getID() && *widget->getID() == *b.getID();
}

}  // namespace

// mSelf has a deleter that does nothing: it lets the display be passed where a shared_ptr is
// expected, as a dialog's receiver or a key listener, without owning it. Copies of it must not be
// used after the display is gone.
DisplayBuffer::DisplayBuffer() : mSelf(this, [](DisplayBuffer*) {}) {
    mFrameRate[MOVIE].store(1);
}

DisplayBuffer::~DisplayBuffer() {
    // The thread has to end before anything is taken apart, because it uses the window, the root
    // and the lists that the rest of the destructor empties.
    stop();
    join();
    if (SessionMgr* session = Mgr::getSessionMgr()) session->deleteObserver(this);
    stopRootObserving();
    if (auto* window = parentWindow()) {
        window->removeMouseListener(this);
        window->removeMouseMotionListener(this);
        window->removeKeyListener(this);
    }
    // The lists are moved to locals so that no listener is destroyed while mKBListenersLock is
    // held: a destructor that calls removeKBListener() would lock the same non-recursive mutex
    // again.
    Listeners stack;
    Listeners keep;
    {
        std::lock_guard<std::mutex> guard(mKBListenersLock);
        stack.swap(mKBListeners);
        keep.swap(mKBListenersKeep);
    }
    // The tree goes here, while the display's lists are whole: its widgets leave them as
    // they go.
    std::shared_ptr<VContainer> root;
    {
        std::lock_guard<std::mutex> guard(mRootLock);
        root.swap(mRootContainer);
    }
    clearSelectedObjects();
}

VRKAudio* DisplayBuffer::getAudio() { return mAudio.get(); }

// Changes a slot and tells both widgets: the old one gets false, the new one true, and then the
// new one is stored. The calls run without the table lock, so a handler may use the table itself,
// but until they return getSelectedObject() still gives the old widget. A bad slot throws before
// anyone is told, and storing the same widget again does nothing.
void DisplayBuffer::replaceSelectedObject(std::shared_ptr<VComponent> o, int32_t slot) {
    SelectedObjectTable& t = table();
    std::shared_ptr<VComponent> old;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.checkSlot(slot);
        old = t.slots[static_cast<size_t>(slot)];
    }
    if (o == old) return;
    if (old) old->notifySelectedObject(false, slot);
    if (o) o->notifySelectedObject(true, slot);
    storeSelectedObject(std::move(o), slot);
}

// Changes a slot without telling either widget. mousePressed() and mouseReleased() use it to set
// the mouse target silently.
void DisplayBuffer::storeSelectedObject(std::shared_ptr<VComponent> o, int32_t slot) {
    SelectedObjectTable& t = table();
    // Locals are destroyed in reverse order, so declaring this before the guard makes the widget
    // go after the unlock. Its destructor may then use the table without a deadlock.
    std::shared_ptr<VComponent> old;  // released outside the lock
    std::lock_guard<std::mutex> guard(t.lock);
    t.checkSlot(slot);
    old = std::exchange(t.slots[static_cast<size_t>(slot)], std::move(o));
}

// Appends a slot and returns the first index that holds o, which is a lower one when o was in the
// table before.
int32_t DisplayBuffer::addSelectedObject(std::shared_ptr<VComponent> o) {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.slots.push_back(o);
    return static_cast<int32_t>(std::find(t.slots.begin(), t.slots.end(), o) - t.slots.begin());
}

std::shared_ptr<VComponent> DisplayBuffer::getSelectedObject(int32_t slot) {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.checkSlot(slot);
    return t.slots[static_cast<size_t>(slot)];
}

int32_t DisplayBuffer::getSelectedObjectCount() {
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int32_t>(t.slots.size());
}

std::shared_ptr<VComponent> DisplayBuffer::getKeyTarget() { return getSelectedObject(SelectedObjects::SO_KEY_TARGET); }

void DisplayBuffer::writeSelectedObjects(io::VRKDataOutputStream& out) {
    // Just the number of appended slots is saved, not the widgets: a table with two slots after
    // the fixed ones writes 2.
    SerialGuard::write(out, CNAME, true, 0, "writeSelectedObjects() Exception: ",
                       [&] { out.writeInt(getSelectedObjectCount() - (SelectedObjects::SO_LAST_ONE + 1)); });
}

bool DisplayBuffer::readSelectedObjects(io::VRKDataInputStream& in) {
    int32_t n = 0;
    SerialGuard::read(in, CNAME, true, 0, "readSelectedObjects() Exception: ", [&] {
        n = in.readInt();
        // The range is checked before a placeholder is made, so a damaged record cannot ask for a
        // negative or huge number of them.
        if (n < 0 || n > MAX_SELECTION_GROUPS)
            throw platform::IOException("selection group count " + std::to_string(n) + " outside 0.." +
                                        std::to_string(MAX_SELECTION_GROUPS));
    });
    if (in.hasFailed()) return false;
    // Placeholders are made before the lock is taken and appended to whatever the table holds. To
    // get the saved slot numbers back, the table must hold just the fixed slots at this point, as
    // it does after clearSelectedObjects().
    std::vector<std::shared_ptr<VComponent>> placeholders;
    for (int32_t i = 0; i < n; ++i) placeholders.push_back(std::make_shared<VComponent>());
    SelectedObjectTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.slots.insert(t.slots.end(), placeholders.begin(), placeholders.end());
    return true;
}

// Puts new placeholders in the fixed slots and drops the appended ones, so indexes handed out by
// addSelectedObject() no longer hold.
void DisplayBuffer::clearSelectedObjects() {
    SelectedObjectTable& t = table();
    std::vector<std::shared_ptr<VComponent>> old;  // released outside the lock
    std::lock_guard<std::mutex> guard(t.lock);
    old.swap(t.slots);
    t.fillPlaceholders();
}

// Adds at the end, which is the top of the stack. A widget already present, by address or by ID,
// keeps its old place and is not raised, and a second widget with the same ID is not added. That
// is why DialogMgr removes a replaced dialog's listener before the new dialog with that ID opens.
// Listeners that are not widgets are not checked for duplicates.
void DisplayBuffer::addListener(Listeners& list, std::shared_ptr<platform::KeyListener> l) {
    if (!l) return;
    if (const auto* widget = dynamic_cast<const VComponent*>(l.get())) {
        for (const auto& present : list)
            if (isSameWidget(present.get(), *widget)) return;
    }
    list.push_back(std::move(l));
}

// Matches by address alone, unlike addListener(). The removed pointer goes back to the caller,
// which can then release it after its lock.
std::shared_ptr<platform::KeyListener> DisplayBuffer::removeListener(Listeners& list, const platform::KeyListener* l) {
    auto it = std::find_if(list.begin(), list.end(), [l](const auto& present) { return present.get() == l; });
    if (it == list.end()) return nullptr;
    auto removed = std::move(*it);
    list.erase(it);
    return removed;
}

void DisplayBuffer::addKBListener(std::shared_ptr<platform::KeyListener> l) {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    addListener(mKBListeners, std::move(l));
}

void DisplayBuffer::removeKBListener(const platform::KeyListener* l) {
    std::shared_ptr<platform::KeyListener> removed;  // released outside the lock
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    removed = removeListener(mKBListeners, l);
}

void DisplayBuffer::addKBListenerKeep(std::shared_ptr<platform::KeyListener> l) {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    addListener(mKBListenersKeep, std::move(l));
}

void DisplayBuffer::removeKBListenerKeep(const platform::KeyListener* l) {
    std::shared_ptr<platform::KeyListener> removed;  // released outside the lock
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    removed = removeListener(mKBListenersKeep, l);
}

// Held weakly, so registering does not keep a listener alive. Expired entries are swept out here,
// which keeps the list from growing with dead ones.
void DisplayBuffer::addFrameListener(const std::shared_ptr<AnimListener>& l) {
    if (!l) return;
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    std::erase_if(mFrameListeners, [](const std::weak_ptr<AnimListener>& w) { return w.expired(); });
    // Neither pointer ordered before the other means both share one owner, so the listener is
    // already registered. The comparison needs no lock() on the weak pointer.
    for (const auto& w : mFrameListeners)
        if (!w.owner_before(l) && !l.owner_before(w)) return;
    mFrameListeners.push_back(l);
}

void DisplayBuffer::removeFrameListener(const AnimListener* l) {
    std::vector<std::shared_ptr<AnimListener>> dropped;  // released outside the lock
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    // Expired entries go along with the one asked for.
    std::erase_if(mFrameListeners, [&](const std::weak_ptr<AnimListener>& w) {
        auto alive = w.lock();
        if (alive && alive.get() != l) return false;
        if (alive) dropped.push_back(std::move(alive));
        return true;
    });
}

// Returns strong references to the listeners still alive. A caller can walk them while listeners
// register or leave, and none is destroyed during its own call.
std::vector<std::shared_ptr<AnimListener>> DisplayBuffer::getFrameListeners() const {
    std::vector<std::shared_ptr<AnimListener>> alive;
    std::lock_guard<std::mutex> guard(mFrameListenersLock);
    for (const auto& w : mFrameListeners)
        if (auto l = w.lock()) alive.push_back(std::move(l));
    return alive;
}

// A copy, so that key routing can call listeners that change the list.
std::vector<std::shared_ptr<platform::KeyListener>> DisplayBuffer::getKBListeners() const {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    return mKBListeners;
}

std::vector<std::shared_ptr<platform::KeyListener>> DisplayBuffer::getKBListenersKeep() const {
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    return mKBListenersKeep;
}

void DisplayBuffer::addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Before the device exists there is nothing to repaint, so widgets may call this at any time
    // during start-up.
    if (!mGraphics) return;
    try {
        mGraphics->addUpdateRegion(x, y, w, h);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "addUpdateRegion() Exception: " + platform::describe(e));
    }
}
DisplayBuffer* DisplayBuffer::getDisplayBuffer() { return Mgr::getUIMgr(); }

// The clamp keeps the bar within its outline, since drawProgress() scales its width by this
// number.
void DisplayBuffer::setPercentDone(int32_t percent) { mProgressPercent = std::clamp(percent, 0, 100); }

// ---- Start-up, segments and settings ----

namespace {

// Reads a setting through the configuration when there is one; the fallback otherwise.
int32_t settingInt(SessionMgr* session, const char* key, int32_t fallback) {
    // The fallback covers a missing session, not a missing key: with a session the answer is
    // whatever getParameterInt() gives.
    return session ? session->getParameterInt(key) : fallback;
}
bool settingBool(SessionMgr* session, const char* key, bool fallback) {
    return session ? session->getParameterBoolean(key) : fallback;
}

// Indexed by segment. MOVIE has no key, so loops over this table start at SPLASH and do not
// compare with the null entry.
constexpr const char* RATE_KEYS[DisplayBuffer::GAME_SEGMENTS] = {nullptr, "splash_frame_rate", "shell_frame_rate",
                                                                  "game_frame_rate"};
constexpr int32_t DEFAULT_RATES[DisplayBuffer::GAME_SEGMENTS] = {1, 5, 20, 20};

std::atomic<int32_t> screenShotCount{0};

}  // namespace

// Null when the parent is missing or is a container other than a window, so the result has to be
// tested before use.
platform::Window* DisplayBuffer::parentWindow() const { return dynamic_cast<platform::Window*>(mParent); }

// Takes over the parent and the settings but opens no device; that happens on the display's own
// thread in openScreen(). After a failure mInitOk is false, and start() reports it to the user.
bool DisplayBuffer::init(platform::Container* parent) {
    try {
        mGraphicsInitialized.store(false);
        mAudioInitialized.store(false);
        mParent = parent;
        mSuspended.store(false);
        SessionMgr* session = Mgr::getSessionMgr();
        mToolkitGraphics = settingBool(session, "toolkit_graphics", false);
        mAudioEnabled = settingBool(session, "sound_enabled", true);
        mShowUpdateRegions.store(settingBool(session, "show_update_regions", false));
        mPerformanceLevel.store(settingInt(session, "performance_level", 2));
        mFullScreen = settingBool(session, "full_screen", true);
        mFrameRate[MOVIE].store(1);
        for (int32_t s = SPLASH; s < GAME_SEGMENTS; ++s)
            mFrameRate[static_cast<size_t>(s)].store(settingInt(session, RATE_KEYS[s], DEFAULT_RATES[s]));
        if (session) {
            // Removed before it is added, so that a repeated init() does not leave the display
            // observing twice.
            session->deleteObserver(this);
            session->addObserver(this);
        }
        mLocalTime = 0;
        mKeysSuspended.store(false);
        mMouseSuspended.store(false);
        mInDraw.store(false);
        mIsWaitCursor.store(false);
        mInitOk = true;
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "init() Exception: " + platform::describe(e));
        std::cout << "Unknown exception in DisplayBuffer:initialize" << std::endl;
        mInitOk = false;
        return false;
    }
}

void DisplayBuffer::setIntroVideo(const std::string& name) {
    mVideoFilename = name;
    std::cout << "setting intro video to: " << name << std::endl;
}

void DisplayBuffer::start() {
    if (!mInitOk) {
        // Nothing can be shown without the settings and the window the display needs.
        VRKMsgFrame frame;
        frame.init();
        frame.notifyQuit(UNABLE_TO_RUN, "OK");
    }
    // A thread that has finished but was not joined still counts as joinable, so another start
    // needs join() first.
    if (mThread.joinable()) return;
    mStopRequested.store(false);
    mThread = std::thread([this] { run(); });
}

void DisplayBuffer::stop() {
    // Pairs with the same lock in runShell(). Either the graphics thread object exists and is shut
    // down here, or runShell() sees the request and does not make one; without the lock a stop
    // between its check and the creation would be lost.
    std::lock_guard<std::mutex> guard(mLoopLock);
    mStopRequested.store(true);
    if (mGraphicsThread) mGraphicsThread->shutdown();
}

void DisplayBuffer::join() {
    // A thread cannot join itself, so a call from the display thread returns at once.
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

void DisplayBuffer::initEvents() {
    if (auto* window = parentWindow()) {
        window->addMouseListener(this);
        window->addMouseMotionListener(this);
        window->addKeyListener(this);
        window->addWindowListener(this);
    }
    std::lock_guard<std::mutex> guard(mKBListenersLock);
    // The display sits at the bottom of the stack, below listeners added earlier, and a repeated
    // call does not insert it twice. routeKey() skips a stack of one, so the display is not sent
    // its own keys. The pointer shares mSelf's control block and so owns nothing either.
    if (mKBListeners.empty() || mKBListeners.front().get() != this)
        mKBListeners.insert(mKBListeners.begin(), std::shared_ptr<platform::KeyListener>(mSelf, this));
}

// Events are connected first so that a click or key can stop the movie initGraphics() may play.
// The segment is set last because that movie leaves it at MOVIE. The wait cursor also blocks mouse
// input until enterShell().
void DisplayBuffer::openScreen() {
    initEvents();
    initGraphics();
    initAudio();
    setWaitCursor(true);
    setGameSegment(SPLASH);
}

// Body of the display thread. An exception from the steps is logged and its text kept, so closing
// the window and releasing video still follow.
void DisplayBuffer::run() {
    std::string failure;
    try {
        openScreen();
        // Without its screen device nobody would see the splash: the thread ends instead.
        if (isInitialized()) {
            runSplash();
            if (!mStopRequested.load()) runShell();
        }
    } catch (const std::exception& e) {
        failure = platform::describe(e);
        VRK_DEBUG(CNAME, 0, "run() Exception: " + failure);
    }
    // SDL video belongs to this thread: the window it opened closes here.
    if (auto* window = parentWindow()) window->close();
    platform::Video::releaseThread();
    // Told only now that SDL video is let go, so that the start-up, which waits for the
    // screen, shows its message where it runs.
    if (!isInitialized()) {
        std::lock_guard<std::mutex> guard(mStartFailureLock);
        mStartFailure = "the display did not start: " + (failure.empty() ? "the screen device did not open" : failure);
    }
}

// Empty as long as no failure has been recorded. The text is written on the display thread and
// read from others, hence the lock.
std::string DisplayBuffer::getStartFailure() const {
    std::lock_guard<std::mutex> guard(mStartFailureLock);
    return mStartFailure;
}

void DisplayBuffer::enterShell() {
    fadeOut();
    try {
        if (mSplashImage) mSplashImage->unload();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "run() Exception9: " + platform::describe(e));
    }
    // Clearing the wait cursor lets mouse input through again. SHELL has to be set before
    // runShell() reads the frame period, or the graphics thread would be given the splash's
    // period.
    setWaitCursor(false);
    setGameSegment(SHELL);
    doFadeIn();
    refreshScreen();
}

void DisplayBuffer::runShell() {
    enterShell();
    {
        std::lock_guard<std::mutex> guard(mLoopLock);
        if (mStopRequested.load()) return;
        mGraphicsThread = std::make_unique<GraphicsThread>();
        mGraphicsThread->init(this, getMillisecondsPerFrame());
    }
    // run() closes the window as soon as this returns, so the frame loop has to last as long as
    // this call.
    mGraphicsThread->start();
}

void DisplayBuffer::runSplash() {
    // Toolkit mode draws the same splash through its own device.
    drawSplashImage();
    // Ends when setRootContainer() publishes a root or a stop is asked for. At the default splash
    // rate of 5 a round waits 200 ms, and mLocalTime advances by that nominal period, not by
    // measured time.
    while (!getRootContainer() && !mStopRequested.load()) {
        try {
            drawProgress();
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "run() Exception5: " + platform::describe(e));
        }
        const int32_t period = getMillisecondsPerFrame();
        waitFrame(period);
        mLocalTime += period;
    }
}

void DisplayBuffer::initGraphics() {
    mGraphicsInitialized.store(false);
    if (mGraphics) return;
    bool ok = false;
    if (mToolkitGraphics) {
        auto device = std::make_shared<JGraphics>();
        if (auto* window = parentWindow()) window->show(false);
        device->init(mParent);
        // initBuffers() is tried when init() alone did not finish the device.
        ok = device->isInitialized() || device->initBuffers();
        mGraphics = device;
        mSplashImage = std::make_unique<JImage>();
    } else {
        auto device = std::make_shared<ROduzozed>();
        if (!device->init(mParent, SCREEN_WIDTH, SCREEN_HEIGHT, 16, mFullScreen,
                          VRKGraphics::DEFAULT_UPDATE_QUEUE_LENGTH)) {
            if (auto* window = parentWindow()) window->close();
            VRKMsgFrame frame;
            frame.init();
            frame.notifyQuit(UNABLE_TO_RUN, "OK");
        }
        mGraphics = device;
        ok = true;
        // mGraphics is already set and the segment becomes MOVIE before playback, because
        // mousePressed() and keyPressed() use both to stop the movie.
        if (const std::string movie = introMovieFile(); !movie.empty()) {
            device->enableMovie(true);
            setGameSegment(MOVIE);
            device->showMovie(movie, 0, 0);
        }
        mSplashImage = std::make_unique<NImage>();
    }
    if (!mSplashImageName.empty()) {
        // A missing picture is logged and start-up goes on: drawSplashImage() then shows the bar
        // on black.
        if (!mSplashImage->init(mSplashImageName)) VRK_DEBUG(CNAME, 0, "no splash image " + mSplashImageName);
    }
    mGraphicsInitialized.store(ok);
}

// An empty result means no movie, and start-up goes straight to the splash. The error_code form of
// is_regular_file() returns false for an unreadable path where the other form would throw.
std::string DisplayBuffer::introMovieFile() const {
    std::string path;
    try {
        path = programFile(mVideoFilename);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "no intro movie: " + platform::describe(e));
        return {};
    }
    std::error_code ignored;
    if (mVideoFilename.empty() || !std::filesystem::is_regular_file(path, ignored)) {
        VRK_DEBUG(CNAME, 0, "no intro movie " + path);
        return {};
    }
    return path;
}

void DisplayBuffer::initAudio() {
    if (!mAudio) {
        if (mToolkitGraphics)
            mAudio = std::make_unique<JAudio>();
        else
            mAudio = std::make_unique<NAudio>();
        // The audio object stays even when its init() fails, so mAudio being set does not mean
        // that sound works; mAudioInitialized tells that.
        mAudioInitialized.store(mAudio->init(mParent));
    }
    std::cout << "initAudio OUT " << platform::currentTimeMillis() << std::endl;
}

// Has to run before drawProgress(), which uses the bar rectangle left here in mProgX, mProgY,
// mProgW and mProgH.
void DisplayBuffer::drawSplashImage() {
    if (!mGraphics) return;
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    VRKGraphics& g = *mGraphics;
    g.addUpdateRegion(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!g.commitUpdateRegions()) return;
    while (g.nextUpdateRegion()) {
        g.clipToUpdateRegion();
        g.setColor(platform::Color(0, 0, 0));
        g.fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        if (mSplashImage && mSplashImage->refresh())
            g.drawImage(mSplashImage.get(), (SCREEN_WIDTH - mSplashImage->getWidth()) / 2,
                        (SCREEN_HEIGHT - mSplashImage->getHeight()) / 2);
        // The outline is 793 by 7 at (2, 590). Shrinking by one pixel a side gives the black
        // inside, 791 by 5 at (3, 591), and once more the bar's own area, 789 by 3 at (4, 592).
        // The values are set afresh for each region, so several regions do not shrink them
        // further.
        mProgX = 2, mProgY = 590, mProgW = 793, mProgH = 7;
        g.setColor(mProgressOutlineColor);
        g.fillRect(mProgX, mProgY, mProgW, mProgH);
        mProgX += 1, mProgY += 1, mProgW -= 2, mProgH -= 2;
        g.setColor(platform::Color(0, 0, 0));
        g.fillRect(mProgX, mProgY, mProgW, mProgH);
        mProgX += 1, mProgY += 1, mProgW -= 2, mProgH -= 2;
        g.updateScreen();
    }
}

void DisplayBuffer::drawProgress() {
    if (!mGraphics) return;
    // With the inner width of 789, 50 percent gives 394 pixels and 1 percent gives 7. At 0 nothing
    // is drawn. A lower percentage later does not shorten the bar, as the part already painted is
    // not cleared.
    const int32_t w = mProgressPercent.load() * mProgW / 100;
    if (w <= 0) return;
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    VRKGraphics& g = *mGraphics;
    g.addUpdateRegion(mProgX, mProgY, w, mProgH);
    if (!g.commitUpdateRegions()) return;
    while (g.nextUpdateRegion()) {
        g.clipToUpdateRegion();
        g.setColor(mProgressBarColor);
        g.fillRect(mProgX, mProgY, w, mProgH);
        g.updateScreen();
    }
}

void DisplayBuffer::setGameSegment(int32_t segment) {
    VRK_DEBUG(CNAME, 0, "setGameSegment() IN");
    if (segment < 0 || segment >= GAME_SEGMENTS) {
        // The exception is built for its text and not thrown: a bad segment leaves the current one
        // and its period in place.
        VRK_DEBUG(CNAME, 0, "setGameSegment() Exception: " +
                                platform::describe(platform::IndexOutOfBoundsException(
                                    "game segment " + std::to_string(segment))));
        return;
    }
    // The stored setting may be out of range, so it is clamped here, before the division. A rate
    // of 20 gives 50 ms a frame, and 30 gives 33 because the division drops the rest.
    const int32_t rate = std::clamp(mFrameRate[static_cast<size_t>(segment)].load(), MIN_FRAME_RATE, MAX_FRAME_RATE);
    mMillisecondsPerFrame.store(1000 / rate);
    mGameSegment.store(segment);
}

// Gives the rate as configured, before the clamp in setGameSegment(). An unknown segment gives 0.
int32_t DisplayBuffer::getFrameRate(int32_t segment) const {
    if (segment < 0 || segment >= GAME_SEGMENTS) return 0;
    return mFrameRate[static_cast<size_t>(segment)].load();
}

void DisplayBuffer::setRootContainer(std::shared_ptr<VContainer> root) {
    if (!root) {
        VRK_DEBUG(CNAME, 0, "setRootContainer() refused: no root container");
        return;
    }
    // Both calls come before the root is published: runSplash() polls for it on the display thread
    // and goes on to draw as soon as it sees one.
    root->calculateCoordinates(true);
    root->setDisplayBuffer(this);
    auto* observer = dynamic_cast<platform::Observer<std::string>*>(root.get());
    // Keeps the replaced root alive to the end of the method, so that stopRootObserving() still
    // works with a valid observer pointer.
    std::shared_ptr<VContainer> old;
    {
        std::lock_guard<std::mutex> guard(mRootLock);
        old = std::exchange(mRootContainer, std::move(root));
    }
    // The root hears the session's notices ("GAME_END"); a root it replaces no longer does.
    stopRootObserving();
    if (SessionMgr* session = Mgr::getSessionMgr(); session && observer) {
        session->addObserver(observer);
        mRootObserver = observer;
        mRootSession = session;
    }
    refreshScreen();
}

void DisplayBuffer::stopRootObserving() {
    // The saved session pointer is used when it is still the current session. If the session has
    // been replaced, the old one may be gone, so the pointer is compared and then dropped.
    if (mRootObserver && mRootSession && Mgr::getSessionMgr() == mRootSession)
        mRootSession->deleteObserver(mRootObserver);
    mRootObserver = nullptr;
    mRootSession = nullptr;
}

// The shared pointer handed out keeps the tree alive for a caller that is drawing or searching
// while another thread sets a new root.
std::shared_ptr<VContainer> DisplayBuffer::getRootContainer() const {
    std::lock_guard<std::mutex> guard(mRootLock);
    return mRootContainer;
}

void DisplayBuffer::update(platform::Observable<std::string>& source, const std::string& key) {
    try {
        auto* session = dynamic_cast<SessionMgr*>(&source);
        if (key == "GAME_START") {
            setGameSegment(GAME);
        } else if (key == "GAME_END") {
            setGameSegment(SHELL);
        } else if (key == "performance_level") {
            if (session) mPerformanceLevel.store(session->getParameterInt(key));
        } else if (key == "show_update_regions") {
            if (session) mShowUpdateRegions.store(session->getParameterBoolean(key));
            refreshScreen();
        } else {
            for (int32_t s = SPLASH; s < GAME_SEGMENTS; ++s) {
                if (key != RATE_KEYS[s] || !session) continue;
                mFrameRate[static_cast<size_t>(s)].store(session->getParameterInt(key));
                // Entering the current segment again puts a new rate into effect at once:
                // "shell_frame_rate" set to 10 while in SHELL gives 100 ms. Rates of other
                // segments wait until those are entered.
                if (mGameSegment.load() == s) setGameSegment(s);
            }
        }
    } catch (const std::exception&) {
        // A notice the display cannot use changes nothing.
    }
}

void DisplayBuffer::setWaitCursor(bool wait) {
    // Set before the window is looked up, because the mouse handlers test this flag: input stops
    // even without a window or a pointer picture.
    mIsWaitCursor.store(wait);
    platform::Window* window = parentWindow();
    if (!window) return;
    // The wait pointer's own picture (its load logs a failure: the platform's pointer stays);
    // none gives the platform's pointer back.
    platform::Picture pointer;
    if (wait) {
        try {
            platform::loadPictureFile(programFile(WAIT_POINTER_FILE), platform::PictureFormat::R16, pointer);
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "setWaitCursor() Exception: " + platform::describe(e));
        }
        if (pointer.isEmpty()) return;
    }
    // The posted call may run after the window is gone, so it carries the window's number and
    // looks it up again instead of holding a pointer.
    const int32_t instance = window->getInstance();
    platform::Video::post(
        [instance, pointer = std::move(pointer)] {
            if (platform::Window* w = platform::Window::findByInstance(instance); w && w->isShowing())
                w->setCursor(pointer, WAIT_POINTER_HOT_X, WAIT_POINTER_HOT_Y);
        },
        "setWaitCursor");
}

void DisplayBuffer::suspend() {
    // Set before the device is suspended, so that no new draw() starts on it.
    mSuspended.store(true);
    if (mFullScreen && mGraphics) mGraphics->suspend();
}

void DisplayBuffer::resume() {
    resumeKeys();
    std::cout << "done with keys" << std::endl;
    if (mFullScreen && mGraphics) {
        mGraphics->resume();
        std::cout << "done with mGraphics" << std::endl;
    }
    // Cleared after the device is back, so that draw() does not use a suspended one. The refresh
    // then queues the whole screen.
    mSuspended.store(false);
    refreshScreen();
}

void DisplayBuffer::reset() {
    if (mAudio) mAudio->stopCD();
    if (SoundMgr* sounds = Mgr::getSoundMgr()) sounds->reset();
    if (ImageMgr* images = Mgr::getImageMgr()) images->reset();
    resume();
    resumeKeys();
}

// The sound manager is shut down before the audio device under it is destroyed. stop() asks the
// loop to end but does not wait, so an owner that needs the thread gone calls join() afterwards.
void DisplayBuffer::shutdown() {
    std::cout << "DisplayBuffer.shutdown() IN" << std::endl;
    fadeOut();
    std::cout << "DisplayBuffer.shutdown() 0" << std::endl;
    if (mAudio) mAudio->stopCD();
    std::cout << "DisplayBuffer.shutdown() 1" << std::endl;
    if (SoundMgr* sounds = Mgr::getSoundMgr()) sounds->shutdown();
    std::cout << "DisplayBuffer.shutdown() 2" << std::endl;
    if (mAudio) mAudio->destroy();
    std::cout << "DisplayBuffer.shutdown() 3" << std::endl;
    std::cout << "DisplayBuffer.shutdown() 4" << std::endl;
    stop();
    std::cout << "DisplayBuffer.shutdown() 5" << std::endl;
    std::cout << "DisplayBuffer.shutdown() OUT" << std::endl;
}

// ---- Frame listeners and redraw ----

void DisplayBuffer::notifyFrameListeners(int64_t time) {
    // Works on a copy, last registered first. Exceptions are caught per listener, so one that
    // fails does not cost the others their frame.
    const auto listeners = getFrameListeners();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)->animUpdate(this, nullptr, 0, 0, time);
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "notifyFrameListeners() Exception: " + platform::describe(e));
        }
    }
}

// Draws one frame and runs pending fades. The graphics mutex is recursive, so it would not stop a
// widget from calling draw() again on the same thread; mInDraw does. The first test saves waiting
// for the lock, and the exchange under the lock decides.
void DisplayBuffer::draw() {
    if (mSuspended.load() || mInDraw.load()) return;
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    if (mInDraw.exchange(true)) return;
    try {
        if (mDoFadeOut.exchange(false)) doFadeOut();
        // While the screen is dark nothing is drawn, and the queued regions stay until doFadeIn()
        // clears the flag.
        if (!mFadedOut.load()) drawRegions();
        // A fade-out requested during the drawing runs now. It goes before a fade-in, whose flag
        // then stays set for a later frame.
        if (mDoFadeOut.exchange(false))
            doFadeOut();
        else if (mDoFadeIn.exchange(false))
            doFadeIn();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "draw() Exception: " + platform::describe(e));
        // What the failure left undrawn is drawn by the next frame.
        if (mGraphics) mGraphics->requeueUndrawnRegions();
    }
    mInDraw.store(false);
}

void DisplayBuffer::drawRegions() {
    // Without changed regions the frame costs no drawing.
    if (!mGraphics || !mGraphics->commitUpdateRegions()) return;
    VRKGraphics& g = *mGraphics;
    const auto root = getRootContainer();
    std::shared_ptr<VComponent> overlay;
    auto dragged = getSelectedObject(SelectedObjects::SO_DRAGGED_OBJECT);
    // A widget dragged with DRAG_ON_TOP is painted after the tree in each region, so that no
    // sibling or later container covers it.
    if (dragged && dragged->getAttribute(VComponent::DRAG_ON_TOP)) {
        overlay = dragged;
        overlay->setAttribute(VComponent::VISIBLE, false);
    }
    try {
        while (g.nextUpdateRegion()) {
            g.clipToUpdateRegion();
            if (root) root->draw(g, 0, 0, 0, -1);
            if (overlay) {
                overlay->setAttribute(VComponent::VISIBLE, true);
                overlay->draw(g, 0, 0, 0, -1);
            }
            if (mShowUpdateRegions.load()) {
                // The colour alternates from region to region, so that repeated redraws of one
                // area can be told apart.
                g.highlightClipArea(mUpdateColorFlip);
                mUpdateColorFlip = !mUpdateColorFlip;
            }
            g.updateScreen();
        }
    } catch (...) {
        // The dragged widget is visible again for the frames that follow.
        if (overlay) overlay->setAttribute(VComponent::VISIBLE, true);
        // Passed on to draw(), which puts the undrawn regions back in the queue.
        throw;
    }
}

// Queues the whole screen and paints nothing itself; the next draw() does. Does nothing before
// graphics are initialised.
void DisplayBuffer::refreshScreen() {
    if (!mGraphicsInitialized.load() || !mGraphics) return;
    try {
        mGraphics->updateAll();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "refreshScreen() Exception: " + platform::describe(e));
    }
}

void DisplayBuffer::doFadeOut() {
    if (mGraphics) mGraphics->fadeOut();
    mFadedOut.store(true);
}

void DisplayBuffer::doFadeIn() {
    // enterShell() calls this without the lock, draw() while holding it; the mutex is recursive,
    // so both work.
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    const bool wasFadedOut = mFadedOut.exchange(false);
    if (!mGraphics) return;
    mGraphics->updateAll();
    // The screen fades into what the tree shows now: everything is drawn first, unseen while
    // the screen is dark. Otherwise the fade would bring back the picture it faded out of
    // (the splash) and the next frame would replace it without a fade.
    if (wasFadedOut) drawRegions();
    mGraphics->fadeIn();
}

// Waits out a frame. On the display thread the wait goes through Video::waitEvents(), which may
// return early, so the rest is worked out again: 200 ms interrupted after 50 goes on for 150. A
// stop request ends that wait early. Other threads simply sleep.
void DisplayBuffer::waitFrame(int32_t millis) {
    if (!platform::Video::isDisplayThread()) {
        platform::sleepMillis(millis);
        return;
    }
    const int64_t end = platform::currentTimeMillis() + millis;
    for (int64_t left = millis; left > 0 && !mStopRequested.load(); left = end - platform::currentTimeMillis())
        platform::Video::waitEvents(static_cast<int32_t>(left));
}

// ---- Input routing ----

namespace {

constexpr int32_t MAX_FIND_DEPTH = 256;

// Searches depth first, a parent before its children, so the first match in child order wins when
// an ID occurs twice. Widgets more than MAX_FIND_DEPTH levels below the root are not found, which
// bounds the recursion.
std::shared_ptr<VComponent> findInTree(const std::shared_ptr<VComponent>& c, const std::string& id, int32_t depth) {
    if (!c || depth > MAX_FIND_DEPTH) return nullptr;
    if (c->getID() && *c->getID() == id) return c;
    const auto* container = dynamic_cast<const VContainer*>(c.get());
    if (!container) return nullptr;
    // The children of one moment, walked in place: the search copies no list.
    const auto children = container->getChildren();
    for (int32_t i = 0; i < children->count; ++i)
        if (auto found = findInTree(children->array[static_cast<size_t>(i)], id, depth + 1)) return found;
    return nullptr;
}

// Letters, digits, '-' and '_' of the player name, so the name cannot leave the folder or
// make an odd file name.
std::string fileSafeName(const std::string& name) {
    std::string safe;
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') safe += ch;
    return safe.empty() ? "player" : safe;
}

}  // namespace

std::shared_ptr<VComponent> DisplayBuffer::findWidget(const std::string& id) const {
    return findInTree(getRootContainer(), id, 0);
}

void DisplayBuffer::mouseMoved(const platform::MouseEvent& e) {
    if (mMouseSuspended.load() || mIsWaitCursor.load()) return;
    mMouseX.store(e.x);
    mMouseY.store(e.y);
    const auto root = getRootContainer();
    if (!root) return;
    // Tree changes take this lock too, so the widget found by the hit test stays in place while it
    // is called.
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    try {
        auto c = root->componentAt(e.x, e.y);
        if (!c) return;
        // The target slot changes, and both widgets are told, when the pointer enters another
        // widget. A point over no widget leaves the last target in the slot.
        if (c != getSelectedObject(SelectedObjects::SO_MOUSE_TARGET))
            replaceSelectedObject(c, SelectedObjects::SO_MOUSE_TARGET);
        c->mouseMoved(e);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "mouseMoved() Exception: " + platform::describe(ex));
    }
}

void DisplayBuffer::mousePressed(const platform::MouseEvent& e) {
    if (mMouseSuspended.load() || mIsWaitCursor.load()) return;
    if (mGameSegment.load() == MOVIE) {
        if (mGraphics) mGraphics->enableMovie(false);
        return;
    }
    // Brings the mouse target up to the press position, even if no move event came before it.
    mouseMoved(e);
    const auto root = getRootContainer();
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    try {
        auto t = getSelectedObject(SelectedObjects::SO_MOUSE_TARGET);
        if (!t && root) t = root->componentAt(e.x, e.y);
        if (t) {
            // With meta down the widget still gets the press but is not marked SELECTED.
            if (!e.isMetaDown()) t->setAttribute(VComponent::SELECTED, true);
            t->mousePressed(e);
        }
        // A handler may have changed the slot, so the pressed widget is put back without notices.
        storeSelectedObject(t, SelectedObjects::SO_MOUSE_TARGET);
    } catch (const std::exception&) {
        VRK_DEBUG(CNAME, 0, "Exception in mousePressed:");
    }
}

void DisplayBuffer::mouseDragged(const platform::MouseEvent& e) {
    if (mMouseSuspended.load() || mIsWaitCursor.load()) return;
    // Run first so that the mouse target is the widget now under the pointer. For a droppable
    // object that widget becomes the drop target, and entering and leaving it are notified.
    mouseMoved(e);
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    auto d = getSelectedObject(SelectedObjects::SO_DRAGGED_OBJECT);
    if (!d) return;
    auto t = getSelectedObject(SelectedObjects::SO_MOUSE_TARGET);
    d->mouseDragged(e);
    if (d->getAttribute(VComponent::DROPPABLE)) replaceSelectedObject(t, SelectedObjects::SO_DROP_TARGET);
}

void DisplayBuffer::mouseReleased(const platform::MouseEvent& e) {
    if (mMouseSuspended.load() || mIsWaitCursor.load()) return;
    const auto root = getRootContainer();
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    auto d = getSelectedObject(SelectedObjects::SO_DRAGGED_OBJECT);
    auto drop = getSelectedObject(SelectedObjects::SO_DROP_TARGET);
    // Both sides hear of the drop before the two slots are cleared. Either argument may be null: a
    // dragged object let go over no target, or a target with nothing dragged.
    if (d) d->processDropTarget(drop.get());
    if (drop) drop->processDroppedObject(d.get());
    replaceSelectedObject(nullptr, SelectedObjects::SO_DRAGGED_OBJECT);
    replaceSelectedObject(nullptr, SelectedObjects::SO_DROP_TARGET);
    // Looked up after the drop has been handled, since that may have changed what lies under the
    // pointer.
    auto c = root ? root->componentAt(e.x, e.y) : nullptr;
    auto prev = getSelectedObject(SelectedObjects::SO_MOUSE_TARGET);
    storeSelectedObject(c, SelectedObjects::SO_MOUSE_TARGET);
    replaceSelectedObject(c, SelectedObjects::SO_KEY_TARGET);
    if (!c) return;
    c->setAttribute(VComponent::SELECTED, false);
    // The widget gets the release, and becomes the selected child, when it was already the mouse
    // target. SELECTED is cleared and the key target moved in either case.
    if (c != prev) return;
    c->mouseReleased(e);
    replaceSelectedObject(c, SelectedObjects::SO_SELECTED_CHILD);
}

// Sends a key to the top of the stack and then to the kept listeners, last added first. With the
// stack [display, A, B] and K kept, B and then K get it; with the display alone, just K does. A
// top listener that is also kept is skipped in the first step, so it does not get the key twice.
// Both lists are copied, so listeners may add or remove entries meanwhile.
template <class Call>
void DisplayBuffer::routeKey(Call&& call) {
    const auto stack = getKBListeners();
    const auto keep = getKBListenersKeep();
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    if (stack.size() >= 2) {
        const auto& top = stack.back();
        if (std::find(keep.begin(), keep.end(), top) == keep.end()) call(*top);
    }
    for (auto it = keep.rbegin(); it != keep.rend(); ++it) call(**it);
}

void DisplayBuffer::keyTyped(const platform::KeyEvent& e) {
    routeKey([&](platform::KeyListener& l) { l.keyTyped(e); });
}

void DisplayBuffer::keyPressed(const platform::KeyEvent& e) {
    if (mKeysSuspended.load()) return;
    // The key that ends the movie is used up and reaches no widget.
    if (mGameSegment.load() == MOVIE) {
        if (mGraphics) mGraphics->enableMovie(false);
        return;
    }
    routeKey([&](platform::KeyListener& l) { l.keyPressed(e); });
}

void DisplayBuffer::keyReleased(const platform::KeyEvent& e) {
    if (mKeysSuspended.load()) return;
    // These function keys act on release and are not routed further here, though their press still
    // goes through routeKey().
    switch (e.getKeyCode()) {
        case KEY_ESCAPE:
            fadeIn();
            showEscapeMenu();
            return;
        case KEY_F5:
        case KEY_F8:
        case KEY_F9:
        case KEY_F10:
            return;
        case KEY_F11:
            fadeIn();
            return;
        case KEY_F12:
            takeScreenShot();
            return;
        default:
            routeKey([&](platform::KeyListener& l) { l.keyReleased(e); });
    }
}

void DisplayBuffer::showEscapeMenu() {
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    if (auto mainMenu = findWidget("MAIN"); mainMenu && mainMenu->getAttribute(VComponent::VISIBLE)) return;
    // The menu quits, saves or loads the game on screen: over a screen before or beside
    // play (scenario, options, load and save, credits, ...) there is none, and Escape only
    // fades in.
    if (auto game = findWidget("GAME"); !game || !game->getAttribute(VComponent::VISIBLE)) return;
    auto dialogs = std::dynamic_pointer_cast<DialogMgr>(findWidget("DIALOG MGR"));
    if (!dialogs) {
        VRK_DEBUG(CNAME, 0, "keyReleased(): no DIALOG MGR for the ESCAPE MENU");
        return;
    }
    // The display is the receiver, so the click that closes the menu comes back to
    // processEventFromChild(), where an ID ending in QUIT leaves the game. DialogMgr leaves an
    // open dialog alone, so a second Escape opens no second menu.
    dialogs->displayDialog(mSelf, "ESCAPE MENU");
}

int32_t DisplayBuffer::getScreenShotCount() { return screenShotCount.load(); }

void DisplayBuffer::setScreenShotCount(int32_t count) { screenShotCount.store(count); }

// Takes a new number on each try and skips files that exist: with the counter at 3 and
// "p1_screenshot_3.tga" present, the result is "p1_screenshot_4" in the session's folder, without
// the extension. Empty when the tries or the counter run out.
std::string DisplayBuffer::nextScreenShotName() {
    SessionMgr* session = Mgr::getSessionMgr();
    const std::string folder = session ? session->getPath() : std::string(".");
    const std::string name = session ? session->getParameterString("name").value_or("") : std::string();
    const std::string prefix =
        (std::filesystem::path(folder.empty() ? "." : folder) / (fileSafeName(name) + "_screenshot_")).string();
    for (int32_t tries = 0; tries < MAX_SCREEN_SHOT_TRIES; ++tries) {
        const int32_t n = screenShotCount.fetch_add(1);
        if (n < 0) break;  // the counter ran out
        std::string candidate = prefix + std::to_string(n);
        std::error_code ignored;
        if (!std::filesystem::exists(candidate + ".tga", ignored)) return candidate;
    }
    return {};
}

void DisplayBuffer::takeScreenShot() {
    if (!mGraphics) return;
    // The name is found before the graphics lock is taken, so the file checks do not hold up
    // drawing.
    const std::string name = nextScreenShotName();
    if (name.empty()) {
        VRK_DEBUG(CNAME, 0, "keyReleased(): no free screen shot name");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    mGraphics->saveScreenShot(name);
}

// ---- Events ----

namespace {

// Sends an event from the root down. destroy() matches the copy() on both paths, also when a
// widget throws. A missing root or event is logged like a failure in the tree, and the result is
// false.
template <class E>
bool passDown(DisplayBuffer& db, const std::shared_ptr<E>& e) {
    try {
        auto root = db.getRootContainer();
        if (!root || !e) throw platform::NullPointerException("no root container or no event");
        (void)e->copy();
        try {
            root->processEventFromParent(*e);
        } catch (...) {
            e->destroy();
            throw;
        }
        e->destroy();
        return true;
    } catch (const std::exception& ex) {
        std::cerr << DisplayBuffer::CNAME << ": " << platform::describe(ex) << std::endl;
        return false;
    }
}

}  // namespace

bool DisplayBuffer::processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) { return passDown(*this, e); }

bool DisplayBuffer::processGameEvent(const std::shared_ptr<event::GameEvent>& e) { return passDown(*this, e); }

bool DisplayBuffer::processEventFromChild(event::VRKEvent& e) {
    try {
        e.addReceiver(29);
        e.addReceiver(31);
        if (auto* game = dynamic_cast<event::GameEvent*>(&e)) {
            // A game event from a widget goes to the event manager as the copy, and the one
            // received is destroyed here. Nothing below this branch sees it.
            auto shared = std::dynamic_pointer_cast<event::GameEvent>(game->copy());
            if (event::EventMgr* events = Mgr::getEventMgr(); events && shared) events->processGameEvent(shared);
            game->destroy();
            return false;
        }
        if (!dynamic_cast<event::UIEvent*>(&e) || e.getID() != event::UIEvent::COMPONENT_SELECT) return false;
        auto* source = dynamic_cast<VComponent*>(e.getSource());
        if (!source || !source->getID()) return false;
        std::string id = *source->getID();
        // Asterisks are dropped before comparing, so "CHEAT:*OK" and "CHEAT:OK" are handled alike.
        std::erase(id, '*');
        // Tested by ending, so a quit button works under whatever dialog name comes before it.
        if (id.ends_with("QUIT")) {
            SessionMgr* session = Mgr::getSessionMgr();
            auto quit = event::SystemEvent::create(event::SystemEvent::CLIENT_QUIT,
                                                   session ? session->getMyUniversalName() : std::string());
            quit->setBroadcast();
            if (event::EventMgr* events = Mgr::getEventMgr()) events->processSystemEvent(quit);
            if (auto root = getRootContainer()) root->clearVisibleContainers();
            // MAIN is shown after the visible containers have been cleared, so that the clearing
            // does not affect it.
            if (auto mainMenu = findWidget("MAIN")) VContainer::sendVisible(*mainMenu, this, true);
        } else if (id == "CHEAT:OK") {
            addUpdateRegion(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, "processEventFromChild() unhandled Exception: " + platform::describe(ex));
    }
    return false;
}

}  // namespace vrk::ge::gui
