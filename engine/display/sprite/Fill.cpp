#include "engine/display/sprite/Fill.h"

namespace keld {

Fill::Fill(int32_t colour, float fillWidth, float fillHeight, float fillAlpha, float displayWidth,
           float displayHeight) {
    className_ = "Fill";
    textureWidth = fillWidth;
    textureHeight = fillHeight;
    setDimensions(displayWidth != 0.0f ? displayWidth : fillWidth, displayHeight != 0.0f ? displayHeight : fillHeight);
    if (colour >= 0) {
        setUntextured(true);
        setColorHex(colour, -1.0f);
    }
    alpha = fillAlpha;
    queueCumulative();
}

}  // namespace keld
