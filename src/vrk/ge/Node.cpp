/*
 * Keeps one tree node's links: its parent, and child slots where next[i] and routes[i] describe
 * the same child. Adding a child only records it, while removing one or redrawing also changes the
 * lines on the game market. Every walk over descendants goes through forEachDescendant, which sets
 * the order and visits each node once. For saving, the pointers become a table of ids that write
 * puts before the node's own id; read takes both back, and restoreObjectLinks later turns the ids
 * into pointers.
 */
#include "vrk/ge/Node.h"

#include <string>
#include <unordered_set>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
// Runs during static initialisation. The factory uses the plain constructor, because create would
// register the node before its saved id has been read.
const bool kNodeRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::NODE, Node::CLASS_NAME,
                                                           [] { return std::make_shared<Node>(); }, 512);
}  // namespace

Node::Node() = default;

std::shared_ptr<Node> Node::create() {
    auto node = std::make_shared<Node>();
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) throw platform::IllegalStateException("no game-object registry to register a node");
    registry->addObject(node.get());
    return node;
}

Market* Node::market() { return Market::getGameMarket(); }

// Two different Node objects match when their companies have the same id. A node without a company
// matches only itself.
bool Node::sameCompany(const Node* slot, const Node* child) const {
    if (slot == child) return true;
    return slot->comp && child->comp && slot->comp->getID() == child->comp->getID();
}

int32_t Node::getNumChildren() const {
    int32_t n = 0;
    for (const Node* child : next)
        if (child) ++n;
    return n;
}

// The line to the parent counts too: with a parent and three children, 1 + 3 is not below 4, so
// the answer is false although one slot is still empty.
bool Node::canAddChild() const { return (parent ? 1 : 0) + getNumChildren() < Connection::MAX_SPOKES; }

bool Node::addChild(Node* child, Path* route) {
    if (!child) return false;
    for (size_t i = 0; i < next.size(); ++i) {
        if (!next[i]) {
            next[i] = child;
            routes[i] = route;
            child->parent = this;
            return true;
        }
    }
    return false;
}

// The child's company must still be set here, as the slot may hold another Node object for it. The
// loop doesn't stop at the first match, so duplicates are cleared as well.
void Node::removeChild(Node* child) {
    if (child) {
        Market* board = market();
        for (size_t i = 0; i < next.size(); ++i) {
            Node* stored = next[i];
            if (!stored || !sameCompany(stored, child)) continue;
            next[i] = nullptr;
            if (board && routes[i]) board->removeConnections(routes[i]);
            routes[i] = nullptr;
            child->parent = nullptr;
            if (stored->parent == this) stored->parent = nullptr;
        }
    }
    redrawConnections();
}

Path* Node::getPathTo(const Node* child) const {
    if (!child) return nullptr;
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i] && sameCompany(next[i], child)) return routes[i];
    return nullptr;
}

// All lines are lifted before the first is laid, so no removal can follow a laying. Without a
// company the owner passed is -1.
void Node::redrawConnections() {
    Market* board = market();
    if (!board) return;
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i] && routes[i]) board->removeConnections(routes[i]);
    const int32_t owner = comp ? comp->getOwner() : -1;
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i] && routes[i]) board->connectTiles(routes[i], owner);
}

template <class Visit>
void Node::forEachDescendant(Visit&& visit) const {
    // Starting with this node in the set keeps a link back to it from being visited as a
    // descendant.
    std::unordered_set<const Node*> seen{this};
    std::vector<Node*> stack;
    auto pushChildren = [&](const Node* n) {
        // Pushed in reverse so that slot 0 is popped first: with A in slot 0, B in slot 1 and C
        // under A, the order is A, C, B.
        for (auto it = n->next.rbegin(); it != n->next.rend(); ++it)
            if (*it) stack.push_back(*it);
    };
    pushChildren(this);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second) continue;
        visit(n);
        pushChildren(n);
    }
}

int32_t Node::getTotalChildren() const {
    int32_t total = 0;
    forEachDescendant([&](Node*) { ++total; });
    return total;
}

void Node::getChildComps(std::vector<Company*>& out) const {
    // A descendant without a company adds a null entry.
    forEachDescendant([&](Node* n) { out.push_back(n->comp); });
}

Node::NodeList Node::getList() {
    NodeList list;
    list.addNode(this);
    addChildrenToList(list);
    return list;
}

void Node::addChildrenToList(NodeList& list) const {
    forEachDescendant([&](Node* n) { list.addNode(n); });
}

void Node::saveObjectLinks() {
    newObjectLinkTable();
    putLink("COMP", comp);
    putLink("PARENT", parent);
    putLinks("NEXT", next);
    std::vector<int32_t> routeIDs;
    // Empty slots write NO_ID, which keeps ROUTES in step with NEXT by index.
    for (size_t i = 0; i < routes.size(); ++i) routeIDs.push_back(next[i] ? getRefID(routes[i]) : NO_ID);
    putLinkIDs("ROUTES", routeIDs);
}

void Node::restoreObjectLinks() {
    // Everything is resolved into locals first, so a throw while resolving leaves the node's
    // fields unchanged.
    restoreLinks(CNAME, DB, [&] {
        Company* company = resolveLink<Company>("COMP");
        Node* parentNode = resolveLink<Node>("PARENT");
        const std::vector<Node*> children = resolveLinks<Node>("NEXT", Connection::MAX_SPOKES);
        const std::vector<Path*> childRoutes = resolveLinks<Path>("ROUTES", Connection::MAX_SPOKES);
        comp = company;
        parent = parentNode;
        for (size_t i = 0; i < next.size(); ++i) {
            next[i] = children[i];
            routes[i] = children[i] ? childRoutes[i] : nullptr;
        }
    });
}

void Node::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        if (!readLinkBlock(in)) throw platform::IOException("a node record without its link table");
        setID(in.readInt());
    });
}

void Node::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write()", [&] {
        // Outside a save the links are taken for this write only.
        const bool ownTable = !hasObjectLinks();
        if (ownTable) saveObjectLinks();
        // A table made here is cleared on both ways out; if it stayed, the next write would reuse
        // its old links.
        try {
            writeLinkBlock(out);
        } catch (...) {
            if (ownTable) clearObjectLinks();
            throw;
        }
        if (ownTable) clearObjectLinks();
        out.writeInt(getID());
    });
}

int32_t Node::getSerialType() const { return io::QLZSerialTypes::NODE; }

}  // namespace vrk::ge
