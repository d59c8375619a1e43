/*
 * Manages an image that is either read from a named file or created blank, and can drop its pixels
 * after a cache countdown and load them again. init resets the state, takes format, cel grid and
 * scale from the file name, then loads the pixels or reads just the size from the file's header.
 * load picks a loader by format, and refresh calls it when a use finds the image unloaded.
 * mLoadMutex covers loading, creating and unloading, and mLoadFailed stops further attempts until
 * the next init. The loaders, doCreate and doUnload are hooks without real work here, so a derived
 * class has to supply them.
 */
#include "vrk/ge/gui/VRKImage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Picture.h"
#include "platform/Streams.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

void printStackTrace(const std::exception& e) { std::cerr << util::Debug::getStackTrace(e) << "\n"; }

// Without a session manager the mode counts as off, so preloading goes ahead.
bool resourceBuilderMode() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->getParameterBoolean("resource_builder");
}


// The tokens of text between the delimiters, empty tokens dropped.
std::vector<std::string> tokens(const std::string& text, const char* delimiters) {
    // With the delimiters "(),", both "(4,2" and "(4,,2" give the tokens "4" and "2".
    std::vector<std::string> out;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return out;
}

// The two numbers of a suffix: from its opening character up to the one before the dot,
// the closing character dropped unchecked. False, with a debug line, for fewer than two
// tokens; NumberFormatException for a token that is not a number.
bool parseSuffix(const std::string& name, size_t open, size_t dot, const char* delimiters, int32_t& a,
                 int32_t& b) {
    // For "walk(4,2).tga" the bracket is at 4 and the dot at 9, so four characters are taken:
    // "(4,2". The test before it keeps the unsigned length from wrapping around.
    const std::string text = dot >= open + 1 ? name.substr(open, dot - 1 - open) : std::string();
    const std::vector<std::string> parts = tokens(text, delimiters);
    if (parts.size() < 2) {
        if (VRKImage::DB) VRK_DEBUG(VRKImage::CNAME, 0, "the image " + name + " has a bad cel count format.");
        return false;
    }
    const std::optional<int32_t> first = platform::num::parseInt(parts[0]);
    const std::optional<int32_t> second = platform::num::parseInt(parts[1]);
    // Both numbers are checked before either output is written. Tokens after the second are
    // ignored, which parseName relies on when a name carries two suffixes.
    if (!first || !second) throw platform::NumberFormatException("For input string: \"" + text + "\"");
    a = *first;
    b = *second;
    return true;
}

}  // namespace

VRKImage::VRKImage() = default;

VRKImage::~VRKImage() = default;

bool VRKImage::init(int32_t w, int32_t h) { return init(std::nullopt, w, h, false, DO_NOT_CACHE); }

bool VRKImage::init(const std::string& name) { return init(name, 0, 0, DEFAULT_PRELOAD, DEFAULT_TIME_IN_CACHE); }

bool VRKImage::init(const std::string& name, bool preload) {
    return init(name, 0, 0, preload, DEFAULT_TIME_IN_CACHE);
}

bool VRKImage::init(const std::string& name, bool preload, int32_t cacheSeconds) {
    return init(name, 0, 0, preload, cacheSeconds);
}

bool VRKImage::init(const std::optional<std::string>& name, int32_t w, int32_t h, bool preload,
                    int32_t cacheSeconds) {
    if (!VRK2D::init()) return false;
    try {
        // Has to come before parseName, which sets format, grid and scale just for the parts it
        // finds in the name; values from an earlier init would otherwise remain.
        resetState(name, w, h, preload, cacheSeconds);

        if (name) mFilenamePath = programFile(*name);
        // No name means a blank image: the clip is set to its full area, and success depends on
        // doCreate.
        if (!name) {
            mXClip = 0;
            mYClip = 0;
            mWClip = w;
            mHClip = h;
            return create(w, h);
        }
        try {
            if (!parseName(*name)) return false;
        } catch (const std::exception& e) {
            if (DB) printStackTrace(e);
            return false;
        }

        // A failed load does not make init false. The outcome is in mLoaded and mLoadFailed, which
        // refresh looks at on the next use. In resource builder mode the pixels are left alone and
        // the size is read instead.
        if (preload && !resourceBuilderMode()) {
            load();
        } else {
            const Size size = readImageSize();
            mWidth = size.width;
            mHeight = size.height;
            // parseName ran while the image was unloaded, so setCelCount could store the counts
            // but no cel size. It is worked out here from the header: 256 by 128 pixels with a
            // (4,2) grid gives cels of 64 by 64.
            if (mXCelCount != -1 || mYCelCount != -1) {
                try {
                    mWCel = platform::num::div(size.width, mXCelCount.load());
                    mHCel = platform::num::div(size.height, mYCelCount.load());
                } catch (const platform::ArithmeticException&) {
                    // A count of 0 in the name ends up here; a cel size of -1 makes draw treat the
                    // image as one whole picture.
                    mWCel = -1;
                    mHCel = -1;
                }
            }
            if ((size.width == 0 || size.height == 0) && DB)
                VRK_DEBUG(CNAME, 0,
                          "image " + *name + " has width and height (" + std::to_string(size.width) + "," +
                              std::to_string(size.height) + ")");
        }
        return true;
    } catch (const std::exception& e) {
        printStackTrace(e);
        return false;
    }
}

void VRKImage::resetState(const std::optional<std::string>& name, int32_t w, int32_t h, bool preload,
                          int32_t cacheSeconds) {
    mFilename = name;
    mFilenamePath.clear();
    mImageFormat = UNKNOWN_FORMAT;
    mWidth = w;
    mHeight = h;
    // -1 stands for no grid in both the cel size and the cel counts.
    mWCel = -1;
    mHCel = -1;
    mXCelCount = -1;
    mYCelCount = -1;
    mTotalCels = 0;
    mXScale = 1;
    mYScale = 1;
    mUseScale = false;
    mPreload = preload;
    mMaxCacheSeconds = cacheSeconds;
    mCacheSecondsLeft = cacheSeconds;
    mLoaded = false;
    mLoadFailed = false;
}

// Leaves an image that is set up but marked as failed, so load and refresh return at once without
// going to the file.
void VRKImage::initRefused(const std::optional<std::string>& name, bool preload, int32_t cacheSeconds) {
    VRK2D::init();
    resetState(name, 0, 0, preload, cacheSeconds);
    mLoadFailed = true;
}

bool VRKImage::parseName(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A name without a dot is compared as a whole.
    std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The index in the extension table is itself the format code, so the table's order has to
    // match the format constants. With no match the format stays UNKNOWN_FORMAT; the name is still
    // accepted, and it is the later load that fails.
    for (int32_t i = 0; i < SUPPORTED_FORMATS; ++i) {
        if (extension == IMG_EXTENSION[static_cast<size_t>(i)]) {
            mImageFormat = i;
            break;
        }
    }

    struct Suffix {
        char open;
        const char* delimiters;
        bool grid;
    };
    // Each suffix is searched for on its own, so a name can have both, in either order. In
    // "hero(4,2)[2,2].tga" the grid pass cuts "(4,2)[2,2" and uses its first two tokens, 4 and 2;
    // the scale pass cuts "[2,2".
    for (const Suffix& suffix : {Suffix{'(', "(),", true}, Suffix{'[', "[],", false}}) {
        const size_t open = name.rfind(suffix.open);
        if (open == std::string::npos) continue;
        // A suffix after the last dot, or a name without one, cannot be cut before the dot.
        if (dot == std::string::npos || open > dot)
            throw platform::IndexOutOfBoundsException("suffix of " + name + " stands after its extension");
        int32_t a = 0, b = 0;
        if (!parseSuffix(name, open, dot, suffix.delimiters, a, b)) return false;
        if (suffix.grid)
            setCelCount(a, b);
        else
            setScale(a, b);
    }
    return true;
}

namespace {

// The twin of a path: everything up to its last dot, then the extension.
std::string twinOf(const std::string& path, const char* extension) {
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

}  // namespace

// Converts nothing: it picks the r16 twin when there is one, so "walk.tga" becomes "walk.r16".
// mImageFormat changes along with the returned path, and the two have to be used together.
std::string VRKImage::convertTargaIfNecessary(const std::string& path) {
    if (DB) VRK_DEBUG(CNAME, 0, "convertTargaIfNecessary(): IN " + path);
    const std::string twin = twinOf(path, "r16");
    if (DB) VRK_DEBUG(CNAME, 0, "convertTargaIfNecessary(): r16 filename " + twin);
    std::error_code ec;
    // The error_code form reports a file system error as not existing instead of throwing.
    if (std::filesystem::exists(twin, ec)) {
        if (DB) VRK_DEBUG(CNAME, 0, "convertTargaIfNecessary(): r16 file EXISTS, use instead");
        mImageFormat = R16;
        return twin;
    }
    if (DB) VRK_DEBUG(CNAME, 0, "convertTargaIfNecessary(): r16 file DOES NOT EXIST, use targa");
    return path;
}

std::string VRKImage::convertR16IfNecessary(const std::string& path) {
    if (DB) VRK_DEBUG(CNAME, 0, "convertR16IfNecessary(): IN " + path);
    const std::string twin = twinOf(path, "tga");
    if (DB) VRK_DEBUG(CNAME, 0, "convertR16IfNecessary(): tga filename " + twin);
    std::error_code ec;
    if (std::filesystem::exists(twin, ec)) {
        if (DB) VRK_DEBUG(CNAME, 0, "convertR16IfNecessary(): targa file EXISTS");
        const bool exists = std::filesystem::exists(path, ec);
        // The targa twin is taken when the r16 file is absent or writable. An r16 file that exists
        // and is read-only is kept, with the format unchanged.
        if (!exists || ::access(path.c_str(), W_OK) == 0) {
            mImageFormat = TARGA;
            return twin;
        }
        if (DB) VRK_DEBUG(CNAME, 0, "convertR16IfNecessary() conversion FAILED: " + path + " exists and is read-only");
    }
    if (DB) VRK_DEBUG(CNAME, 0, "convertR16IfNecessary(): targa file DOES NOT EXIST, use targa");
    return path;
}

std::shared_ptr<const platform::Picture> VRKImage::getImage() {
    touch();
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    // The caller gets its own reference, so the picture stays alive for it even if the image is
    // unloaded right afterwards.
    return mImage;
}

void VRKImage::checkCache(int32_t seconds) {
    // A quick exit without the lock; a negative maximum means the image does not expire. The test
    // is repeated under the lock because another thread may have unloaded the image in between.
    if (!mLoaded || mMaxCacheSeconds < 0) return;
    // Under the lock, so that a draw between refresh and its blit finishes first and the
    // countdown it set is the one counted down.
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    if (!mLoaded || mMaxCacheSeconds < 0) return;
    mCacheSecondsLeft -= seconds;
    // The countdown has to pass below 0. With 20 seconds left and steps of 10 it goes to 10, 0 and
    // -10, and the third call unloads.
    if (mCacheSecondsLeft < 0) unloadLocked();
}

VRKImage::Size VRKImage::readImageSize() {
    Size size;
    try {
        // Only the header is read, at once: a Targa header's 18 bytes hold the size, an
        // R16 file's first 4; a file of another format is opened and nothing read.
        const size_t headerBytes = mImageFormat == TARGA ? 18 : mImageFormat == R16 ? 4 : 0;
        const std::vector<uint8_t> header = platform::readFileStart(mFilenamePath, headerBytes);
        io::UnsyncByteArrayInputStream bytes(header);
        io::VRKDataInputStream in(bytes);
        // The inner try lets a failed read still reach close, and the size is returned in either
        // case.
        try {
            if (mImageFormat == TARGA)
                size = readTargaSize(in);
            else if (mImageFormat == R16)
                size = readR16Size(in);
        } catch (const std::exception& e) {
            if (DB) VRK_DEBUG(CNAME, 0, platform::describe(e));
        }
        in.close();
    } catch (const std::exception& e) {
        if (resourceBuilderMode())
            std::cout << platform::describe(e) << std::endl;
        else if (DB)
            VRK_DEBUG(CNAME, 0, platform::describe(e));
    }
    return size;
}

VRKImage::Size VRKImage::readTargaSize(io::VRKDataInputStream& in) { return readTargaSize(in, CNAME); }

VRKImage::Size VRKImage::readTargaSize(io::VRKDataInputStream& in, const char* cname) {
    Size size;
    try {
        // Skips to the width field. Width and height are stored low byte first, so the bytes 64
        // and 1 mean 64 + 256 * 1 = 320.
        in.skipBytes(12);
        size.width = in.readUnsignedByte();
        size.width += 256 * in.readUnsignedByte();
        int32_t height = in.readUnsignedByte();
        height += 256 * in.readUnsignedByte();
        size.height = height;
    } catch (const platform::IOException&) {
        util::Debug::out(cname, "Exception reading Targa image size...returning  0, 0", 0);
    }
    return size;
}

VRKImage::Size VRKImage::readR16Size(io::VRKDataInputStream& in) {
    Size size;
    try {
        // Width comes first, then height, two bytes each.
        size.width = in.readShort();
        size.height = in.readShort();
    } catch (const platform::IOException&) {
        util::Debug::out(CNAME, "Exception reading R16 image size...returning  0, 0", 0);
    }
    return size;
}

void VRKImage::load() {
    // The first test spares the lock for an image that is already settled. The second is needed
    // because another thread may have finished the load while this one waited.
    if (mLoaded || mLoadFailed) return;
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    if (mLoaded || mLoadFailed) return;
    if (DB) VRK_DEBUG(CNAME, 0, "load() IN: " + mFilenamePath);
    try {
        const bool loaded = loadByFormat();
        // Set after the loader has returned, so a thread that tests mLoaded without the lock does
        // not see true while the loader is still running.
        mLoaded = loaded;
        mLoadFailed = !loaded;
        // The cel size could not be set while the image was unloaded; with mLoaded true,
        // setCelCount now divides the real size.
        if (loaded && mXCelCount > 0) setCelCount(mXCelCount, mYCelCount);
    } catch (const std::exception& e) {
        // The flags stay as they were: the next use tries again.
        printStackTrace(e);
    }
    if (DB) VRK_DEBUG(CNAME, 0, std::string("load() OUT: ") + (mLoaded ? "success " : "failure ") + mFilenamePath);
}

bool VRKImage::loadByFormat() {
    switch (mImageFormat) {
        case TARGA: return loadTarga(mFilenamePath);
        case GIF: return loadGIF(mFilenamePath);
        case JPEG: return loadJPEG(mFilenamePath);
        case BMP: return loadBMP(mFilenamePath);
        case R16: return loadR16(mFilenamePath);
        default:
            if (DB) VRK_DEBUG(CNAME, 0, "Unsupported image format");
            // A false from here becomes mLoadFailed in load, so an unknown format is tried once
            // and not on each draw.
            return false;
    }
}

void VRKImage::unload() {
    if (!mLoaded || mLoadFailed) return;
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    unloadLocked();
}

// The caller holds mLoadMutex. Width, height and cel size are not reset here, so layout can go on
// using them while the pixels are gone.
void VRKImage::unloadLocked() {
    if (!mLoaded) return;
    if (DB) VRK_DEBUG(CNAME, 0, "unload() IN: " + mFilenamePath);
    // Cleared before the hook runs, so that an exception in doUnload still leaves the image
    // counted as unloaded and the next refresh loads it again.
    mLoaded = false;
    try {
        doUnload();
    } catch (const std::exception& e) {
        if (DB) VRK_DEBUG(CNAME, 0, "unload() Exception: " + platform::describe(e));
    }
    if (DB) VRK_DEBUG(CNAME, 0, "unload() OUT: " + mFilenamePath);
}

void VRKImage::setImageType(int32_t type) {
    // Stored first, so the hook can already read the new type from the field.
    mImageType = type;
    doSetImageType(type);
}

bool VRKImage::create(int32_t w, int32_t h) {
    std::lock_guard<std::recursive_mutex> lock(mLoadMutex);
    // If doCreate throws, the image stays marked as not loaded.
    mLoaded = false;
    mLoaded = doCreate(w, h);
    if (mLoaded && mXCelCount > 0) setCelCount(mXCelCount, mYCelCount);
    return mLoaded;
}

void VRKImage::setScale(int32_t x, int32_t y) {
    // Factors below 1 are raised to 1: (0,3) scales by 1 and 3. A result of 1 by 1 turns scaling
    // off.
    mXScale = std::max(x, 1);
    mYScale = std::max(y, 1);
    mUseScale = mXScale != 1 || mYScale != 1;
}

void VRKImage::setCelCount(int32_t columns, int32_t rows) {
    // A single cel is the same as the whole picture, so no grid is set up for it.
    if (columns == 1 && rows == 1) return;
    mXCelCount = columns;
    mYCelCount = rows;
    mTotalCels = columns * rows;
    // The size may not be known yet. The counts are kept, and the cel size follows from load,
    // create or init's header read.
    if (!mLoaded) {
        mWCel = -1;
        mHCel = -1;
        return;
    }
    // Drops the grid, which also keeps the divisions below from dividing by 0.
    if (columns == 0 || rows == 0) {
        mXCelCount = -1;
        mYCelCount = -1;
        mWCel = -1;
        mHCel = -1;
        mTotalCels = 0;
        return;
    }
    // Whole pixels: a width of 258 in 4 columns gives cels of 64, and the last 2 pixels belong to
    // no cel.
    mWCel = platform::num::div(mWidth, columns);
    mHCel = platform::num::div(mHeight, rows);
}

// Cels are numbered row by row from 0: in a grid of 4 columns, cel 5 is at column 1, row 1.
// Without a grid the count is -1, and cel 0 still comes out as column 0, row 0.
void VRKImage::celPosition(int32_t cel, int32_t& column, int32_t& row) const {
    const int32_t columns = mXCelCount;
    column = platform::num::rem(cel, columns);
    row = platform::num::div(cel, columns);
}

std::shared_ptr<util::VRKRect> VRKImage::getCelRect(int32_t cel) {
    const int32_t cw = mWCel;
    const int32_t ch = mHCel;
    // No grid: the rectangle is the whole image, whichever cel was asked for.
    if (cw < 0) return util::VRKRect::create(0, 0, mWidth, mHeight);
    int32_t column = 0, row = 0;
    celPosition(cel, column, row);
    return util::VRKRect::create(cw * column, ch * row, cw, ch);
}

bool VRKImage::refresh() {
    // After a recorded failure this returns without another attempt. A load that threw leaves
    // mLoadFailed unset, so the next refresh tries again.
    if (mLoadFailed) return false;
    if (!mLoaded) load();
    touch();
    return mLoaded;
}

void VRKImage::draw(VRK2D& g, int32_t x, int32_t y, int32_t /*attributes*/, int32_t cel) {
    try {
        // Held until the try block ends, so it spans the drawImage calls.
        const auto pinned = pin();
        const int32_t xScale = mUseScale ? mXScale.load() : 1;
        const int32_t yScale = mUseScale ? mYScale.load() : 1;
        // The atomic cel sizes are copied once, so that the test and the corners below work with
        // the same values.
        const int32_t cw = mWCel;
        const int32_t ch = mHCel;
        if (cw < 0) {
            if (mUseScale)
                g.drawImage(this, x, y, x + mWidth * xScale, y + mHeight * yScale, 0, 0, mWidth, mHeight);
            else
                g.drawImage(this, x, y);
            return;
        }
        int32_t column = 0, row = 0;
        celPosition(cel, column, row);
        const int32_t sx = cw * column;
        const int32_t sy = ch * row;
        // Scaling applies to the target corners alone. Cel 5 of a 4-column grid of 64 by 64 cels,
        // drawn at (10,20) with scale 2, reads (64,64) to (128,128) and fills (10,20) to
        // (138,148).
        g.drawImage(this, x, y, x + cw * xScale, y + ch * yScale, sx, sy, sx + cw, sy + ch);
    } catch (const std::exception& e) {
        // The exception ends here, so one image that cannot be drawn does not break off the
        // drawing of the rest.
        util::Debug::out(CNAME, "draw() Exception: " + platform::describe(e), 0);
    }
}

bool VRKImage::contains(int32_t x, int32_t y, int32_t /*attributes*/, int32_t cel) {
    // Points outside the displayed size are answered without loading anything.
    if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) return false;
    try {
        const auto pinned = pin();
        // The transparency test reads pixels, so an unloaded image has to be brought back first.
        refresh();
        int32_t column = 0, row = 0;
        celPosition(cel, column, row);
        return !isTransparentPixel(x + mWCel * column, y + mHCel * row);
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "contains() Exception: " + platform::describe(e), 0);
        // If the pixel cannot be tested, the point counts as a hit, since it has already passed
        // the bounds test.
        return true;
    }
}

int32_t VRKImage::getWidth() const {
    // The displayed width is that of one cel when there is a grid: 256 pixels in 4 columns at
    // scale 2 give 128.
    const int32_t w = mWCel > 0 ? mWCel.load() : mWidth;
    return mUseScale ? w * mXScale : w;
}

int32_t VRKImage::getHeight() const {
    const int32_t h = mHCel > 0 ? mHCel.load() : mHeight;
    return mUseScale ? h * mYScale : h;
}

int32_t VRKImage::getPtr() {
    // Asking for the handle counts as a use of the image, as in getImage.
    touch();
    return 0;
}

std::string VRKImage::toString() const {
    return "    filename = " + mFilename.value_or("null") + "\n" + "    width = " + std::to_string(mWidth) +
           "    height = " + std::to_string(mHeight) + "\n" + "    cel count = (" + std::to_string(mXCelCount) + "," +
           std::to_string(mYCelCount) + ")" + "    cel width = " + std::to_string(mWCel) +
           "    cel height = " + std::to_string(mHCel) + "\n";
}

// Changes the whole image's size alone; the cel size keeps its value until setCelCount runs again.
void VRKImage::setSize(int32_t w, int32_t h) {
    if (mWidth != w) mWidth = w;
    if (mHeight != h) mHeight = h;
}

bool VRKImage::doCreate(int32_t, int32_t) {
    std::cout << "VRKImage: doCreate()" << std::endl;
    // create stores this as mLoaded, so a blank image of this base class stays unloaded.
    return false;
}

void VRKImage::doSetImageType(int32_t) { std::cout << "VRKImage: doSetImageType()" << std::endl; }

// This and the other base loaders return false, which load records as a failure, so the file is
// not tried again on later draws.
bool VRKImage::loadTarga(const std::string&) {
    if (DB) VRK_DEBUG(CNAME, 0, "loadTarga() parent class, returning false");
    return false;
}

bool VRKImage::loadGIF(const std::string&) {
    std::cout << "VRKImage: loadGIF()" << std::endl;
    return false;
}

bool VRKImage::loadJPEG(const std::string&) {
    std::cout << "VRKImage: loadJPEG()" << std::endl;
    return false;
}

bool VRKImage::loadBMP(const std::string&) {
    std::cout << "VRKImage: loadBMP()" << std::endl;
    return false;
}

bool VRKImage::loadR16(const std::string&) {
    std::cout << "VRKImage: loadR16()" << std::endl;
    return false;
}

// Releases nothing; a derived class that holds pixels has to free them in its own version, which
// runs with mLoadMutex held.
void VRKImage::doUnload() { std::cout << "VRKImage: doUnload()" << std::endl; }

void VRKImage::doReload() { std::cout << "VRKImage: doReload()" << std::endl; }

bool VRKImage::saveR16(const std::string&) {
    std::cout << "VRKImage: saveR16()" << std::endl;
    return false;
}

}  // namespace vrk::ge::gui
