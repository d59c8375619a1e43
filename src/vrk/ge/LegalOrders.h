#pragma once

#include <cstdint>

namespace vrk::ge {

class Node;

// The resolution of the legal side of the game that is not an order of its own. Static
// operations only; clock thread.
class LegalOrders {
public:
    static constexpr const char* CNAME = "LegalOrders";
    static constexpr int DEBUG_LEVEL = 1;
    // Deepest branch that severing walks (a deeper one is a damaged tree).
    static constexpr int32_t MAX_BRANCH_DEPTH = 64;

    LegalOrders() = delete;

    // When one of parent's child slots holds a node of child's company, child's whole
    // branch leaves its corporation (severNodeFromCorp) and then leaves parent. Otherwise,
    // and for a missing node, nothing happens.
    static void severBranch(Node* parent, Node* child);
    // The node's company and every company below it leave their corporation and become
    // startups, the deepest first; their executives go to the executive pool. The node's
    // children are taken off it on the way.
    static void severNodeFromCorp(Node* node);

private:
    static void severNodeFromCorp(Node* node, int32_t depth);
};

}  // namespace vrk::ge
