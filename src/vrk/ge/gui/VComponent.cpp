/*
 * Implements the behaviour shared by the toolkit's widgets: attribute bits, geometry, binary and
 * text resource forms, redraw requests, hit testing, dragging and painting. A redraw request
 * climbs from a widget through its parents, cut down on the way, until a widget without a parent
 * hands it to the display buffer; painting then runs background, pre-viewable, viewable and
 * post-viewable in turn. Absolute coordinates (mX, mY) and parent-relative ones (mLocalX, mLocalY)
 * are stored side by side, and changing one pair leaves the other stale until calculateCoordinates
 * runs. A widget read from a stream is created by class name, initialised and then filled, in that
 * order.
 */
#include "vrk/ge/gui/VComponent.h"

#include <algorithm>
#include <exception>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/ResourceTreeRead.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Expression.h"
#include "vrk/ge/util/VRKStringTokenizer.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VComponent);

using event::UIEvent;

namespace {

// A sum computed at full width, wrapped to 32 bits as the original's int arithmetic does.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Nesting of the records being read on this thread.
thread_local int32_t tResourceDepth = 0;

// The image of a record's id: null for -1, else the registry's image, which must exist.
VRKImage* imageOfRecord(int32_t id, const char* what) {
    if (id == -1) return nullptr;
    ImageMgr* images = Mgr::getImageMgr();
    // A missing image manager counts as a missing image, so a record that needs one fails instead
    // of losing its picture silently.
    VRKImage* image = images ? images->getImage(id) : nullptr;
    if (!image) throw platform::IOException(std::string(what) + " id " + std::to_string(id) + " names no image");
    return image;
}

// The registry id of a viewable that is an image; -1 for none or another kind.
int32_t imageIdOf(Viewable* v) {
    // The cast gives null both for a null pointer and for a viewable that is not an image, so such
    // a viewable is stored as -1 and does not come back on reading.
    auto* image = dynamic_cast<VRKImage*>(v);
    return image ? image->getImageID() : -1;
}

}  // namespace

// The order and types of these writes are the record format and must match readResource field for
// field. The class name in front is the exception: readWidget consumes it to choose the class, so
// readResource starts at the id.
void VComponent::writeResource(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, true, 0, "writeResource() Exception: ", [&] {
        const auto* sound = dynamic_cast<const VRKSound*>(mAudible);
        // The flag is true only when the slot really holds this widget, since many widgets may
        // carry the same slot index. The range test comes first because the index is -1 for a
        // widget without a slot.
        const bool selected = mSelectedObjectIndex >= 0 && mSelectedObjectIndex < DisplayBuffer::getSelectedObjectCount() &&
                              DisplayBuffer::getSelectedObject(mSelectedObjectIndex).get() == this;
        out.writeUTF(className());
        out.writeUTF(mID);
        out.writeInt(mLocalX);
        out.writeInt(mLocalY);
        out.writeInt(mW);
        out.writeInt(mH);
        out.writeInt(mAttributes.load(std::memory_order_relaxed));
        out.writeInt(mSelectedObjectIndex);
        out.writeInt(mOpacity);
        out.writeBoolean(mNoBackground);
        out.writeBoolean(selected);
        out.writeInt(mValue);
        out.writeUTF(mHelpText);
        out.writeInt(imageIdOf(mViewable));
        out.writeInt(imageIdOf(mWallpaper));
        out.writeInt(sound ? sound->getSoundID() : -1);
    });
}

// Reads and checks the whole record into locals before the first member changes, so a short stream
// or an unknown image or sound id leaves the widget as it was. New fields should keep to that
// split.
void VComponent::readResource(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, true, 0, "readResource() Exception: ", [&] {
        std::optional<std::string> id = in.readUTF();
        int32_t geometry[4];
        for (int32_t& g : geometry) g = in.readInt();
        const int32_t attributes = in.readInt();
        const int32_t slot = in.readInt();
        const int32_t opacity = in.readInt();
        const bool noBackground = in.readBoolean();
        const bool selected = in.readBoolean();
        const int32_t value = in.readInt();
        std::optional<std::string> help = in.readUTF();
        VRKImage* viewable = imageOfRecord(in.readInt(), "image");
        VRKImage* wallpaper = imageOfRecord(in.readInt(), "wallpaper");
        const int32_t soundId = in.readInt();
        Audible* sound = nullptr;
        if (soundId != -1) {
            SoundMgr* sounds = Mgr::getSoundMgr();
            sound = sounds ? sounds->getSound(soundId) : nullptr;
            if (!sound) throw platform::IOException("sound id " + std::to_string(soundId) + " names no sound");
        }
        std::shared_ptr<VComponent> me;
        // A selected widget must name an existing slot: with 9 slots, 8 is accepted and 9 is
        // refused. It also needs a shared owner, because the slot is given a shared pointer to it.
        if (selected) {
            if (slot < 0 || slot >= DisplayBuffer::getSelectedObjectCount())
                throw platform::IOException("selected flag for slot " + std::to_string(slot) + ", which does not exist");
            me = self();
            if (!me) throw platform::IllegalStateException("a selected widget must be shared-owned");
        }
        mID = std::move(id);
        mLocalX = geometry[0];
        mLocalY = geometry[1];
        mW = geometry[2];
        mH = geometry[3];
        // Stored directly, not through setAttribute, so an override that derives its state from
        // attribute changes does not run here; VButton carries its state in its own record
        // instead.
        mAttributes.store(attributes, std::memory_order_relaxed);
        mSelectedObjectIndex = slot;
        mOpacity = opacity;
        mNoBackground = noBackground;
        mValue = value;
        mHelpText = std::move(help);
        // A record without an image keeps the viewable the widget already has, while the wallpaper
        // and the sound are overwritten even with null.
        if (viewable) setViewable(viewable);
        mWallpaper = wallpaper;
        mAudible = sound;
        // Selection comes last, when the widget already has its new id, geometry and attributes.
        if (me) ResourceTreeRead::select(me, slot);
    });
}

// Creates the widget a record names and lets it read its own fields. The result is either a
// complete widget or null with the stream marked as failed.
std::shared_ptr<VComponent> VComponent::readWidget(io::VRKDataInputStream& in) {
    // Counts this call in for as long as it lasts; the destructor counts it out on an exception
    // too, so a failed record does not use up depth for later ones on the same thread.
    struct Level {
        Level() { ++tResourceDepth; }
        ~Level() { --tResourceDepth; }
    } level;
    std::shared_ptr<VComponent> widget;
    SerialGuard::read(in, CNAME, true, 0, "readWidget() Exception: ", [&] {
        // The outermost record has depth 1, so exactly MAX_RESOURCE_DEPTH levels are accepted. The
        // limit keeps a deeply nested stream from exhausting the call stack.
        if (tResourceDepth > MAX_RESOURCE_DEPTH)
            throw platform::IOException("widget records nested deeper than " + std::to_string(MAX_RESOURCE_DEPTH));
        const std::optional<std::string> name = in.readUTF();
        if (!name) throw platform::ClassNotFoundException("no class name");
        std::shared_ptr<VComponent> made = WidgetClasses::create(*name);
        // Defaults must be in place before the record is read, as readResource does not set every
        // member; mValue2, for one, gets its value from init.
        if (!made->init()) throw platform::IllegalStateException("init() of " + *name + " failed");
        made->readResource(in);
        // A nested read can fail by marking the stream instead of throwing, so the stream is asked
        // before the widget is handed out. Otherwise a half-read widget would be returned.
        if (!in.hasFailed()) widget = std::move(made);
    });
    if (!widget) in.markFailed();
    return widget;
}

// Takes the next token as an integer. A token that does not parse ends the line with an exception
// rather than yielding 0.
int32_t VComponent::nextInt(util::VRKStringTokenizer& tokens) {
    const std::string t = tokens.nextToken();
    auto v = platform::num::parseInt(t);
    if (!v) throw platform::NumberFormatException("For input string: \"" + t + "\"");
    return *v;
}

// Resolves an image key to the registry's image. Never returns null: an unknown key or a missing
// image manager throws.
Viewable* VComponent::parseViewable(util::VRKStringTokenizer& tokens) {
    const std::string key = tokens.nextToken();
    ImageMgr* images = Mgr::getImageMgr();
    VRKImage* image = images ? images->getImage(images->getImageID(key)) : nullptr;
    if (!image) throw ResourceParseException("The image " + key + " doesn't exist.");
    return image;
}

bool VComponent::parseResourceFile(const std::string&, const std::vector<uint8_t>&) { return false; }

// Handles the two forms of a resource line. A first token without a leading dot is the widget's
// id, followed by x, y, width and height: "ok 10 20 80 24" places widget "ok" at local 10,20 with
// size 80 by 24. A leading dot introduces a property. False means the line was blank or the key is
// not known here, which lets a subclass try its own keys.
bool VComponent::parseResourceLine(const std::string& line, int32_t, int32_t) {
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return false;
    const std::string first = tokens.nextToken();
    if (first.empty() || first[0] != '.') {
        // The four values go into a local array first, so an expression that throws leaves the id
        // and the geometry untouched.
        int32_t geometry[4];
        for (int32_t& g : geometry) g = util::Expression::InfixToPostfix(tokens.nextToken());
        tokens.requireEnd("a widget's first line");
        mID = first;
        mLocalX = geometry[0];
        mLocalY = geometry[1];
        mW = geometry[2];
        mH = geometry[3];
        doAfterFirstLine();
        return true;
    }
    const std::string key = first.substr(1);
    if (key == "set_attributes") {
        // Names are applied as they are read, a missing sign meaning on: "+A -B C" sets A, clears
        // B and sets C. If a later name is unknown, the earlier ones stay applied.
        while (tokens.hasMoreTokens()) {
            std::string name = tokens.nextToken();
            bool on = true;
            if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
                on = name[0] == '+';
                name.erase(0, 1);
            }
            const int32_t bit = attributeByName(name);
            if (bit == 0) throw ResourceParseException("The attribute " + name + " doesn't exist.");
            // Goes through the virtual setAttribute, so a button's state follows the attributes
            // its resource line sets.
            setAttribute(bit, on);
        }
    } else if (key == "set_no_background") {
        mNoBackground = true;
    } else if (key == "set_viewable") {
        mViewable = parseViewable(tokens);
    } else if (key == "set_audible") {
        const std::string soundKey = tokens.nextToken();
        SoundMgr* sounds = Mgr::getSoundMgr();
        Audible* sound = sounds ? sounds->getSound(sounds->getSoundID(soundKey)) : nullptr;
        if (!sound) throw ResourceParseException("The sound " + soundKey + " doesn't exist.");
        mAudible = sound;
    } else if (key == "wallpaper") {
        mWallpaper = parseViewable(tokens);
    } else if (key == "set_opacity") {
        mOpacity = nextInt(tokens);
    } else if (key == "set_value") {
        mValue = nextInt(tokens);
    } else if (key == "set_help_text") {
        mHelpText = tokens.nextToken();
    } else if (key == "selection_group") {
        // Group n is slot SO_LAST_ONE + n; the table grows to it with placeholder slots.
        const int32_t group = nextInt(tokens);
        // The range is checked before the table grows, so a huge group number cannot fill it with
        // placeholders.
        if (group < 1 || group > DisplayBuffer::MAX_SELECTION_GROUPS)
            throw ResourceParseException("The selection group " + std::to_string(group) + " is outside 1.." +
                                         std::to_string(DisplayBuffer::MAX_SELECTION_GROUPS));
        const int32_t slot = SO_LAST_ONE + group;
        // Runs until the count is slot + 1, the smallest size at which index slot is valid. A
        // group whose slot already exists adds nothing.
        while (DisplayBuffer::getSelectedObjectCount() <= slot)
            DisplayBuffer::addSelectedObject(std::make_shared<VComponent>());
        mSelectedObjectIndex = slot;
    } else if (key == "set_selected") {
        // The slot comes from an earlier selection_group line, so that line must precede
        // set_selected in the resource.
        if (mSelectedObjectIndex < 0) throw ResourceParseException("The selected object index must be created first");
        std::shared_ptr<VComponent> me = self();
        if (!me) throw ResourceParseException("The selected object must be shared-owned");
        DisplayBuffer::replaceSelectedObject(me, mSelectedObjectIndex);
    } else {
        // Returns before the end-of-line check, because the remaining tokens belong to a key that
        // this class cannot judge.
        return false;
    }
    // Leftover tokens are looked for after the property has been applied, so a complaint about
    // them does not undo it.
    tokens.requireEnd(first);
    return true;
}

VComponent::VComponent() = default;

VComponent::~VComponent() = default;

// Gives a shared pointer to this widget, or null when no shared_ptr owns it, as during
// construction or for a widget on the stack. Callers that need an owner have to test the result.
std::shared_ptr<VComponent> VComponent::self() {
    return std::static_pointer_cast<VComponent>(weak_from_this().lock());
}

bool VComponent::init() {
    try {
        mCameFrom.reset();
        // Adds the DEFAULT bits to those already set; it does not clear others, so calling init
        // again is not a full reset of the attributes.
        setAttribute(DEFAULT, true);
        mSelectedObjectIndex = -1;
        mNoBackground = false;
        mStretchToChildren = false;
        mOneMoreUpdate = false;
        mAudible = nullptr;
        mOpacity = 100;
        mValue = -1;
        mValue2 = -1;
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(logTag(), 0, "Exception in init(): " + platform::describe(e));
        return false;
    }
}

// Takes over state and geometry but not the tree or clock ties: the parent, the clock registration
// and the kept registrations stay as they are in the target. The viewable, wallpaper and sound are
// copied as pointers, so both widgets share them.
void VComponent::copy(const VComponent& source) {
    // Copies the whole word, which also clears bits the source lacks; setAttribute could only add
    // or remove a given mask.
    mAttributes.store(source.mAttributes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mState = source.mState;
    mID = source.mID;
    mHelpText = source.mHelpText;
    mDisplayBuffer = source.mDisplayBuffer;
    mCameFrom = source.mCameFrom;
    mSelectedObjectIndex = source.mSelectedObjectIndex;
    mValue = source.mValue.load();
    mValue2 = source.mValue2.load();
    mNoBackground = source.mNoBackground;
    mStretchToChildren = source.mStretchToChildren;
    mOneMoreUpdate = source.mOneMoreUpdate.load();
    mX = source.mX;
    mY = source.mY;
    mW = source.mW;
    mH = source.mH;
    mLocalX = source.mLocalX;
    mLocalY = source.mLocalY;
    mMouseOffsetX = source.mMouseOffsetX;
    mMouseOffsetY = source.mMouseOffsetY;
    mOriginalX = source.mOriginalX;
    mOriginalY = source.mOriginalY;
    mPreviousX = source.mPreviousX;
    mPreviousY = source.mPreviousY;
    mOpacity = source.mOpacity;
    mViewable = source.mViewable;
    mBackgroundColor = source.mBackgroundColor;
    mWallpaper = source.mWallpaper;
    mBorder = source.mBorder;
    mResizeAreaSize = source.mResizeAreaSize;
    mAudible = source.mAudible;
}

std::string VComponent::toString() const { return "[" + className() + "] " + idText() + "\n"; }

void VComponent::setParent(const std::shared_ptr<VContainer>& parent) { mParent = parent; }

// The mask may hold several bits, and all of them are switched together. The atomic or/and keeps a
// change to other bits on another thread from being lost, but relaxed order publishes nothing
// else: other members still need the lock.
void VComponent::setAttribute(int32_t mask, bool on) {
    if (on)
        mAttributes.fetch_or(mask, std::memory_order_relaxed);
    else
        mAttributes.fetch_and(~mask, std::memory_order_relaxed);
}

void VComponent::setVisible(bool visible) {
    if (getAttribute(VISIBLE) == visible) return;
    // Must be set before VISIBLE is cleared. addUpdateRegion ignores an invisible widget, and this
    // flag lets one last request through so that the area it occupied is repainted.
    if (!visible) mOneMoreUpdate = true;
    setAttribute(VISIBLE, visible);
    addUpdateRegion(mX, mY, mW, mH);
    if (!mDisplayBuffer) {
        VRK_DEBUG(logTag(), 0, "Exception: mDisplayBuffer is null for component " + idText());
        return;
    }
    mDisplayBuffer->resumeKeys();
    mDisplayBuffer->resumeMouse();
}

void VComponent::setHighlight(bool highlight) {
    if (getAttribute(HIGHLIGHTED) == highlight) return;
    setAttribute(HIGHLIGHTED, highlight);
    addUpdateRegion();
}

void VComponent::setOpaque(bool opaque) {
    if (getAttribute(OPAQUE) == opaque) return;
    setAttribute(OPAQUE, opaque);
    if (getAttribute(VISIBLE)) addUpdateRegion();
}

void VComponent::setEnabled(bool enabled) {
    if (getAttribute(ENABLED) == enabled) return;
    setAttribute(ENABLED, enabled);
    if (getAttribute(VISIBLE)) addUpdateRegion();
}

void VComponent::setMinimized(bool minimized) {
    if (getAttribute(MINIMIZED) != minimized) setAttribute(MINIMIZED, minimized);
}

void VComponent::setPressed(bool pressed) {
    // HAS_FOCUS follows PRESSED, but only when PRESSED changes; if it already has the wanted
    // value, the focus bit is left alone. No redraw is requested here.
    if (getAttribute(PRESSED) != pressed) setAttribute(PRESSED | HAS_FOCUS, pressed);
}

void VComponent::notifySelected(bool selected) {
    if (!getAttribute(SELECTABLE | AUTO_HIGHLIGHT) || getAttribute(HIGHLIGHTED) == selected) return;
    setAttribute(HIGHLIGHTED, selected);
    addUpdateRegion();
}

void VComponent::addUpdateRegion() { addUpdateRegion(mX, mY, mW, mH); }

void VComponent::addUpdateRegion(const util::VRKRect& r) { addUpdateRegion(r.x, r.y, r.w, r.h); }

// Takes absolute coordinates and passes the region up one level at a time. Since the parent
// applies the same tests, a region is dropped as soon as it meets an invisible ancestor that has
// no last update pending.
void VComponent::addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!getAttribute(VISIBLE) && !mOneMoreUpdate) return;
    // Tested before mOneMoreUpdate is cleared, so an empty region does not use up the last update
    // of a widget being hidden.
    if (w < 1 || h < 1) return;
    mOneMoreUpdate = false;
    // Cuts the region to the widget's rectangle: for x 10 and width 50, a request for x 0, width
    // 100 becomes left 10, right 60, so x 10, width 50. A dragged widget passes its region on
    // uncut. The 64-bit sums keep an edge beyond the int range from wrapping to the other side.
    if (getAttribute(CLIP_CHILDREN) && !getAttribute(DRAGGED)) {
        const int64_t left = std::max<int64_t>(x, mX);
        const int64_t top = std::max<int64_t>(y, mY);
        const int64_t right = std::min<int64_t>(int64_t{x} + w, int64_t{mX} + mW);
        const int64_t bottom = std::min<int64_t>(int64_t{y} + h, int64_t{mY} + mH);
        // Cut to nothing: no level above would take it.
        if (right <= left || bottom <= top) return;
        x = static_cast<int32_t>(left);
        y = static_cast<int32_t>(top);
        w = static_cast<int32_t>(right - left);
        h = static_cast<int32_t>(bottom - top);
    }
    if (auto parent = getParent())
        parent->addUpdateRegion(x, y, w, h);
    else if (mDisplayBuffer)
        mDisplayBuffer->addUpdateRegion(x, y, w, h);
}

void VComponent::setAndDrawViewable(Viewable* viewable) {
    if (viewable == mViewable) return;
    setViewable(viewable);
    addUpdateRegion();
}

// Falls back to 1 when there is no viewable or when it throws, so callers get a usable count
// without handling exceptions.
int32_t VComponent::getCelCount() const {
    try {
        return mViewable ? mViewable->getCelCount() : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

void VComponent::setSize(int32_t w, int32_t h) {
    mW = w;
    mH = h;
    updateLayout();
}

void VComponent::moveTo(int32_t x, int32_t y, bool redraw) {
    // The first request covers the old place and the one after the move the new place; both are
    // needed, or the widget would leave its old picture behind.
    if (redraw) addUpdateRegion();
    mX = x;
    mY = y;
    if (redraw) addUpdateRegion();
}

void VComponent::translate(int32_t dx, int32_t dy, bool redraw) {
    if (redraw) {
        // Requests one region covering both the old and the new place, so it has to run before the
        // position changes. With mX 100, mW 40 and dx -15 it starts at 85 and is 55 wide, spanning
        // 85 to 140: the old 100 to 140 and the new 85 to 125. Widening before the negation
        // matters because the smallest int has no positive counterpart.
        const int64_t adx = dx < 0 ? -int64_t{dx} : dx;
        const int64_t ady = dy < 0 ? -int64_t{dy} : dy;
        addUpdateRegion(mX + std::min(dx, 0), mY + std::min(dy, 0), wrap(mW + adx), wrap(mH + ady));
    }
    mX += dx;
    mY += dy;
    // A root has nothing to be clipped against: it keeps CLIP_VISIBLE.
    if (getAttribute(CLIP_AGAINST_PARENT) && getParent()) setAttribute(CLIP_VISIBLE, intersectsParent());
}

// Derives one coordinate pair from the other. With the parent at x 200, local 15 gives absolute
// 215, and 215 gives local 15 back. The parent's absolute position must already be current, so a
// tree has to be worked from the top down. CLIP_VISIBLE is refreshed only in the direction from
// local to absolute.
void VComponent::calculateCoordinates(bool fromLocal) {
    auto parent = getParent();
    if (fromLocal) {
        if (parent) {
            mX = mLocalX + parent->getX();
            mY = mLocalY + parent->getY();
            if (getAttribute(CLIP_AGAINST_PARENT)) setAttribute(CLIP_VISIBLE, intersectsParent());
        } else {
            mX = mLocalX;
            mY = mLocalY;
        }
    } else if (parent) {
        mLocalX = mX - parent->getX();
        mLocalY = mY - parent->getY();
    } else {
        mLocalX = mX;
        mLocalY = mY;
    }
}

bool VComponent::intersects(int32_t x, int32_t y, int32_t w, int32_t h) const {
    // The comparisons are strict, so rectangles that merely touch do not intersect: a widget at x
    // 10 with width 20 ends before 30, and a rectangle starting at 30 misses it.
    return int64_t{x} + w > mX && int64_t{y} + h > mY && x < int64_t{mX} + mW && y < int64_t{mY} + mH;
}

bool VComponent::intersectsParent() const {
    auto parent = getParent();
    // False without a parent, which is why callers check for one before storing the result in
    // CLIP_VISIBLE; a root would otherwise be marked as clipped away.
    return parent && intersects(parent->getX(), parent->getY(), parent->getWidth(), parent->getHeight());
}

// Expects coordinates relative to the widget. The far edges are outside: a width of 80 accepts 0
// to 79.
bool VComponent::contains(int32_t x, int32_t y) { return x >= 0 && x < mW && y >= 0 && y < mH; }

bool VComponent::contains(int32_t x, int32_t y, int32_t, int32_t) { return contains(x, y); }

// Turns the absolute point into a local one and leaves the decision to the viewable if there is
// one, passing attributes and state so that the hit area can depend on them. Null also results
// when the widget has no shared owner.
std::shared_ptr<VComponent> VComponent::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(CLICKABLE) || getAttribute(DRAGGED)) return nullptr;
    const int32_t lx = x - mX;
    const int32_t ly = y - mY;
    const bool hit = mViewable ? mViewable->contains(lx, ly, mAttributes.load(std::memory_order_relaxed), mState)
                               : contains(lx, ly);
    return hit ? self() : nullptr;
}

// Applies the events every widget understands. False does not mean an event was ignored: apart
// from REPLACE_SELECTED_OBJECT, handled events return false as well, so an override cannot use the
// result to tell whether the base acted.
bool VComponent::processEventFromParent(event::VRKEvent& e) {
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    switch (ui->getID()) {
        case UIEvent::REDRAW:
            addUpdateRegion();
            return false;
        case UIEvent::SET_ATTRIBUTE_ON:
            setAttribute(ui->getPayloadInt(), true);
            return false;
        case UIEvent::SET_ATTRIBUTE_OFF:
            setAttribute(ui->getPayloadInt(), false);
            return false;
        case UIEvent::SET_LOCAL_X:
            // Changes the local position alone; the widget stays where it is on screen until
            // calculateCoordinates(true) runs.
            mLocalX = ui->getPayloadInt();
            return false;
        case UIEvent::SET_LOCAL_Y:
            mLocalY = ui->getPayloadInt();
            return false;
        case UIEvent::SET_VALUE:
            mValue = ui->getPayloadInt();
            return false;
        case UIEvent::REPLACE_SELECTED_OBJECT:
            DisplayBuffer::replaceSelectedObject(self(), getSelectedObjectIndex());
            return true;
        default:
            return false;
    }
}

bool VComponent::processEventFromChild(event::VRKEvent&) { return false; }

// Reacts to gaining or losing a selection slot. Slots without a case, the selection groups among
// them, do nothing here and are left to overrides such as the button's.
void VComponent::notifySelectedObject(bool selected, int32_t slot) {
    switch (slot) {
        case SO_DRAGGED_OBJECT:
            if (getAttribute(DRAGGED) != selected) {
                setAttribute(DRAGGED, selected);
                addUpdateRegion();
            }
            break;
        case SO_DROP_TARGET:
            // Both setting and clearing DROP_TARGET require DROPPABLE, and no redraw is requested
            // for it.
            if (getAttribute(DROPPABLE) && getAttribute(DROP_TARGET) != selected) setAttribute(DROP_TARGET, selected);
            break;
        case SO_SELECTED_PARENT:
        case SO_SELECTED_CHILD:
            notifySelected(selected);
            break;
        case SO_MOUSE_TARGET:
            sendToParent(selected ? UIEvent::MOUSE_OVER : UIEvent::MOUSE_OFF);
            break;
        default:
            break;
    }
}

void VComponent::mousePressed(const platform::MouseEvent& e) {
    if (getAttribute(DRAGGABLE) || (getAttribute(META_DRAGGABLE) && e.isMetaDown())) {
        // Records the press point and its distance from the widget's corner; mouseDragged works
        // from the previous point and undoDrag from the original one and the offset.
        mOriginalX = mPreviousX = e.x;
        mOriginalY = mPreviousY = e.y;
        mMouseOffsetX = e.x - mX;
        mMouseOffsetY = e.y - mY;
        DisplayBuffer::replaceSelectedObject(self(), SO_DRAGGED_OBJECT);
    } else {
        // A press on a widget that cannot be dragged empties the slot, so a dragged object from an
        // earlier press does not linger.
        DisplayBuffer::replaceSelectedObject(nullptr, SO_DRAGGED_OBJECT);
    }
}

void VComponent::mouseDragged(const platform::MouseEvent& e) {
    // The step is measured from the last mouse event, not from the press, because translate adds
    // it to the current position.
    int32_t dx = e.x - mPreviousX;
    int32_t dy = e.y - mPreviousY;
    // Without a parent there is nobody to restrict the step.
    if (getAttribute(DRAG_OBEYS_PARENT)) {
        if (auto parent = getParent()) {
            const util::VRKPoint step = parent->restrictDrag(*this, e.x, e.y);
            dx = step.x;
            dy = step.y;
        }
    }
    if (getAttribute(DRAG_MOVE)) translate(dx, dy, true);
    // Stores the real mouse position even if the parent shortened the step or DRAG_MOVE is off, so
    // the next step starts from where the mouse is.
    mPreviousX = e.x;
    mPreviousY = e.y;
    sendToParent(UIEvent::COMPONENT_DRAGGED);
}

void VComponent::mouseReleased(const platform::MouseEvent&) { sendToParent(UIEvent::COMPONENT_SELECT); }

// Rebuilds the position at the press: pressed at x 130 with the widget at 100, the offset is 30
// and 130 - 30 gives 100 again. It relies on the values mousePressed stored when the drag began.
void VComponent::undoDrag() { moveTo(mOriginalX - mMouseOffsetX, mOriginalY - mMouseOffsetY); }

void VComponent::draw(VRK2D& g, int32_t, int32_t, int32_t, int32_t) {
    if (getAttribute(DRAWABLE) && g.intersectsUpdateRegion(mX, mY, mW, mH)) drawBody(g);
}

void VComponent::drawBody(VRK2D& g) {
    // The order is back to front: each step paints over the ones before it, so a caption drawn
    // after the viewable stays readable.
    drawBackground(g);
    drawPreViewable(g);
    drawViewable(g);
    drawPostViewable(g);
}

void VComponent::drawBackground(VRK2D& g) {
    if (mBackgroundColor) {
        g.setColor(*mBackgroundColor);
        g.fillRect(mX, mY, mW, mH);
    }
    if (!mWallpaper) return;
    if (auto* image = dynamic_cast<VRKImage*>(mWallpaper)) image->refresh();
    // Whole tiles are drawn, so the last ones may stick out: a width of 100 with tiles of 40 draws
    // at 0, 40 and 80, and the clip cuts the third at 100. The scope also removes the clip on the
    // early return below.
    ClipScope clip(g, mX, mY, mW, mH);
    const int32_t tw = mWallpaper->getWidth();
    const int32_t th = mWallpaper->getHeight();
    // A tile without area would never advance.
    if (tw < 1 || th < 1) return;
    const int32_t attributes = mAttributes.load(std::memory_order_relaxed);
    // The 64-bit counters let the last addition pass the int range without overflow, so the loops
    // end for any size.
    for (int64_t ty = 0; ty < mH; ty += th)
        for (int64_t tx = 0; tx < mW; tx += tw)
            mWallpaper->draw(g, wrap(mX + tx), wrap(mY + ty), attributes, 0);
}

void VComponent::drawViewable(VRK2D& g) {
    if (mViewable)
        mViewable->draw(g, mX, mY, mAttributes.load(std::memory_order_relaxed), 0);
    else
        drawDefault(g);
}

// The lock is held for as long as the caller keeps the returned object. Without a display buffer
// that object owns no mutex and excludes nobody. The mutex is recursive, so a thread already
// holding it may call this again.
std::unique_lock<std::recursive_mutex> VComponent::lockTree() const {
    if (!mDisplayBuffer) return {};
    return std::unique_lock<std::recursive_mutex>(mDisplayBuffer->getGraphicsLock());
}

// Asks for ticks every ms milliseconds. Calling it again with the same clock keeps the existing
// registration and just passes the new interval on.
void VComponent::registerClock(int64_t ms) {
    ClockMgr* clock = Mgr::getClockMgr();
    if (!clock) {
        VRK_DEBUG(logTag(), 1, "registerClock(): no clock for component " + idText());
        return;
    }
    if (clock != mClock) {
        // The old registration goes before the new clock is stored; its callback finds that its
        // clock is no longer the current one and so does not touch the dead object.
        mClockRegistration.reset();
        mClock = clock;
        // The registry may have made a new clock meanwhile; the old one is gone then.
        mClockRegistration = platform::Registration([clock, this] {
            if (Mgr::getClockMgr() == clock) clock->unregister(this);
        });
    }
    clock->registerListener(this, ms);
}

void VComponent::unregisterClock() {
    mClockRegistration.reset();
    // Forgetting the clock is what makes a later registerClock build a new registration; with the
    // old pointer kept, the clock would look unchanged and nothing would unregister the widget
    // afterwards.
    mClock = nullptr;
}

void VComponent::keepRegistration(platform::Registration registration) {
    mRegistrations.push_back(std::move(registration));
}

VComponent::ClipScope::ClipScope(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h) : mG(g) {
    // If clipAgain throws, the object was never constructed and its destructor does not run, so no
    // clip is undone that was not made.
    g.clipAgain(x, y, w, h);
}

VComponent::ClipScope::~ClipScope() {
    // A destructor must not let an exception out, as that would end the program, so a failing
    // undoClip is logged instead.
    try {
        mG.undoClip();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "undoClip() Exception: " + platform::describe(e));
    }
}

// Shortens the class name to the part after the last dot: "vrk.ge.gui.VButton" becomes "VButton".
// A name without a dot is used whole.
std::string VComponent::logTag() const {
    const std::string name = className();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// Delivers the event synchronously; without a parent it is dropped. The local shared pointer keeps
// the parent alive while its handler runs, even if that handler takes the tree apart. The event is
// destroyed right afterwards, so a handler must not keep a reference to it.
void VComponent::sendToParent(int32_t eventId) {
    auto parent = getParent();
    if (!parent) return;
    auto e = UIEvent::create(this, eventId);
    parent->processEventFromChild(*e);
    e->destroy();
}

}  // namespace vrk::ge::gui
