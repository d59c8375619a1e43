/*
 * Accepts a name by its ending alone; the folder argument plays no part.
 */
#include "vrk/ge/screens/LoadSaveFilter.h"

#include "platform/Strings.h"

namespace vrk::ge::screens {

bool LoadSaveFilter::accept(std::string_view, std::string_view name) const {
    return platform::str::endsWith(name, SUFFIX);
}

}  // namespace vrk::ge::screens
