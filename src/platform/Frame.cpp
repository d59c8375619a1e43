/*
 * Carries window requests from any thread to the display thread, and draws and feeds the window
 * there. The setters store the wanted state under mLock and raise mGeneration; the pump hook calls
 * apply, which acts on a new generation and paints when mDirty is set. Mouse presses set mFocus
 * and mPushed, and keys follow mFocus. Those two fields have no lock, so they belong to the
 * display thread alone.
 */
#include "platform/Frame.h"

#include "platform/Button.h"
#include "platform/Log.h"
#include "platform/TrueTypeFont.h"
#include "platform/Video.h"

namespace platform {

std::shared_ptr<Frame> Frame::create(const std::string& title) {
    std::shared_ptr<Frame> frame(new Frame(title));
    // The hook holds a weak pointer, so that being registered does not keep the frame alive.
    Video::addPumpHook([weak = std::weak_ptr<Frame>(frame)] { return pump(weak); });
    return frame;
}

Frame::Frame(std::string title) : mTitle(std::move(title)) {
    mContentPane.mFrame = this;
    // When the face cannot be opened the frame is still built, and mFont stays without this file.
    if (auto face = TrueTypeFont::open(FONT_FAMILY, 0, FONT_SIZE)) mFont.setFile(face->toFontFile(32, 255, true));
}

Frame::~Frame() {
    if (!mWindow) return;
    // The window was given this frame as a raw pointer, so it is taken back before the members are
    // destroyed.
    mWindow->removeMouseListener(this);
    mWindow->removeKeyListener(this);
}

void Frame::addKeyListener(KeyListener* listener) {
    std::lock_guard<std::mutex> guard(mLock);
    mKeyListeners.push_back(listener);
}

void Frame::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> guard(mLock);
    mX = x, mY = y, mWidth = width, mHeight = height;
    ++mGeneration;
}

void Frame::setVisible(bool visible) {
    std::lock_guard<std::mutex> guard(mLock);
    mVisible = visible;
    // Raised even when visible does not change, so that a repeated call can retry a window that
    // failed to open.
    ++mGeneration;
}

bool Frame::isVisible() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mVisible;
}

bool Frame::pump(const std::weak_ptr<Frame>& self) {
    // The shared pointer keeps the frame alive throughout apply, even if the last other owner lets
    // go meanwhile.
    const std::shared_ptr<Frame> frame = self.lock();
    if (!frame) return false;
    frame->apply();
    return true;
}

void Frame::apply() {
    bool visible = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint64_t generation = 0;
    {
        // Copies the request and releases mLock, so that the window calls below do not hold up a
        // thread that makes a new one.
        std::lock_guard<std::mutex> guard(mLock);
        visible = mVisible, x = mX, y = mY, width = mWidth, height = mHeight;
        generation = mGeneration;
    }
    if (generation != mAppliedGeneration) {
        // Recorded before the work is done, so a failed opening is not repeated at each pump.
        // Several requests between two pumps collapse into the last one.
        mAppliedGeneration = generation;
        // A new size closes the window so that it opens again below; a move alone leaves it open.
        // The pushed button is let go first, so a later release cannot fire it.
        if (isShowing() && (!visible || mWindow->getWidth() != width || mWindow->getHeight() != height)) {
            if (mPushed) mPushed->setPushed(false);
            mPushed = nullptr;
            mWindow->close();
        }
        if (!visible) return;
        if (!mWindow) {
            mWindow = std::make_unique<Window>(mTitle, width, height);
            mWindow->addMouseListener(this);
            mWindow->addKeyListener(this);
        }
        mWindow->setLocation(x, y);
        if (!mWindow->isShowing()) {
            mWindow->setSize(width, height);
            // A window that cannot open is logged by it; the next request tries again. The
            // window that had the keyboard keeps it: a tool window opening beside the
            // program's own must not take it away from what the player is typing into.
            Window* focused = Window::findFocused();
            if (!mWindow->show(false)) return;
            if (focused && focused != mWindow.get()) focused->requestFocus();
            // A window opens with no component focused.
            mFocus = nullptr;
            mDirty.store(true);
        }
    }
    // The flag is cleared before painting, so a repaint asked for during paint is kept for the
    // next pump. While the window is closed the flag is left as it is.
    if (isShowing() && mDirty.exchange(false)) paint();
}

bool Frame::isShowing() const { return mWindow && mWindow->isShowing(); }

void Frame::paint() {
    const int32_t width = mWindow->getWidth(), height = mWindow->getHeight();
    if ((mPicture.getWidth() != width || mPicture.getHeight() != height) && !mPicture.reset(width, height)) return;
    mTarget.resetClip();
    mTarget.setColor(212, 208, 200);
    mTarget.fillRect(0, 0, width, height);
    {
        // Layout and painting both use mFont, so its lock is held across the two.
        std::lock_guard<std::mutex> guard(mFont.getLock());
        mContentPane.setBounds(0, 0, width, height);
        mContentPane.doLayout(mFont);
        mContentPane.paint(mTarget, mFont, mFocus);
    }
    mWindow->present(mPicture, 0, 0, width, height);
}

void Frame::mousePressed(const MouseEvent& e) {
    Component* target = mContentPane.componentAt(e.getX(), e.getY());
    // A press on an unfocusable component, or on none, leaves the focus where it was.
    if (target && target->isFocusable() && target != mFocus) {
        mFocus = target;
        repaint();
    }
    if (auto* button = dynamic_cast<Button*>(target)) {
        mPushed = button;
        button->setPushed(true);
    }
}

void Frame::mouseReleased(const MouseEvent& e) {
    Button* button = mPushed;
    // Cleared before the action runs, so the press is over whatever the action does. A release
    // outside the button only pops it out.
    mPushed = nullptr;
    if (!button) return;
    button->setPushed(false);
    if (button->contains(e.getX(), e.getY())) button->fireAction();
}

std::vector<KeyListener*> Frame::keyListeners() const {
    if (mFocus) return mFocus->getKeyListeners();
    // The list is returned as a copy, so mLock is free while the listeners run and one of them may
    // call addKeyListener.
    std::lock_guard<std::mutex> guard(mLock);
    return mKeyListeners;
}

void Frame::keyTyped(const KeyEvent& e) {
    if (mFocus) mFocus->keyTyped(e);
    for (KeyListener* l : keyListeners()) l->keyTyped(e);
}

void Frame::keyPressed(const KeyEvent& e) {
    if (mFocus) mFocus->keyPressed(e);
    for (KeyListener* l : keyListeners()) l->keyPressed(e);
}

void Frame::keyReleased(const KeyEvent& e) {
    // Unlike the other two key events, a release goes to the listeners only, not to the focused
    // component itself.
    for (KeyListener* l : keyListeners()) l->keyReleased(e);
}

}  // namespace platform
