#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"

namespace vrk::ge::gui {

// A pixel format: its code and, per channel, a mask and a shift. Only the format code is
// ever set; no operation derives the masks and shifts, so they stay 0. A plain value with
// no lock: whoever shares one does not change it.
class VRKColorModel : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VRKColorModel")
    static constexpr const char* CNAME = "VRKColorModel";

    static constexpr int32_t PIXEL_UNDEFINED = 0;
    static constexpr int32_t PIXEL_8_LUT = 1;
    static constexpr int32_t PIXEL_8_GRAY = 2;
    static constexpr int32_t PIXEL_A1_R5_G5_B5 = 3;
    static constexpr int32_t PIXEL_A1_B5_G5_R5 = 4;
    static constexpr int32_t PIXEL_R5_G5_B5_A1 = 5;
    static constexpr int32_t PIXEL_B5_G5_R5_A1 = 6;
    static constexpr int32_t PIXEL_R6_G5_B5 = 7;
    static constexpr int32_t PIXEL_R5_G6_B5 = 8;
    static constexpr int32_t PIXEL_R5_G5_B6 = 9;
    static constexpr int32_t PIXEL_B6_G5_R5 = 10;
    static constexpr int32_t PIXEL_B5_G6_R5 = 11;
    static constexpr int32_t PIXEL_B5_G5_R6 = 12;
    static constexpr int32_t PIXEL_R4_G4_B4_A4 = 13;
    static constexpr int32_t PIXEL_B4_G4_R4_A4 = 14;
    static constexpr int32_t PIXEL_A4_R4_G4_B4 = 15;
    static constexpr int32_t PIXEL_A4_B4_G4_R4 = 16;
    static constexpr int32_t PIXEL_R8_G8_B8 = 17;
    static constexpr int32_t PIXEL_B8_G8_R8 = 18;
    static constexpr int32_t PIXEL_A8_R8_G8_B8 = 19;
    static constexpr int32_t PIXEL_A8_B8_G8_R8 = 20;
    static constexpr int32_t PIXEL_R8_G8_B8_A8 = 21;
    static constexpr int32_t PIXEL_B8_G8_R8_A8 = 22;

    // Stores the format code; true when it is one of the codes above (0 to 22).
    bool setPixelFormat(int32_t format);
    int32_t getPixelFormat() const { return mPixelFormat; }

    int32_t mPixelFormat = PIXEL_UNDEFINED;
    int32_t mRedMask = 0;
    int32_t mRedShift = 0;
    int32_t mGreenMask = 0;
    int32_t mGreenShift = 0;
    int32_t mBlueMask = 0;
    int32_t mBlueShift = 0;
    int32_t mAlphaMask = 0;
    int32_t mAlphaShift = 0;
};

}  // namespace vrk::ge::gui
