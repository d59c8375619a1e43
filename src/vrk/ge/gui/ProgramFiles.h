#pragma once

#include <string>

namespace vrk::ge::gui {

// Where the files that the program's tables name lie: the program folder (the session's
// `path`, "." without a session) and the name under it, joined with '/'. Images, sounds,
// fonts and the resource file all resolve their names here. Backslashes in the name are
// separators; a leading root does not leave the folder; a name that climbs out of it
// ("..") is refused with IllegalArgumentException.
std::string programFile(const std::string& name);

}  // namespace vrk::ge::gui
