#pragma once

#include <cstdint>
#include <string>

namespace vrk::ge::gui {

// A native font: holds its handle from construction until destroy, which frees it once
// (later calls, and the destructor, do nothing more). Every operation forwards to the font
// native of the same name (platform/NativeFont.h) with the handle first.
class NFont_NativeMethods {
public:
    static constexpr const char* CNAME = "NFont_NativeMethods";

    NFont_NativeMethods();
    ~NFont_NativeMethods();
    NFont_NativeMethods(const NFont_NativeMethods&) = delete;
    NFont_NativeMethods& operator=(const NFont_NativeMethods&) = delete;

    void destroy();
    bool init(const std::string& path);
    int32_t getPtr() const { return mThis; }
    void setAntiAliased(bool on);
    void colorize(int8_t red, int8_t green, int8_t blue);
    bool canDisplay(int32_t code);
    int32_t stringWidth(const std::string& text);
    int32_t charWidth(int32_t code);
    int32_t getHeight();
    int32_t getAscent();
    int32_t getDescent();

private:
    int32_t mThis;
};

}  // namespace vrk::ge::gui
