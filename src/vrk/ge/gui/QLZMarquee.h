#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

class VRKImage;

// The game screen's ticker: two pictures shown in turn, the stock picture (the round entry
// and one entry per player side by side) and the headline picture (one headline). Every few
// seconds the next picture slides in from the right while the shown one slides out to the
// left; each headline picture shows the next headline.
//
// The entries are not children: they are drawn once into two off-screen images of
// DEFAULT_WIDTH x DEFAULT_HEIGHT (at start, and the headline picture when the next
// headline is due), and the frames only move the images. The game screen refills it with
// stop(), setRoundText, one addStockText per player, one addHeadlineText per headline and
// start(). The round and stock entries draw with drawDefault (labels), headline entries
// with drawBody (text widgets); only their width, moveTo and that drawing are used.
//
// Sequence after start(): the stock picture rests; at the first due frame it slides in
// over itself, rests PAUSE_TIME_MSEC, then a headline slides in over it, rests, the stock
// picture slides in, and so on. A slide is SLIDE_FRAMES steps SLIDE_INTERVAL ms apart.
// Without headlines the stock picture only rests; a ticker that is not DRAWABLE stands.
//
// A frame listener of its display buffer from setDisplayBuffer on (never removed: the
// display buffer holds it weakly). In resource-builder mode it has no images and draws
// nothing.
//
// Threads: frames and drawing come on the display thread, stop, the adders and start on
// the thread of the game screen's update. mMutex guards the entries, the slide state and
// the images; it is taken after the display buffer's graphics lock, and the redraw request
// after a slide step is made outside it.
class QLZMarquee : public VContainer, public AnimListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.QLZMarquee")
    static constexpr const char* CNAME = "QLZMarquee";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_WIDTH = 800;
    static constexpr int32_t DEFAULT_HEIGHT = 20;
    static constexpr int32_t X_SEP = 50;
    static constexpr int64_t PAUSE_TIME_MSEC = 5000;
    static constexpr int64_t SLIDE_FRAMES = 5;
    static constexpr int64_t SLIDE_INTERVAL = 60;
    static constexpr int64_t SLIDE_TIME_MSEC = SLIDE_FRAMES * SLIDE_INTERVAL;

    QLZMarquee();
    ~QLZMarquee() override;

    using VContainer::init;
    // The container's init (false ends it); unless "resource_builder" is on, the two images
    // (toolkit images with "toolkit_graphics", else native drawable ones); then stop().
    bool init() override;
    // The container's, and with a display buffer the ticker becomes its frame listener.
    void setDisplayBuffer(DisplayBuffer* displayBuffer) override;
    // The picture at rest (or the two sliding), clipped to the ticker; no background and no
    // children.
    void drawBody(VRK2D& g) override;

    // No entries, no round entry, no current headline, headline index 0, a slide due at
    // once and at rest. The images keep their content.
    virtual void stop();
    virtual void setRoundText(std::shared_ptr<VComponent> round);
    virtual void addStockText(std::shared_ptr<VComponent> stock);
    virtual void addHeadlineText(std::shared_ptr<VComponent> headline);
    // Renders the stock picture (and the headline picture when there is exactly one
    // headline), shows the stock picture and redraws the ticker.
    virtual void start();
    // One frame: a slide step when one is due (see the class comment); only the time is used.
    void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                    int64_t time) override;

    // The row of the round entry and the stock entries (the last added first after the
    // round entry), gaps of X_SEP before each stock entry, centred; black behind.
    void generateStockImage();
    // The next headline (the index advanced first), centred; nothing without headlines.
    void generateHeadlineImage();
    // The shown picture becomes the previous one; after the stock picture comes a headline
    // (rendered anew when there are several), after a headline the stock picture.
    void setNextImage();

    // State, for the game screen and tests.
    int32_t getCurrentSlideFrame() const;
    int32_t getCurrentSlideX() const;
    int64_t getNextSlideTime() const;
    std::shared_ptr<VComponent> getCurrentHeadline() const;
    VRKImage* getStockImage() const { return mStockImage.get(); }
    VRKImage* getHeadlineImage() const { return mHeadlineImage.get(); }
    VRKImage* getCurrentImage() const;
    VRKImage* getPrevImage() const;

private:
    mutable std::recursive_mutex mMutex;
    std::shared_ptr<VComponent> mRoundText;
    std::shared_ptr<VComponent> mCurrentHeadline;
    std::vector<std::shared_ptr<VComponent>> mHeadlineText;
    std::vector<std::shared_ptr<VComponent>> mStockText;
    int32_t mCurrentHeadlineIdx = 0;
    std::unique_ptr<VRKImage> mHeadlineImage;
    std::unique_ptr<VRKImage> mStockImage;
    VRKImage* mCurrentImage = nullptr;
    VRKImage* mPrevImage = nullptr;
    int64_t mNextSlideTime = 0;
    int32_t mCurrentSlideFrame = 0;
    int32_t mCurrentSlideX = 0;
    int32_t mSlideDeltaX = 0;
};

}  // namespace vrk::ge::gui
