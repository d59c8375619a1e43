#pragma once

#include <string>

#include "kqm/veltra/listeners/FatalErrorListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// A session ended by a fatal error.
class FatalErrorNotifier : public util::Notifier<listeners::FatalErrorListener> {
public:
    void notification(const std::string& text) {
        notify([&](listeners::FatalErrorListener& l) { l.fatalError(text); });
    }
};

}  // namespace kqm::veltra::notifiers
