#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/Viewable.h"

namespace platform {
class Picture;
}

namespace vrk::ge::io {
class VRKDataInputStream;
}

namespace vrk::ge::gui {

// The program's image: a picture in a file under the program folder, or an empty picture
// made in memory. The file name also carries the cel grid and the drawing scale:
// "btn(3,2).tga" is a Targa picture of 3 columns and 2 rows of cels, "map[2,2].r16" an R16
// picture drawn twice as large, "icon(4,1)[2,2].tga" both (either order). The format
// follows the lower-cased extension.
//
// A file image loads on first use (refresh, or at once when preloaded) and is unloaded by
// the registry's ageing once unused for its cache seconds (negative: never). A failed load
// is final: the file is never opened again. The kinds (NImage, NGraphicImage, JImage)
// override the hooks: the loaders, doCreate, doUnload and the pixel test; this class's
// defaults load nothing, which is what the resource builder wants (sizes, no pixels).
//
// Threads. load, unload and checkCache run under the image's load lock, after a flag test
// without it, so one thread at a time loads or releases the picture. Whoever draws the
// picture holds pin() from refresh until the blit is done: ageing, the registry's reset and
// suspend then wait, so the pixels cannot go between the two. draw() and the drawable
// image's image operations do so; a screen back end that draws an image does the same.
// The flags, the countdown, the cel grid and the scale are atomics; the size is written by
// a load only when it changes, so that reloading an aged image writes nothing that another
// thread may be reading.
class VRKImage : public VRK2D, public Viewable {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VRKImage")
    static constexpr const char* CNAME = "VRKImage";
    static constexpr bool DB = false;

    static constexpr int32_t UNKNOWN_FORMAT = -1;
    static constexpr int32_t TARGA = 0;
    static constexpr int32_t GIF = 1;
    static constexpr int32_t JPEG = 2;
    static constexpr int32_t BMP = 3;
    static constexpr int32_t R16 = 4;
    static constexpr int32_t SUPPORTED_FORMATS = 5;

    static constexpr std::array<const char*, SUPPORTED_FORMATS> IMG_EXTENSION = {"tga", "gif", "jpg", "bmp", "r16"};
    static constexpr bool DEFAULT_PRELOAD = true;
    static constexpr int32_t DO_NOT_CACHE = -1;
    static constexpr int32_t DEFAULT_TIME_IN_CACHE = -1;
    static constexpr int32_t DRAW_NORMAL = 0;
    static constexpr int32_t DRAW_SILHOUETTE = 1;
    static constexpr int32_t DRAW_OUTLINE = 2;
    static constexpr int32_t DRAW_COLOR_REPLACE = 3;

    struct Size {
        int32_t width = 0;
        int32_t height = 0;
    };

    VRKImage();
    ~VRKImage() override;

    using VRK2D::init;

    void setImageID(int32_t id) { mImageID = id; }
    int32_t getImageID() const { return mImageID; }

    // An image made in memory, w by h, never aged out.
    virtual bool init(int32_t w, int32_t h);
    // A file image; the name is relative to the program folder.
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, bool preload);
    virtual bool init(const std::string& name, bool preload, int32_t cacheSeconds);
    // The worker of the forms above. False when the surface cannot be set up, the name's
    // suffixes do not parse, or (without a name) the picture cannot be made; a failed
    // preload still gives true (the image is then failed).
    virtual bool init(const std::optional<std::string>& name, int32_t w, int32_t h, bool preload,
                      int32_t cacheSeconds);
    // A record that the registry refused: it keeps the name and flags for writing the
    // table back, parses nothing, opens no file and never loads.
    void initRefused(const std::optional<std::string>& name, bool preload, int32_t cacheSeconds);

    // The path with its ".r16" twin when that file exists (the format becomes R16), else
    // the path; and the reverse for an R16 path whose ".tga" twin exists, unless the R16 file
    // is read-only. For tools; loading never calls them.
    std::string convertTargaIfNecessary(const std::string& path);
    std::string convertR16IfNecessary(const std::string& path);

    // Leaves the countdown as it is.
    void setMaxCacheSeconds(int32_t seconds) { mMaxCacheSeconds = seconds; }
    const std::optional<std::string>& getFilename() const { return mFilename; }
    const std::string& getFilenamePath() const { return mFilenamePath; }
    bool getPreload() const { return mPreload; }
    int32_t getMaxCacheSeconds() const { return mMaxCacheSeconds; }
    int32_t getCacheSecondsLeft() const { return mCacheSecondsLeft; }
    int32_t getImageFormat() const { return mImageFormat; }
    // The toolkit picture (the toolkit kind only; null otherwise). Resets the countdown.
    std::shared_ptr<const platform::Picture> getImage();

    // One ageing step: a loaded image that expires counts down by seconds and is unloaded
    // once the count falls below 0. Waits for a draw that holds pin().
    void checkCache(int32_t seconds);
    // The size from the file's header (Targa, R16); 0 by 0 for the other formats and for a
    // file that cannot be read.
    Size readImageSize();
    void load();
    void unload();
    void setImageType(int32_t type);
    int32_t getImageType() const { return mImageType; }
    // Makes the picture in memory; true when it exists. A failure does not mark the image
    // failed.
    bool create(int32_t w, int32_t h);
    // Factors below 1 become 1.
    void setScale(int32_t x, int32_t y);
    int32_t getXScale() const { return mXScale; }
    int32_t getYScale() const { return mYScale; }
    // The source rectangle of a cel, from the shared pool (the caller recycles it); the
    // whole picture without a cel size.
    std::shared_ptr<util::VRKRect> getCelRect(int32_t cel);
    // Loads on demand and resets the countdown; true when the image is loaded.
    virtual bool refresh();
    // Holds the picture in memory until the lock goes (see the class comment). Recursive:
    // refresh and load may run under it on the same thread.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> pin() {
        return std::unique_lock<std::recursive_mutex>(mLoadMutex);
    }

    // Viewable. The attributes are ignored. Cels and scale are drawn through the surface's
    // nine-argument drawImage.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    // The pixel test of a cel (unscaled picture); false outside getWidth x getHeight.
    bool contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    bool contains(int32_t x, int32_t y) override { return contains(x, y, 0, 0); }
    // (1, 1) changes nothing; a zero count on a loaded image leaves no grid.
    void setCelCount(int32_t columns, int32_t rows) override;
    int32_t getCelCount() const override { return mTotalCels; }
    int32_t getXCelCount() const { return mXCelCount; }
    int32_t getYCelCount() const { return mYCelCount; }
    int32_t getCelWidth() const { return mWCel; }
    int32_t getCelHeight() const { return mHCel; }
    bool isLoaded() const { return mLoaded; }
    bool isLoadFailed() const { return mLoadFailed; }

    // VRK2D: the size of one cel (the whole picture without one), scaled.
    int32_t getWidth() const override;
    int32_t getHeight() const override;
    // Resets the countdown; 0 (the native kinds return their handle).
    int32_t getPtr() override;
    std::string toString() const override;

    // Hooks; the defaults are those of an image that loads nothing.
    virtual bool doCreate(int32_t w, int32_t h);
    virtual void doSetImageType(int32_t type);
    virtual void setDrawMode(int32_t mode) { mDrawMode = mode; }
    virtual void setAntiAliased(bool on) { mAntiAliased = on; }
    int32_t getDrawMode() const { return mDrawMode; }
    bool isAntiAliased() const { return mAntiAliased; }
    // Header readers: the size so far (0 by 0 when nothing could be read) after a logged
    // line when the header is short.
    virtual Size readTargaSize(io::VRKDataInputStream& in);
    virtual Size readR16Size(io::VRKDataInputStream& in);
    virtual bool loadTarga(const std::string& path);
    virtual bool loadGIF(const std::string& path);
    virtual bool loadJPEG(const std::string& path);
    virtual bool loadBMP(const std::string& path);
    virtual bool loadR16(const std::string& path);
    virtual void doUnload();
    virtual void doReload();
    virtual bool saveR16(const std::string& path);

protected:
    // The header readers, with the log tag of the kind that calls them.
    static Size readTargaSize(io::VRKDataInputStream& in, const char* cname);
    // Sets the picture's size; a field is written only when it changes.
    void setSize(int32_t w, int32_t h);
    // The countdown back to the cache seconds.
    void touch() { mCacheSecondsLeft = mMaxCacheSeconds.load(); }

    // The toolkit picture; guarded by the load lock.
    std::shared_ptr<platform::Picture> mImage;
    std::atomic<int32_t> mImageFormat{UNKNOWN_FORMAT};
    int32_t mImageType = 0;
    std::optional<std::string> mFilename;
    std::string mFilenamePath;
    bool mPreload = false;
    std::atomic<int32_t> mMaxCacheSeconds{DO_NOT_CACHE};
    std::atomic<int32_t> mCacheSecondsLeft{0};
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mLoadFailed{false};
    std::atomic<int32_t> mWCel{0};
    std::atomic<int32_t> mHCel{0};
    std::atomic<int32_t> mXCelCount{0};
    std::atomic<int32_t> mYCelCount{0};
    std::atomic<int32_t> mXScale{0};
    std::atomic<int32_t> mYScale{0};
    std::atomic<bool> mUseScale{false};
    std::atomic<int32_t> mTotalCels{0};
    std::atomic<int32_t> mImageID{0};
    bool mAntiAliased = false;
    int32_t mDrawMode = 0;
    std::recursive_mutex mLoadMutex;

private:
    // The fields as init sets them before the name is parsed.
    void resetState(const std::optional<std::string>& name, int32_t w, int32_t h, bool preload, int32_t cacheSeconds);
    // The name's format, cel grid and scale; false when a suffix does not parse.
    bool parseName(const std::string& name);
    // Calls the loader of the format with the full path.
    bool loadByFormat();
    void unloadLocked();
    // Column and row of a cel: the remainder takes the sign of the cel.
    void celPosition(int32_t cel, int32_t& column, int32_t& row) const;
};

}  // namespace vrk::ge::gui
