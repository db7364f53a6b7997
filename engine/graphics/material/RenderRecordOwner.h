#pragma once
// What the renderer asks of the object that owns a render record (a display
// object): its transform and bones, its own uniform buffers, instance
// matrices and animation time, how its records reach the shared batch
// buffers, its clip rectangle, drawing it as a stencil mask, its obscured
// silhouette group, and drawing a record on its own. The display list
// implements it; the defaults are those of an owner without the feature.

#include <cstdint>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld {

class KdRenderableObject;
class KdShader;
class KdShaderPipeline;
class KdUniformBuffer;
class RenderQueue;
struct RenderRecord;

// A clip rectangle in pixels: x, y signed, width and height unsigned.
struct ClipRect {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// What a batch writer wrote for one record.
struct BatchWriteResult {
    uint32_t triangles = 0;
    uint32_t vertices = 0;
};

// Where a record's key-framed vertex data comes from (vertex data packed in
// textures).
class KeyframeSource {
public:
    virtual ~KeyframeSource() = default;
    // The packed frame bits at an animation time (-1: the skinned pose).
    virtual uint32_t frameBits(float time) const = 0;
    // The interpolation step between the two frames at that time.
    virtual uint32_t interpolationStep(float time) const = 0;
};

class RenderRecordOwner {
public:
    static constexpr int kBoneMatrices = 68;
    static constexpr int kTransformFloats = 28;

    virtual ~RenderRecordOwner() = default;

    // --- Transform ---------------------------------------------------------
    // 28 floats: the world matrix (column-major 4 x 4) that the owner keeps,
    // then three rows of its inverse that the renderer writes for the
    // transform block.
    virtual float* transformStorage() = 0;
    // The owner's transform uniform buffer (made by the renderer on first use).
    virtual KdUniformBuffer*& transformBuffer() = 0;
    // Instance `index`'s matrix (column-major 4 x 4), or null.
    virtual const float* instanceMatrix(int32_t index) const { return nullptr; }
    virtual float animationTime() const { return 0.0f; }

    // --- Skinning ---------------------------------------------------------
    virtual bool isSkinned() const { return false; }
    virtual void updateBonePalette() {}
    // 68 matrices of 4 x 4 floats.
    virtual float* boneMatrices() { return nullptr; }
    virtual KdUniformBuffer*& bonesBuffer() { return noBuffer_; }

    // --- Batches ------------------------------------------------------------
    // The record's vertices can be written into the shared batch buffers.
    virtual bool hasBatchGeometry(const RenderRecord&) const { return false; }
    // A record drawn alone still goes through the shared batch buffers.
    virtual bool drawsThroughBatch(const RenderRecord&) const { return false; }
    // Such a record draws with its draw range's own indices.
    virtual bool batchUsesOwnIndices(const RenderRecord&) const { return false; }
    // Writes the record's vertices and 16-bit indices at the queue's current
    // batch context (RenderQueue::batchContext); at most the vertices and
    // triangles the record counts (its vertex count and draw range).
    virtual BatchWriteResult writeBatch(KdShader* program, RenderQueue& queue, RenderRecord& record, bool alone) {
        return {};
    }

    // --- Drawing on its own -------------------------------------------------
    // Once per frame before drawing, for records drawn on their own.
    virtual void prepareLoneDraw(RenderRecord&) {}
    // The renderable the record draws with (null: the driver's shared one).
    virtual KdRenderableObject* loneRenderable(RenderRecord&) { return nullptr; }
    // Binds the record's vertex buffers; false draws nothing.
    virtual bool bindLoneGeometry(RenderRecord&, KdRenderableObject&, KdShaderPipeline*) { return true; }
    // Positions are 32-bit floats (pipeline variant bit 0).
    virtual bool positionsAreFloat(const RenderRecord&) const { return true; }
    // For a record whose owner fills the buffers itself (customFill): whether
    // it has anything to write for this program this frame, and the writing
    // into the record's current ring slot (bindLoneGeometry binds it later).
    virtual bool loneGeometryReady(RenderRecord&, KdShader* program) { return true; }
    virtual void fillLoneGeometry(RenderRecord&) {}

    // --- Masks and silhouettes -----------------------------------------------
    // True, with the rectangle in pixels, when the owner is a plain
    // axis-aligned rectangle on screen.
    virtual bool clipRectangle(ClipRect&) const { return false; }
    // Draws the owner now with that queue key while a stencil mask is open,
    // then its visible descendants.
    virtual void drawAsMask(const ShaderStateKey&) {}
    // The object whose records form one occlusion-tested group, and its
    // silhouette colour (-1 none).
    virtual const void* obscuredGroup() const { return this; }
    virtual int32_t obscuredColor() const { return -1; }

private:
    KdUniformBuffer* noBuffer_ = nullptr;
};

// Binds the owner's transform block for the next draw: its own buffer (made
// over its matrix storage on first use, uploaded with the inverse rows once
// a frame) while its world matrix is not exactly the identity, else (also
// without an owner or for world-space vertices) the renderer's identity
// block. `inverse` receives the three inverse rows. Null without a renderer.
KdUniformBuffer* bindOwnerTransform(RenderRecordOwner* owner, bool worldSpace, float inverse[12]);
// Uploads the owner's bone palette into its bones buffer (made on first use)
// and binds it; nothing without bone matrices.
void bindOwnerBones(RenderRecordOwner& owner);

}  // namespace keld
