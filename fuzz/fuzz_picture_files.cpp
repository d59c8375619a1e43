// Feeds arbitrary bytes to the picture readers: the first byte chooses the format by its
// code (Targa, GIF, JPEG, BMP, R16, over and over), the rest is the file. A Targa or R16
// picture that reads must write and read back to the same picture and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/PictureFiles.h"

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // refusals are logged there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (4u << 20)) return 0;
    const auto format = static_cast<PictureFormat>(data[0] % 5);
    const std::span<const uint8_t> file(data + 1, size - 1);
    Picture picture;
    if (!decodePicture(format, file, picture, "fuzz")) return 0;
    if (format == PictureFormat::TARGA || format == PictureFormat::R16) {
        const std::vector<uint8_t> once =
            format == PictureFormat::TARGA ? encodeTarga(picture) : encodeR16(picture);
        Picture again;
        if (!decodePicture(format, once, again, "fuzz again")) std::abort();
        const std::vector<uint8_t> twice = format == PictureFormat::TARGA ? encodeTarga(again) : encodeR16(again);
        if (once != twice || (format == PictureFormat::TARGA && !(again == picture))) std::abort();
    }
    // Draw what was read, so that odd sizes and alphas pass through the blits too.
    Picture target;
    target.reset(64, 48, 0xff000000u);
    DrawTarget painter(target);
    painter.setOpacity(data[0] * 7 % 101);
    painter.drawImage(picture, -3, -2);
    painter.drawImage(picture, 5, 4, 60, 40, -1, 0, picture.getWidth() + 1, picture.getHeight());
    painter.setStencil(picture, 2, 2);
    painter.fillRect(0, 0, 64, 48);
    return 0;
}
