/*
 * Scrolls child components from right to left inside a clipped black strip. Children enter through
 * add, which queues them beyond the right edge; the display buffer then calls animUpdate as a
 * frame listener, which shifts them and puts each one that has left back at the end while its
 * count allows. The child list is shared between these calls and drawing, so they lock mMutex, and
 * the methods that change the list take the tree lock before it. Speed and step can also come from
 * resource data.
 */
#include "vrk/ge/gui/Marquee.h"

#include <string_view>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(Marquee);

// Resource records and screens rely on these numbers: they must never move.
static_assert(std::string_view(Marquee::CNAME) == "Marquee" && !Marquee::DB && Marquee::UPDATE_SPEED == 125 &&
              Marquee::X_SEP == 50 && Marquee::FRAMES_UNTIL_UPDATE == 1);

using event::UIEvent;

bool Marquee::init() {
    if (!VContainer::init()) return false;
    setAttribute(CLIP_CHILDREN, true);
    mUpdateSpeed = UPDATE_SPEED;
    // Default shift to the left per move; the resource key "x_diff" or a resource record can
    // replace it.
    mXDiff = 5;
    return true;
}

void Marquee::setDisplayBuffer(DisplayBuffer* displayBuffer) {
    VContainer::setDisplayBuffer(displayBuffer);
    if (!displayBuffer) return;
    // A count of 1 lets the first frame after attaching move the children straight away.
    mFrame = 1;
    // Registration needs a shared pointer to this object, so a marquee that is not shared-owned is
    // not registered and does not scroll.
    if (auto me = std::dynamic_pointer_cast<Marquee>(self())) displayBuffer->addFrameListener(me);
}

int32_t Marquee::add(std::shared_ptr<VComponent> child) {
    try {
        if (!child) return -1;
        // Tree lock first, then mMutex, as in clear and animUpdate; reversing the order in one of
        // them could deadlock. Both are taken again when animUpdate calls add, so they must allow
        // re-entry by the same thread.
        auto tree = lockTree();
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        const auto& id = child->getID();
        if (!id) return -1;
        // Prefixes the marquee's ID: "A" in a marquee "NEWS" becomes "NEWS:A". An ID that already
        // has a colon is kept, so a child that goes round again does not gain another prefix.
        if (id->find(':') == std::string::npos) child->setID(idText() + ":" + *id);
        child->setHeight(mH);
        int32_t x = mW;
        const auto children = getChildren();
        if (children->count > 0) {
            const auto& last = children->array[children->count - 1];
            // Starts X_SEP behind the last child, but not inside the strip. With a width of 400, a
            // last child at 380 that is 100 wide gives 530; one at 100 that is 50 wide gives 200,
            // raised to 400.
            if (last) x = std::max(mW, last->getLocalX() + last->getWidth() + X_SEP);
        }
        child->setLocalLocation(x, 0);
        return VContainer::add(child);
    } catch (const std::exception&) {
        return -1;
    }
}

void Marquee::clear() {
    try {
        auto tree = lockTree();
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        removeAll();
        addUpdateRegion();
    } catch (const std::exception&) {
    }
}

void Marquee::addText(const std::string& id, const std::string& text, int32_t count) {
    auto item = std::make_shared<VStaticText>();
    if (!item->init()) return;
    item->setID(id);
    item->setText(text);
    item->setWidth(TEXT_WIDTH);
    // The value counts the passes left: 3 scrolls through three times. A count of 0 or below does
    // not reach 0 by counting down from there, so such a text keeps returning.
    item->setValue(count);
    item->finish();
    add(item);
}

void Marquee::animUpdate(platform::Object*, const char*, int32_t, int32_t, int64_t) {
    try {
        auto tree = lockTree();
        std::lock_guard<std::recursive_mutex> guard(mMutex);
        if (!getAttribute(DRAWABLE)) return;
        // Counts down waiting frames; at 1 the children move, and the reset to 1 below makes the
        // next drawable frame move them too.
        if (mFrame > 1) {
            --mFrame;
            return;
        }
        mFrame = 1;
        // From the last index down: removals leave the indices still to come in place, and
        // a child put back at the end is not moved again in this frame.
        const auto children = getChildren();
        for (int32_t i = children->count - 1; i >= 0; --i) {
            const auto& child = children->array[i];
            if (!child) continue;
            child->translate(-mXDiff, 0, true);
            child->setLocalLocation(child->getLocalX() - mXDiff, child->getLocalY());
            // Gone once the right edge is below 0: a child 100 wide stays at -100 and leaves at
            // -105.
            if (child->getLocalX() + child->getWidth() >= 0) continue;
            remove(child.get());
            child->setValue(child->getValue() - 1);
            // The local shared pointers keep the child alive between remove and add, which places
            // it behind the child that is then last.
            if (child->getValue() != 0) add(child);
        }
        calculateCoordinates(true);
    } catch (const std::exception&) {
    }
}

bool Marquee::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (ui && ui->getID() == UIEvent::COMPONENT_SELECT) {
        // The parent's answer is ignored and the result stays false, so a selection is reported as
        // not consumed even if the parent handled it.
        if (auto parent = getParent()) parent->processEventFromChild(e);
    }
    return false;
}

void Marquee::draw(VRK2D& g, int32_t, int32_t, int32_t, int32_t) {
    // Keeps animUpdate from moving or removing children in the middle of a drawing.
    std::lock_guard<std::recursive_mutex> guard(mMutex);
    if (!getAttribute(DRAWABLE)) return;
    // Outside the region being redrawn there is nothing to do, unless the marquee stretches to its
    // children, which may reach beyond its own rectangle.
    if (!g.intersectsUpdateRegion(mX, mY, mW, mH) && !mStretchToChildren) return;
    if (getAttribute(CLIP_CHILDREN)) {
        ClipScope clip(g, mX, mY, mW, mH);
        drawBody(g);
    } else {
        drawBody(g);
    }
}

void Marquee::drawBody(VRK2D& g) { drawChildren(g); }

void Marquee::drawDefault(VRK2D& g) {
    g.setColor(platform::Color(0, 0, 0));
    g.fillRect(mX, mY, mW, mH);
}

void Marquee::writeResource(io::VRKDataOutputStream& out) {
    VContainer::writeResource(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        // Speed, then step: readResource takes them back in this order, after the container's own
        // data.
        out.writeInt(mUpdateSpeed);
        out.writeInt(mXDiff);
    });
}

void Marquee::readResource(io::VRKDataInputStream& in) {
    VContainer::readResource(in);
    if (in.hasFailed()) return;
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        const int32_t speed = in.readInt();
        const int32_t step = in.readInt();
        // Assigned after both reads, so if the second one throws, neither field has changed.
        mUpdateSpeed = speed;
        mXDiff = step;
    });
}

bool Marquee::parseResourceLine(const std::string& line, int32_t a, int32_t b) {
    if (VContainer::parseResourceLine(line, a, b)) return true;
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    // Drops the leading character of the key, so ".speed" is compared as "speed". Keys the
    // container knows do not get this far, and an unknown key returns false.
    const std::string key = tokens.nextToken().substr(1);
    int32_t* field = key == "speed" ? &mUpdateSpeed : key == "x_diff" ? &mXDiff : nullptr;
    if (!field) return false;
    *field = nextInt(tokens);
    tokens.requireEnd("." + key);
    return true;
}

}  // namespace vrk::ge::gui
