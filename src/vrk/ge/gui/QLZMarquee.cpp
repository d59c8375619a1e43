/*
 * Renders a row of entries and a single headline into two off-screen pictures and moves them
 * across the ticker in turn. start() draws the stock picture and makes it both the current and the
 * previous one; animUpdate then advances the slide offset as frames come due and, at the last
 * step, has setNextImage choose the next pair. drawBody only reads that state, so a headline is
 * rendered at the end of a slide and not while painting. Entries have to be added before start(),
 * since adding one later does not redraw the stock picture.
 */
#include "vrk/ge/gui/QLZMarquee.h"

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(QLZMarquee);

namespace {

// A picture of the ticker's size, black behind what is drawn into it next.
void clearPicture(VRKImage& image) {
    // The images are reused for each new row, so without this fill the old text would show through
    // around the new one.
    image.setColor(platform::Color(0, 0, 0));
    image.fillRect(0, 0, QLZMarquee::DEFAULT_WIDTH, QLZMarquee::DEFAULT_HEIGHT);
}

// The centring offset of a row of the given width in the ticker, at full width and wrapped
// back to 32 bits as the widgets' int arithmetic is.
int32_t centred(int32_t tickerWidth, int64_t rowWidth) {
    // The division truncates toward zero. A row of 450 in a ticker of 800 starts at 175; a row of
    // 1001 gives -201 / 2 = -100, so a row that is too wide loses both its ends and not just the
    // right one.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((tickerWidth - rowWidth) / 2)));
}

}  // namespace

QLZMarquee::QLZMarquee() = default;

QLZMarquee::~QLZMarquee() = default;

bool QLZMarquee::init() {
    if (!VContainer::init()) return false;
    {
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        mHeadlineText.clear();
        // stop() empties the vectors with clear(), which keeps this capacity, so refilling up to
        // 12 entries allocates nothing.
        mHeadlineText.reserve(12);
        mStockText.clear();
        mStockText.reserve(12);
        SessionMgr* session = Mgr::getSessionMgr();
        // Without a session every flag reads as false, which leads to the native images.
        const auto flag = [session](const char* key) { return session && session->getParameterBoolean(key); };
        mHeadlineImage.reset();
        mStockImage.reset();
        // These two only point into the images owned above and would dangle after the resets.
        mCurrentImage = mPrevImage = nullptr;
        if (!flag("resource_builder")) {
            for (std::unique_ptr<VRKImage>* image : {&mHeadlineImage, &mStockImage}) {
                if (flag("toolkit_graphics"))
                    *image = std::make_unique<JImage>();
                else
                    *image = std::make_unique<NGraphicImage>();
                (*image)->init(DEFAULT_WIDTH, DEFAULT_HEIGHT);
            }
        }
    }
    stop();
    return true;
}

void QLZMarquee::setDisplayBuffer(DisplayBuffer* displayBuffer) {
    VContainer::setDisplayBuffer(displayBuffer);
    if (!displayBuffer) return;
    // Registration needs the shared pointer to this object; when self() yields none of this type,
    // the ticker gets no frames and does not slide.
    if (auto me = std::dynamic_pointer_cast<QLZMarquee>(self())) displayBuffer->addFrameListener(me);
}

void QLZMarquee::stop() {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    mHeadlineText.clear();
    mStockText.clear();
    mRoundText.reset();
    mCurrentHeadline.reset();
    mCurrentHeadlineIdx = 0;
    // Zero makes the first frame after a refill due at once, as animUpdate compares its time with
    // this value.
    mNextSlideTime = 0;
    mCurrentSlideFrame = 0;
}

void QLZMarquee::setRoundText(std::shared_ptr<VComponent> round) {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    // Null is accepted here, unlike in the two adders: generateStockImage tests the round entry
    // but dereferences the others unchecked.
    mRoundText = std::move(round);
}

void QLZMarquee::addStockText(std::shared_ptr<VComponent> stock) {
    if (!stock) return;
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    mStockText.push_back(std::move(stock));
}

void QLZMarquee::addHeadlineText(std::shared_ptr<VComponent> headline) {
    if (!headline) return;
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    mHeadlineText.push_back(std::move(headline));
}

void QLZMarquee::start() {
    {
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        generateStockImage();
        // setNextImage renders a headline only when there are several, so a single one has to be
        // drawn here, once for the whole run.
        if (mHeadlineText.size() == 1) generateHeadlineImage();
        mCurrentImage = mPrevImage = mStockImage.get();
    }
    // Called after the block has released mMutex, to keep the lock order given in the header.
    addUpdateRegion();
}

void QLZMarquee::generateStockImage() {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    if (!mStockImage) return;
    clearPicture(*mStockImage);
    // Without a round entry the stock entries stand alone.
    int64_t total = mRoundText ? mRoundText->getWidth() : 0;
    // Summed in 64 bits. With a round entry of 100 and stock entries A of 80 and B of 120, the
    // total is 100 + 50 + 80 + 50 + 120 = 400 and the row starts at 200 in a width of 800.
    for (const auto& stock : mStockText) total += X_SEP + stock->getWidth();
    int32_t x = centred(mW, total);
    if (mRoundText) {
        mRoundText->moveTo(x, 0, false);
        mRoundText->drawDefault(*mStockImage);
        x += mRoundText->getWidth();
    }
    // Walks from the last entry added to the first: in the example above the round entry is at
    // 200, B at 350 and A at 520, ending at 600.
    for (auto it = mStockText.rbegin(); it != mStockText.rend(); ++it) {
        x += X_SEP;
        (*it)->moveTo(x, 0, false);
        (*it)->drawDefault(*mStockImage);
        x += (*it)->getWidth();
    }
}

void QLZMarquee::generateHeadlineImage() {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    if (!mHeadlineImage || mHeadlineText.empty()) return;
    clearPicture(*mHeadlineImage);
    const int32_t count = static_cast<int32_t>(mHeadlineText.size());
    // Taken modulo the count here: stop() and the adders may have changed it meanwhile.
    mCurrentHeadlineIdx = (mCurrentHeadlineIdx % count + 1) % count;
    // The index has already moved on: with three headlines and index 0 after stop(), the headlines
    // come in the order 1, 2, 0.
    mCurrentHeadline = mHeadlineText[static_cast<size_t>(mCurrentHeadlineIdx)];
    mCurrentHeadline->moveTo(centred(mW, mCurrentHeadline->getWidth()), 0, false);
    mCurrentHeadline->drawBody(*mHeadlineImage);
}

void QLZMarquee::setNextImage() {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    VRKImage* const shown = mCurrentImage;
    mPrevImage = shown;
    // The null test matters in resource-builder mode, where the shown picture and both images are
    // null and would compare equal.
    if (shown && shown == mStockImage.get()) {
        if (mHeadlineText.empty()) return;
        // Overwriting the headline image is harmless at this moment, because the stock picture is
        // the one at rest.
        if (mHeadlineText.size() > 1) generateHeadlineImage();
        mCurrentImage = mHeadlineImage.get();
    } else if (shown && shown == mHeadlineImage.get()) {
        mCurrentImage = mStockImage.get();
    }
}

void QLZMarquee::animUpdate(platform::Object*, const char*, int32_t, int32_t, int64_t time) {
    {
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        if (mHeadlineText.empty() || !getAttribute(DRAWABLE) || time < mNextSlideTime) return;
        if (mCurrentSlideFrame == 0) {
            // For a width of 800 the step is 160 and the offsets are 640, 480, 320, 160 and 0. A
            // remainder of the division is never seen, because the picture at rest is drawn
            // without the offset.
            mSlideDeltaX = mW / static_cast<int32_t>(SLIDE_FRAMES);
            mCurrentSlideX = mW;
        }
        mCurrentSlideX -= mSlideDeltaX;
        ++mCurrentSlideFrame;
        if (mCurrentSlideFrame == SLIDE_FRAMES) {
            mNextSlideTime = time + PAUSE_TIME_MSEC;
            // Frame 0 means at rest, so the counter runs through 1 to 4 while a slide is visible.
            mCurrentSlideFrame = 0;
            setNextImage();
        } else {
            mNextSlideTime = time + SLIDE_INTERVAL;
        }
    }
    addUpdateRegion();
}

void QLZMarquee::drawBody(VRK2D& g) {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    ClipScope clip(g, mX, mY, mW, mH);
    if (mCurrentSlideFrame == 0) {
        // At rest the previous picture is the visible one; mCurrentImage already holds the picture
        // that slides in next.
        if (mPrevImage) g.drawImage(mPrevImage, mX, mY);
        return;
    }
    // Both pictures share one offset and stay mW apart: at offset 640 in a width of 800, the
    // incoming one is at 640 and the outgoing one at -160, with the clip cutting off what
    // overhangs.
    if (mCurrentImage) g.drawImage(mCurrentImage, mX + mCurrentSlideX, mY);
    if (mPrevImage) g.drawImage(mPrevImage, mX + mCurrentSlideX - mW, mY);
}

int32_t QLZMarquee::getCurrentSlideFrame() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mCurrentSlideFrame;
}

int32_t QLZMarquee::getCurrentSlideX() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mCurrentSlideX;
}

int64_t QLZMarquee::getNextSlideTime() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mNextSlideTime;
}

std::shared_ptr<VComponent> QLZMarquee::getCurrentHeadline() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mCurrentHeadline;
}

// The pointer stays owned by the ticker and is valid until init() replaces the images or the
// ticker is destroyed.
VRKImage* QLZMarquee::getCurrentImage() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mCurrentImage;
}

VRKImage* QLZMarquee::getPrevImage() const {
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    return mPrevImage;
}

}  // namespace vrk::ge::gui
