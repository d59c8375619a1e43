#pragma once

#include <cstdint>
#include <string>

#include "platform/NativeSurface.h"
#include "platform/PictureFiles.h"

namespace platform {

// The native library's image: a picture read from a file or made empty in memory, which
// may be drawn from and drawn into. It remembers where its pixels came from, so that
// unload drops them while the object stays and reload brings them back (the file read
// again, a picture made in memory made again, empty). The caller holds getLock() around
// every call.
class NativeImage : public NativeSurface {
public:
    // Puts a decoded picture in place of the current one, remembering its file.
    void setLoaded(Picture&& picture, const std::string& path, PictureFormat format);
    // An empty (transparent) picture of w by h; false when the size is not allowed.
    bool create(int32_t w, int32_t h);
    void unload();
    // The remembered file, or the empty picture of the remembered size. False when there
    // is nothing to bring back or the file no longer reads.
    bool reload();

    void setImageType(int32_t type) { mImageType = type; }
    int32_t getImageType() const { return mImageType; }
    // Stored only: every picture is drawn in the normal mode.
    void setDrawMode(int32_t mode) { mDrawMode = mode; }
    int32_t getDrawMode() const { return mDrawMode; }
    void setAntiAliased(bool on) { mAntiAliased = on; }
    bool isAntiAliased() const { return mAntiAliased; }

private:
    void startDrawing();

    enum class Origin { NONE, FILE, MEMORY };
    Origin mOrigin = Origin::NONE;
    std::string mPath;
    PictureFormat mFormat = PictureFormat::TARGA;
    int32_t mCreatedWidth = 0, mCreatedHeight = 0;
    int32_t mImageType = 0;
    int32_t mDrawMode = 0;
    bool mAntiAliased = false;
};

}  // namespace platform
