/*
 * Maps class names to factories behind one mutex. Registrations fill the map during static
 * initialisation, and create looks up a factory to make a builder.
 */
#include "vrk/ge/orders/OrderBuilders.h"

#include <map>
#include <mutex>

#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

namespace {
struct Table {
    std::mutex lock;
    std::map<std::string, OrderBuilders::Factory> factories;
};
// Built on first use, so a registration in another source file works whichever file is initialised
// first.
Table& table() {
    static Table* t = new Table();  // never destroyed: registrations run from static initialisers
    return *t;
}
}  // namespace

void OrderBuilders::add(const std::string& name, Factory factory) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // emplace keeps the first factory if a name is added twice.
    t.factories.emplace(name, std::move(factory));
}

bool OrderBuilders::contains(const std::string& name) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.factories.count(name) != 0;
}

std::unique_ptr<GUIOrder> OrderBuilders::create(const std::string& name) {
    Factory factory;
    {
        Table& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.factories.find(name);
        if (it == t.factories.end()) return nullptr;
        // Copied so that the factory runs after the lock is released; the mutex is not recursive,
        // and a builder that used this table while being constructed would otherwise block itself.
        factory = it->second;
    }
    return factory();
}

std::set<std::string> OrderBuilders::names() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::set<std::string> out;
    for (const auto& [name, factory] : t.factories) out.insert(name);
    return out;
}

}  // namespace vrk::ge::orders
