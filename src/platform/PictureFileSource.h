#pragma once

#include <memory>
#include <string>

#include "platform/PictureFiles.h"

namespace platform {

// How loadPictureFile reaches picture files: this one reads and decodes the file on every
// call. Another may be installed for the whole process (a test installs one that keeps the
// pictures it decoded, since each case starts a game that loads every picture again).
// Any thread.
class PictureFileSource {
public:
    virtual ~PictureFileSource() = default;

    // Reads the file at path (at most MAX_PICTURE_FILE_BYTES) and decodes it; false, logged,
    // with the picture untouched on any failure.
    virtual bool load(const std::string& path, PictureFormat format, Picture& out);

    static std::shared_ptr<PictureFileSource> current();
    // Installs source (null: this plain one) and returns the one it replaces.
    static std::shared_ptr<PictureFileSource> install(std::shared_ptr<PictureFileSource> source);
};

}  // namespace platform
