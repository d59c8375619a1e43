#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "vrk/ge/gui/VRKFrame.h"

namespace vrk::ge::gui {

// A message window that works before any of the program's drawing does: the message with
// one button, shown as an SDL message box. Where no message box can be shown (no display,
// or SDL video busy on another thread) the message goes to the standard error output and
// counts as answered with the first button at once, so nothing waits for a press that
// cannot come. notifyQuit shows its message on the thread that runs SDL video, whichever
// thread calls it.
class VRKMsgFrame : public VRKFrame {
public:
    static constexpr const char* CNAME = "VRKMsgFrame";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_WIDTH = 400;
    static constexpr int32_t DEFAULT_HEIGHT = 200;
    static constexpr int32_t DEFAULT_BORDER = 4;
    static constexpr int32_t BUTTON_HEIGHT = 24;
    static constexpr int32_t BUTTON_WIDTH = 128;
    // The title of the box when none is given.
    static constexpr const char* DEFAULT_TITLE = "zorvanegames";
    static constexpr int64_t HANDOVER_MILLIS = 5000;

    explicit VRKMsgFrame(std::string title = DEFAULT_TITLE);

    // Must be called before the other operations; the box starts hidden.
    virtual void init();
    // Shows the message with one button labelled buttonLabel and returns once it is
    // pressed.
    virtual void notify(const std::string& message, const std::string& buttonLabel);
    // notify, then ends the program with a non-zero status: it reports a failure. Called
    // while another thread runs SDL video, it hands both to that thread and waits; should
    // that thread not take them within HANDOVER_MILLIS (it ended, or is stuck), the calling
    // thread does both itself.
    [[noreturn]] virtual void notifyQuit(const std::string& message, const std::string& buttonLabel);
    virtual void cleanUp();
    // Waits (polling every 100 ms) until a button was pressed, then clears the flag.
    virtual void waitForResponse();
    // Records the button pressed (0, 1 or 2) and hides the box.
    virtual void actionPerformed(int32_t button);
    int32_t getResponse() const { return mResponse.load(); }

private:
    std::atomic<bool> mResponded{false};
    std::atomic<int32_t> mResponse{0};
};

}  // namespace vrk::ge::gui
