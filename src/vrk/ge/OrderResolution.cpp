/*
 * Holds one process-wide pointer to the resolver table. The release store and acquire load pair
 * up, so a thread that sees the pointer also sees the table's contents.
 */
#include "vrk/ge/OrderResolution.h"

#include <atomic>

#include "platform/Exceptions.h"

namespace vrk::ge {

namespace {
std::atomic<const OrderResolution*> gInstalled{nullptr};
}  // namespace

void OrderResolution::install(const OrderResolution& table) { gInstalled.store(&table, std::memory_order_release); }

const OrderResolution& OrderResolution::installed() {
    const OrderResolution* table = gInstalled.load(std::memory_order_acquire);
    if (!table) throw platform::IllegalStateException("no order resolvers installed");
    return *table;
}

}  // namespace vrk::ge
