#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/Anim.h"
#include "vrk/ge/gui/Viewable.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::gui {

class Audible;
class VRKImage;

// A picture animation: an animation that is also drawn and hit-tested, showing one cel of
// something at an offset from the position it is given, optionally through a stencil, and
// optionally playing a sound while it runs.
class ViewableAnim : public Anim, public Viewable {
public:
    // When the last loop ends: stop and disappear (true) or pause on the last cel (false).
    virtual void setAutohide(bool autohide) = 0;
    virtual bool isAutohide() const = 0;
    // Where the cel is drawn, relative to the position given to draw.
    virtual void setOffset(int32_t x, int32_t y) = 0;
    // The stencil image (not owned; none clears it) at (x, y) relative to the position
    // given to draw, limited to the sub-image rectangle when one is given. It is applied
    // only while usesStencil is true.
    virtual void setStencil(VRKImage* stencil, int32_t x, int32_t y, std::shared_ptr<util::VRKRect> subImage) = 0;
    virtual VRKImage* getStencil() const = 0;
    virtual void setUsesStencil(bool uses) = 0;
    virtual bool usesStencil() const = 0;
    // The area the animation draws in, relative to the position given to draw, as a
    // rectangle from the pool that the caller gives back.
    virtual std::shared_ptr<util::VRKRect> getBoundRect() = 0;
    // The sound (not owned; none for silence).
    virtual void setAudible(Audible* audible) = 0;
    virtual void setAudioEnabled(bool enabled) = 0;
    virtual bool getAudioEnabled() const = 0;
    virtual void startAudio() = 0;
    virtual void stopAudio() = 0;
};

}  // namespace vrk::ge::gui
