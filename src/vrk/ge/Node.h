#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/Connection.h"
#include "vrk/ge/GameObjectImpl.h"

namespace vrk::ge {

class Company;
class Path;
class Market;

// A company's place in its corporation's network tree: its company, its parent (none for
// the root) and up to MAX_SPOKES children, each with the route along which the line from
// this company's tile to the child's is laid. Children keep the slot they were given; a
// freed slot is reused by the next child.
//
// A tree holds as many nodes as its corporation has companies, which takeovers can carry
// past the corporation's usual limit; the walks (getList, getTotalChildren,
// getChildComps) visit each node once, also in a tree read from a damaged save.
//
// Record (type code 1220): always the linked form: true, the link table ("COMP",
// "PARENT", "NEXT", "ROUTES"), then the id as int32. A node written without a table of
// its own takes one made from its references for that write; a record in the nested form
// (whose parent and children would nest each other without end) is refused. Reading a
// record does not register the node.
class Node : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Node")
    static constexpr const char* CNAME = "Node";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    // The usual number of companies of a corporation; a node list starts with room for
    // that many and grows beyond it.
    static constexpr int32_t MAX_NODES = 10;

    // Nodes of a tree in depth-first child-slot order, filled when it is made.
    class NodeList {
    public:
        NodeList() { mElements.reserve(MAX_NODES); }
        void addNode(Node* n) { mElements.push_back(n); }
        bool hasMoreElements() const { return mIndex < static_cast<int32_t>(mElements.size()); }
        // The next node; null (and no advance) once the list is exhausted.
        Node* nextElement() { return hasMoreElements() ? mElements[static_cast<size_t>(mIndex++)] : nullptr; }
        int32_t size() const { return static_cast<int32_t>(mElements.size()); }

    private:
        int32_t mIndex = 0;
        std::vector<Node*> mElements;
    };

    // An empty root, not registered (the form a record is read into).
    Node();
    // A new empty root, registered at once so that it has an id from the start.
    static std::shared_ptr<Node> create();

    int32_t getNumChildren() const;
    // (1 with a parent, else 0) + children < 4: a company tile carries at most four lines.
    bool canAddChild() const;
    // Puts child and route into the lowest empty slot and becomes the child's parent;
    // false when every slot is filled. Lays no line.
    bool addChild(Node* child, Path* route);
    // Empties the slot(s) of child's company, lifting their lines and leaving child a
    // root; then redraws the lines to the remaining children.
    void removeChild(Node* child);
    // The route to the child of child's company; null when none.
    Path* getPathTo(const Node* child) const;
    // Lifts the lines to the children, then lays them again with the company's owner.
    void redrawConnections();
    int32_t getTotalChildren() const;
    // Appends the companies of all descendants, depth first in slot order.
    void getChildComps(std::vector<Company*>& out) const;
    // This node, then all its descendants, depth first in slot order.
    NodeList getList();
    // All descendants, depth first in slot order.
    void addChildrenToList(NodeList& list) const;

    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    Company* comp = nullptr;
    Node* parent = nullptr;
    std::array<Node*, Connection::MAX_SPOKES> next{};
    std::array<Path*, Connection::MAX_SPOKES> routes{};

private:
    // Calls visit with every descendant once, depth first in slot order.
    template <class Visit>
    void forEachDescendant(Visit&& visit) const;
    bool sameCompany(const Node* slot, const Node* child) const;
    static Market* market();
};

}  // namespace vrk::ge
