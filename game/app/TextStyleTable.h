#pragma once
// The game's 53 named text styles (headers, buttons, descriptions, currency
// counters, end-of-battle statistics, messages, option rows and the floating
// damage numbers) as one table, registered in its order by the
// application. Each style names a default font slot, so a language that
// brings its own fonts restyles every text.

#include <cstdint>
#include <span>

namespace keld::game {

struct TextStyleRow {
    const char* name;
    // 0 the display font ("lionv2c.ttf"), 1 the text font ("FjallaOne-Regular.ttf").
    int8_t fontSlot;
    int8_t fontSize;
    int32_t color;
    // 2 left, 3 right, 6 centre.
    int8_t align;
    int8_t lineSpacing;
    int8_t shadowOffsetX;
    int8_t shadowOffsetY;
    bool shadow;
};

class TextStyleTable {
public:
    static constexpr int kStyleCount = 53;
    // Every row: letter spacing 0, shadow colour black at alpha 1.
    static constexpr int32_t kShadowColor = 0x000000;
    static constexpr float kShadowAlpha = 1.0f;

    static std::span<const TextStyleRow> rows();
    // Registers every row in table order with its slot's current default
    // font (the slots must be set first); the number registered.
    static int registerAll();
};

}  // namespace keld::game
