#include "vrk/ge/gui/WidgetFields.h"

#include <string>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

VRKFont* WidgetFields::registryFont(int32_t id) {
    const FontMgr* fonts = Mgr::getFontMgr();
    if (!fonts) return nullptr;
    VRKFont* font = fonts->get(id);
    return font ? font : fonts->get(0);
}

VRKFont* WidgetFields::nextFont(util::VRKStringTokenizer& tokens) {
    const std::string key = tokens.nextToken();
    const FontMgr* fonts = Mgr::getFontMgr();
    VRKFont* font = fonts ? fonts->get(fonts->getFontID(key)) : nullptr;
    if (!font) throw ResourceParseException("The font " + key + " doesn't exist.");
    return font;
}

platform::Color WidgetFields::nextColor(util::VRKStringTokenizer& tokens) {
    const int32_t red = VComponent::nextInt(tokens);
    const int32_t green = VComponent::nextInt(tokens);
    const int32_t blue = VComponent::nextInt(tokens);
    return platform::Color(red, green, blue);
}

void WidgetFields::forEachStyleName(util::VRKStringTokenizer& tokens, std::span<const StyleName> table,
                                    const char* what, const std::function<void(const StyleName&)>& apply) {
    while (tokens.hasMoreTokens()) {
        const std::string name = tokens.nextToken();
        const StyleName* found = nullptr;
        for (const StyleName& s : table)
            if (name == s.name) found = &s;
        if (!found) throw ResourceParseException(std::string(what) + " style " + name + " doesn't exist.");
        apply(*found);
    }
}

}  // namespace vrk::ge::gui
