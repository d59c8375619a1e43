#include "vrk/ge/gui/ProgramFiles.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"

namespace vrk::ge::gui {

namespace {

// True when the name (separators '/') has no root and no empty, "." or ".." part: it is then
// its own normal form and stays inside the folder, as nearly every name of the tables is.
bool isPlainRelative(std::string_view name) {
    if (name.empty()) return false;
    for (size_t start = 0;;) {
        const size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

std::string programFile(const std::string& name) {
    SessionMgr* session = Mgr::getSessionMgr();
    std::string folder = session ? session->getPath() : std::string(".");
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (isPlainRelative(relative)) {
        // Joined as std::filesystem joins: a separator unless the folder is empty or ends in one.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder + relative;
    }
    const std::filesystem::path inside = std::filesystem::path(relative).relative_path().lexically_normal();
    if (!inside.empty() && *inside.begin() == "..")
        throw platform::IllegalArgumentException("name " + name + " leaves the program folder");
    return (std::filesystem::path(folder) / inside).string();
}

}  // namespace vrk::ge::gui
