// Text fields: the drop shadow, the per-vertex colour array and the colour
// each frame. With the shadow on, the colour array holds the shadow quads'
// colours first and the glyph quads' after them, four vertices per quad.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/display/text/TextField.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"

namespace keld {

namespace {

constexpr int32_t kColorBytes = 4;

}  // namespace

uint8_t TextField::colorAlphaByte(float alpha) {
    const float scaled = alpha * 255.0f;
    // 254 and above (and anything negative or not a number) is opaque.
    if (scaled >= 0.0f && scaled < 254.0f) return uint8_t(scaled);
    return 255;
}

void TextField::fillColors(int32_t firstVertex, int32_t vertexCount, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!vertexColors || !vertexColors->data || firstVertex < 0) return;
    // Every write stays inside the array, whatever the counts say.
    const int32_t end = std::min(vertexColors->count, firstVertex + std::max(vertexCount, 0));
    uint8_t* out = vertexColors->data;
    for (int32_t v = firstVertex; v < end; ++v) {
        uint8_t* p = out + size_t(v) * kColorBytes;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
}

void TextField::ensureColorArray() {
    if (!vertexColors) {
        vertexColors = new VertexAttributeArray();
        vertexColors->init(4, kComponentUnsignedByte, 4, 0, true);
    }
    if (primaryRecord) {
        Geometry* geometry = primaryRecord->geometry.get();
        if (geometry && !geometry->hasAttributeArray(vertexColors)) geometry->addAttributeArray(vertexColors);
        primaryRecord->material.setVertexColorsEnabled(richText || hasCharColors || shadowOn);
    }
}

void TextField::setShadow(int32_t rgb, float alphaValue, float offsetX, float offsetY) {
    const uint8_t r = uint8_t((rgb >> 16) & 0xFF), g = uint8_t((rgb >> 8) & 0xFF), b = uint8_t(rgb & 0xFF);
    if (shadowOn && r == shadowR && g == shadowG && b == shadowB && std::fabs(alphaValue - shadowAlpha) < 0.01f &&
        std::fabs(offsetX - shadowOffsetX) < 0.01f && std::fabs(offsetY - shadowOffsetY) < 0.01f)
        return;
    const bool wasOn = shadowOn;
    shadowOn = true;
    shadowR = r;
    shadowG = g;
    shadowB = b;
    shadowAlpha = alphaValue;
    shadowOffsetX = offsetX;
    shadowOffsetY = offsetY;
    ensureColorArray();
    if (richText) {
        buildQuads();
        return;
    }
    const int32_t half = drawnGlyphCount * 4;
    if (!wasOn) {
        // The array doubles: the glyph colours move to the second half. It
        // can hold fewer than the drawn glyphs (colours switched off, then a
        // longer text): what it holds is kept, the rest is white.
        auto* doubled = static_cast<uint8_t*>(std::malloc(std::max<size_t>(size_t(half) * 2 * kColorBytes, 1)));
        if (!doubled) return;
        uint8_t* second = doubled + size_t(half) * kColorBytes;
        std::memset(second, 255, size_t(half) * kColorBytes);
        if (vertexColors->data) {
            const int32_t kept = std::min(vertexColors->count, half);
            if (kept > 0) std::memcpy(second, vertexColors->data, size_t(kept) * kColorBytes);
        }
        vertexColors->adoptData(doubled, half * 2, half * 2);
    }
    fillColors(0, half, shadowR, shadowG, shadowB, colorAlphaByte(shadowAlpha));
    ++vertexColors->changeCount;
    buildQuads();
    updateRevealRange();
}

void TextField::clearShadow() {
    if (!shadowOn) return;
    shadowOn = false;
    if (richText) {
        buildQuads();
        return;
    }
    if (drawnGlyphCount > 0 && vertexColors) {
        const int32_t half = drawnGlyphCount * 4;
        auto* single = static_cast<uint8_t*>(std::malloc(size_t(half) * kColorBytes));
        if (single) {
            std::memset(single, 255, size_t(half) * kColorBytes);
            // The glyph half, as far as the array holds it.
            const int32_t kept = vertexColors->data ? std::min(half, vertexColors->count - half) : 0;
            if (kept > 0) {
                std::memcpy(single, vertexColors->data + size_t(half) * kColorBytes, size_t(kept) * kColorBytes);
            }
            vertexColors->adoptData(single, half, half);
        }
    }
    if (!hasCharColors && vertexColors) {
        vertexColors->freeData();
        vertexColors->count = 0;
        if (primaryRecord && primaryRecord->geometry) primaryRecord->geometry->removeAttributeArray(vertexColors);
    }
    buildQuads();
    if (primaryRecord) primaryRecord->material.setVertexColorsEnabled(richText || hasCharColors || shadowOn);
    updateRevealRange();
}

void TextField::buildColorArray() {
    if (richText || (!shadowOn && !hasCharColors)) return;
    if (!vertexColors) {
        vertexColors = new VertexAttributeArray();
        vertexColors->init(4, kComponentUnsignedByte, 4, 0, true);
    }
    const int32_t half = drawnGlyphCount * 4;
    const int32_t total = shadowOn ? half * 2 : half;
    if (total == 0) return;
    if (vertexColors->count < total) {
        vertexColors->resize(total);
    } else {
        vertexColors->truncate(total);
    }
    if (shadowOn) fillColors(0, half, shadowR, shadowG, shadowB, colorAlphaByte(shadowAlpha));
    fillTextColors();
}

void TextField::fillTextColors() {
    if (!shadowOn && !hasCharColors) return;
    const uint8_t a = colorAlphaByte(alpha);
    colorKey = int32_t((uint32_t(color[2]) << 24) | (uint32_t(color[1]) << 16) | (uint32_t(color[0]) << 8) | a);
    const int32_t half = drawnGlyphCount * 4;
    fillColors(shadowOn ? half : 0, half, color[2], color[1], color[0], a);
    if (vertexColors) ++vertexColors->changeCount;
}

void TextField::setColor(int32_t red, int32_t green, int32_t blue, float newAlpha) {
    DisplayObject::setColor(red, green, blue, newAlpha);
    if (TextField* overlay = glyphOverlay.get()) {
        overlay->DisplayObject::setColor(red, green, blue, 1.0f);
        overlay->buildQuads();
    }
}

bool TextField::prepareRenderRecord(RenderRecord* record) {
    if (!record) return false;
    const uint8_t cumulative = alphaByte;
    if (!richText && !hasCharColors && !shadowOn) {
        record->material.setColor((uint32_t(color[2]) << 24) | (uint32_t(color[1]) << 16) |
                                  (uint32_t(color[0]) << 8) | cumulative);
        return true;
    }
    if (!richText) {
        const int32_t key =
            int32_t((uint32_t(color[2]) << 24) | (uint32_t(color[1]) << 16) | (uint32_t(color[0]) << 8) |
                    colorAlphaByte(alpha));
        if (key != colorKey) fillTextColors();
    }
    record->material.setColor(0xFFFFFF00u | cumulative);
    return true;
}

}  // namespace keld
