#include "engine/display/text/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"
#include "engine/resources/font/GlyphLayout.h"

namespace keld {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The character starting at `at`: it runs to the next byte that is not a
// continuation byte. A piece that is not one complete, shortest, non-surrogate
// sequence up to U+10FFFF reads as U+FFFD. Returns where the next one starts.
size_t decodeCharacter(std::string_view text, size_t at, uint32_t& code) {
    size_t end = at + 1;
    while (end < text.size() && isContinuation(uint8_t(text[end]))) ++end;
    const uint8_t lead = uint8_t(text[at]);
    const size_t length = end - at;
    const size_t expected = lead < 0x80             ? 1
                            : (lead & 0xE0) == 0xC0 ? 2
                            : (lead & 0xF0) == 0xE0 ? 3
                            : (lead & 0xF8) == 0xF0 ? 4
                                                    : 0;
    if (expected != length) {
        code = kReplacement;
        return end;
    }
    if (length == 1) {
        code = lead;
        return end;
    }
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t i = at + 1; i < end; ++i) value = (value << 6) | (uint8_t(text[i]) & 0x3Fu);
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = kReplacement;
    code = value;
    return end;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
    }
    out += char(0x80 | (code & 0x3F));
}

bool inRange(uint32_t c, uint32_t first, uint32_t last) { return c >= first && c <= last; }

bool isWhiteSpaceGlyph(uint32_t code) { return code == ' ' || code == '\n' || code == '\r'; }

// A character after which lines may always break.
bool isWideCharacter(uint32_t c) {
    return inRange(c, 0xFF00, 0xFFEF) || inRange(c, 0xFE30, 0xFE4F) || inRange(c, 0xF900, 0xFAFF) ||
           inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x2F00, 0x2FDF) || inRange(c, 0x3040, 0x30FF) ||
           inRange(c, 0x31C0, 0x31EF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x1F200, 0x1F251) ||
           inRange(c, 0x20000, 0x2A6DF) || inRange(c, 0x2A700, 0x2CEAF) || inRange(c, 0x3190, 0x319F) ||
           inRange(c, 0x2F800, 0x2FA1F) || inRange(c, 0x2FF0, 0x303F) || inRange(c, 0x2E80, 0x2EFF) ||
           inRange(c, 0x31F0, 0x33FF) || inRange(c, 0xFE10, 0xFE1F);
}

// A character before which lines may break.
bool breaksBefore(uint32_t c) {
    return inRange(c, 0x3200, 0x33FF) || inRange(c, 0xFE10, 0xFE1F) || inRange(c, 0x2E80, 0x2EFF) ||
           inRange(c, 0x2F800, 0x2FA1F) || inRange(c, 0x31F0, 0x31FF) || inRange(c, 0x2A700, 0x2CEAF) ||
           inRange(c, 0x3190, 0x319F) || inRange(c, 0x1F200, 0x1F251) || inRange(c, 0x20000, 0x2A6DF) ||
           inRange(c, 0x2FF0, 0x303F) || inRange(c, 0xFF00, 0xFFEF) || inRange(c, 0xFE30, 0xFE4F) ||
           inRange(c, 0xF900, 0xFAFF) || inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x2F00, 0x2FDF) ||
           inRange(c, 0x3040, 0x30FF) || inRange(c, 0x31C0, 0x31EF) || inRange(c, 0x3400, 0x4DBF);
}

// Closing punctuation: never at the start of a line.
bool neverStartsLine(uint32_t c) {
    static constexpr uint32_t kCodes[] = {' ',    '!',    '%',    ')',    ',',    '.',    ':',    ';',
                                          '?',    ']',    '}',    0x00B7, 0x2236, 0x3001, 0x3002, 0x30FB,
                                          0xFE30, 0xFE55, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF0F, 0xFF1A,
                                          0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
    for (uint32_t k : kCodes)
        if (k == c) return true;
    return false;
}

// Opening brackets: never at the end of a line.
bool neverEndsLine(uint32_t c) { return c == 0xFF08 || c == 0xFF3B || c == 0xFF5B; }

float fontLineHeight(const FontData& font, int32_t fontSize) {
    return font.isOutline() ? font.ascent : float(fontSize) * 3.0f;
}

bool fontReady(const FontData* font) { return font && font->glyphs && font->textureReady(); }

float alignOffset(uint8_t alignX, float boxWidth, float lineWidth) {
    if (alignX == 6) return (boxWidth - lineWidth) * 0.5f;
    if (alignX == 3) return boxWidth - lineWidth;
    return 0.0f;
}

}  // namespace

bool TextLayout::canBreakBetween(uint32_t previous, uint32_t next) {
    if (neverStartsLine(next)) return false;
    if (neverEndsLine(previous)) return false;
    if (isWideCharacter(previous)) return true;
    return previous == ' ' || breaksBefore(next);
}

const std::string& TextLayout::collectMissing(const TextLayoutInput& input) {
    missing_.clear();
    if (input.overlay || !input.font || !input.font->glyphs) return missing_;
    const FontGlyphSet& set = *input.font->glyphs;
    const std::string_view text = input.text;
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        at = decodeCharacter(text, at, code);
        if (code > 127 && !set.isPresent(code)) appendUtf8(missing_, code);
    }
    return missing_;
}

std::string TextLayout::overlayFontName(std::string_view fontName) { return dynamicFontName(fontName); }

const FontData* TextLayout::prepareDynamicFont(const TextLayoutInput& input) {
    if (collectMissing(input).empty() || input.fontSize <= 0) return nullptr;
    const std::string& fontName = input.font->name;
    if (dynamicFor_ != fontName || dynamicName_.empty()) {
        dynamicFor_ = fontName;
        dynamicName_ = dynamicFontName(fontName);
    }
    FontData::ensureGlyphs(dynamicName_, input.fontSize, missing_);
    const FontData* dynamic = FontData::find(dynamicName_, input.fontSize);
    return dynamic && dynamic->glyphs ? dynamic : nullptr;
}

bool TextLayout::layout(const TextLayoutInput& input, int32_t fromChar) {
    if (!fontReady(input.font)) return false;
    // Characters outside spans: the field's font, or the one it shares
    // places with.
    const bool ownBase = !input.baseFont || !fontReady(input.baseFont);
    const FontData* font = ownBase ? input.font : input.baseFont;
    const int32_t baseSize = ownBase ? input.fontSize : input.baseFontSize;
    ++layoutCount_;
    lineHeight_ = fontLineHeight(*font, baseSize);
    const float fontScale = font->scale;
    const bool fontOutline = font->isOutline();
    const FontData* dynamic = input.dynamicFont && input.dynamicFont->glyphs ? input.dynamicFont : nullptr;

    // Appending continues the lines built; anything else starts again.
    // Rich text always starts again.
    const bool rich = input.imageCount > 0 || input.spanCount > 0;
    if (fromChar <= 0 || rich || lines_.empty() || fromChar > charCount_) {
        fromChar = 0;
        lines_.clear();
        glyphs_.clear();
    }
    if (lines_.empty()) {
        TextLine first;
        first.height = lineHeight_;
        lines_.push_back(first);
    }

    // Closes a line: its glyphs' fonts may raise its height.
    auto finishLine = [this](TextLine& line) {
        for (int32_t i = 0; i < line.glyphCount; ++i)
            line.height = std::max(line.height, glyphs_[size_t(line.firstGlyph + i)].setLineHeight);
    };

    // Images up to (character c, after it or not) go on the current line.
    int32_t nextImage = 0;
    auto placeImages = [this, &input, &nextImage](int32_t c, bool after) {
        while (nextImage < input.imageCount) {
            LayoutImage& image = input.images[nextImage];
            if (image.charIndex > c || (image.charIndex == c && !image.beforeChar && !after)) break;
            TextLine& line = lines_.back();
            image.line = int32_t(lines_.size()) - 1;
            image.penBefore = line.penX;
            line.penX += image.marginLeft;
            image.lineX = line.penX + image.offsetX;
            line.penX += image.width + image.marginRight;
            ++nextImage;
        }
    };
    // The span holding character c; spans come in character order.
    int32_t spanAt = 0;
    auto spanOf = [&input, &spanAt](int32_t c) -> const LayoutSpan* {
        while (spanAt < input.spanCount && input.spans[spanAt].endChar <= c) ++spanAt;
        return spanAt < input.spanCount && input.spans[spanAt].firstChar <= c ? &input.spans[spanAt] : nullptr;
    };

    const std::string_view text = input.text;
    int32_t c = 0;
    uint32_t previous = 0;
    size_t at = 0;
    for (; at < text.size() && c < fromChar; ++c) at = decodeCharacter(text, at, previous);
    int32_t unbreakableLine = -1, unbreakablePairs = 0;

    for (; at < text.size(); ++c) {
        uint32_t code = 0;
        at = decodeCharacter(text, at, code);
        const uint32_t before = previous;
        previous = code;
        if (input.imageCount > 0) placeImages(c, false);
        if (code == '\n') {
            TextLine& line = lines_.back();
            line.endsWithNewline = true;
            line.charCount = c - line.firstChar;
            line.width = line.penX;
            finishLine(line);
            TextLine next;
            next.firstChar = c + 1;
            next.height = lineHeight_;
            next.firstGlyph = int32_t(glyphs_.size());
            lines_.push_back(next);
            if (input.imageCount > 0) placeImages(c, true);
            continue;
        }

        // A span in another font places (and perhaps draws) with that font.
        const LayoutSpan* span = input.spanCount > 0 ? spanOf(c) : nullptr;
        const bool ownDrawn = span ? span->drawn : input.drawOutsideSpans;
        const GlyphRecord* glyph = nullptr;
        const FontData* from = font;
        int32_t size = baseSize;
        bool drawn = !input.overlay && ownDrawn;
        if (span && span->font && span->font != font && fontReady(span->font)) {
            from = span->font;
            size = span->fontSize;
            glyph = from->glyphs->find(code);
        } else if (code < 128 || font->glyphs->isPresent(code)) {
            glyph = font->glyphs->find(code);
        } else if (dynamic) {
            from = dynamic;
            drawn = input.overlay;
            glyph = dynamic->glyphs->find(code);
            if (!glyph || !glyph->present) glyph = &dynamic->glyphs->ascii['_'];
        }
        if (!glyph) {
            if (input.imageCount > 0) placeImages(c, true);
            continue;
        }

        const bool outline = from == font ? fontOutline : from->isOutline();
        const float scale = from == font ? fontScale : from->scale;
        TextLine* line = &lines_.back();
        GlyphPlacement p;
        p.glyph = glyph;
        p.code = code;
        p.scale = scale;
        p.outline = outline;
        p.setLineHeight = from == font ? lineHeight_ : fontLineHeight(*from, size);
        p.penBefore = line->penX;
        p.charIndex = c;
        p.drawn = drawn;
        p.u = glyph->u;
        p.v = glyph->v;
        p.w = glyph->w;
        p.h = glyph->h;
        const float kerning = c >= 1 ? kerningOffset(*glyph, before, scale) : 0.0f;
        if (outline) {
            const GlyphQuad quad = outlineGlyphQuad(*glyph, scale);
            p.x = line->penX + quad.left + kerning;
            p.y = quad.bottom;
            p.width = quad.width;
            p.height = quad.height;
        } else {
            p.x = line->penX + glyph->bearingX * scale + kerning;
            p.y = 0.0f;
            p.width = p.height = float(size) * 3.0f;
        }
        glyphs_.push_back(p);
        ++line->glyphCount;

        if (input.wordWrap && p.x + p.width > input.boxWidth && line->glyphCount >= 2) {
            const int32_t first = line->firstGlyph;
            // Pairs of this line already found unbreakable are not read
            // again: a long word past the box would cost the square of its
            // length otherwise.
            const int32_t known = first == unbreakableLine ? unbreakablePairs : 0;
            int32_t j = line->glyphCount - 2;
            for (; j >= known; --j) {
                const GlyphPlacement& g = glyphs_[size_t(first + j)];
                if (g.code == ' ' || canBreakBetween(g.code, glyphs_[size_t(first + j + 1)].code)) break;
            }
            if (j < known) {
                j = -1;
                unbreakableLine = first;
                unbreakablePairs = line->glyphCount - 1;
            }
            if (j >= 0) {
                // Everything after the break moves to a new line, measured
                // from that line's own start; so do the images of the
                // characters moved.
                float shift = glyphs_[size_t(first + j + 1)].penBefore;
                const int32_t movedChar = glyphs_[size_t(first + j + 1)].charIndex;
                const int32_t lineNumber = int32_t(lines_.size()) - 1;
                int32_t firstMoved = nextImage;
                while (firstMoved > 0 && input.images[firstMoved - 1].line == lineNumber &&
                       input.images[firstMoved - 1].charIndex >= movedChar)
                    --firstMoved;
                if (firstMoved < nextImage) shift = std::min(shift, input.images[firstMoved].penBefore);
                for (int32_t k = first + j + 1; k < first + line->glyphCount; ++k) {
                    glyphs_[size_t(k)].x -= shift;
                    glyphs_[size_t(k)].penBefore -= shift;
                }
                for (int32_t k = firstMoved; k < nextImage; ++k) {
                    LayoutImage& image = input.images[k];
                    image.line = lineNumber + 1;
                    image.lineX -= shift;
                    image.penBefore -= shift;
                }
                TextLine next;
                next.penX = line->penX - shift;
                next.height = lineHeight_;
                next.firstGlyph = first + j + 1;
                next.glyphCount = line->glyphCount - (j + 1);
                next.firstChar = glyphs_[size_t(next.firstGlyph)].charIndex;
                // A space at the break hangs past the line's end; an
                // ideograph before the break is part of the line.
                const GlyphPlacement& breakGlyph = glyphs_[size_t(first + j)];
                line->penX = line->width = breakGlyph.code == ' ' ? breakGlyph.penBefore : shift;
                line->glyphCount = j + 1;
                line->charCount = next.firstChar - line->firstChar;
                finishLine(*line);
                lines_.push_back(next);
                line = &lines_.back();
            }
        }

        float advance;
        if (outline) {
            advance = outlineAdvance(*glyph, scale);
        } else {
            advance = float(size) * 3.0f *
                      bitmapWidthFactor(*glyph, code, from->lowercaseWidth, from->uppercaseWidth, from->otherWidth);
        }
        // The pen keeps the kerning: a glyph pulled towards the one before
        // would otherwise leave a gap before the next.
        line->penX += advance + kerning + input.letterSpacing;
        if (input.imageCount > 0) placeImages(c, true);
    }
    // Images past the last character end the last line.
    if (input.imageCount > 0) placeImages(INT32_MAX, true);

    charCount_ = c;
    TextLine& last = lines_.back();
    last.charCount = (c > 0 ? c - 1 : 0) - last.firstChar + 1;
    last.width = last.penX;
    finishLine(last);

    textWidth_ = 0;
    textHeight_ = 0;
    for (const TextLine& line : lines_) {
        textWidth_ = std::max(textWidth_, line.width);
        textHeight_ += line.height + input.lineSpacing;
    }
    cachedWidth_ = input.boxWidth;
    cachedHeight_ = input.boxHeight;
    cachedLetterSpacing_ = input.letterSpacing;
    cachedLineSpacing_ = input.lineSpacing;
    cachedWrap_ = input.wordWrap;
    cachedAlignX_ = input.alignX;
    cachedAlignY_ = input.alignY;
    return true;
}

bool TextLayout::buildQuads(const TextLayoutInput& input) {
    if (!fontReady(input.font)) return false;
    glyphCount_ = 0;
    drawnGlyphCount_ = 0;
    for (const GlyphPlacement& p : glyphs_) {
        if (isWhiteSpaceGlyph(p.code)) continue;
        ++glyphCount_;
        if (p.drawn) ++drawnGlyphCount_;
    }
    quadCount_ = drawnGlyphCount_ * (input.shadow ? 2 : 1);
    positions_.resize(size_t(quadCount_) * 12);
    texCoords_.resize(size_t(quadCount_) * 8);

    const float boxHeight = input.boxHeight;
    float v = textHeight_;
    if (input.alignY == 6) v = boxHeight - (boxHeight - v) * 0.5f;
    else if (input.alignY == 0) v = boxHeight;

    const size_t glyphStart = input.shadow ? size_t(drawnGlyphCount_) : 0;
    size_t quad = glyphStart;
    float d = 0;
    int32_t image = 0;
    for (size_t lineIndex = 0; lineIndex < lines_.size(); ++lineIndex) {
        const TextLine& line = lines_[lineIndex];
        d = alignOffset(input.alignX, input.boxWidth, line.width);
        const float lineHeight = line.height;
        for (; image < input.imageCount && input.images[image].line <= int32_t(lineIndex); ++image) {
            LayoutImage& placed = input.images[image];
            placed.left = placed.lineX + d;
            const float lineBottom = v - lineHeight;
            if (placed.vAlign == 1) placed.bottom = lineBottom + placed.offsetY;
            else if (placed.vAlign == 0) placed.bottom = v - placed.height + placed.offsetY;
            else placed.bottom = lineBottom + (lineHeight - placed.height) * 0.5f + placed.offsetY;
        }
        for (int32_t i = 0; i < line.glyphCount; ++i) {
            const GlyphPlacement& p = glyphs_[size_t(line.firstGlyph + i)];
            if (!p.drawn || isWhiteSpaceGlyph(p.code)) continue;
            // Outline glyph images carry a margin of one pixel at the atlas size.
            const float m = p.outline ? p.scale : 0.0f;
            const float left = p.x + d - m;
            const float bottom = p.y + v - lineHeight - m;
            const float right = left + p.width + 2 * m;
            const float top = bottom + p.height + 2 * m;
            float* pos = &positions_[quad * 12];
            const float corners[12] = {left, bottom, 0, left, top, 0, right, top, 0, right, bottom, 0};
            std::copy(corners, corners + 12, pos);
            float* uv = &texCoords_[quad * 8];
            const float uvs[8] = {p.u, p.v + p.h, p.u, p.v, p.u + p.w, p.v, p.u + p.w, p.v + p.h};
            std::copy(uvs, uvs + 8, uv);
            ++quad;
        }
        v -= lineHeight + input.lineSpacing;
    }

    if (input.shadow) {
        for (size_t q = 0; q < glyphStart; ++q) {
            const float* from = &positions_[(glyphStart + q) * 12];
            float* to = &positions_[q * 12];
            for (int k = 0; k < 4; ++k) {
                to[k * 3] = from[k * 3] + input.shadowOffsetX;
                to[k * 3 + 1] = from[k * 3 + 1] + input.shadowOffsetY;
                to[k * 3 + 2] = from[k * 3 + 2];
            }
            std::copy(&texCoords_[(glyphStart + q) * 8], &texCoords_[(glyphStart + q) * 8] + 8, &texCoords_[q * 8]);
        }
    }

    endX_ = 0;
    if (!lines_.empty() && lines_.back().glyphCount > 0) {
        const TextLine& last = lines_.back();
        const GlyphPlacement& p = glyphs_[size_t(last.firstGlyph + last.glyphCount - 1)];
        endX_ = d + p.x + p.width;
    }
    endY_ = v + input.lineSpacing;
    builtWidth_ = input.boxWidth;
    builtHeight_ = input.boxHeight;
    if (input.imagesPlaced) input.imagesPlaced(input.imagesOwner);
    return true;
}

int32_t TextLayout::getLineWidth(int32_t n) const {
    if (lines_.empty() || n < 0) return 0;
    const size_t index = std::min(size_t(n), lines_.size() - 1);
    return int32_t(lines_[index].width);
}

int32_t TextLayout::lineOfChar(int32_t charIndex) const {
    if (charIndex <= 0 || lines_.size() <= 1) return 0;
    const int32_t last = int32_t(lines_.size()) - 1;
    if (charIndex >= charCount_) return last;
    for (int32_t i = last; i > 0; --i)
        if (lines_[size_t(i)].firstChar <= charIndex) return i;
    return 0;
}

int32_t TextLayout::charAtPoint(const TextLayoutInput& input, int32_t lineIndex, float x, float y) const {
    const float e = input.lineSpacing + lineHeight_;
    float f = input.alignY == 0 ? e : 0.0f;
    float best = 0;
    int32_t answer = 0;
    bool visited = false;
    for (size_t i = 0; i < lines_.size(); ++i, f += e + input.lineSpacing) {
        if (lineIndex >= 0 && size_t(lineIndex) != i) continue;
        const TextLine& line = lines_[i];
        const float px = x - alignOffset(input.alignX, input.boxWidth, line.width);
        const float py = input.alignY != 0 ? y : y - input.boxHeight + f;
        if (line.glyphCount == 0 && line.endsWithNewline) return line.firstChar;
        for (int32_t k = 0; k < line.glyphCount; ++k) {
            const GlyphPlacement& g = glyphs_[size_t(line.firstGlyph + k)];
            if (px >= g.x && px <= g.x + g.width && py >= g.y && py <= g.y + g.height) return g.charIndex;
            const float dx = px - (g.x + g.width * 0.5f), dy = py - (g.y + g.height * 0.5f);
            float distance = std::sqrt(dx * dx + dy * dy);
            if (py >= 0 && py <= e) distance -= 10000.0f;
            if (!visited || distance < best) {
                best = distance;
                answer = g.charIndex;
                visited = true;
            }
        }
    }
    return answer;
}

Rectangle TextLayout::caretRect(const TextLayoutInput& input, int32_t charIndex) const {
    if (drawnGlyphCount_ == 0 || lines_.empty()) return Rectangle();
    const int32_t n = std::clamp(charIndex, 0, charCount_);
    const float a = input.lineSpacing + lineHeight_;
    float h = input.alignY == 0 ? input.boxHeight - a : input.boxHeight - 2 * a;
    for (size_t i = 0; i < lines_.size(); ++i, h -= a) {
        const TextLine& line = lines_[i];
        const int32_t end = line.firstChar + line.charCount;
        const bool atEnd = (i + 1 == lines_.size() && n == charCount_) || (line.endsWithNewline && n == end);
        if (!(atEnd || (n >= line.firstChar && n < end))) continue;
        Rectangle r(0, 0, 1, a);
        if (line.glyphCount > 0) {
            const int32_t k = std::min(n - line.firstChar, line.glyphCount - 1);
            const GlyphPlacement& g = glyphs_[size_t(line.firstGlyph + std::max(k, 0))];
            r = Rectangle(g.x, g.y, g.width, g.height);
        }
        r.x += alignOffset(input.alignX, input.boxWidth, line.width);
        if (atEnd) r.x += r.width;
        r.y += h;
        return r;
    }
    return Rectangle();
}

int64_t TextLayout::wordAt(int32_t charIndex) const {
    if (charIndex < 0) return -1;
    auto pack = [](int32_t first, int32_t last) { return int64_t(uint64_t(uint32_t(last)) << 32 | uint32_t(first)); };
    const int32_t c = charIndex;
    for (const TextLine& line : lines_) {
        if (line.glyphCount == 0) continue;
        const GlyphPlacement* g = &glyphs_[size_t(line.firstGlyph)];
        int32_t b = g[0].charIndex, e = g[0].charIndex;
        if ((g[0].code == ' ' || canBreakBetween(g[0].code, 'a')) && b <= c && c <= e) return pack(b, e);
        for (int32_t k = 1; k < line.glyphCount; ++k) {
            const uint32_t p = g[k - 1].code, q = g[k].code;
            if (p == ' ' || canBreakBetween(p, q)) b = g[k].charIndex;
            e = g[k].charIndex;
            if ((q == ' ' || canBreakBetween(q, p)) && b <= c && c <= e) return pack(b, e);
        }
        if (b <= c && c <= e + 1) return pack(b, e + 1);
    }
    return -1;
}

float TextLayout::getTextRunLength(float boxWidth) const {
    if (lines_.empty()) return textWidth_;
    return float(lines_.size() - 1) * boxWidth + lines_.back().width;
}

bool TextLayout::needsLayout(const TextLayoutInput& input) const {
    return lines_.empty() || input.boxWidth != cachedWidth_ || input.boxHeight != cachedHeight_ ||
           input.letterSpacing != cachedLetterSpacing_ || input.lineSpacing != cachedLineSpacing_ ||
           input.wordWrap != cachedWrap_ || input.alignX != cachedAlignX_ || input.alignY != cachedAlignY_;
}

void TextLayout::clear() {
    lines_.clear();
    glyphs_.clear();
    positions_.clear();
    texCoords_.clear();
    textWidth_ = textHeight_ = 0;
    charCount_ = glyphCount_ = drawnGlyphCount_ = quadCount_ = 0;
}

}  // namespace keld
