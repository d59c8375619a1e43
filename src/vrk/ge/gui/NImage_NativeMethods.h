#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vrk::ge::gui {

// Holds one image object of the native library by its handle and passes the handle first
// to every native call. The object is made with the wrapper and freed by destroy, or when
// the wrapper goes without one. Calls on a freed handle are refused by the library.
class NImage_NativeMethods {
public:
    static constexpr const char* CNAME = "NImage_NativeMethods";
    static constexpr bool DB = false;

    NImage_NativeMethods();
    virtual ~NImage_NativeMethods();
    NImage_NativeMethods(const NImage_NativeMethods&) = delete;
    NImage_NativeMethods& operator=(const NImage_NativeMethods&) = delete;

    // Frees the library's object; later calls are refused.
    void destroy();
    int32_t getPtr() const { return mThis; }

    bool doCreate(int32_t w, int32_t h);
    void setDrawMode(int32_t mode);
    void setAntiAliased(bool on);
    void doUnload();
    void doReload();
    int32_t getTotalWidth();
    int32_t getTotalHeight();
    // True when the pixel is not transparent.
    bool contains(int32_t x, int32_t y);
    bool loadTarga(const std::string& path);
    bool loadGIF(const std::string& path);
    bool loadJPEG(const std::string& path);
    bool loadBMP(const std::string& path);
    bool loadR16(const std::string& path);
    bool saveR16(const std::string& path);

protected:
    std::atomic<int32_t> mThis;
};

}  // namespace vrk::ge::gui
