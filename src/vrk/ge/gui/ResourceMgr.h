#pragma once

namespace vrk::ge::gui {

// The resource-file loader. The registry makes it; the loading arrives with the widget
// toolkit.
class ResourceMgr {
public:
    static constexpr const char* CNAME = "ResourceMgr";

    ResourceMgr();
};

}  // namespace vrk::ge::gui
