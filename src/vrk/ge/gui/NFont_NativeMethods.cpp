/*
 * Ties one native font to the life of a C++ object, in the same way as the audio wrapper. The
 * handle exists from construction, but init must load a file into it before the metrics mean
 * anything. Queries go to the native each time, as nothing is cached here.
 */
#include "vrk/ge/gui/NFont_NativeMethods.h"

#include "platform/NativeFont.h"
#include "platform/NativeGraphics.h"

namespace vrk::ge::gui {

NFont_NativeMethods::NFont_NativeMethods() : mThis(platform::n_fontConstructor()) {}

NFont_NativeMethods::~NFont_NativeMethods() { destroy(); }

void NFont_NativeMethods::destroy() {
    if (mThis == 0) return;
    platform::n_destructor(mThis);
    // Zero marks the font as released, so the destructor's call after an explicit destroy returns
    // early.
    mThis = 0;
}

bool NFont_NativeMethods::init(const std::string& path) { return platform::n_fontInit(mThis, path); }
void NFont_NativeMethods::setAntiAliased(bool on) { platform::n_fontSetAntiAliased(mThis, on); }
void NFont_NativeMethods::colorize(int8_t red, int8_t green, int8_t blue) {
    platform::n_fontColorize(mThis, red, green, blue);
}
bool NFont_NativeMethods::canDisplay(int32_t code) { return platform::n_fontCanDisplay(mThis, code); }
int32_t NFont_NativeMethods::stringWidth(const std::string& text) { return platform::n_fontStringWidth(mThis, text); }
int32_t NFont_NativeMethods::charWidth(int32_t code) { return platform::n_fontCharWidth(mThis, code); }
int32_t NFont_NativeMethods::getHeight() { return platform::n_fontGetHeight(mThis); }
int32_t NFont_NativeMethods::getAscent() { return platform::n_fontGetAscent(mThis); }
int32_t NFont_NativeMethods::getDescent() { return platform::n_fontGetDescent(mThis); }

}  // namespace vrk::ge::gui
