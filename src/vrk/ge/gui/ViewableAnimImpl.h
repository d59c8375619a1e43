#pragma once

#include <cstdint>
#include <memory>

#include "platform/Object.h"
#include "vrk/ge/gui/CelStepper.h"
#include "vrk/ge/gui/ViewableAnim.h"

namespace vrk::ge::gui {

class VRKAudio;

// The picture animation: shows the cels of a viewable one after another, stepping like the
// integer animation, and draws the current cel at its offset from the position it is given,
// through its stencil when one is set and in use. Only a running animation is drawn and
// hit; nothing is drawn while a delay is waited out.
//
// When the last loop ends, an autohide animation (the default) stops: the tick returns true
// since the picture disappears. Otherwise it pauses on its last cel, still drawn, and the
// tick returns false. A finished animation refuses start until reset. start, stop, pause
// and unpause tell the listener ("START", "STOP", "PAUSE", "UNPAUSE").
//
// Sound: the audible plays on the display buffer's audio device, taken at init (none while
// the display has none), from start until stop or pause. The call goes to the sound
// directly at volume 100.0, so the device's master volume and on/off setting do not apply;
// the loop argument is 0 for LOOPING, else the loops still to run.
//
// Links: the viewable, the stencil, the audible, the device and the listener are not owned
// and must outlive the animation's use of them; the stencil's sub-image rectangle is
// shared. Ticked and drawn on the display buffer's thread; no lock (see Anim). Drawing and
// stepping allocate nothing; getBoundRect takes a rectangle from the pool.
class ViewableAnimImpl : public platform::Object, public CelStepper<ViewableAnim> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.ViewableAnimImpl")
    static constexpr const char* CNAME = "ViewableAnimImpl";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_FRAMERATE = 10;
    static constexpr int32_t DEFAULT_LOOPS = 1;

    ViewableAnimImpl();

    bool init(Viewable* viewable);
    bool init(Viewable* viewable, int32_t loops);
    // False for no viewable, the animation itself, or a frame rate of 0. The cel count is
    // the viewable's at this moment.
    bool init(Viewable* viewable, int32_t loops, int32_t frameRate);

    // Draws the current cel; the cel argument is not used.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    // Does nothing: the cel count stays the viewable's at init.
    void setCelCount(int32_t columns, int32_t rows) override;
    bool contains(int32_t x, int32_t y) override;
    // The viewable's hit test of the point measured from where the cel is drawn (the point
    // minus the offset); false while not running.
    bool contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    // The viewable's size; 0 when there is none or it fails.
    int32_t getWidth() const override;
    int32_t getHeight() const override;

    void setAutohide(bool autohide) override { mAutohide = autohide; }
    bool isAutohide() const override { return mAutohide; }
    void setOffset(int32_t x, int32_t y) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, std::shared_ptr<util::VRKRect> subImage) override;
    VRKImage* getStencil() const override { return mStencil; }
    void setUsesStencil(bool uses) override { mUsesStencil = uses; }
    bool usesStencil() const override { return mUsesStencil; }

    bool start() override;
    void stop() override;
    void pause() override;
    void unpause() override;
    bool nextCel(int64_t now) override;
    // True for -1 whatever the state; otherwise the rule of every animation.
    bool inFinalCels(int32_t cels) const override;
    // (offset x, offset y, width, height) from the pool, whether running or not.
    std::shared_ptr<util::VRKRect> getBoundRect() override;

    // Also enables the sound when one is given, disables it for none.
    void setAudible(Audible* audible) override;
    void setAudioEnabled(bool enabled) override { mAudioEnabled = enabled; }
    bool getAudioEnabled() const override { return mAudioEnabled; }
    void startAudio() override;
    void stopAudio() override;

protected:
    void notifyListener(const char* message);
    void drawCel(VRK2D& g, int32_t x, int32_t y, int32_t attributes);

    bool mAutohide = true;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    bool mHasStencil = false;
    bool mUsesStencil = false;
    VRKImage* mStencil = nullptr;
    int32_t mStencilOffsetX = 0;
    int32_t mStencilOffsetY = 0;
    std::shared_ptr<util::VRKRect> mStencilSubImage;
    Viewable* mViewable = nullptr;
    VRKAudio* mAudio = nullptr;
    Audible* mAudible = nullptr;
    bool mAudioEnabled = false;
    bool mAudioPlaying = false;
};

}  // namespace vrk::ge::gui
