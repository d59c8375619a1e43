// Checks that every id the game uses is authored or listed as pending (asset_tools/IdUseCheck.h):
// the ids that the widget trees and the code name, and the ranges that the code reaches from
// a base.
//
// usage: check_ids <assets folder> <code folder>
// Exit status 1, every fault named, when an id in use has nothing behind it.
#include <cstdio>
#include <filesystem>

#include "asset_tools/IdUseCheck.h"
#include "platform/Streams.h"

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_ids <assets folder> <code folder>\n");
        return 1;
    }
    const std::filesystem::path assets = argv[1];
    asset_tools::IdUseCheck::Inputs inputs;
    inputs.resources = (assets / "resources").string();
    inputs.code = {argv[2]};
    inputs.pending = (assets / "pending_ids.txt").string();
    const asset_tools::IdUseCheck::Result result = asset_tools::IdUseCheck::run(inputs);
    for (const std::string& fault : result.faults) std::fprintf(stderr, "check_ids: %s\n", fault.c_str());
    if (!result.faults.empty()) return 1;
    std::printf("check_ids: %d ids in use, %d authored, %d pending\n", result.used, result.authored, result.pending);
    return 0;
}
