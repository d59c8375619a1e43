#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// Reads a movie file (the format: MovieFormat.h) and decodes its frames one after the
// other. open checks the whole file's layout (headers, sizes, the frames' chunks) against
// the format's limits before any frame is decoded; a frame is decoded into at most what its
// header allows (the frame's pixels, or its block table and XOR data), never more.
//
// A refusal (a file that cannot be read, is not such a movie or breaks a limit; a frame
// that is corrupt) logs one line naming the file and the reason. After a corrupt frame the
// reader stays failed: nextFrame answers false from then on.
class MovieReader {
public:
    static constexpr const char* CNAME = "MovieReader";

    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Reads the file (at most the format's file size) and checks it.
    bool open(const std::string& path);
    // The same over bytes already read; source names them in the log.
    bool open(std::vector<uint8_t> bytes, const std::string& source);

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    int32_t getFrameCount() const { return static_cast<int32_t>(mFrames.size()); }
    int64_t getFrameMicros() const { return mFrameMicros; }
    // The frame decoded last (opaque pixels); empty before the first.
    const Picture& getFrame() const { return mFrame; }
    // The index of the next frame nextFrame decodes.
    int32_t getNextFrame() const { return mNext; }

    // Decodes the next frame into getFrame. False at the end (nothing logged), after a
    // refusal, or for a corrupt frame (logged).
    bool nextFrame();
    bool hasFailed() const { return mFailed; }

private:
    struct Inflater;
    bool refuse(const std::string& reason);
    bool readLayout();
    // The frame's data, inflated when the stream is compressed, into mData; false when it
    // is corrupt or longer than limit.
    bool unpack(std::span<const uint8_t> data, bool key, size_t limit);
    bool decodeKey();
    bool decodeDelta();

    std::string mSource;
    std::vector<uint8_t> mBytes;
    struct FrameChunk {
        size_t at;
        size_t size;
    };
    std::vector<FrameChunk> mFrames;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int64_t mFrameMicros = 0;
    int32_t mNext = 0;
    bool mFailed = false;
    // The stream state of the last key frame.
    bool mHaveKey = false;
    uint8_t mCompression = 0;
    int32_t mBlockWidth = 0;
    int32_t mBlockHeight = 0;
    std::unique_ptr<Inflater> mInflater;
    std::vector<uint8_t> mData;
    Picture mFrame;
    Picture mBefore;
};

}  // namespace platform
