#include "vrk/ge/LegalOrders.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

namespace {
QLZState& gameState() {
    auto* state = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!state) throw platform::IllegalStateException("no game state of the game");
    return *state;
}
}  // namespace

void LegalOrders::severBranch(Node* parent, Node* child) {
    if (!parent || !child || !child->comp) return;
    for (Node* slot : parent->next) {
        if (slot && slot->comp && slot->comp->getID() == child->comp->getID()) {
            severNodeFromCorp(child);
            parent->removeChild(child);
            return;
        }
    }
}

void LegalOrders::severNodeFromCorp(Node* node) { severNodeFromCorp(node, 0); }

void LegalOrders::severNodeFromCorp(Node* node, int32_t depth) {
    if (!node) return;
    if (depth > MAX_BRANCH_DEPTH)
        throw platform::IllegalStateException("severNodeFromCorp(): the branch is deeper than " +
                                              std::to_string(MAX_BRANCH_DEPTH) + " nodes (a cycle?)");
    Company* c = node->comp;
    if (c) {
        if (Executive* e = c->getExecutive()) {
            gameState().addExecToPool(e);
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
    if (c) gameState().changeToStartup(c);
}

}  // namespace vrk::ge
