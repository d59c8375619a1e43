#include "vrk/ge/id/GameColor.h"

#include <iterator>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/id/GameColorID.h"

namespace vrk::ge::id {

using platform::Color;

constinit const Color GameColor::mColors[] = {
    Color::fromRGB(0xFF0000),  // RED
    Color::fromRGB(0x009BFF),  // BLUE
    Color::fromRGB(0x00FF00),  // GREEN
    Color::fromRGB(0xFFFF00),  // YELLOW, DEFAULT_PRESSED
    Color::fromRGB(0xFF8200),  // ORANGE
    Color::fromRGB(0xFF00FF),  // PURPLE
    Color::fromRGB(0xC89664),  // BROWN
    Color::fromRGB(0x9696C8),  // GREY, EVIL
    Color::fromRGB(0x4E59D7),  // JUSTICE
    Color::fromRGB(0x4CAAA8),  // MAFIA
    Color::fromRGB(0x4DA645),  // HACKER
    Color::fromRGB(0x800000),  // DARK_RED
    Color::fromRGB(0x004C80),  // DARK_BLUE
    Color::fromRGB(0x008014),  // DARK_GREEN
    Color::fromRGB(0x808000),  // DARK_YELLOW
    Color::fromRGB(0x804200),  // DARK_ORANGE
    Color::fromRGB(0x733273),  // DARK_PURPLE
    Color::fromRGB(0x563E25),  // DARK_BROWN
    Color::fromRGB(0x46465A),  // DARK_GREY
    Color::fromRGB(0x1B2166),  // DARK_JUSTICE
    Color::fromRGB(0x0C3938),  // DARK_MAFIA
    Color::fromRGB(0x2D4F18),  // DARK_HACKER
    Color::fromRGB(0x00FFFF),  // CYAN
    Color::fromRGB(0xFFFFFF),  // WHITE, DEFAULT_HIGHLIGHT
    Color::fromRGB(0x000000),  // BLACK
    Color::fromRGB(0x44899D),  // MFD_TEXT
    Color::fromRGB(0x0090B0),  // SHELL_TEXT
    Color::fromRGB(0x006070),  // SHELL_TEXT_DARK
    Color::fromRGB(0x00B200),  // START
    Color::fromRGB(0xD84323),  // SHELL_QUIT
    Color::fromRGB(0x326074),  // SHELL_CHECK_NORMAL
    Color::fromRGB(0xDA9742),  // SHELL_ORANGE
    Color::fromRGB(0x8D5916),  // SHELL_DARK_ORANGE
    Color::fromRGB(0x005070),  // ORDER_CAT
    Color::fromRGB(0x404050),  // ORDER_COLOR
    Color::fromRGB(0x7EF0BE),  // NUMBER_COLOR
    Color::fromRGB(0x11253D),  // NUMBER_BG
};

const Color& GameColor::get(int32_t id) {
    constexpr int32_t size = static_cast<int32_t>(std::size(mColors));
    static_assert(size == GameColorID::NUMBER_BG + 1, "one colour per GameColorID value");
    if (id < 0 || id >= size) {
        throw platform::IndexOutOfBoundsException("GameColor: colour id " + std::to_string(id) +
                                                  " outside 0-" + std::to_string(size - 1));
    }
    return mColors[id];
}

}  // namespace vrk::ge::id
