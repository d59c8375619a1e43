#pragma once

#include <string>

#include "kqm/veltra/listeners/FatalErrorInternalListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// A framework thread of the session that failed.
class FatalErrorInternalNotifier : public util::Notifier<listeners::FatalErrorInternalListener> {
public:
    void notification(const std::string& text) {
        notify([&](listeners::FatalErrorInternalListener& l) { l.fatalErrorInternal(text); });
    }
};

}  // namespace kqm::veltra::notifiers
