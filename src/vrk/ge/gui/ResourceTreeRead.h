#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vrk::ge::gui {

class VComponent;

// One widget tree being read from a resource record on this thread. While it is open, the
// effects of the tree on the world outside it are collected instead of made: the widgets
// whose selected flag was set (for the selected-object table) and the containers (for the
// resource manager's table). commit() makes them once the whole tree has read; a tree that
// fails is dropped with the scope and leaves nothing behind. Without an open scope, the
// records make these effects at once. Scopes nest (the innermost collects).
class ResourceTreeRead {
public:
    ResourceTreeRead();
    ~ResourceTreeRead();
    ResourceTreeRead(const ResourceTreeRead&) = delete;
    ResourceTreeRead& operator=(const ResourceTreeRead&) = delete;

    // The innermost open scope of this thread, or null.
    static ResourceTreeRead* current();

    // The widget is to occupy its selected-object slot.
    static void select(const std::shared_ptr<VComponent>& widget, int32_t slot);
    // The container is to be found by its ID (one without an ID is not stored).
    static void store(const std::shared_ptr<VComponent>& container);

    // Makes the collected effects: the selections in reading order, then every container
    // stored under its ID (a later one replacing an earlier one of the same ID).
    void commit();

private:
    static void apply(const std::shared_ptr<VComponent>& widget, int32_t slot);
    static void apply(const std::shared_ptr<VComponent>& container);

    ResourceTreeRead* mOuter;
    std::vector<std::pair<std::shared_ptr<VComponent>, int32_t>> mSelections;
    std::vector<std::shared_ptr<VComponent>> mContainers;
};

}  // namespace vrk::ge::gui
