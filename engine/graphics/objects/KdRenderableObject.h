#pragma once
// Binds a render state, a pipeline and vertex buffers and draws. Back ends
// keep the vertex-array state; made only through the graphics factory.

#include <cstdint>

#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdBuffer;
class KdGraphicsDriver;
class KdIndexBuffer;
class KdShader;
class KdShaderPipeline;
struct PipelineAttribute;
struct RenderStateRecord;

// Primitive modes in the OpenGL numbering and the 16-bit index format.
inline constexpr int kPrimitiveLines = 1;
inline constexpr int kPrimitiveLineStrip = 3;
inline constexpr int kPrimitiveTriangles = 4;
inline constexpr int kPrimitiveTriangleStrip = 5;
inline constexpr int kIndexFormat16 = 3;

class KdRenderableObject {
public:
    KdRenderableObject();
    virtual ~KdRenderableObject();
    KdRenderableObject(const KdRenderableObject&) = delete;
    KdRenderableObject& operator=(const KdRenderableObject&) = delete;

    // --- Back end -------------------------------------------------------
    // Applies the render state and the pipeline (and with it the program).
    virtual void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) = 0;
    // Sources attribute `attributeIndex` (its pipeline entry) from the buffer
    // at the byte offset.
    virtual void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                                  uint32_t byteOffset) = 0;
    virtual void drawArrays(int mode, uint32_t count, uint32_t instances) = 0;
    virtual void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                             uint64_t firstIndexByteOffset, uint32_t instances) = 0;

    static ObjectRegistry<KdRenderableObject>& registry();
    static KdRenderableObject* find(uint32_t id) { return registry().find(id); }

    const uint16_t registryId;

protected:
    // Shadow cascades by repetition: the driver repeats each draw once per
    // cascade tile while the cascaded shadow map is on.
    static bool repeatsForCascades(const KdGraphicsDriver* driver);
    // Issues `draw` once into each of the shadow map's four cascade tiles,
    // with the shadow pass's viewport lock lifted for them and the tile's
    // camera entry bound for the shader (when both exist).
    template <class Draw>
    static void drawCascadeTiles(KdGraphicsDriver& driver, KdShader* shader, const Draw& draw) {
        drawCascadeTilesThrough(driver, shader, [](const void* d) { (*static_cast<const Draw*>(d))(); }, &draw);
    }

private:
    static void drawCascadeTilesThrough(KdGraphicsDriver& driver, KdShader* shader, void (*draw)(const void*),
                                        const void* context);
};

}  // namespace keld
