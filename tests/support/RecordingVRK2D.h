#pragma once

#include <span>
#include <string>
#include <vector>

#include "vrk/ge/gui/VRK2D.h"

namespace test {

// The lines joined with the separator; the lines are emptied.
std::string takeJoined(std::vector<std::string>& lines, const char* separator);

// A drawing surface that records every overridable call as one line of text, such as
// "fillRect(1,2,3,4)", "doClip(0,0,800,600)", "setColor(255,0,0)" or
// "drawImage(null,5,6)", and otherwise keeps the surface's own state handling (clip,
// colours, opacity, font). Images print as their file name
// (their class name when made in memory), fonts as "font" or "null",
// a missing text as "<none>". Recording can be switched off, for example around a loop
// whose calls are not of interest.
class RecordingVRK2D : public vrk::ge::gui::VRK2D {
public:
    using VRK2D::doClip;
    using VRK2D::drawImage;
    using VRK2D::drawString;
    using VRK2D::setColor;
    using VRK2D::setFont;
    using VRK2D::setOpacity;
    using VRK2D::setStencil;

    // Size in pixels, and init() run (the clip stack empty, the image registry taken).
    explicit RecordingVRK2D(int32_t width = 800, int32_t height = 600);

    const std::vector<std::string>& calls() const { return mCalls; }
    // The calls recorded so far, joined with "; ", and forgets them.
    std::string take();
    void clear() { mCalls.clear(); }
    // Records a line of the caller's own, so that what a test double draws on the surface
    // appears in order with the surface's calls.
    void note(const std::string& line) {
        if (mRecording) mCalls.push_back(line);
    }
    void setRecording(bool on) { mRecording = on; }

    void setColor(const platform::Color& color) override;
    void setColor(int32_t packed) override;
    void setOpacity(int32_t percent) override;
    void setFont(vrk::ge::gui::VRKFont* font) override;
    void setLinewidth(int32_t width) override;
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y) override;
    void doClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawImage(vrk::ge::gui::VRKImage* image, int32_t x, int32_t y) override;
    void drawImage(vrk::ge::gui::VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                   int32_t sy1, int32_t sx2, int32_t sy2) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void setStencil(vrk::ge::gui::VRKImage* stencil, int32_t x, int32_t y) override;
    void setStencil(vrk::ge::gui::VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh) override;
    void setStencil(vrk::ge::gui::VRKImage* stencil, int32_t x, int32_t y,
                    const vrk::ge::util::VRKRect& subImage) override;
    void clearStencil() override;

private:
    static std::string text(int32_t v) { return std::to_string(v); }
    static std::string text(bool v) { return v ? "true" : "false"; }
    static std::string text(vrk::ge::gui::VRKImage* image);
    static std::string text(std::span<const int32_t> values);
    template <class... Args>
    void record(const char* name, const Args&... args) {
        if (!mRecording) return;
        std::string line = std::string(name) + "(";
        [[maybe_unused]] bool first = true;
        ((line += (first ? "" : ",") + text(args), first = false), ...);
        mCalls.push_back(line + ")");
    }

    bool mRecording = true;
    std::vector<std::string> mCalls;
};

}  // namespace test
