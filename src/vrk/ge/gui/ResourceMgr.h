#pragma once

#include <atomic>

namespace vrk::ge::gui {

// The resource-file loader. The registry makes exactly one during start-up; the loading
// arrives with the widget toolkit.
class ResourceMgr {
public:
    static constexpr const char* CNAME = "ResourceMgr";
    static constexpr bool DB = true;

    // Stores the new object as the singleton.
    ResourceMgr();
    // Clears the singleton when it is this one.
    ~ResourceMgr();
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;

    // The object the last constructor made; null before any and after it is destroyed.
    static ResourceMgr* getResourceMgr() { return mResourceMgr.load(); }

private:
    static inline std::atomic<ResourceMgr*> mResourceMgr{nullptr};
};

}  // namespace vrk::ge::gui
