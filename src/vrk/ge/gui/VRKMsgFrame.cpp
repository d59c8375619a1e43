#include "vrk/ge/gui/VRKMsgFrame.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/Time.h"
#include "platform/Video.h"
#include "vrk/ge/Mgr.h"

namespace vrk::ge::gui {

VRKMsgFrame::VRKMsgFrame(std::string title) : VRKFrame(std::move(title)) {}

void VRKMsgFrame::init() {
    cleanUp();
}

void VRKMsgFrame::notify(const std::string& message, const std::string& buttonLabel) {
    mResponded = false;
    // The box has one button; where none can be shown the message is answered at once.
    if (!platform::Video::showMessage(getTitle(), message, buttonLabel)) std::cerr << message << std::endl;
    actionPerformed(0);
    waitForResponse();
}

void VRKMsgFrame::notifyQuit(const std::string& message, const std::string& buttonLabel) {
    // SDL shows a box only on the thread that runs SDL video. Whichever thread takes the
    // task first does it; the other waits for the end.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    const auto quit = [this, message, buttonLabel, taken] {
        if (taken->exchange(true)) return;
        notify(message, buttonLabel);
        // Any thread may end the program here, the display thread among them: the managers'
        // static teardown would destroy that thread while it runs.
        Mgr::exitProcess(EXIT_FAILURE);
    };
    if (platform::Video::isRunning() && !platform::Video::isDisplayThread() &&
        platform::Video::post(quit, "VRKMsgFrame.notifyQuit()")) {
        const int64_t end = platform::currentTimeMillis() + HANDOVER_MILLIS;
        while (!taken->load() && platform::currentTimeMillis() < end) platform::sleepMillis(20);
    }
    quit();
    for (;;) platform::sleepMillis(60 * 60 * 1000);
}

void VRKMsgFrame::cleanUp() {}

void VRKMsgFrame::waitForResponse() {
    while (!mResponded.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mResponded = false;
}

void VRKMsgFrame::actionPerformed(int32_t button) {
    mResponse = button;
    mResponded = true;
    cleanUp();
}

}  // namespace vrk::ge::gui
