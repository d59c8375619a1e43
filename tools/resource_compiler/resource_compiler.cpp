// Compiles the project's resource sources (assets/resources, see its README.md) into the
// binary resource file that the game loads. The widgets and registries are the game's own:
// every table and widget is written through its own writeResource, so a widget that cannot
// round-trip fails this step and the build.
//
// usage: resource_compiler <sources folder> <output file> <program folder>
// The program folder is where the generated fonts (art/font) are found.
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/ResourceBuilder.h"

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 4) {
        std::fprintf(stderr, "usage: resource_compiler <sources folder> <output file> <program folder>\n");
        return 1;
    }
    int status = 0;
    vrk::ge::Mgr::create();
    try {
        vrk::ge::SessionMgr* session = vrk::ge::Mgr::getSessionMgr();
        session->putParameter("path", std::string(argv[3]));
        session->putParameter("resource_builder", true);
        const std::vector<uint8_t> bytes = vrk::ge::gui::ResourceBuilder::compile(argv[1]);
        platform::writeFileReplacing(argv[2], bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resource_compiler: %s\n", platform::describe(e).c_str());
        status = 1;
    }
    vrk::ge::Mgr::destroy();
    return status;
}
