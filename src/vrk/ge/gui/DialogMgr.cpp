/*
 * Keeps a screen's dialogs as children and opens, replaces and closes them under the graphics
 * lock. The overloads that take an ID look the dialog up among the children, so add() has to run
 * first; they fill it in and end in the overload that takes the dialog itself. That one raises the
 * open count and makes the dialog the top key listener, while VISIBLE_OFF events and replacements
 * lower the count through countClosing(). The manager's VISIBLE and OPAQUE flags follow:
 * VISIBLE_ON sets both, close() clears both.
 */
#include "vrk/ge/gui/DialogMgr.h"

#include <iostream>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(DialogMgr);

using event::UIEvent;

int32_t DialogMgr::add(std::shared_ptr<VComponent> dialog) {
    if (!dialog) throw platform::NullPointerException("add(): no dialog for " + idText());
    auto lock = lockTree();
    dialog->setAttribute(VISIBLE, false);
    int32_t index = -1;
    const auto children = getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& old = children->array[i];
        // A child without an ID matches nothing, so dialogs without IDs are appended side by side.
        if (!old || !old->getID() || old->getID() != dialog->getID()) continue;
        index = i;
        if (old->getAttribute(VISIBLE) && old != dialog) {
            // The dialog shown goes away: it is closed, not left counted and listening.
            old->setAttribute(VISIBLE, false);
            if (mDisplayBuffer) {
                mDisplayBuffer->removeKBListener(dynamic_cast<platform::KeyListener*>(old.get()));
                mDisplayBuffer->addUpdateRegion(old->getX(), old->getY(), old->getWidth(), old->getHeight());
            }
            // With two dialogs open the count goes from 2 to 1 and the manager stays; with one it
            // goes to 0 and the manager hides. The replacement stays hidden until its own
            // displayDialog().
            countClosing();
        }
        replaceChild(i, dialog);
        break;
    }
    if (index < 0) index = VContainer::add(dialog);
    calculateCoordinates(true);
    return index;
}

void DialogMgr::displayDialog(const Receiver& receiver, std::string_view id) {
    // nullopt, unlike an empty string, leaves the text the dialog already has.
    displayDialog(receiver, id, 0, 0, std::nullopt);
}

void DialogMgr::displayDialog(const Receiver& receiver, std::string_view id, int32_t value, int32_t state) {
    displayDialog(receiver, id, value, state, std::nullopt);
}

void DialogMgr::displayDialog(const Receiver& receiver, std::string_view id, int32_t value,
                              const std::string& text) {
    displayDialog(receiver, id, value, 0, text);
}

void DialogMgr::displayDialog(const Receiver& receiver, std::string_view id, const std::string& text) {
    displayDialog(receiver, id, 0, 0, text);
}

void DialogMgr::displayDialog(const Receiver& receiver, std::string_view id, int32_t value, int32_t state,
                              const std::optional<std::string>& text) {
    auto dialog = std::dynamic_pointer_cast<VDialog>(getComponent(id));
    if (!dialog) return;
    auto lock = lockTree();
    // These are set before the check for an open dialog, so one already on screen takes the new
    // value, state and text but keeps its first receiver.
    dialog->setValue(value);
    dialog->setState(state);
    if (text) dialog->setText(*text);
    displayDialog(receiver, dialog);
}

void DialogMgr::displayDialog(const Receiver& receiver, const std::shared_ptr<VDialog>& dialog) {
    if (!dialog) return;
    auto lock = lockTree();
    if (dialog->getAttribute(VISIBLE)) return;
    dialog->setCameFrom(receiver);
    bringToFront(dialog.get());
    auto on = UIEvent::create(this, UIEvent::VISIBLE_ON);
    dialog->processEventFromChild(*on);
    on->destroy();
    ++mOpenDialogCount;
    // The display sends keys to the top of its listener stack, so adding the dialog last gives it
    // the keyboard until it closes.
    if (mDisplayBuffer) mDisplayBuffer->addKBListener(dialog);
}

void DialogMgr::displayMessageBoxOK(const Receiver& receiver, const std::string& text) {
    auto box = std::make_shared<VMessageBox>();
    if (!box->init(text)) {
        VRK_DEBUG(CNAME, 1, "displayMessageBoxOK(): no message box for \"" + text + "\"");
        return;
    }
    auto lock = lockTree();
    // The box must be a child before it can be found by its text. A second box with the same text
    // replaces the first, because add() matches IDs.
    add(box);
    displayDialog(receiver, text, text);
}

void DialogMgr::turnOffAllDialogs() {
    try {
        auto lock = lockTree();
        // countClosing() copes with values below 0: a closing reported during the loop just calls
        // close() again.
        mOpenDialogCount = 0;
        const auto children = getChildren();
        for (int32_t i = children->count - 1; i >= 0; --i) {
            const auto& child = children->array[i];
            if (!child) continue;
            child->setVisible(false);
            auto* container = dynamic_cast<VContainer*>(child.get());
            if (container) container->doVisibleCleanup();
            if (mDisplayBuffer && container) mDisplayBuffer->removeKBListener(container);
            // Message boxes are made for one showing and leave the tree; other dialogs stay for
            // the next displayDialog() by ID.
            if (dynamic_cast<VMessageBox*>(child.get())) remove(child.get());
        }
        close();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "turnOffAllDialogs(): " + platform::describe(e));
        std::cerr << util::Debug::getStackTrace(e) << std::endl;
    }
}

bool DialogMgr::processEventFromChild(event::VRKEvent& e) {
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    auto lock = lockTree();
    switch (ui->getID()) {
        case UIEvent::VISIBLE_ON:
            setVisible(true);
            setOpaque(true);
            break;
        case UIEvent::VISIBLE_OFF: {
            countClosing();
            auto* source = ui->getSource();
            if (auto* dialog = dynamic_cast<VDialog*>(source); dialog && mDisplayBuffer)
                mDisplayBuffer->removeKBListener(dialog);
            // The removal comes last because source is a raw pointer, and the tree may hold the
            // last reference to the box.
            if (auto* box = dynamic_cast<VMessageBox*>(source)) remove(box);
            break;
        }
        default:
            break;
    }
    return false;
}

void DialogMgr::notifySelectedObject(bool selected, int32_t slot) {
    if (slot == SO_KEY_LISTENER) return;
    VContainer::notifySelectedObject(selected, slot);
}

std::shared_ptr<VComponent> DialogMgr::componentAt(int32_t x, int32_t y) {
    if (!getAttribute(OPAQUE)) return nullptr;
    const auto children = getChildren();
    for (int32_t i = 0; i < children->count; ++i) {
        // One visible child is enough to hand the point to the container's own hit test.
        const auto& child = children->array[i];
        if (child && child->getAttribute(VISIBLE)) return VContainer::componentAt(x, y);
    }
    mOpenDialogCount = 0;
    close();
    return nullptr;
}

void DialogMgr::drawBody(VRK2D& g) { drawChildren(g); }

void DialogMgr::countClosing() {
    if (--mOpenDialogCount <= 0) close();
}

void DialogMgr::close() {
    setVisible(false);
    setOpaque(false);
}

}  // namespace vrk::ge::gui
