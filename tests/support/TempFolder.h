#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace test {

// A fresh folder under the system's temporary folder, named after the program's process
// and the tag, removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag)
        : mPath(std::filesystem::temp_directory_path() / ("tarvel_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of a file in the folder.
    std::string file(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

}  // namespace test
