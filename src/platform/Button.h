#pragma once

#include <string>

#include "platform/ActionListener.h"
#include "platform/Label.h"

namespace platform {

// A push button: its label centred on a raised face. A press over it shows it pushed in;
// the release over it tells its action listener (see Frame). It never takes the focus.
class Button : public Label {
public:
    explicit Button(const std::string& label) : Label(label, 16) {}

    void setLabel(const std::string& label) { setText(label); }
    std::string getLabel() const { return getText(); }
    // Not owned; set while the tree is built.
    void setActionListener(ActionListener* listener) { mListener = listener; }

    // Display thread, from the frame's mouse handling.
    void setPushed(bool pushed);
    // Tells the listener, outside every lock.
    void fireAction();

    void paint(DrawTarget& g, NativeFont& font, const Component* focus) override;

private:
    ActionListener* mListener = nullptr;
    bool mPushed = false;  // display thread
};

}  // namespace platform
