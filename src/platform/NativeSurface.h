#pragma once

#include <cstdint>
#include <mutex>

#include "platform/DrawTarget.h"
#include "platform/NativeHandles.h"
#include "platform/Picture.h"

namespace platform {

// A native object with pixels that the drawing natives draw into (a drawable picture, a
// screen's back buffer) and that can be drawn from. Its lock guards the picture and the
// painter state: every native holds it for the whole call, so one object is drawn by one
// thread at a time while the handle table keeps it alive.
class NativeSurface : public NativeObject {
public:
    NativeSurface() = default;
    NativeSurface(const NativeSurface&) = delete;
    NativeSurface& operator=(const NativeSurface&) = delete;

    std::mutex& getLock() { return mLock; }
    Picture& getPicture() { return mPicture; }
    DrawTarget& getTarget() { return mTarget; }
    // The handle of the font that text is drawn with; 0 for none.
    void setFont(int32_t font) { mFont = font; }
    int32_t getFont() const { return mFont; }

protected:
    std::mutex mLock;
    Picture mPicture;
    DrawTarget mTarget{mPicture};
    int32_t mFont = 0;
};

}  // namespace platform
