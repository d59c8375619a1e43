#include "vrk/ge/QLZPhases.h"

#include "platform/ClassRegistry.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(QLZPhases);

QLZPhases::QLZPhases() = default;

}  // namespace vrk::ge
