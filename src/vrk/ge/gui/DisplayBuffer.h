#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Color.h"
#include "platform/Container.h"
#include "platform/KeyListener.h"
#include "platform/MouseListener.h"
#include "platform/Object.h"
#include "platform/Observable.h"
#include "platform/WindowListener.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/gui/ProcessEventInterface.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/SelectedObjects.h"

namespace platform {
class Window;
}

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class GraphicsThread;
class VComponent;
class VContainer;
class VRKAudio;
class VRKGraphics;
class VRKImage;

// The display surface, in the registry's role of the UI manager. The registry makes it,
// shuts it down, resets it and passes the main window's deactivation and activation on to
// it. It keeps the program's selected-object table, the key-listener stack, the input
// switches, the fade requests, the screen device that takes the widgets' update regions,
// and the graphics lock.
//
// Start-up: init (settings) on the start-up thread, then start runs the display thread:
// it registers for the window's input, opens the screen device (native or toolkit; the
// native one plays the intro movie first) and the audio device (openScreen); without its
// screen device it ends there, saying why (getStartFailure). It then shows the splash with
// its progress bar and the wait pointer until a root container is set, fades, switches to
// the SHELL segment (enterShell) and runs the frame loop (GraphicsThread) until shutdown.
// Both loops wait for window events between frames and route them into the widget tree on
// the display thread, outside draw() and under the graphics lock. The frame period follows
// the current segment (1000 / its rate clamped to 2..200).
//
// Selected-object table (static: one for the program). Slot i holds the widget that has
// role i at the moment (SelectedObjects): slots 0 to 6 exist from the start, filled with
// placeholder widgets that have no parent and no role; slots above 6 are selection groups,
// appended by the resource file or by code. replaceSelectedObject tells the old holder that
// it leaves and the new one that it enters, so widgets react (drag, hover, key listening).
// The table shares its widgets: a widget stays alive while it holds a slot.
//
// Key listeners: a stack whose top entry receives routed keys (entry 0 is the display
// buffer itself once the routing starts) and a keep list of listeners that receive every
// routed key. Both share their listeners.
//
// Threads: the table, the stack and the keep list serve the input thread, the clock thread
// and the display thread; each access takes the lock of its list, and no lock of theirs is
// held while a widget is told anything. The input switches and fade requests are atomic.
// The graphics lock (recursive) is held by input dispatch into the widget tree, by
// broadcasts, by tree changes and by every redraw; it is taken before the screen device's
// update-queue lock and before any widget's own lock, never inside them.
class DisplayBuffer : public platform::Object,
                      public ShutdownListener,
                      public ResetListener,
                      public platform::MouseListener,
                      public platform::MouseMotionListener,
                      public platform::KeyListener,
                      public platform::WindowListener,
                      public event::EventProcessor,
                      public ProcessEventInterface,
                      public platform::Observer<std::string> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.DisplayBuffer")
    static constexpr const char* CNAME = "DisplayBuffer";
    static constexpr bool DB = false;
    static constexpr int32_t MIN_FRAME_RATE = 2;
    static constexpr int32_t MAX_FRAME_RATE = 200;
    static constexpr int32_t DEFAULT_VECTOR_CAPACITY = 20;
    static constexpr int32_t MOVIE = 0;
    static constexpr int32_t SPLASH = 1;
    static constexpr int32_t SHELL = 2;
    static constexpr int32_t GAME = 3;
    static constexpr int32_t GAME_SEGMENTS = 4;
    static constexpr int32_t SCREEN_WIDTH = 800;
    static constexpr int32_t SCREEN_HEIGHT = 600;
    // Screen shots tried past the counter before F12 gives up.
    static constexpr int32_t MAX_SCREEN_SHOT_TRIES = 10000;
    static constexpr const char* UNABLE_TO_RUN = "Sorry, unable to run on this system!";
    // The developer functions (the game screen's cheat key) are switched on.
    static constexpr bool ALLOW_CHEAT = false;
    // Toolkit key codes the display buffer keeps for itself.
    static constexpr int32_t KEY_ESCAPE = 27;
    static constexpr int32_t KEY_F5 = 116;
    static constexpr int32_t KEY_F8 = 119;
    static constexpr int32_t KEY_F9 = 120;
    static constexpr int32_t KEY_F10 = 121;
    static constexpr int32_t KEY_F11 = 122;
    static constexpr int32_t KEY_F12 = 123;
    // The most slots a resource file may add to the table.
    static constexpr int32_t MAX_SELECTION_GROUPS = 1000;

    DisplayBuffer();
    // Empties the key lists and puts the table back to its placeholders: the widgets in
    // them belong to this display.
    ~DisplayBuffer() override;
    DisplayBuffer(const DisplayBuffer&) = delete;
    DisplayBuffer& operator=(const DisplayBuffer&) = delete;

    // Prints its progress lines, requests a fade-out, stops CD audio, shuts the sound
    // registry down, destroys the audio device and ends the frame loop after its pass.
    void shutdown() override;
    // Stops CD audio, resets the sound and image registries and resumes drawing and keys.
    void reset() override;
    // Redraws are skipped until resume (full screen: the device is suspended too).
    void suspend();
    void resume();
    // The audio device, owned by the display buffer; none until the display makes one.
    VRKAudio* getAudio();

    // Start-up. init reads the settings and keeps the parent (the main window, whose input
    // events this display receives); false after a failure, logged. start runs the display
    // thread; after a failed init it shows UNABLE_TO_RUN and ends the program with a
    // failure status. run is the display thread's body. stop ends the frame loop after its
    // pass; join waits for the display thread (the owner's clean-up).
    bool init(platform::Container* parent);
    bool isInitialized() const { return mGraphicsInitialized.load(); }
    // Why the display thread ended without its screen (the screen device did not open, or
    // opening it failed): "the display did not start: ..."; empty while it has not. Set
    // once the thread has let SDL video go. Any thread.
    std::string getStartFailure() const;
    void start();
    void run();
    // The display thread's steps, which a caller that drives the display on its own thread
    // (the screen tests) takes one by one. openScreen makes the calling thread the display
    // thread: it registers for the window's input, opens the screen and audio devices,
    // shows the wait cursor and enters the SPLASH segment. enterShell follows the splash:
    // it requests a fade-out, releases the splash image, ends the wait cursor, enters the
    // SHELL segment, fades in and redraws everything; the frames follow from there.
    void openScreen();
    void enterShell();
    void stop();
    void join();
    // Both before start; the names are files under the program folder.
    void setSplashImage(const std::string& name) { mSplashImageName = name; }
    void setIntroVideo(const std::string& name);
    // Opens the screen device (JGraphics in toolkit mode, else ROduzozed on the main window
    // at 800 x 600), plays the intro movie (segment MOVIE, until it ends or a key or mouse
    // press ends it) when its file exists, and loads the splash image. A native device that
    // cannot open ends the program (UNABLE_TO_RUN).
    void initGraphics();
    // The intro movie's file under the program folder; empty, with one line logged, when
    // there is none.
    std::string introMovieFile() const;
    void initAudio();
    // Black screen, the splash image centred, the progress frame; the bar's track
    // (4, 592, 789, 3) is where drawProgress fills.
    void drawSplashImage();
    // One pass of the splash progress loop: the bar's width, one small region.
    void drawProgress();

    // Segments: MOVIE, SPLASH, SHELL, GAME. The period becomes 1000 / the segment's rate
    // clamped to MIN..MAX_FRAME_RATE (the stored rate stays raw). A segment outside 0..3 is
    // logged and changes nothing.
    void setGameSegment(int32_t segment);
    int32_t getGameSegment() const { return mGameSegment.load(); }
    int32_t getMillisecondsPerFrame() const { return mMillisecondsPerFrame.load(); }
    int32_t getFrameRate(int32_t segment) const;

    // The root of the widget tree; setting it ends the splash. A root that observes the
    // settings is registered with the session manager (a root it replaces, or this display's
    // end, unregisters it), so that it hears "GAME_END". Null is refused (logged).
    void setRootContainer(std::shared_ptr<VContainer> root);
    std::shared_ptr<VContainer> getRootContainer() const;

    // Settings observer: "GAME_START", "GAME_END", the three frame rates,
    // "performance_level", "show_update_regions".
    void update(platform::Observable<std::string>& source, const std::string& key) override;

    // Cursors. The wait pointer (its picture under the program folder, its hot spot at its
    // middle) shows from true to false, in place of the platform's pointer; it blocks mouse
    // input meanwhile.
    static constexpr const char* WAIT_POINTER_FILE = "art/image/wait_pointer.r16";
    static constexpr int32_t WAIT_POINTER_HOT_X = 8;
    static constexpr int32_t WAIT_POINTER_HOT_Y = 12;
    void setWaitCursor(bool wait);
    bool isWaitCursor() const { return mIsWaitCursor.load(); }

    // Redraw. Frame listeners are told the frame time from the last added to the first,
    // over a snapshot (a listener removed meanwhile is still told this frame, and lives).
    void notifyFrameListeners(int64_t time);
    // Redraws the committed dirty regions under the graphics lock (nothing while suspended
    // or while another redraw runs), serving the fade requests.
    void draw();
    bool isInDraw() const { return mInDraw.load(); }
    // Marks the whole screen dirty once graphics are initialised.
    void refreshScreen();
    void doFadeOut();
    // Fades the screen in. From a faded-out screen, the whole tree is drawn (unseen) before
    // the fade, so that the screen fades into what it shows now; a screen that was not faded
    // out is redrawn whole by the next frame.
    void doFadeIn();
    bool isFadedOut() const { return mFadedOut.load(); }
    bool isSuspended() const { return mSuspended.load(); }
    // Waits the given time for window events, routing each as it comes (display thread);
    // elsewhere it sleeps.
    void waitFrame(int32_t millis);

    // Input routing (mouse and keys arrive on the display thread).
    void mouseClicked(const platform::MouseEvent& e) override {}
    void mousePressed(const platform::MouseEvent& e) override;
    void mouseReleased(const platform::MouseEvent& e) override;
    void mouseEntered(const platform::MouseEvent& e) override {}
    void mouseExited(const platform::MouseEvent& e) override {}
    void mouseDragged(const platform::MouseEvent& e) override;
    void mouseMoved(const platform::MouseEvent& e) override;
    void keyTyped(const platform::KeyEvent& e) override;
    void keyPressed(const platform::KeyEvent& e) override;
    void keyReleased(const platform::KeyEvent& e) override;
    void windowActivated(const platform::WindowEvent& e) override { refreshScreen(); }
    // The name F12 saves the next shot under (without ".tga"), advancing the counter past
    // files that exist; empty when no free number is found within MAX_SCREEN_SHOT_TRIES.
    std::string nextScreenShotName();
    static int32_t getScreenShotCount();
    static void setScreenShotCount(int32_t count);

    // Events down the tree (event manager's tick) and up from widgets and dialogs. From a
    // child, a game event goes to the event manager; a COMPONENT_SELECT whose source's ID
    // ends in "QUIT" (stars ignored) leaves the game: CLIENT_QUIT goes out, every screen is
    // hidden and "MAIN" is shown (VContainer::sendVisible).
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override { return true; }
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override { return true; }
    bool flushEvents() override { return true; }
    bool processEventFromParent(event::VRKEvent& e) override { return false; }
    bool processEventFromChild(event::VRKEvent& e) override;
    // A non-owning handle on this display buffer, for the lists and dialogs that share
    // their members; it expires with the display buffer.
    std::shared_ptr<DisplayBuffer> getHandle() const { return mSelf; }
    // The widget with that ID in the root's tree (the root included), depth first; null.
    std::shared_ptr<VComponent> findWidget(const std::string& id) const;

    // Selected-object table.
    // o enters the slot: nothing when it is already there; otherwise the old holder (when
    // there is one) gets notifySelectedObject(false, slot), then o (when not null) gets
    // notifySelectedObject(true, slot), then the slot holds o. IndexOutOfBoundsException
    // for a slot the table does not have.
    static void replaceSelectedObject(std::shared_ptr<VComponent> o, int32_t slot);
    // Puts o in the slot without telling anybody. IndexOutOfBoundsException for a slot the
    // table does not have.
    static void storeSelectedObject(std::shared_ptr<VComponent> o, int32_t slot);
    // Appends o and returns the first slot holding it (an earlier slot when o was in the
    // table already; the table grows all the same).
    static int32_t addSelectedObject(std::shared_ptr<VComponent> o);
    // IndexOutOfBoundsException for a slot the table does not have.
    static std::shared_ptr<VComponent> getSelectedObject(int32_t slot);
    static int32_t getSelectedObjectCount();
    // Slot 5.
    static std::shared_ptr<VComponent> getKeyTarget();
    // The table's record in the resource file: one int, the number of slots beyond the
    // fixed ones (0 for a fresh table), so that a table read from a record writes that record
    // back.
    static void writeSelectedObjects(io::VRKDataOutputStream& out);
    // Reads one int n and appends n placeholder slots. A stream failure, or an n below 0
    // or above MAX_SELECTION_GROUPS, is logged, leaves the stream failed and the table
    // unchanged, and gives false.
    static bool readSelectedObjects(io::VRKDataInputStream& in);
    // Back to the seven placeholders, telling nobody (a new resource file, the end of the
    // program, tests).
    static void clearSelectedObjects();

    // Key-listener stack. A widget whose ID equals the ID of a widget on the stack (or that
    // is on it) is not pushed again; any other listener is appended.
    void addKBListener(std::shared_ptr<platform::KeyListener> l);
    // Removes l when the stack holds it.
    void removeKBListener(const platform::KeyListener* l);
    // The same on the keep list.
    void addKBListenerKeep(std::shared_ptr<platform::KeyListener> l);
    void removeKBListenerKeep(const platform::KeyListener* l);
    // Does nothing.
    void postKBEvent(const platform::KeyEvent& e) {}
    // Copies of the lists, for routing one event over one consistent view (last = top).
    std::vector<std::shared_ptr<platform::KeyListener>> getKBListeners() const;
    std::vector<std::shared_ptr<platform::KeyListener>> getKBListenersKeep() const;

    // Frame listeners, told the frame time once per frame. A listener is held weakly (a
    // widget that goes is dropped) and is added once however often it asks.
    void addFrameListener(const std::shared_ptr<AnimListener>& l);
    // Drops l (found by identity); nothing when it is not listening.
    void removeFrameListener(const AnimListener* l);
    // The listeners still alive, in the order they were added.
    std::vector<std::shared_ptr<AnimListener>> getFrameListeners() const;

    // Input switches.
    void suspendKeys() { mKeysSuspended.store(true); }
    void resumeKeys() { mKeysSuspended.store(false); }
    void suspendMouse() { mMouseSuspended.store(true); }
    void resumeMouse() { mMouseSuspended.store(false); }
    bool areKeysSuspended() const { return mKeysSuspended.load(); }
    bool isMouseSuspended() const { return mMouseSuspended.load(); }
    // Does nothing.
    void setPressedObject(VComponent* o) {}

    // Fade requests, served by the next redraw.
    void fadeIn() { mDoFadeIn.store(true); }
    void fadeOut() { mDoFadeOut.store(true); }
    bool isFadeInRequested() const { return mDoFadeIn.load(); }
    bool isFadeOutRequested() const { return mDoFadeOut.load(); }

    // The screen device that takes update regions. Set once, before widgets mark regions
    // from other threads.
    void setGraphics(std::shared_ptr<VRKGraphics> graphics) { mGraphics = std::move(graphics); }
    VRKGraphics* getGraphics() const { return mGraphics.get(); }
    // Hands the rectangle to the screen device's queue; nothing before there is a device.
    // A failure is logged. Any thread.
    void addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h);

    std::recursive_mutex& getGraphicsLock() { return mGraphicsMutex; }

    // The one display buffer (the registry's UI manager); null before the registry makes it.
    static DisplayBuffer* getDisplayBuffer();
    // The splash screen's progress, clamped to 0..100; set while the resource file loads.
    void setPercentDone(int32_t percent);
    int32_t getPercentDone() const { return mProgressPercent; }

private:
    using Listeners = std::vector<std::shared_ptr<platform::KeyListener>>;
    static void addListener(Listeners& list, std::shared_ptr<platform::KeyListener> l);
    // The removed listener, for the caller to release outside the lock.
    static std::shared_ptr<platform::KeyListener> removeListener(Listeners& list, const platform::KeyListener* l);
    void initEvents();
    // Commits the screen device's dirty regions and draws the tree into each, the dragged
    // widget on top. The caller holds the graphics lock.
    void drawRegions();
    void runSplash();
    void runShell();
    template <class Call>
    void routeKey(Call&& call);
    void takeScreenShot();
    void showEscapeMenu();
    // Unregisters the root from the session it was registered with, when that session is
    // still the registry's.
    void stopRootObserving();
    platform::Window* parentWindow() const;
    std::shared_ptr<DisplayBuffer> mSelf;

    std::shared_ptr<VRKGraphics> mGraphics;
    mutable std::mutex mKBListenersLock;  // guards both lists
    Listeners mKBListeners;
    Listeners mKBListenersKeep;
    mutable std::mutex mFrameListenersLock;  // guards mFrameListeners
    std::vector<std::weak_ptr<AnimListener>> mFrameListeners;
    std::atomic<bool> mKeysSuspended{false};
    std::atomic<bool> mMouseSuspended{false};
    std::atomic<bool> mDoFadeIn{false};
    std::atomic<bool> mDoFadeOut{false};
    std::recursive_mutex mGraphicsMutex;
    std::atomic<int32_t> mProgressPercent{0};

    platform::Container* mParent = nullptr;
    bool mInitOk = false;
    std::atomic<bool> mGraphicsInitialized{false};
    std::atomic<bool> mAudioInitialized{false};
    mutable std::mutex mStartFailureLock;  // guards mStartFailure
    std::string mStartFailure;
    std::unique_ptr<VRKAudio> mAudio;
    std::thread mThread;
    std::unique_ptr<GraphicsThread> mGraphicsThread;
    std::atomic<bool> mStopRequested{false};
    std::mutex mLoopLock;  // guards making mGraphicsThread against stop
    mutable std::mutex mRootLock;  // guards mRootContainer
    std::shared_ptr<VContainer> mRootContainer;
    // The root as a settings observer and the session it observes; set and cleared with the
    // root, on the thread that sets it.
    platform::Observer<std::string>* mRootObserver = nullptr;
    SessionMgr* mRootSession = nullptr;
    std::atomic<bool> mInDraw{false};
    std::atomic<bool> mSuspended{false};
    std::atomic<bool> mFadedOut{false};
    std::atomic<bool> mIsWaitCursor{false};
    bool mToolkitGraphics = false;
    bool mAudioEnabled = true;
    bool mFullScreen = true;
    std::atomic<bool> mShowUpdateRegions{false};
    bool mUpdateColorFlip = false;
    std::atomic<int32_t> mPerformanceLevel{2};
    std::array<std::atomic<int32_t>, GAME_SEGMENTS> mFrameRate{};
    std::atomic<int32_t> mGameSegment{-1};
    std::atomic<int32_t> mMillisecondsPerFrame{0};
    int64_t mLocalTime = 0;
    std::string mSplashImageName;
    std::unique_ptr<VRKImage> mSplashImage;
    std::string mVideoFilename = "logo.avi";
    platform::Color mProgressBarColor{221, 66, 36};
    platform::Color mProgressOutlineColor{63, 64, 41};
    int32_t mProgX = 0, mProgY = 0, mProgW = 0, mProgH = 0;
    std::atomic<int32_t> mMouseX{0};
    std::atomic<int32_t> mMouseY{0};
};

}  // namespace vrk::ge::gui
