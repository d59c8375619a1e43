/*
 * Turns the tokens of resource lines into fonts, texts, colours and styles. The readers take their
 * tokens from the caller's tokenizer in order, so each call moves it on for the next. Names that
 * cannot be resolved end in a ResourceParseException that quotes them.
 */
#include "vrk/ge/gui/WidgetFields.h"

#include <string>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/ResourceSources.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

// An unknown id falls back to font 0, whereas nextFont throws. The result is null without a font
// manager or when font 0 is missing too.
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

std::string WidgetFields::nextEntryText(util::VRKStringTokenizer& tokens) {
    const std::string table = tokens.nextToken();
    const std::string key = tokens.nextToken();
    int32_t id = 0;
    try {
        // The key is first resolved to an id, then the id to its text below; either step can fail.
        id = ResourceSources::idOf(ResourceSources::idTableOfStrings(table), key);
    } catch (const std::exception& e) {
        throw ResourceParseException("The string " + table + " " + key + " doesn't exist: " + e.what());
    }
    const auto strings = util::StrMgr::getTable(table);
    const std::optional<std::string> text = strings ? strings->get(id) : std::nullopt;
    if (!text) throw ResourceParseException("The string " + table + " " + key + " has no text.");
    return *text;
}

platform::Color WidgetFields::nextColor(util::VRKStringTokenizer& tokens) {
    // Separate statements fix the reading order, which C++ leaves open for constructor arguments
    // in parentheses.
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
        // Applied as each name is read, so styles before an unknown name have already taken effect
        // when the exception is thrown.
        apply(*found);
    }
}

}  // namespace vrk::ge::gui
