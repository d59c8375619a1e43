/*
 * Walks a branch of nodes recursively: on the way down each company gives up its executive and its
 * corporation, on the way back up it becomes a startup. severBranch finds the child by company id,
 * not by node address, and detaches it from the parent only after that walk.
 */
#include "vrk/ge/Severance.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

void Severance::severBranch(Node* parent, Node* child) {
    if (!parent || !child || !child->comp) return;
    for (Node* slot : parent->next) {
        if (slot && slot->comp && slot->comp->getID() == child->comp->getID()) {
            severNodeFromCorp(child);
            parent->removeChild(child);
            return;
        }
    }
}

void Severance::severNodeFromCorp(Node* node) { severNodeFromCorp(node, 0); }

void Severance::severNodeFromCorp(Node* node, int32_t depth) {
    if (!node) return;
    // The top node has depth 0, so depth 64 still passes and 65 throws, which also ends the walk
    // on a cycle.
    if (depth > MAX_BRANCH_DEPTH)
        throw platform::IllegalStateException("severNodeFromCorp(): the branch is deeper than " +
                                              std::to_string(MAX_BRANCH_DEPTH) + " nodes (a cycle?)");
    Company* c = node->comp;
    if (c) {
        if (Executive* e = c->getExecutive()) {
            QLZState::get().addExecToPool(e);
            c->removeExecutive();
            c->updateObservers(platform::Value());
        }
        if (Corporation* corp = c->getCorp()) corp->loseOwnershipOf(c);
    }
    for (Node* k : node->next) {
        if (!k) continue;
        severNodeFromCorp(k, depth + 1);
        node->removeChild(k);
    }
    if (c) QLZState::get().changeToStartup(c);
}

}  // namespace vrk::ge
