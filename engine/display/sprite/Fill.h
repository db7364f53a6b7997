#pragma once
// A sprite of one solid colour: backdrops, dimming screens, bars,
// separators and hit areas.

#include <cstdint>

#include "engine/display/sprite/Sprite.h"

namespace keld {

class Fill : public Sprite {
public:
    // colour 0xRRGGBB makes it untextured in that colour (0 is black); a
    // negative colour leaves it textured and white. The display size falls
    // back to width and height where it is 0.
    Fill(int32_t colour, float fillWidth, float fillHeight, float fillAlpha, float displayWidth = 0.0f,
         float displayHeight = 0.0f);
};

}  // namespace keld
