/*
 * Forwards the image and drawing natives to the objects behind their handles. The helpers at the
 * top carry the shared pattern: look up the handle, give up if it is refused, lock the object, run
 * a small function on it. withTarget narrows this to a surface's DrawTarget, and
 * withTargetAndPicture locks two objects for calls that read one image while drawing on another.
 * Loading is the exception, since it reads the file before it locks. Colour, opacity, clip, font
 * and stencil are set by calls of their own and used by later drawing calls.
 */
#include "platform/NativeGraphics.h"

#include <memory>
#include <mutex>
#include <utility>

#include "platform/NativeFont.h"
#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "platform/NativeSurface.h"
#include "platform/PictureFiles.h"
#include "platform/Strings.h"

namespace platform {

namespace {

// Runs f (T&) on the object of the handle under its lock; nothing when it is refused.
template <class T, class F>
void withObject(int32_t self, const char* caller, F&& f) {
    // Declared before the guard, so it is destroyed after it: the mutex lives inside the object
    // and must still exist when the guard unlocks it, even if the handle was freed meanwhile.
    std::shared_ptr<T> object = NativeHandles::getInstance().get<T>(self, caller);
    if (!object) return;
    std::lock_guard<std::mutex> guard(object->getLock());
    f(*object);
}

// The answer of f (T&) under the object's lock, or refused.
template <class T, class R, class F>
R query(int32_t self, const char* caller, R refused, F&& f) {
    // R is deduced from refused, so passing false makes the answer a bool and passing 0 an int.
    // The answer is returned by value, as the lock is gone by the time the caller has it.
    std::shared_ptr<T> object = NativeHandles::getInstance().get<T>(self, caller);
    if (!object) return refused;
    std::lock_guard<std::mutex> guard(object->getLock());
    return f(*object);
}

// The target belongs to the surface, so f must not keep the reference: it is protected only while
// the surface's lock is held.
template <class F>
void withTarget(int32_t self, const char* caller, F&& f) {
    withObject<NativeSurface>(self, caller, [&](NativeSurface& s) { f(s.getTarget()); });
}

// Runs f (target of self, picture of image) with both objects locked; once when they are
// the same object.
template <class F>
void withTargetAndPicture(int32_t self, int32_t image, const char* caller, F&& f) {
    NativeHandles& handles = NativeHandles::getInstance();
    // Both handles are looked up before either object is locked, and one refused handle is enough
    // to make the whole call do nothing.
    std::shared_ptr<NativeSurface> target = handles.get<NativeSurface>(self, caller);
    std::shared_ptr<NativeSurface> source = handles.get<NativeSurface>(image, caller);
    if (!target || !source) return;
    // Drawing a surface onto itself needs this case: a std::mutex may not be locked twice by the
    // same thread.
    if (target == source) {
        std::lock_guard<std::mutex> guard(target->getLock());
        f(target->getTarget(), source->getPicture());
    } else {
        // scoped_lock takes the two without deadlock in whatever order they are named, so one
        // thread may draw A on B while another draws B on A.
        std::scoped_lock guard(target->getLock(), source->getLock());
        f(target->getTarget(), source->getPicture());
    }
}

// The handle is checked first, so a refused one costs no file read. When two loads of the same
// image overlap, the one that takes the lock last sets the final picture.
bool load(int32_t self, const std::string& path, PictureFormat format, const char* caller) {
    std::shared_ptr<NativeImage> image = NativeHandles::getInstance().get<NativeImage>(self, caller);
    if (!image) return false;
    // Read outside the lock, so drawing the old picture goes on meanwhile.
    Picture picture;
    // On failure the image is not touched and keeps its picture.
    if (!loadPictureFile(path, format, picture)) return false;
    std::lock_guard<std::mutex> guard(image->getLock());
    image->setLoaded(std::move(picture), path, format);
    return true;
}

}  // namespace

// ---- Image objects -------------------------------------------------------------------------

int32_t n_imageConstructor() { return NativeHandles::getInstance().add(std::make_shared<NativeImage>()); }

// Other threads may still be inside a call on this object; they hold shared pointers of their own,
// so it lives until the last of them lets go.
bool n_destructor(int32_t self) { return NativeHandles::getInstance().destroy(self, "destructor"); }

bool n_create(int32_t self, int32_t w, int32_t h) {
    return query<NativeImage>(self, "n_create", false, [&](NativeImage& i) { return i.create(w, h); });
}

void n_setImageType(int32_t self, int32_t type) {
    withObject<NativeImage>(self, "n_setImageType", [&](NativeImage& i) { i.setImageType(type); });
}

void n_setDrawMode(int32_t self, int32_t mode) {
    withObject<NativeImage>(self, "n_setDrawMode", [&](NativeImage& i) { i.setDrawMode(mode); });
}

void n_setAntiAliased(int32_t self, bool on) {
    withObject<NativeImage>(self, "n_setAntiAliased", [&](NativeImage& i) { i.setAntiAliased(on); });
}

void n_unload(int32_t self) {
    withObject<NativeImage>(self, "n_unload", [](NativeImage& i) { i.unload(); });
}

// Unlike load above, this holds the image's lock for the whole call, so drawing with the image
// waits until it is done.
void n_reload(int32_t self) {
    withObject<NativeImage>(self, "n_reload", [](NativeImage& i) { i.reload(); });
}

// An answer of 0 may also mean that the handle was refused.
int32_t n_getTotalWidth(int32_t self) {
    return query<NativeSurface>(self, "n_getTotalWidth", 0, [](NativeSurface& s) { return s.getPicture().getWidth(); });
}

int32_t n_getTotalHeight(int32_t self) {
    return query<NativeSurface>(self, "n_getTotalHeight", 0,
                                [](NativeSurface& s) { return s.getPicture().getHeight(); });
}

bool n_contains(int32_t self, int32_t x, int32_t y) {
    // Compares the pixel's top byte with 128: 0x80 in it counts as a hit, 0x7F does not.
    return query<NativeSurface>(self, "n_contains", false,
                                [&](NativeSurface& s) { return (s.getPicture().getPixel(x, y) >> 24) >= 128; });
}

// The format comes from the native that was called; nothing here looks at the ending of the path.
// The name passed last is the caller name for the handle lookup.
bool n_loadTarga(int32_t self, const std::string& path) { return load(self, path, PictureFormat::TARGA, "n_loadTarga"); }
bool n_loadGIF(int32_t self, const std::string& path) { return load(self, path, PictureFormat::GIF, "n_loadGIF"); }
bool n_loadJPEG(int32_t self, const std::string& path) { return load(self, path, PictureFormat::JPEG, "n_loadJPEG"); }
bool n_loadBMP(int32_t self, const std::string& path) { return load(self, path, PictureFormat::BMP, "n_loadBMP"); }
bool n_loadR16(int32_t self, const std::string& path) { return load(self, path, PictureFormat::R16, "n_loadR16"); }

// The lock is held while the file is written, so no drawing can change the picture halfway, and
// calls on this surface wait for the disk.
bool n_saveR16(int32_t self, const std::string& path) {
    return query<NativeSurface>(self, "n_saveR16", false, [&](NativeSurface& s) {
        return savePictureFile(path, PictureFormat::R16, s.getPicture());
    });
}

// ---- Drawing -------------------------------------------------------------------------------

void n_setColor(int32_t self, int32_t red, int32_t green, int32_t blue) {
    // The lock covers one call, not a series. If two threads share a surface, one can change the
    // colour between the other's n_setColor and its next drawing call, so such threads must agree
    // on turns themselves.
    withTarget(self, "n_setColor", [&](DrawTarget& t) { t.setColor(red, green, blue); });
}

void n_setOpacity(int32_t self, int32_t percent) {
    withTarget(self, "n_setOpacity", [&](DrawTarget& t) { t.setOpacity(percent); });
}

void n_setFont(int32_t self, int32_t font) {
    // The surface is given the font's handle, not the font. The handle is not checked here but
    // looked up by each n_drawString, so a font freed in between is refused there.
    withObject<NativeSurface>(self, "n_setFont", [&](NativeSurface& s) { s.setFont(font); });
}

void n_drawString(int32_t self, const std::string& text, int32_t x, int32_t y) {
    // Converted before any lock is taken, to keep the locked part short.
    const std::u16string units = str::toUtf16(text);
    withObject<NativeSurface>(self, "n_drawString", [&](NativeSurface& s) {
        // Handle 0 stands for no font set: the text is skipped without a lookup.
        if (s.getFont() == 0) return;
        // Surface first, then font: the only order in which the two are ever locked.
        std::shared_ptr<NativeFont> font = NativeHandles::getInstance().get<NativeFont>(s.getFont(), "n_drawString");
        if (!font) return;
        // Both locks are needed: drawing changes the surface, and the font's file could otherwise
        // be replaced by n_fontInit in the middle of the text. Code that holds a font's lock must
        // not go on to lock a surface, or the two orders could deadlock.
        std::lock_guard<std::mutex> guard(font->getLock());
        font->draw(s.getTarget(), units, x, y);
    });
}

void n_doClip(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_doClip", [&](DrawTarget& t) { t.setClip(x, y, w, h); });
}

// The image may be the surface itself; the picture and the target then belong to one object,
// locked once.
void n_drawImage(int32_t self, int32_t image, int32_t x, int32_t y) {
    withTargetAndPicture(self, image, "n_drawImage", [&](DrawTarget& t, const Picture& p) { t.drawImage(p, x, y); });
}

void n_drawImage(int32_t self, int32_t image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2) {
    // The eight coordinates are passed on in the order given, the destination pair of points
    // before the source pair.
    withTargetAndPicture(self, image, "n_drawImage", [&](DrawTarget& t, const Picture& p) {
        t.drawImage(p, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
    });
}

void n_drawLine(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    withTarget(self, "n_drawLine", [&](DrawTarget& t) { t.drawLine(x1, y1, x2, y2); });
}

void n_fillRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_fillRect", [&](DrawTarget& t) { t.fillRect(x, y, w, h); });
}

void n_drawRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_drawRect", [&](DrawTarget& t) { t.drawRect(x, y, w, h); });
}

void n_clearRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_clearRect", [&](DrawTarget& t) { t.clearRect(x, y, w, h); });
}

void n_draw3DRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    withTarget(self, "n_draw3DRect", [&](DrawTarget& t) { t.draw3DRect(x, y, w, h, raised); });
}

void n_fill3DRect(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    withTarget(self, "n_fill3DRect", [&](DrawTarget& t) { t.fill3DRect(x, y, w, h, raised); });
}

// The spans only view the caller's arrays, which must stay valid and unchanged until the call
// returns. The same holds for the two polygon calls below.
void n_drawPolyline(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    withTarget(self, "n_drawPolyline", [&](DrawTarget& t) { t.drawPolyline(xs, ys, count); });
}

void n_drawPolygon(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    withTarget(self, "n_drawPolygon", [&](DrawTarget& t) { t.drawPolygon(xs, ys, count); });
}

void n_fillPolygon(int32_t self, std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    withTarget(self, "n_fillPolygon", [&](DrawTarget& t) { t.fillPolygon(xs, ys, count); });
}

void n_drawDiamond(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_drawDiamond", [&](DrawTarget& t) { t.drawDiamond(x, y, w, h); });
}

void n_fillDiamond(int32_t self, int32_t x, int32_t y, int32_t w, int32_t h) {
    withTarget(self, "n_fillDiamond", [&](DrawTarget& t) { t.fillDiamond(x, y, w, h); });
}

void n_drawParallelogram(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    withTarget(self, "n_drawParallelogram", [&](DrawTarget& t) { t.drawParallelogram(x1, y1, x2, y2, x3, y3); });
}

void n_fillParallelogram(int32_t self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    withTarget(self, "n_fillParallelogram", [&](DrawTarget& t) { t.fillParallelogram(x1, y1, x2, y2, x3, y3); });
}

// Takes the two-object path because it reads the image's picture; an image handle that is refused
// leaves the surface's stencil as it was.
void n_setStencil(int32_t self, int32_t image, int32_t x, int32_t y) {
    withTargetAndPicture(self, image, "n_setStencil",
                         [&](DrawTarget& t, const Picture& p) { t.setStencil(p, x, y); });
}

void n_setStencil2(int32_t self, int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                   int32_t sh) {
    withTargetAndPicture(self, image, "n_setStencil2",
                         [&](DrawTarget& t, const Picture& p) { t.setStencil(p, x, y, sx, sy, sw, sh); });
}

// No image is involved, so locking the surface alone is enough.
void n_clearStencil(int32_t self) {
    withTarget(self, "n_clearStencil", [](DrawTarget& t) { t.clearStencil(); });
}

}  // namespace platform
