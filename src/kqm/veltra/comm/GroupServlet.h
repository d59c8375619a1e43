#pragma once

#include <string>

#include "kqm/veltra/comm/Group.h"

namespace kqm::veltra::comm {

// A servlet on the server, named by its dotted type name; requests to it go over the
// client's command link (ChannelBackplaneImpl::reliableEndpointRequest).
class GroupServlet : public Group {
public:
    explicit GroupServlet(std::string servletName) : servletName_(std::move(servletName)) {}
    const std::string& servletName() const { return servletName_; }

private:
    const std::string servletName_;
};

}  // namespace kqm::veltra::comm
