#pragma once

#include <cstdint>

namespace vrk::ge {

class Node;

// The cutting of a branch off a corporation's network: every company of the branch leaves
// its corporation and becomes a startup, its executive goes to the executive pool. A
// lawsuit's severance and the world's removal of companies and tiles cut branches; the
// caller recalculates the board's ownership afterwards. Static operations only; clock
// thread.
class Severance {
public:
    // Deepest branch that severing walks (a deeper one is a damaged tree).
    static constexpr int32_t MAX_BRANCH_DEPTH = 64;

    Severance() = delete;

    // When one of parent's child slots holds a node of child's company, child's whole
    // branch leaves its corporation (severNodeFromCorp) and then leaves parent. Otherwise,
    // and for a missing node, nothing happens.
    static void severBranch(Node* parent, Node* child);
    // The node's company and every company below it leave their corporation and become
    // startups, the deepest first; their executives go to the executive pool. The node's
    // children are taken off it on the way. IllegalStateException for a branch deeper than
    // MAX_BRANCH_DEPTH.
    static void severNodeFromCorp(Node* node);

private:
    static void severNodeFromCorp(Node* node, int32_t depth);
};

}  // namespace vrk::ge
