#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// Writes a movie file (the format: MovieFormat.h) frame by frame: the first frame, and every
// KEY_INTERVAL-th after it, as a key frame; every other frame as the blocks of
// BLOCK_SIDE x BLOCK_SIDE pixels that changed since the frame before, XORed, without motion.
// All compressed with zlib at its best. The same frames give the same bytes. Alpha is not
// kept: the movie's pixels are opaque.
class MovieWriter {
public:
    static constexpr int32_t BLOCK_SIDE = 16;
    static constexpr int32_t KEY_INTERVAL = 300;

    // IllegalArgumentException for a size or a frame time outside the format's limits.
    MovieWriter(int32_t width, int32_t height, int64_t frameMicros);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // IllegalArgumentException for a frame of another size; IllegalStateException beyond
    // the format's number of frames or after finish.
    void addFrame(const Picture& frame);
    int32_t getFrameCount() const { return static_cast<int32_t>(mFrames.size()); }
    // The whole file. IllegalStateException without a frame, or when called twice.
    std::vector<uint8_t> finish();
    // A movie file around frames already made (each a frame's bytes, a key frame by its
    // flag byte), as finish writes it; no frame or its size is checked.
    static std::vector<uint8_t> wrap(int32_t width, int32_t height, int64_t frameMicros,
                                     const std::vector<std::vector<uint8_t>>& frames);

private:
    struct Deflater;
    std::vector<uint8_t> compress(const std::vector<uint8_t>& data, bool key);

    int32_t mWidth;
    int32_t mHeight;
    int64_t mFrameMicros;
    std::unique_ptr<Deflater> mDeflater;
    std::vector<uint32_t> mPrevious;
    // Each frame's bytes.
    std::vector<std::vector<uint8_t>> mFrames;
    bool mFinished = false;
};

}  // namespace platform
