#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace asset_tools {

// A folder of the program folder that one run of an asset tool fills (art/image, sound):
// each file is written through a temporary file, and only when its bytes changed, so that
// a run that changes nothing touches nothing; at the end the files of the folder with the
// tool's extension that the run did not write are removed, so that no renamed or dropped
// asset lingers.
class OutputFolder {
public:
    OutputFolder(std::string folder, std::string extension);

    // name is relative to the folder; IOException when it cannot be written.
    void write(const std::string& name, const std::vector<uint8_t>& bytes);
    void removeStale();

    // The *.txt files directly in the folder, in name order (none when it does not exist).
    static std::vector<std::string> sourceFiles(const std::string& folder);

private:
    std::string mFolder;
    std::string mExtension;
    std::set<std::string> mWritten;
};

}  // namespace asset_tools
