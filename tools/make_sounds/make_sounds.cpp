// Makes the game's sounds from the sound sources: every assets/sounds/*.txt file, in name
// order (see asset_tools/SoundMaker.h). Writes each sound as <program folder>/sound/<name>.wav
// and, per source file, a contact sheet <program folder>/sheets/sounds-<source>.png of the
// waveforms, for review. Sounds that no source makes any more are removed.
//
// usage: make_sounds <assets folder> <program folder>
// Exit status 1, with the place named, for any fault in a source.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "asset_tools/ContactSheet.h"
#include "asset_tools/OutputFolder.h"
#include "asset_tools/GameFonts.h"
#include "asset_tools/Script.h"
#include "asset_tools/SoundMaker.h"
#include "platform/Exceptions.h"
#include "platform/PictureFiles.h"
#include "platform/SoundFiles.h"
#include "platform/Streams.h"
#include "vrk/ge/gui/ResourceSources.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sounds <assets folder> <program folder>\n");
        return 1;
    }
    const fs::path assets = argv[1], program = argv[2];
    try {
        const auto sources = vrk::ge::gui::ResourceSources::read((assets / "resources").string());
        asset_tools::GameFonts fonts(sources, program.string());
        const platform::FontFile& sheetFont = fonts.get("ARIAL_10", (assets / "resources").string());
        asset_tools::SoundMaker maker;
        asset_tools::OutputFolder sounds((program / "sound").string(), ".wav");
        asset_tools::OutputFolder sheets((program / "sheets").string(), ".png");
        for (const std::string& file : asset_tools::OutputFolder::sourceFiles((assets / "sounds").string())) {
            const size_t before = maker.made().size();
            maker.make(asset_tools::Script::expand(file, asset_tools::SoundMaker::openers()));
            asset_tools::ContactSheet sheet(sheetFont);
            for (size_t i = before; i < maker.made().size(); ++i) {
                const asset_tools::SoundMaker::Made& made = maker.made()[i];
                const std::vector<uint8_t> bytes = platform::encodeWAV(made.sound);
                if (bytes.empty()) throw platform::IOException(made.where + ": the sound " + made.name + " does not encode");
                sounds.write(fs::path(made.file()).filename().string(), bytes);
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, " (%.2f s)", static_cast<double>(made.sound.seconds()));
                sheet.add(made.name + seconds, asset_tools::SoundMaker::waveform(made.sound, 360, 48));
            }
            sheet.writeTo(sheets, "sounds-" + fs::path(file).stem().string() + ".png");
        }
        sounds.removeStale();
        std::printf("make_sounds: %zu sounds\n", maker.made().size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sounds: %s\n", platform::describe(e).c_str());
        return 1;
    }
    return 0;
}
