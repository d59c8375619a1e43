/*
 * Checks the picture decoders and encoders on byte sequences built in memory, on files written by
 * SDL and on one stored GIF. Helpers assemble a header and pixels, a decoder turns them into a
 * Picture, and the tests compare ARGB pixels or encode again and compare bytes. Refusal tests
 * alter one property of a good file at a time or cut it short, then check the result, the logged
 * reason and the untouched output picture. They capture standard output around the call, since
 * that is where the decoders log, and each capture has to be ended before the next one starts.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/Streams.h"
#include "support/Bytes.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

using namespace platform;
using test::bytesOf;

namespace {

// An 18-byte Targa header: ID length, colour-map type, image type, w, h, depth, descriptor.
std::vector<uint8_t> targaHeader(int idLength, int mapType, int type, int w, int h, int depth, int descriptor) {
    // Fields not set below stay zero, among them the colour-map details and the image origin in
    // bytes 3 to 11.
    std::vector<uint8_t> b(18, 0);
    b[0] = uint8_t(idLength);
    b[1] = uint8_t(mapType);
    b[2] = uint8_t(type);
    // Sizes are split low byte first: a width of 800 is 0x0320, stored as 20 then 03. Values above
    // 65535 would lose their upper bits.
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = uint8_t(depth);
    // The low four bits count alpha bits, 0x10 means right to left and 0x20 means top row first.
    // So 8 is the usual bottom-up file, 0x28 its top-down twin and 0x18 the mirrored one.
    b[17] = uint8_t(descriptor);
    return b;
}

// The left side is taken by value, so a chain such as header + ROW_A + ROW_B appends to its own
// copy and leaves the shared rows unchanged.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows A then B of 3 pixels each, as a file stores them: blue, green, red, alpha.
const std::vector<uint8_t> ROW_A = bytesOf("01 02 03 FF  04 05 06 FF  07 08 09 80");
// The middle pixel has alpha 0 but a real colour, which shows whether a decoder keeps the colour
// of transparent pixels.
const std::vector<uint8_t> ROW_B = bytesOf("11 12 13 FF  14 15 16 00  17 18 19 FF");

std::string repeated(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed decode
// the caller still gets a picture, so tests assert its size before they read pixels where that
// matters.
Picture decodeOk(PictureFormat format, const std::vector<uint8_t>& bytes) {
    Picture p;
    EXPECT_TRUE(decodePicture(format, bytes, p, "fixture"));
    return p;
}

}  // namespace

TEST(TargaFiles, RowsLandBottomUpUnlessTheOriginBitSaysTop) {
    const Picture p = decodeOk(PictureFormat::TARGA, targaHeader(0, 0, 2, 3, 2, 32, 8) + ROW_A + ROW_B);
    ASSERT_EQ(p.getWidth(), 3);
    ASSERT_EQ(p.getHeight(), 2);
    EXPECT_EQ(p.row(0)[0], 0xff131211u);  // B is the top row; red from each pixel's third byte
    EXPECT_EQ(p.row(0)[1], 0x00161514u);
    EXPECT_EQ(p.row(1)[0], 0xff030201u);
    EXPECT_EQ(p.row(1)[2], 0x80090807u);

    // Same rows, but 0x28 sets the top-origin bit, so the first stored row A is now row 0.
    const Picture top = decodeOk(PictureFormat::TARGA, targaHeader(0, 0, 2, 3, 2, 32, 0x28) + ROW_A + ROW_B);
    EXPECT_EQ(top.row(0)[0], 0xff030201u);
    EXPECT_EQ(top.row(1)[0], 0xff131211u);

    // The ID field is skipped by its length; bytes after the pixels (a footer) are ignored.
    const Picture withId =
        decodeOk(PictureFormat::TARGA, targaHeader(3, 0, 2, 3, 2, 32, 8) + bytesOf("AA BB CC") + ROW_A + ROW_B +
                                           bytesOf("00 00 00 00"));
    EXPECT_EQ(withId, p);
}

TEST(TargaFiles, WidthIsLeastSignificantByteFirst) {
    std::vector<uint8_t> file = targaHeader(0, 0, 2, 0, 1, 32, 8);
    // 0x20 then 0x03 is 0x0320, or 800. Read the other way round it would be 8195, and the 3200
    // pixel bytes added below would be too few.
    file[12] = 0x20;
    file[13] = 0x03;
    file.resize(file.size() + 800 * 4, 0xff);
    const Picture p = decodeOk(PictureFormat::TARGA, file);
    EXPECT_EQ(p.getWidth(), 800);
    EXPECT_EQ(p.getHeight(), 1);
}

TEST(TargaFiles, HeadersOfOtherKindsAndShortFilesAreRefused) {
    const std::vector<uint8_t> pixels = ROW_A + ROW_B;
    // Each case departs from a valid 3 x 2 file of 24 pixel bytes. An ID length of 200 reaches
    // past those bytes, and 65535 x 65535 would need over 17 billion of them, so the declared
    // sizes have to be checked against the data present.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the header", bytesOf("00 00 02 00 00 00")},
        {"colour map", targaHeader(0, 1, 2, 3, 2, 32, 8) + pixels},
        {"run-length compressed", targaHeader(0, 0, 10, 3, 2, 32, 8) + pixels},
        {"colour-mapped type", targaHeader(0, 0, 1, 3, 2, 32, 8) + pixels},
        {"24 bits", targaHeader(0, 0, 2, 3, 2, 24, 0) + pixels},
        {"right to left", targaHeader(0, 0, 2, 3, 2, 32, 0x18) + pixels},
        {"zero width", targaHeader(0, 0, 2, 0, 2, 32, 8) + pixels},
        {"one byte short", targaHeader(0, 0, 2, 3, 2, 32, 8) + std::vector<uint8_t>(pixels.begin(), pixels.end() - 1)},
        {"ID field past the pixels", targaHeader(200, 0, 2, 3, 2, 32, 8) + pixels},
        {"65535 x 65535 in a few bytes", targaHeader(0, 0, 2, 65535, 65535, 32, 8) + pixels},
    };
    for (const auto& c : cases) {
        Picture p;
        // A known pixel is put in first so that a decoder which resizes or clears its output
        // before refusing the file is caught.
        p.reset(1, 1, 0x12345678u);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(decodeTarga(c.bytes, p, "bad.tga")) << c.name;
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("PictureFiles: bad.tga: "), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(p.getPixel(0, 0), 0x12345678u) << c.name << ": the picture is left as it was";
    }
}

TEST(R16Files, HeaderIsBigEndianAndSigned) {
    std::vector<uint8_t> file = bytesOf("00 40 00 20");
    // Four header bytes and 64 * 32 pixels of two bytes each; the length has to match exactly.
    file.resize(4 + 64 * 32 * 2);
    const Picture p = decodeOk(PictureFormat::R16, file);
    EXPECT_EQ(p.getWidth(), 64);
    EXPECT_EQ(p.getHeight(), 32);

    // FF FF reads as -1 because the sizes are signed. The last case is one byte too long: unlike
    // Targa, where a footer is ignored, R16 refuses trailing bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"width -1", bytesOf("FF FF 00 01 00 00")},
        {"height 0", bytesOf("00 01 00 00")},
        {"short header", bytesOf("00 01 00")},
        {"one pixel short", bytesOf("00 02 00 01 00 00")},
        {"a byte too many", bytesOf("00 01 00 01 00 00 00")},
    };
    for (const auto& c : refused) {
        Picture q;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(decodeR16(c.bytes, q, "bad.r16")) << c.name;
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("bad.r16"), std::string::npos) << c.name;
        EXPECT_TRUE(q.isEmpty()) << c.name;
    }
}

TEST(R16Files, PixelsAreA1R5G5B5TopRowFirst) {
    const Picture p = decodeOk(PictureFormat::R16, bytesOf("00 02 00 02  FF FF 7C 00  80 00 03 E0"));
    // Five-bit channels widen to the full range, so 31 becomes 255 rather than 248. In 7C00 only
    // the five red bits are set, in 03E0 only the green ones.
    EXPECT_EQ(p.row(0)[0], 0xffffffffu);
    EXPECT_EQ(p.row(0)[1], 0x00ff0000u);  // alpha bit clear: transparent red
    EXPECT_EQ(p.row(1)[0], 0xff000000u);
    EXPECT_EQ(p.row(1)[1], 0x0000ff00u);
}

TEST(PictureFileRoundTrips, WriteReadWriteIsByteIdentical) {
    // Every 16-bit R16 value once.
    std::vector<uint8_t> r16 = bytesOf("01 00 01 00");
    // The header declares 256 x 256, exactly one pixel for each of the 65536 values. Identical
    // bytes afterwards prove that widening a channel to eight bits and narrowing it again loses
    // nothing.
    for (uint32_t v = 0; v < 65536; ++v) {
        r16.push_back(uint8_t(v >> 8));
        r16.push_back(uint8_t(v));
    }
    const Picture fromR16 = decodeOk(PictureFormat::R16, r16);
    EXPECT_EQ(encodeR16(fromR16), r16);
    // A picture with every alpha and channel value through Targa, and on through R16.
    Picture picture;
    // Alpha runs from 0 to 255 along x, while row y runs channel y (blue, green, red) from 255
    // down to 0. At x = 1, y = 1 the pixel is 0x0100fe28.
    picture.reset(256, 3);
    for (int32_t x = 0; x < 256; ++x)
        for (int32_t y = 0; y < 3; ++y)
            picture.row(y)[x] = (uint32_t(x) << 24) | (uint32_t(255 - x) << (8 * y)) | uint32_t(y * 40);
    picture.markChanged();
    const std::vector<uint8_t> targa = encodeTarga(picture);
    const Picture fromTarga = decodeOk(PictureFormat::TARGA, targa);
    EXPECT_EQ(fromTarga, picture);
    EXPECT_EQ(encodeTarga(fromTarga), targa);
    // R16 drops the low bits of each channel and all but one alpha bit, so the decoded picture
    // cannot equal the source. What has to hold is that a second encoding repeats the first.
    const std::vector<uint8_t> once = encodeR16(picture);
    EXPECT_EQ(encodeR16(decodeOk(PictureFormat::R16, once)), once);
}

TEST(PictureFileRoundTrips, WritersRefuseWhatTheFormatCannotHold) {
    ::testing::internal::CaptureStdout();
    // An encoder reports refusal by returning no bytes; an empty picture has no size either format
    // can declare.
    EXPECT_TRUE(encodeTarga(Picture()).empty());
    EXPECT_TRUE(encodeR16(Picture()).empty());
    Picture wide;
    // 40000 is above 32767, the largest signed 16-bit size R16 can store, but fits Targa's
    // unsigned field.
    ASSERT_TRUE(wide.reset(40000, 1));
    EXPECT_TRUE(encodeR16(wide).empty());
    EXPECT_FALSE(encodeTarga(wide).empty());
    ::testing::internal::GetCapturedStdout();
}

TEST(PictureFileRoundTrips, FilesAreReplacedOnlyWhenWhollyWritten) {
    test::TempFolder folder("picture_files");
    Picture picture;
    picture.reset(3, 2, 0xff102030u);
    const std::string path = folder.file("a.tga");
    ASSERT_TRUE(savePictureFile(path, PictureFormat::TARGA, picture));
    Picture read;
    ASSERT_TRUE(loadPictureFile(path, PictureFormat::TARGA, read));
    EXPECT_EQ(read, picture);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    ::testing::internal::CaptureStdout();
    // Each save fails for its own reason: no pixels, a folder that does not exist and is not
    // created, and a format without a writer. The first aims at the good file, which the load at
    // the end proves is still intact.
    EXPECT_FALSE(savePictureFile(path, PictureFormat::TARGA, Picture()));
    EXPECT_FALSE(savePictureFile(folder.file("missing/b.r16"), PictureFormat::R16, picture));
    EXPECT_FALSE(savePictureFile(folder.file("c.gif"), PictureFormat::GIF, picture));
    EXPECT_FALSE(loadPictureFile(folder.file("none.tga"), PictureFormat::TARGA, read));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("none.tga: could not be read"), std::string::npos);
    ASSERT_TRUE(loadPictureFile(path, PictureFormat::TARGA, read));
    EXPECT_EQ(read, picture);
}

// ---- GIF, and the formats decoded through SDL2_image ------------------------------------------

namespace {

// A 3 x 2 GIF: red, green, blue / transparent, green, red (palette index 3 is transparent).
const std::vector<uint8_t> GIF_3X2 = bytesOf(
    "47 49 46 38 39 61 03 00 02 00 81 00 00 ff 00 00 00 ff 00 00 00 ff ff ff ff 21 f9 04 01 00 00 03 00"
    "2c 00 00 00 00 03 00 02 00 00 02 05 04 43 71 0c 51 00 3b");

// The bytes SDL writes for a picture, as BMP or as JPEG (quality 95).
std::vector<uint8_t> writtenBySdl(const Picture& picture, PictureFormat format) {
    test::TempFolder folder("sdl_written");
    // The surface borrows the picture's pixels instead of copying them, so the picture has to
    // outlive it. Freeing the surface leaves the pixels alone. The const_cast is needed only
    // because SDL takes a non-const pointer; saving just reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels().data()),
                                                              picture.getWidth(), picture.getHeight(), 32,
                                                              picture.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    const std::string path = folder.file("written");
    const int status = format == PictureFormat::BMP ? SDL_SaveBMP(surface, path.c_str())
                                                    : IMG_SaveJPG(surface, path.c_str(), 95);
    SDL_FreeSurface(surface);
    EXPECT_EQ(status, 0) << SDL_GetError();
    return status == 0 ? readFile(path, 1 << 20) : std::vector<uint8_t>();
}

Picture quarters() {
    Picture p;
    p.reset(16, 16);
    // Four flat 8 x 8 blocks: red and blue above, green and light grey below. They line up with
    // JPEG's 8 x 8 blocks, which keeps compression error small.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            p.row(y)[x] = x < 8 ? (y < 8 ? 0xffc82828u : 0xff28c828u) : (y < 8 ? 0xff2828c8u : 0xffe0e0e0u);
    p.markChanged();
    return p;
}

}  // namespace

TEST(GifFiles, FirstImageWithItsPaletteTransparencyAndInterlace) {
    const Picture gif = decodeOk(PictureFormat::GIF, GIF_3X2);
    ASSERT_EQ(gif.getWidth(), 3);
    ASSERT_EQ(gif.getHeight(), 2);
    EXPECT_EQ(gif.row(0)[0], 0xffff0000u);
    EXPECT_EQ(gif.row(0)[2], 0xff0000ffu);
    EXPECT_EQ(gif.row(1)[0], 0x00ffffffu);  // the transparent index keeps its colour
    EXPECT_EQ(gif.row(1)[2], 0xffff0000u);

    // 160 x 100 of 16 colours from a local palette, interlaced, codes of 5 to 12 bits with a
    // clear code where the table fills, index 9 transparent, a comment before the image.
    const Picture big = decodeOk(PictureFormat::GIF,
                                 readFile(test::testsPath("platform/fixtures/interlaced.gif"), 1 << 20));
    ASSERT_EQ(big.getWidth(), 160);
    ASSERT_EQ(big.getHeight(), 100);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 160; ++x) {
            // Recomputes the palette index the fixture holds at this point. The first product is
            // widened to 64 bits because x times that constant overflows 32. Index 9 gives red
            // 144, green 138 and blue 243 with alpha 0, so 0x00908af3.
            const uint32_t i = uint32_t(((uint64_t(x) * 2654435761u + y * 40503u + x * y * 97u) >> 9) % 16);
            const uint32_t colour = (((i * 16) % 256) << 16) | (((255 - i * 13) % 256) << 8) | ((i * i * 3) % 256);
            ASSERT_EQ(big.row(int32_t(y))[x], (i == 9 ? 0u : 0xff000000u) | colour) << x << "," << y;
        }
}

TEST(GifFiles, BrokenFilesAreRefused) {
    std::vector<uint8_t> huge = GIF_3X2;
    // Bytes 38 to 41 are the width and height of the image block, not of the screen declared at
    // the start of the file.
    huge[38] = huge[39] = huge[40] = huge[41] = 0xff;
    std::vector<uint8_t> codeSize9 = GIF_3X2;
    // Byte 43 is the minimum LZW code size. It may not exceed 8, since palette indices are bytes.
    codeSize9[43] = 9;
    std::vector<uint8_t> undefinedCode = GIF_3X2;
    // Codes are three bits wide, lowest bits first. 0x3c still begins with 100, the clear code 4,
    // but the next three bits are now 111, which is 7. Right after a clear only 0 to 3 are
    // colours, 4 is clear and 5 is end.
    undefinedCode[45] = 0x3c;  // the first code after the clear becomes 7, not a palette index
    // The cuts follow the layout of the good file: 20 bytes end inside the palette, 33 end just
    // before the image block, and dropping the last 4 leaves three of the five data bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"image beyond the cap", huge, "declares an image of 65535 x 65535"},
        {"no image", std::vector<uint8_t>(GIF_3X2.begin(), GIF_3X2.begin() + 33), "holds no complete image"},
        {"only a trailer", bytesOf("47 49 46 38 37 61 01 00 01 00 00 00 00 3b"), "holds no complete image"},
        {"palette cut", std::vector<uint8_t>(GIF_3X2.begin(), GIF_3X2.begin() + 20), "shorter than its global palette"},
        {"code size 9", codeSize9, "LZW code size of 9"},
        {"ends after its local palette",
         bytesOf("47 49 46 38 37 61 01 00 01 00 00 00 00 2c 00 00 00 00 01 00 01 00 80 00 00 00 ff ff ff"),
         "ends before its image data"},
        {"data cut", std::vector<uint8_t>(GIF_3X2.begin(), GIF_3X2.end() - 4), "ends inside its image data"},
        {"too few pixels", bytesOf("47 49 46 38 37 61 02 00 02 00 00 00 00 2c 00 00 00 00 02 00 02 00 00 02 01 04 00 3b"),
         "breaks off"},
        {"undefined code", undefinedCode, "breaks off or holds a code not yet defined"},
        {"not a GIF", bytesOf("47 49 46 38 38 61 01 00 01 00 00 00 00"), "is not a GIF file"},
        // A file on which the GIF decoder of SDL2_image crashes.
        {"fuzzer's file", bytesOf(std::string("47494638396103000200810000ff000000ff000000ffffffff21f904010000"
                                              "03002c0000000043040300710502000002ff") +
                                  repeated("2b", 101) + "ff0cff10003b"),
         "ends inside its image data"},
    };
    for (const auto& c : cases) {
        Picture p;
        ::testing::internal::CaptureStdout();
        const bool decoded = decodePicture(PictureFormat::GIF, c.bytes, p, "bad.gif");
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(decoded) << c.name;
        // The reason is matched as well as the refusal, so a case cannot pass because some other
        // check turned the file away first.
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        EXPECT_TRUE(p.isEmpty()) << c.name;
    }
}

TEST(SdlPictureFiles, BmpAndJpegFixturesLoad) {
    const Picture source = quarters();
    // BMP is lossless, so the pictures have to be equal, alpha included.
    EXPECT_EQ(decodeOk(PictureFormat::BMP, writtenBySdl(source, PictureFormat::BMP)), source);

    const Picture jpeg = decodeOk(PictureFormat::JPEG, writtenBySdl(source, PictureFormat::JPEG));
    ASSERT_EQ(jpeg.getWidth(), 16);
    ASSERT_EQ(jpeg.getHeight(), 16);
    // Steps of 5 sample 0, 5, 10 and 15, which stay clear of the colour edge between 7 and 8 where
    // JPEG blurs. Each colour channel may be off by 12; alpha is not compared.
    for (int32_t y = 0; y < 16; y += 5)
        for (int32_t x = 0; x < 16; x += 5)
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int((jpeg.row(y)[x] >> shift) & 0xff), int((source.row(y)[x] >> shift) & 0xff), 12)
                    << x << "," << y;
}

TEST(SdlPictureFiles, DeclaredSizesBeyondTheCapAndForeignBytesAreRefused) {
    const std::vector<uint8_t> bmp = writtenBySdl(quarters(), PictureFormat::BMP);
    std::vector<uint8_t> hugeBmp = bmp;
    hugeBmp[18] = hugeBmp[22] = 0xa0;  // 16 x 16 becomes 65696 x 65696
    hugeBmp[20] = hugeBmp[24] = 0x01;
    const std::vector<uint8_t> jpeg = writtenBySdl(quarters(), PictureFormat::JPEG);
    std::vector<uint8_t> hugeJpeg = jpeg, jpegWithoutScan;
    // Searches for a baseline (c0) or progressive (c2) frame header, starting after the two-byte
    // file marker. The bound keeps the furthest byte touched, i + 8, inside the data.
    for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xff && (hugeJpeg[i + 1] == 0xc0 || hugeJpeg[i + 1] == 0xc2)) {
            // After the marker come two length bytes and one precision byte, then height and width
            // at i + 5 to i + 8.
            hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xff;
            // The stored length counts its own two bytes but not the marker, so the segment ends
            // at i + 2 + length. A length of 17 keeps i + 19 bytes: a complete frame header with
            // no scan after it.
            jpegWithoutScan.assign(jpeg.begin(), jpeg.begin() + long(i + 2 + (jpeg[i + 2] << 8) + jpeg[i + 3]));
            break;
        }
    // Stays empty if no frame header was found, in which case hugeJpeg would be an unchanged,
    // valid file and its case would mean nothing.
    ASSERT_FALSE(jpegWithoutScan.empty());
    const struct {
        const char* name;
        PictureFormat format;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"BMP", PictureFormat::BMP, hugeBmp, "declares a picture of"},
        {"JPEG frame", PictureFormat::JPEG, hugeJpeg, "declares a picture of 65535 x 65535"},
        {"JPEG cut before its frame", PictureFormat::JPEG, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
         "no frame header"},
        {"GIF through SDL2_image", PictureFormat::GIF, GIF_3X2, "is not of a format SDL2_image decodes here"},
        {"GIF bytes as JPEG", PictureFormat::JPEG, GIF_3X2, "is not a JPEG file"},
        {"JPEG bytes as BMP", PictureFormat::BMP, jpeg, "is not a BMP file"},
        {"JPEG ending after its frame header", PictureFormat::JPEG, jpegWithoutScan, "could not be decoded"},
    };
    for (const auto& c : cases) {
        Picture p;
        ::testing::internal::CaptureStdout();
        // Called directly rather than through decodePicture, so that GIF bytes reach this decoder
        // and its own refusal of them is tested.
        const bool decoded = decodeWithSdlImage(c.format, c.bytes, p, "bad");
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        EXPECT_TRUE(p.isEmpty()) << c.name;
    }
}
