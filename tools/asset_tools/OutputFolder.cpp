/*
 * Brings a folder's files in line with one run of a tool. The constructor creates the folder,
 * write records each file name and rewrites only what differs, and removeStale deletes files that
 * were not recorded. removeStale must come after the last write, because any file not yet recorded
 * counts as stale.
 */
#include "asset_tools/OutputFolder.h"

#include <algorithm>
#include <filesystem>

#include "platform/Streams.h"

namespace asset_tools {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(std::string folder, std::string extension)
    : mFolder(std::move(folder)), mExtension(std::move(extension)) {
    fs::create_directories(mFolder);
}

void OutputFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = fs::path(mFolder) / name;
    // Recorded before the comparison, since an unchanged file returns early below and must still
    // survive removeStale.
    mWritten.insert(path.filename().string());
    std::error_code ignored;
    if (fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == bytes.size() &&
        platform::readFile(path.string(), bytes.size()) == bytes)
        return;
    platform::writeFileReplacing(path.string(), bytes.data(), bytes.size());
}

void OutputFolder::removeStale() {
    for (const fs::directory_entry& e : fs::directory_iterator(mFolder)) {
        // extension() includes the dot, so mExtension has to be of the form ".png" to match.
        if (e.is_regular_file() && e.path().extension() == mExtension && !mWritten.count(e.path().filename().string()))
            fs::remove(e.path());
    }
}

std::vector<std::string> OutputFolder::sourceFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) return files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace asset_tools
