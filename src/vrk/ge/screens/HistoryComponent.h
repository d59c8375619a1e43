#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class HistoryObject;
}

namespace vrk::ge::screens {

// One line of the history dialog: a history record's round, its outcome icon and its
// sentence, in the text form that the dialog chose for all lines (mHistoryType: a company's
// history or an executive's résumé). The line holds the record, which outlives whatever it
// names; a click reaches the list as the base widget's COMPONENT_SELECT.
class HistoryComponent : public gui::VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.HistoryComponent")

    // The text form of every line (HistoryObject::STRING_...); the dialog sets it before it
    // builds the lines. Dialogs and lines live on the display thread only.
    static inline int32_t mHistoryType = 0;

    explicit HistoryComponent(std::shared_ptr<HistoryObject> historyObject);
    ~HistoryComponent() override;

    void drawDefault(gui::VRK2D& g) override;

    const std::shared_ptr<HistoryObject>& getHistoryObject() const { return mHistoryObject; }

private:
    std::shared_ptr<HistoryObject> mHistoryObject;
};

}  // namespace vrk::ge::screens
