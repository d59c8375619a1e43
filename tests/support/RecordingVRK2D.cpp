/*
 * Turns drawing calls into lines of text that tests can compare. Most overrides go through the
 * header's record(), which formats each argument with the text() overload for its type. The
 * setters for colour, opacity, font and line width, and the three-argument drawImage, then call
 * the base class too, while the other drawing, clip and stencil calls end at the record. Lines
 * gather in call order until take() or clear() empties them.
 */
#include "support/RecordingVRK2D.h"

#include "vrk/ge/gui/VRKImage.h"

namespace test {

using vrk::ge::gui::VRK2D;
using vrk::ge::gui::VRKFont;
using vrk::ge::gui::VRKImage;

// The size is written after init(), so the requested values stand whatever init() leaves in those
// fields.
RecordingVRK2D::RecordingVRK2D(int32_t width, int32_t height) {
    init();
    mWidth = width;
    mHeight = height;
}

// The separator goes before each line but the first: "a" and "b" with "; " give "a; b". No lines
// give an empty string.
std::string takeJoined(std::vector<std::string>& lines, const char* separator) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? separator : "") + lines[i];
    lines.clear();
    return joined;
}

std::string RecordingVRK2D::take() { return takeJoined(mCalls, "; "); }

std::string RecordingVRK2D::text(VRKImage* image) {
    if (!image) return "null";
    return image->getFilename() ? *image->getFilename() : image->className();
}

// Prints the whole span, such as "[1,2,3]", or "[]" when it is empty.
std::string RecordingVRK2D::text(std::span<const int32_t> values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + std::to_string(values[i]);
    return s + "]";
}

// Only red, green and blue are printed, so colours that differ in alpha alone give the same line.
void RecordingVRK2D::setColor(const platform::Color& color) {
    record("setColor", color.getRed(), color.getGreen(), color.getBlue());
    VRK2D::setColor(color);
}

// Recorded under a name of its own, so a test can tell a packed colour from a Color object.
void RecordingVRK2D::setColor(int32_t packed) {
    record("setColorInt", packed);
    VRK2D::setColor(packed);
}

void RecordingVRK2D::setOpacity(int32_t percent) {
    record("setOpacity", percent);
    VRK2D::setOpacity(percent);
}

void RecordingVRK2D::setFont(VRKFont* font) {
    // There is no text() overload for fonts, so this line is built by hand and has to check
    // mRecording itself.
    if (mRecording) mCalls.push_back(font ? "setFont(font)" : "setFont(null)");
    VRK2D::setFont(font);
}

void RecordingVRK2D::setLinewidth(int32_t width) {
    record("setLinewidth", width);
    VRK2D::setLinewidth(width);
}

void RecordingVRK2D::drawString(std::optional<std::string_view> s, int32_t x, int32_t y) {
    if (mRecording) mCalls.push_back("drawString(" + (s ? std::string(*s) : "<none>") + "," + text(x) + "," + text(y) + ")");
}

void RecordingVRK2D::doClip(int32_t x, int32_t y, int32_t w, int32_t h) { record("doClip", x, y, w, h); }

// The line is recorded before the base class runs, so any overridable call made from there appears
// after it.
void RecordingVRK2D::drawImage(VRKImage* image, int32_t x, int32_t y) {
    record("drawImage", image, x, y);
    VRK2D::drawImage(image, x, y);
}

// Shares its recorded name with the short form; nine arguments instead of three tell them apart.
// Nothing is passed on to the base class.
void RecordingVRK2D::drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                               int32_t sy1, int32_t sx2, int32_t sy2) {
    record("drawImage", image, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}

void RecordingVRK2D::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { record("drawLine", x1, y1, x2, y2); }

void RecordingVRK2D::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) { record("fillRect", x, y, w, h); }

void RecordingVRK2D::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) { record("drawRect", x, y, w, h); }

void RecordingVRK2D::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) { record("clearRect", x, y, w, h); }

void RecordingVRK2D::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    record("draw3DRect", x, y, w, h, raised);
}

void RecordingVRK2D::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    record("fill3DRect", x, y, w, h, raised);
}

// The count is printed beside the full arrays, as in "drawPolyline([1,2],[3,4],2)", so a count
// that differs from the array lengths shows up in the record.
void RecordingVRK2D::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    record("drawPolyline", xs, ys, count);
}

void RecordingVRK2D::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    record("drawPolygon", xs, ys, count);
}

void RecordingVRK2D::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    record("fillPolygon", xs, ys, count);
}

void RecordingVRK2D::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) { record("drawDiamond", x, y, w, h); }

void RecordingVRK2D::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) { record("fillDiamond", x, y, w, h); }

void RecordingVRK2D::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    record("drawParallelogram", x1, y1, x2, y2, x3, y3);
}

void RecordingVRK2D::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    record("fillParallelogram", x1, y1, x2, y2, x3, y3);
}

void RecordingVRK2D::setStencil(VRKImage* stencil, int32_t x, int32_t y) { record("setStencil", stencil, x, y); }

void RecordingVRK2D::setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                                int32_t sh) {
    record("setStencil", stencil, x, y, sx, sy, sw, sh);
}

// The rectangle is spread into its four numbers, so this gives the same line as the overload that
// takes them separately.
void RecordingVRK2D::setStencil(VRKImage* stencil, int32_t x, int32_t y, const vrk::ge::util::VRKRect& subImage) {
    record("setStencil", stencil, x, y, subImage.x, subImage.y, subImage.w, subImage.h);
}

// With no arguments the line is "clearStencil()".
void RecordingVRK2D::clearStencil() { record("clearStencil"); }

}  // namespace test
