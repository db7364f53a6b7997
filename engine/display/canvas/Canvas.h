#pragma once
// A display object that draws free-form coloured triangles through one
// render record: its owner appends vertices (a position and an RGBA colour
// each) and sets the triangle range; the canvas keeps the arrays, a bounding
// sphere recomputed only when the positions change, a tint multiplied into
// the object's colour, and empties it all again with clear. No texture.

#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"

namespace keld {

class KdIndexBuffer;

class Canvas : public DisplayObject {
public:
    static constexpr uint8_t kColorSemantic = 4;
    static constexpr uint32_t kNoTint = 0xFFFFFFFFu;

    Canvas();
    ~Canvas() override;

    // --- Owner operations -----------------------------------------------------
    // One vertex in local units with its colour, 0xRRGGBBAA. A colour below
    // full alpha turns vertex alpha on.
    void appendVertex(float px, float py, float pz, uint32_t rgba);
    // The triangles drawn: `indexCount` indices from byte `firstByte` of the
    // buffer (16-bit), or without a buffer the first `indexCount` vertices in
    // order. Counts not a multiple of 3 draw the whole triangles only.
    void setTriangleRange(KdIndexBuffer* buffer, uint64_t firstByte, uint32_t indexCount);
    // 0xRRGGBBAA multiplied into the object's colour and alpha.
    void setTint(uint32_t rgba) { tint = rgba; }
    void setIgnoreTint(bool on) { ignoreTint = on ? 1 : 0; }
    // Drawn only while on and while there is at least one vertex.
    void setDrawable(bool on);
    bool isDrawable() const { return (flags & kFlagDrawable) != 0; }
    // Undoes all of the above: no vertices, no triangles, no tint, vertex
    // colours and alpha off, not drawable.
    void clear();

    // The colour word of the record (0xRRGGBBAA) from colour, alpha and tint.
    uint32_t colorWord() const;
    // Brings the sphere up to date with the positions (only when they changed).
    void updateBounds();

    // --- Display object overrides ----------------------------------------------
    void setTexture(const std::string&, float = 0.0f, float = 0.0f) override {}
    void setTextureRegion(float, float, float, float) override {}
    void drawDirect(const ShaderStateKey&) override {}
    BatchWriteResult appendToBatch(KdShader*, RenderQueue&, RenderRecord&) override { return {}; }
    bool isCulled() override;
    bool prepareRenderRecord(RenderRecord* record) override;
    void submitRenderRecord(RenderRecord* record) override;

    // --- Fields ----------------------------------------------------------------
    VertexAttributeArray positions;
    VertexAttributeArray colors;
    uint8_t ignoreTint = 0;
    // The positions' changeCount the sphere was computed for.
    int32_t boundsChangeCount = -1;
    float boundsCenter[3] = {0.0f, 0.0f, 0.0f};
    float boundsRadius = 1.0f;
    uint32_t tint = kNoTint;
};

}  // namespace keld
