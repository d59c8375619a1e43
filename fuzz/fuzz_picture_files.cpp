// Feeds arbitrary bytes to the picture readers: the first byte chooses the reader by its
// code (Targa, GIF, JPEG, BMP, R16, the image table of the resource file, a bitmap font
// file, the font table of the resource file, a movie file, over and over), the rest is the
// file. A movie that opens is decoded frame by frame; the frames that decode must write as
// a movie that reads back to the same frames. A Targa
// or R16 picture that reads must write and read back to the same picture and the same
// bytes, and the image header readers must agree with its size.
// An image or font table that reads must write, read and write again to the same bytes. A
// font file that reads must write back to bytes that read and write again the same, and
// is drawn and measured.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/FontFile.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"
#include "platform/NativeFont.h"
#include "platform/PictureFiles.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using namespace platform;
using vrk::ge::gui::VRKImage;

namespace {

constexpr int32_t IMAGE_TABLE = 5;
constexpr int32_t FONT_FILE = 6;
constexpr int32_t FONT_TABLE = 7;
constexpr int32_t MOVIE = 8;
constexpr int32_t CHOICES = 9;

bool readTable(vrk::ge::gui::ImageMgr& images, vrk::ge::io::VRKDataInputStream& in) {
    return images.readResource(in, nullptr);
}
bool readTable(vrk::ge::gui::FontMgr& fonts, vrk::ge::io::VRKDataInputStream& in) { return fonts.readResource(in); }

// Reads the table into a fresh registry; when it reads, it must write, read and write again
// to the same bytes.
template <class Registry>
void checkTable(std::span<const uint8_t> bytes) {
    auto read = [](Registry& registry, std::span<const uint8_t> b) {
        vrk::ge::io::UnsyncByteArrayInputStream source(b.data(), static_cast<int32_t>(b.size()));
        vrk::ge::io::VRKDataInputStream in(source);
        return readTable(registry, in);
    };
    auto write = [](Registry& registry) {
        vrk::ge::io::UnsyncByteArrayOutputStream out(256);
        vrk::ge::io::VRKDataOutputStream data(out);
        if (!registry.writeResource(data)) std::abort();
        return out.toByteArray();
    };
    Registry first;
    if (!read(first, bytes)) return;
    const std::vector<uint8_t> written = write(first);
    Registry second;
    if (!read(second, written) || write(second) != written) std::abort();
}

void checkFontFile(std::span<const uint8_t> file, uint8_t choice) {
    FontFile font;
    if (!decodeFontFile(file, font, true, "fuzz")) return;
    // Any non-zero spacing byte reads as proportional and writes back as 1; from then on
    // the bytes stay the same.
    const std::vector<uint8_t> once = encodeFontFile(font);
    FontFile again;
    if (!decodeFontFile(once, again, true, "fuzz again") || encodeFontFile(again) != once) std::abort();
    NativeFont drawn;
    drawn.setFile(std::move(font));
    drawn.setAntiAliased(choice & 8);
    Picture target;
    target.reset(64, 48, 0xff000000u);
    DrawTarget painter(target);
    std::u16string text;
    for (size_t i = 0; i < 12 && i < file.size(); ++i) text.push_back(static_cast<char16_t>(file[file.size() - 1 - i] + 20));
    drawn.draw(painter, text, -2, 30);
    drawn.draw(painter, std::u16string_view(u"\uffff\u0000 AZ", 5), 60, 2);
    (void)drawn.stringWidth(text);
}

// The header reader's size for the file, as an image would learn it before loading.
VRKImage::Size headerSize(PictureFormat format, std::span<const uint8_t> file) {
    vrk::ge::io::UnsyncByteArrayInputStream source(file.data(), static_cast<int32_t>(file.size()));
    vrk::ge::io::VRKDataInputStream in(source);
    VRKImage image;
    return format == PictureFormat::TARGA ? image.readTargaSize(in) : image.readR16Size(in);
}

// A frame's pixels in 64 bits: a movie of small deltas can decode to far more pixels than
// a fuzzer may hold, so frames are compared by this rather than kept.
uint64_t frameHash(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < p.getHeight(); ++y)
        for (int32_t x = 0; x < p.getWidth(); ++x) h = (h ^ p.row(y)[x]) * 1099511628211ull;
    return h;
}

// Decodes every frame, writes them again as they come and reads that back: the same frames.
// Movies of more pixels in all than the round trip's budget are only decoded.
void checkMovie(std::span<const uint8_t> file) {
    constexpr int64_t ROUND_TRIP_PIXELS = int64_t{32} << 20;
    MovieReader reader;
    if (!reader.open(std::vector<uint8_t>(file.begin(), file.end()), "fuzz")) return;
    const bool roundTrip =
        int64_t{reader.getWidth()} * reader.getHeight() * reader.getFrameCount() <= ROUND_TRIP_PIXELS;
    std::optional<MovieWriter> writer;
    if (roundTrip) writer.emplace(reader.getWidth(), reader.getHeight(), reader.getFrameMicros());
    std::vector<uint64_t> hashes;
    while (reader.nextFrame()) {
        if (!writer) continue;
        writer->addFrame(reader.getFrame());
        hashes.push_back(frameHash(reader.getFrame()));
    }
    if (hashes.empty()) return;
    MovieReader again;
    if (!again.open(writer->finish(), "fuzz again")) std::abort();
    for (const uint64_t h : hashes)
        if (!again.nextFrame() || frameHash(again.getFrame()) != h) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // refusals are logged there
    // Table images of the resource builder: they learn their sizes from headers in an empty
    // program folder, and never load pixels.
    vrk::ge::Mgr::create();
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvel_fuzz_images_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    vrk::ge::SessionMgr& session = *vrk::ge::Mgr::getSessionMgr();
    session.putParameter("path", folder.string());
    session.putParameter("resource_builder", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (4u << 20)) return 0;
    const std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0] % CHOICES) {
        case IMAGE_TABLE: checkTable<vrk::ge::gui::ImageMgr>(file); return 0;
        case FONT_FILE: checkFontFile(file, data[0]); return 0;
        case FONT_TABLE: checkTable<vrk::ge::gui::FontMgr>(file); return 0;
        case MOVIE: checkMovie(file); return 0;
        default: break;
    }
    const auto format = static_cast<PictureFormat>(data[0] % CHOICES);
    Picture picture;
    if (!decodePicture(format, file, picture, "fuzz")) return 0;
    if (format == PictureFormat::TARGA || format == PictureFormat::R16) {
        const std::vector<uint8_t> once =
            format == PictureFormat::TARGA ? encodeTarga(picture) : encodeR16(picture);
        Picture again;
        if (!decodePicture(format, once, again, "fuzz again")) std::abort();
        const std::vector<uint8_t> twice = format == PictureFormat::TARGA ? encodeTarga(again) : encodeR16(again);
        if (once != twice || (format == PictureFormat::TARGA && !(again == picture))) std::abort();
        const VRKImage::Size header = headerSize(format, file);
        if (header.width != picture.getWidth() || header.height != picture.getHeight()) std::abort();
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
