/*
 * Reads a picture file whole into memory and passes the bytes to decodePicture, with the path as
 * the name for its log lines. Since loadPictureFile asks current() on each call, a source given to
 * install() serves later loads.
 */
#include "platform/PictureFileSource.h"

#include "platform/Exceptions.h"
#include "platform/Installed.h"
#include "platform/Log.h"
#include "platform/Streams.h"

namespace platform {

using InstalledPictureFileSource = Installed<PictureFileSource, PictureFileSource>;

bool PictureFileSource::load(const std::string& path, PictureFormat format, Picture& out) {
    std::vector<uint8_t> bytes;
    // Only an IOException becomes a false result; other exceptions pass through to the caller.
    try {
        bytes = readFile(path, MAX_PICTURE_FILE_BYTES);
    } catch (const IOException& e) {
        logLine("PictureFiles", path + ": could not be read: " + e.what());
        return false;
    }
    return decodePicture(format, bytes, out, path);
}

std::shared_ptr<PictureFileSource> PictureFileSource::current() { return InstalledPictureFileSource::current(); }

std::shared_ptr<PictureFileSource> PictureFileSource::install(std::shared_ptr<PictureFileSource> source) {
    return InstalledPictureFileSource::install(std::move(source));
}

}  // namespace platform
