// Writes the computer players' placement templates file from its text source
// (assets/placement, see its README.md) through the game's own template writer, and reads
// it back through the game's reader: a file that does not come back whole, or a source that
// leaves a key of the corporation set-up without a template, fails this step and the build.
//
// usage: placement_templates <source file> <program folder>
#include <cstdio>
#include <exception>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"

namespace {

using vrk::ge::ai::AISetup;

// The templates' text is a few kilobytes.
constexpr size_t MAX_SOURCE_BYTES = size_t{1} << 20;

void build(const std::string& source, const std::string& folder) {
    const std::vector<uint8_t> bytes = platform::readFile(source, MAX_SOURCE_BYTES);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    const std::vector<std::shared_ptr<AISetup>> list = vrk::ge::ai::AISetupSource::parse(text, source);
    const std::vector<std::string> missing = vrk::ge::ai::AISetupSource::missingKeys(list);
    if (!missing.empty())
        throw platform::IOException(source + ": no template for " + missing.front() + " (" +
                                    std::to_string(missing.size()) + " keys without one)");

    auto plugIn = std::make_shared<vrk::ge::io::QLZSerial>();
    plugIn->init();
    vrk::ge::Mgr::getSerialMgr()->addSerialMgr(plugIn);
    vrk::ge::Mgr::getSessionMgr()->putParameter("path", folder);
    AISetup::setSetupList(list);
    if (!AISetup::writeSetupInfo()) throw platform::IOException("the templates file could not be written");
    AISetup::purgeSetupInfo();
    AISetup::loadSetupInfo();
    if (AISetup::setupBytes(AISetup::getSetupList()) != AISetup::setupBytes(list))
        throw platform::IOException("the templates file does not read back as written");
}

}  // namespace

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 3) {
        std::fprintf(stderr, "usage: placement_templates <source file> <program folder>\n");
        return 1;
    }
    int status = 0;
    vrk::ge::Mgr::create();
    try {
        build(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "placement_templates: %s\n", platform::describe(e).c_str());
        status = 1;
    }
    vrk::ge::Mgr::destroy();
    return status;
}
