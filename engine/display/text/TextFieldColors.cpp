// Text fields: the drop shadow, the per-vertex colour array and the colour
// each frame. With the shadow on, the colour array holds the shadow quads'
// colours first and the glyph quads' after them, four vertices per quad.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/string/MurmurHash3.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"

namespace keld {

namespace {

constexpr int32_t kColorBytes = 4;

bool isLineSpace(char c) { return c == ' ' || c == '\n' || c == '\r'; }

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int32_t characterCount(std::string_view text) {
    int32_t n = 0;
    for (char c : text) n += isContinuationByte(c) ? 0 : 1;
    return n;
}

uint16_t toGlyphIndex(int32_t value) { return uint16_t(std::clamp(value, 0, 0xFFFF)); }

uint32_t packedColor(const uint8_t* bgr, uint8_t alphaByte) {
    return (uint32_t(bgr[2]) << 24) | (uint32_t(bgr[1]) << 16) | (uint32_t(bgr[0]) << 8) | alphaByte;
}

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
    if (richText) {
        fillRichColors();
        return;
    }
    if (!shadowOn && !hasCharColors) return;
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

void TextField::fillRichColors() {
    if (!vertexColors) return;
    const int32_t half = drawnGlyphCount * 4;
    if (vertexColors->count < half * 2) {
        vertexColors->resize(half * 2);
    } else {
        vertexColors->truncate(half * 2);
    }
    if (half == 0 || !vertexColors->data) return;
    // A span sub-field draws in its parent's colour where the style gives none.
    const TextField* owner = isSubField && !isGlyphOverlay ? parentField.get() : nullptr;
    const uint8_t* own = owner ? owner->color : color;
    // The field's shadow alpha is cut, not rounded up like a style's.
    const uint8_t fieldShadowAlpha =
        shadowOn && std::isfinite(shadowAlpha) ? uint8_t(std::clamp(shadowAlpha * 255.0f, 0.0f, 255.0f)) : 0;
    auto styleAt = [&](int32_t charIndex) -> const TextStyle* {
        for (int32_t i = 0; i < styleSpanCount_; ++i) {
            const StyleSpan& span = styleSpans[size_t(i)];
            if (charIndex >= span.firstChar && charIndex < span.endChar) return span.style;
        }
        return nullptr;
    };
    // Quads follow the drawn placements in line order, spaces and breaks
    // left out, as the layout writes them.
    int32_t quad = 0;
    const std::vector<GlyphPlacement>& placements = textLayout.glyphs();
    for (const TextLine& line : textLayout.lines()) {
        for (int32_t i = 0; i < line.glyphCount && quad < drawnGlyphCount; ++i) {
            const GlyphPlacement& p = placements[size_t(line.firstGlyph + i)];
            if (!p.drawn || p.code == ' ' || p.code == '\n' || p.code == '\r') continue;
            const TextStyle* style = styleAt(p.charIndex);
            if (style && style->color >= 0) {
                const int32_t rgb = style->color;
                fillColors(half + quad * 4, 4, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
            } else {
                fillColors(half + quad * 4, 4, own[2], own[1], own[0], 255);
            }
            if (style) {
                const int32_t rgb = style->shadowColor;
                fillColors(quad * 4, 4, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb),
                           style->hasShadow ? colorAlphaByte(style->shadowAlpha) : 0);
            } else {
                fillColors(quad * 4, 4, shadowR, shadowG, shadowB, fieldShadowAlpha);
            }
            ++quad;
        }
    }
    colorKey = int32_t(packedColor(color, colorAlphaByte(alpha)));
    ++vertexColors->changeCount;
}

void TextField::fillTextColors() {
    if (!shadowOn && !hasCharColors) return;
    const uint8_t a = colorAlphaByte(alpha);
    colorKey = int32_t((uint32_t(color[2]) << 24) | (uint32_t(color[1]) << 16) | (uint32_t(color[0]) << 8) | a);
    const int32_t half = drawnGlyphCount * 4;
    fillColors(shadowOn ? half : 0, half, color[2], color[1], color[0], a);
    // An overlay draws its parent's text: the parent's spans apply.
    TextField* owner = isGlyphOverlay ? parentField.get() : nullptr;
    for (const CharColorSpan& span : owner ? owner->charColorSpans : charColorSpans) paintSpan(span);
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
    const int32_t key = int32_t(packedColor(color, colorAlphaByte(alpha)));
    if (!richText) {
        if (key != colorKey) fillTextColors();
    } else if (!isSubField && key != colorKey) {
        // Rich quads carry their colours: rebuilding them writes the new one.
        colorKey = key;
        buildQuads();
        if (!(flags & kFlagDrawable)) return false;
    }
    record->material.setColor(0xFFFFFF00u | cumulative);
    return true;
}

void TextField::enableCharColors() {
    if (richText) return;
    if (TextField* overlay = glyphOverlay.get()) overlay->enableCharColors();
    if (hasCharColors) return;
    hasCharColors = true;
    charColorSpans.clear();
    buildColorArray();
    ensureColorArray();
    buildQuads();
}

void TextField::disableCharColors() {
    if (richText || !hasCharColors) return;
    if (TextField* overlay = glyphOverlay.get()) overlay->disableCharColors();
    hasCharColors = false;
    charColorSpans.clear();
    buildColorArray();
    if (primaryRecord) primaryRecord->material.setVertexColorsEnabled(shadowOn);
    buildQuads();
    if (!shadowOn && vertexColors) {
        vertexColors->freeData();
        vertexColors->count = 0;
        if (primaryRecord && primaryRecord->geometry) primaryRecord->geometry->removeAttributeArray(vertexColors);
    }
}

void TextField::setCharacterColor(int32_t start, int32_t count, int32_t rgb, float spanAlpha) {
    if (richText) return;
    enableCharColors();
    const int32_t n = characterCount(text);
    if (count <= 0 || start < 0 || start >= n) return;
    count = std::min(count, n - start);
    // Spaces and line breaks have no glyph: character positions become
    // glyph numbers without them.
    int32_t before = 0, inside = 0, character = -1;
    for (char c : text) {
        if (isContinuationByte(c)) continue;
        ++character;
        if (character >= start + count) break;
        if (!isLineSpace(c)) continue;
        if (character < start) {
            ++before;
        } else {
            ++inside;
        }
    }
    CharColorSpan span;
    span.firstGlyph = toGlyphIndex(start - before);
    span.glyphCount = toGlyphIndex(count - inside);
    // A span's alpha has no 253 limit: 0.999 stays 254.
    const float scaled = spanAlpha * 255.0f;
    const uint32_t alphaByte = std::isfinite(scaled) ? uint32_t(std::clamp(scaled, 0.0f, 255.0f)) : 255u;
    span.color = ((uint32_t(rgb) & 0xFFFFFF) << 8) | alphaByte;
    charColorSpans.push_back(span);
    applyColorSpan(span);
    if (vertexColors) ++vertexColors->changeCount;
}

void TextField::applyColorSpan(const CharColorSpan& span) {
    if (TextField* overlay = glyphOverlay.get()) {
        overlay->paintSpan(span);
        if (overlay->vertexColors) ++overlay->vertexColors->changeCount;
    }
    paintSpan(span);
}

void TextField::paintSpan(const CharColorSpan& span) {
    // Glyph numbers count every placement but spaces and line breaks; quads
    // exist only for the drawn ones, so the range moves down past the others.
    const int32_t first = span.firstGlyph, last = span.firstGlyph + span.glyphCount;
    int32_t quadFirst = first, quadCount = span.glyphCount;
    int32_t number = 0;
    const std::vector<GlyphPlacement>& placements = textLayout.glyphs();
    for (const TextLine& line : textLayout.lines()) {
        for (int32_t i = 0; i < line.glyphCount; ++i) {
            const GlyphPlacement& p = placements[size_t(line.firstGlyph + i)];
            if (p.code == ' ' || p.code == '\n' || p.code == '\r') continue;
            if (!p.drawn) {
                if (number >= first && number < last) {
                    --quadCount;
                } else if (number < first) {
                    --quadFirst;
                }
            }
            ++number;
        }
    }
    if (quadCount <= 0) return;
    const int32_t base = shadowOn ? drawnGlyphCount * 4 : 0;
    fillColors(base + quadFirst * 4, quadCount * 4, uint8_t(span.color >> 24), uint8_t(span.color >> 16),
               uint8_t(span.color >> 8), uint8_t(span.color));
}

std::string TextField::wrapOccurrencesInStyle(std::string_view source, std::string_view substring,
                                              std::string_view style, bool& found, const MarkupDelimiters& spans,
                                              const MarkupDelimiters& images) {
    found = false;
    std::string out;
    if (substring.empty()) return std::string(source);
    std::string wrapped;
    wrapped.reserve(style.size() + substring.size() + 5);
    wrapped.append("[[").append(style).append(":").append(substring).append("]]");
    out.reserve(source.size());
    // Plain segments lie between markup (spans and images). Only they are
    // searched: replacing inside markup would break it, and a span that
    // already wraps exactly this substring in this style counts as found
    // and stays, so that calling again does not nest.
    auto wrapPlain = [&](std::string_view plain) {
        size_t at = 0;
        for (size_t hit; (hit = plain.find(substring, at)) != std::string_view::npos; at = hit + substring.size()) {
            out.append(plain.substr(at, hit - at)).append(wrapped);
            found = true;
        }
        out.append(plain.substr(at));
    };
    size_t at = 0;
    while (at < source.size()) {
        const size_t spanOpen = spans.openLength ? source.find(spans.openView(), at) : std::string_view::npos;
        const size_t imageOpen = images.openLength ? source.find(images.openView(), at) : std::string_view::npos;
        const size_t open = std::min(spanOpen, imageOpen);
        if (open == std::string_view::npos) break;
        const MarkupDelimiters& kind = open == spanOpen ? spans : images;
        const size_t close =
            kind.closeLength ? source.find(kind.closeView(), open + kind.openLength) : std::string_view::npos;
        if (close == std::string_view::npos) break;
        const size_t end = close + kind.closeLength;
        wrapPlain(source.substr(at, open - at));
        const std::string_view markup = source.substr(open, end - open);
        if (markup == wrapped) found = true;
        out.append(markup);
        at = end;
    }
    wrapPlain(source.substr(at));
    return out;
}

bool TextField::setSubstringColor(std::string_view substring, int32_t rgb, int32_t firstOccurrence,
                                  int32_t lastOccurrence) {
    if (substring.empty()) return false;
    if (richText) {
        const std::string key = formatString("dynStrCol_%s_%d_0x%x", fontName.c_str(), fontSize, unsigned(rgb));
        const std::string name = "dsc" + std::to_string(int32_t(murmurHash3(key, 1)));
        TextStyle* style = findTextStyle(name);
        if (!style) style = registerTextStyleFromField(name, *this);
        if (!style) return false;
        style->color = rgb;
        bool found = false;
        const std::string source = wrapOccurrencesInStyle(richSource, substring, name, found, styleMarkup, imageMarkup);
        if (source != richSource) setText(source);
        return found;
    }
    enableCharColors();
    const int32_t length = characterCount(substring);
    bool coloured = false;
    int32_t k = 0;
    for (int32_t i = utf8Find(text, substring, 0); i >= 0; i = utf8Find(text, substring, i + 1), ++k) {
        if (k >= firstOccurrence) {
            setCharacterColor(i, length, rgb, 1.0f);
            coloured = true;
        }
        if (lastOccurrence >= 0 && k >= lastOccurrence) break;
    }
    return coloured;
}

void TextField::setLineColor(int32_t line, int32_t rgb) {
    if (richText || line < 0) return;
    const int32_t n = characterCount(text);
    if (text.find('\n') == std::string::npos) {
        if (line == 0 && textLayout.lineCount() == 1) setCharacterColor(0, n, rgb, 1.0f);
        return;
    }
    enableCharColors();
    // Line j runs from boundary j to boundary j + 1: 0, then each next line
    // feed after the previous boundary, then the text's end.
    int32_t begin = 0;
    for (int32_t j = 0; j < line; ++j) {
        const int32_t feed = utf8Find(text, "\n", begin + 1);
        if (feed < 0) return;
        begin = feed;
    }
    const int32_t next = utf8Find(text, "\n", begin + 1);
    const int32_t end = next < 0 ? n : next;
    setCharacterColor(begin, end - begin, rgb, 1.0f);
}

}  // namespace keld
