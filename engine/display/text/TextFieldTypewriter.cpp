// Text fields that type themselves out: after a start delay the text is
// revealed a number of characters per second by drawing only the first
// quads. In rich text spaces, tabs and line breaks are passed over without
// using up the reveal.
#include <algorithm>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"

namespace keld {

namespace {

// The sub-fields of a rich text share the typewriter.
template <class Visit>
void forEachSubField(TextField& field, Visit&& visit) {
    for (int32_t i = 0; i < field.subFieldCount(); ++i) {
        if (TextField* sub = field.getSubField(i)) visit(*sub);
    }
}

bool passesWithoutReveal(uint32_t code) { return code == ' ' || code == '\t' || code == '\n' || code == '\r'; }

// Refills the reveal buffer with `quads` quads from each of the first
// vertices given; the buffer or null.
KdIndexBuffer* fillReveal(KdIndexBuffer*& buffer, int32_t quads, int32_t firstA, int32_t firstB, bool two) {
    if (!buffer) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return nullptr;
        buffer = factory->createIndexBuffer(0);
        if (!buffer) return nullptr;
    }
    const int32_t total = quads * (two ? 2 : 1);
    auto* out = static_cast<uint16_t*>(buffer->reserveData(uint32_t(std::max(total, 1)) * 6 * 2, false, false));
    if (!out) return nullptr;
    TextField::fillQuadIndices(out, quads, firstA, false);
    if (two) TextField::fillQuadIndices(out + size_t(quads) * 6, quads, firstB, false);
    buffer->dirty = true;
    return buffer;
}

}  // namespace

void TextField::startTypewriter(float rate, float delay) {
    if (!typewriterListening) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &TextField::updateTypewriter));
        typewriterListening = true;
    }
    typewriter = true;
    revealRate = rate;
    revealStartDelay = revealDelay = delay;
    forEachSubField(*this, [&](TextField& sub) { sub.startTypewriter(rate, delay); });
}

void TextField::finishTypewriter() {
    if (typewriter) {
        const bool fewer = revealedCount < float(glyphCount);
        revealedCount = float(glyphCount);
        revealDelay = 0.0f;
        if (fewer) updateRevealRange();
    }
    forEachSubField(*this, [](TextField& sub) { sub.finishTypewriter(); });
}

void TextField::updateTypewriter() {
    if (revealedCount < float(glyphCount)) {
        if (revealDelay > 0.0f) {
            revealDelay -= frameStep();
            revealedCount = 0.0f;
        } else {
            revealedCount = std::min(revealedCount + revealRate * frameStep(), float(glyphCount));
        }
    }
    updateRevealRange();
}

void TextField::updateRevealRange() {
    if (richText) {
        updateRichRevealRange();
        return;
    }
    const int32_t layers = shadowOn ? 2 : 1;
    const int32_t revealed = int32_t(revealedCount);
    int32_t quads = drawnGlyphCount * layers;
    if (typewriter && revealed < drawnGlyphCount) {
        // The glyph quads sit behind the shadow quads.
        quads = std::max(revealed, 0) * layers;
        KdIndexBuffer* indices =
            fillReveal(revealIndexBuffer, std::max(revealed, 0), 0, drawnGlyphCount * 4, shadowOn);
        if (primaryRecord) primaryRecord->ownDrawRange().initTriangles(indices, 0, uint32_t(quads) * 2);
    } else if (primaryRecord) {
        KdIndexBuffer* indices = quads > 0 ? ensureQuadIndices(quads) : indexBuffer;
        primaryRecord->ownDrawRange().initTriangles(indices, 0, uint32_t(quads) * 2);
    }
    hasVisibleGlyphs = quads > 0;
    refreshDrawFlag();
}

void TextField::updateRichRevealRange() {
    // Two quads per drawn glyph: the first layer, then the second.
    int32_t position = int32_t(revealedCount);
    int32_t quads = drawnGlyphCount;
    if (typewriter) {
        int32_t left = position, shown = 0;
        const std::vector<GlyphPlacement>& placements = textLayout.glyphs();
        for (const TextLine& line : textLayout.lines()) {
            for (int32_t i = 0; i < line.glyphCount && left > 0; ++i) {
                const GlyphPlacement& p = placements[size_t(line.firstGlyph + i)];
                if (passesWithoutReveal(p.code)) {
                    ++position;
                    continue;
                }
                --left;
                shown += p.drawn ? 1 : 0;
            }
            if (left <= 0) break;
        }
        quads = shown;
    }
    KdIndexBuffer* indices = nullptr;
    if (quads < drawnGlyphCount) {
        indices = fillReveal(revealIndexBuffer, std::max(quads, 0), 0, drawnGlyphCount * 4, true);
    } else {
        indices = ensureQuadIndices(drawnGlyphCount * 2);
    }
    const int32_t drawn = std::max(quads, 0) * 2;
    if (primaryRecord) primaryRecord->ownDrawRange().initTriangles(indices, 0, uint32_t(drawn) * 2);
    hasVisibleGlyphs = drawn > 0;
    refreshDrawFlag();
    if (!isSubField) revealInlineImages(position);
}

void TextField::revealInlineImages(int32_t position) {
    for (const std::unique_ptr<InlineImage>& image : inlineImages) {
        if (Sprite* sprite = image ? image->sprite.get() : nullptr) {
            sprite->setVisible(!typewriter || position >= image->charIndex ? 1 : 0);
        }
    }
}

}  // namespace keld
