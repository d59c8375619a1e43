/*
 * Builds a message box on the dialog: a text, a title and two buttons, the second hidden until
 * setButtonArrangement() shows it. init(name) has to come first, as the other methods work on the
 * widgets and IDs it creates. setText() widens the box to fit its text, and a click closes it in
 * one of two ways, the base class's '*' rule or the ID endings tested here. The frame ids are
 * class-wide, so making a box changes the defaults for other dialogs too.
 */
#include "vrk/ge/gui/VMessageBox.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/gui/WidgetFields.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VMessageBox);

using event::UIEvent;
using id::GameColor;
using id::GameColorID;
using id::ImageID;

namespace {

VRKImage* registryImage(int32_t id) {
    const ImageMgr* images = Mgr::getImageMgr();
    return images ? images->getImage(id) : nullptr;
}

// Throws instead of returning null; the box's init() catches that and returns false.
std::shared_ptr<VTextComponent> textArea(const std::string& id, int32_t fontID, int32_t style, int32_t colorID,
                                         int32_t x, int32_t y, int32_t w, int32_t h) {
    auto t = std::make_shared<VTextComponent>();
    if (!t->init()) throw platform::IllegalStateException("the text area " + id + " did not init");
    t->setID(id);
    t->setFont(WidgetFields::registryFont(fontID));
    t->setStyle(style);
    t->setTextColor(GameColor::get(colorID));
    t->setLocalLocation(x, y);
    t->setSize(w, h);
    return t;
}

}  // namespace

std::shared_ptr<VButton> VMessageBox::makeButton(const std::string& id, const std::string& text, int32_t value) {
    auto button = std::make_shared<VButton>();
    if (!button->init()) throw platform::IllegalStateException("the button " + id + " did not init");
    button->setID(id);
    button->setMainText(text);
    VRKImage* picture = registryImage(ImageID::DIALOG_BUTTON);
    button->setViewable(picture);
    button->setTextColor(GameColor::get(GameColorID::SHELL_TEXT));
    // The size has to be set here because init() places the buttons by their width and height.
    if (picture)
        button->setSize(picture->getWidth(), picture->getHeight());
    else
        button->setSize(FALLBACK_BUTTON_WIDTH, FALLBACK_BUTTON_HEIGHT);
    button->setValue(value);
    button->finish();
    return button;
}

bool VMessageBox::init(const std::string& name) {
    try {
        if (!VDialog::init()) return false;
        setID(name);
        setSize(MIN_WIDTH, MIN_HEIGHT);
        setLocalLocation(LEFT, TOP);
        setDefaults({ImageID::DLG_GEN_UL, ImageID::DLG_GEN_UR, ImageID::DLG_GEN_LL, ImageID::DLG_GEN_LR,
                     ImageID::DLG_GEN_LB, ImageID::DLG_GEN_RB, ImageID::DLG_GEN_BB, ImageID::DLG_GEN_UB});
        useDefaults();

        mText = textArea(name + ":TEXT", id::FontID::DISORDER_20,
                         VTextComponent::DROP_SHADOW_1 | VTextComponent::NO_BACKGROUND, GameColorID::SHELL_ORANGE,
                         TEXT_X, TEXT_Y, TEXT_W, TEXT_H);
        add(mText);
        mTitle = textArea(name + ":TITLE", id::FontID::DISORDER_24,
                          VTextComponent::DROP_SHADOW_1 | VTextComponent::NO_BACKGROUND | VTextComponent::CENTER_X,
                          GameColorID::SHELL_TEXT, TITLE_X, TITLE_Y, TITLE_W, TITLE_H);
        mTitle->setAttribute(CLIP_CHILDREN, true);
        add(mTitle);

        mButton1 = makeButton(name + ":OK*", "OK", 0);
        // Left of the lower-right corner plate, which reaches further onto the panel than
        // the right rail.
        const int32_t buttonY = mH - RAIL - BUTTON1_OFFSET - mButton1->getHeight();
        // Button 1 ends 30 + BUTTON1_OFFSET short of the dialog's right edge, and button 2 ends
        // BUTTON1_OFFSET short of button 1's left edge.
        const int32_t right = mW - PLATE_WIDTH - BUTTON1_OFFSET;
        mButton1->setLocalLocation(right - mButton1->getWidth(), buttonY);
        add(mButton1);
        mButton2 = makeButton(name + ":CANCEL*", "CANCEL", 1);
        mButton2->setAttribute(VISIBLE, false);
        mButton2->setLocalLocation(right - BUTTON1_OFFSET - mButton1->getWidth() - mButton2->getWidth(), buttonY);
        add(mButton2);
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "init(): " + platform::describe(e));
        return false;
    }
}

void VMessageBox::finish() {
    VDialog::finish();
    // Fetched again so that a default changed since init() shows in this box.
    useDefaults();
    calculateCoordinates(true);
}

void VMessageBox::setText(const std::optional<std::string>& text) {
    if (!mText) return;
    auto lock = lockTree();
    const int32_t oldWidth = mW;
    int32_t w = mW;
    const std::string laidOut = text.value_or("");
    mText->updateDisplayString(laidOut);
    // Each round adds X_DIFF to the text's width and lays it out again, until it fits on one line
    // or the next step would pass MAX_WIDTH; a longer text stays on several lines. The next text
    // starts from the width reached here, so the box grows but doesn't shrink.
    while (mText->numberOfLines() > 1 && w + X_DIFF <= MAX_WIDTH) {
        w += X_DIFF;
        mText->setSize(mText->getWidth() + X_DIFF, mText->getHeight());
        mText->updateDisplayString(laidOut);
    }
    const int32_t dw = w - oldWidth;
    if (dw != 0) {
        // Marks the old rectangle before the move; the call at the end of the block marks the new
        // one.
        addUpdateRegion();
        setSize(w, mH);
        // With dw = 40 the buttons go 40 right and keep their distance from the right edge. The
        // title goes 20 right and the box 20 left, so the title stays put on the screen while the
        // box grows evenly to both sides.
        for (const auto& button : {mButton1, mButton2})
            button->setLocalLocation(button->getLocalX() + dw, button->getLocalY());
        mTitle->setLocalLocation(mTitle->getLocalX() + dw / 2, mTitle->getLocalY());
        setLocalLocation(mLocalX - dw / 2, mLocalY);
        calculateCoordinates(true);
        addUpdateRegion();
    }
    // The layout above took an empty string for no text; the widget gets the original value, null
    // included.
    mText->setText(text);
}

void VMessageBox::setTitle(const std::optional<std::string>& title) {
    if (mTitle) mTitle->setText(title);
}

// Both cases start from the buttons as init() left them. For yes/no, button 1 on the right becomes
// NO and keeps its value 0, and button 2 becomes YES with value 1. The new IDs hold no '*', so
// closing falls to processEventFromChild() below.
void VMessageBox::setButtonArrangement(int32_t arrangement) {
    if (!mButton1 || !mButton2) return;
    const std::string name = idText();
    switch (arrangement) {
        case BUTTON_OKCANCEL:
            mButton2->setAttribute(VISIBLE, true);
            break;
        case BUTTON_YESNO:
            mButton1->setMainText(util::StrMgr::get(id::StringID::NO).value_or("NO"));
            mButton1->setID(name + ":NO");
            mButton2->setMainText(util::StrMgr::get(id::StringID::YES).value_or("YES"));
            mButton2->setID(name + ":YES");
            mButton2->setAttribute(VISIBLE, true);
            break;
        default:
            break;
    }
}

bool VMessageBox::processEventFromChild(event::VRKEvent& e) {
    if (VDialog::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    if (!source || !source->getID()) return false;
    const std::string& id = *source->getID();
    // A box "QUIT" closes here for "QUIT:YES". "QUIT:OK*" is left to the base class's '*' rule and
    // doesn't end with ":OK", so its click isn't handled twice.
    for (const char* suffix : {":OK", ":CANCEL", ":YES", ":NO"}) {
        if (id.ends_with(suffix)) {
            auto lock = lockTree();
            close(e);
            break;
        }
    }
    return false;
}

}  // namespace vrk::ge::gui
