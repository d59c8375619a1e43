/*
 * Keeps the set of names that widgets may be created from, in one table guarded by its mutex.
 * Creation checks this set before it asks the general class registry, so a class known only there
 * is refused.
 */
#include "vrk/ge/gui/WidgetClasses.h"

#include "platform/Exceptions.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::gui {

WidgetClasses::Table& WidgetClasses::table() {
    static Table* t = new Table();  // never destroyed: registrations run from static initialisers
    return *t;
}

void WidgetClasses::add(const std::string& name) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.names.insert(name);
}

bool WidgetClasses::contains(const std::string& name) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.names.count(name) != 0;
}

std::set<std::string> WidgetClasses::names() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.names;
}

std::shared_ptr<VComponent> WidgetClasses::create(const std::string& name) {
    // Names are never removed, so the answer still holds once contains has released the lock.
    if (!contains(name)) throw platform::ClassNotFoundException(name + " is not a widget class");
    return platform::ClassRegistry::instance().createAs<VComponent>(name);
}

}  // namespace vrk::ge::gui
