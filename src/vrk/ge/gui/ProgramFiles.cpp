#include "vrk/ge/gui/ProgramFiles.h"

#include <algorithm>
#include <filesystem>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"

namespace vrk::ge::gui {

std::string programFile(const std::string& name) {
    SessionMgr* session = Mgr::getSessionMgr();
    const std::string folder = session ? session->getPath() : std::string(".");
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path inside = std::filesystem::path(relative).relative_path().lexically_normal();
    if (!inside.empty() && *inside.begin() == "..")
        throw platform::IllegalArgumentException("name " + name + " leaves the program folder");
    return (std::filesystem::path(folder) / inside).string();
}

}  // namespace vrk::ge::gui
