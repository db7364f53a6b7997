#pragma once
// A render record's own GPU vertex buffers and renderables, used in turn over
// one to three frames so that data written for one frame does not overwrite
// data the GPU may still read. The record's geometry is split by the program
// that draws it: arrays drawn from their own GPU buffers (static) are bound
// where they are; every other array (dynamic) is copied, one after another
// at its aligned stride, into the current slot's vertex buffer.
//
// The ring advances only when new data is written, so a static geometry
// keeps drawing from one slot.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class Geometry;
class KdBuffer;
class KdRenderableObject;
class KdShader;
class KdShaderPipeline;
class VertexAttributeArray;

// The program attribute that takes the current key block of a vertex
// animation (the attribute slot "position"); its partner "positionNext" takes
// the next key's block while blending.
inline constexpr uint8_t kCurrentFrameMarker = 255;
uint8_t attributeMarker(int attributeSlot);

struct GeometryBinding {
    // The program attribute's position (its pipeline entry) and slot.
    int16_t attribute = 0;
    uint8_t slot = 0;
    VertexAttributeArray* array = nullptr;
};

struct GeometryBufferSlot {
    KdRenderableObject* renderable = nullptr;
    KdBuffer* vertexBuffer = nullptr;
    int32_t uploadedCount = 0;
    // The changeCount of each dynamic array at its last upload.
    std::vector<int32_t> uploadedChanges;
    // The frame of the last upload; -1 when new.
    float frame = -1.0f;

    // Hands both GPU objects to the deferred release.
    ~GeometryBufferSlot();
    // Makes the vertex buffer when missing; true when it made one.
    bool ensureVertexBuffer();
    // Makes the renderable when missing.
    KdRenderableObject* ensureRenderable();
};

class GeometryBufferRing {
public:
    static constexpr int kMaxSlots = 3;

    explicit GeometryBufferRing(int count = 1);
    ~GeometryBufferRing();
    GeometryBufferRing(const GeometryBufferRing&) = delete;
    GeometryBufferRing& operator=(const GeometryBufferRing&) = delete;

    // n slots (1-3): the slots from n on are released.
    void resize(int n);
    // The current slot, made when missing (the slots too when none is).
    GeometryBufferSlot* currentSlot();
    // The next slot becomes current (made when missing).
    GeometryBufferSlot* advance();
    // Releases every slot.
    void releaseSlots();

    // Builds the split of the geometry for the program unless it stands;
    // true when new data must be written this frame.
    bool prepareLayout(KdShader* program, Geometry* geometry);
    // False when the program reads an attribute the geometry lacks (the
    // record draws nothing).
    bool layoutComplete() const { return complete_ != 0; }
    // The next prepareLayout builds the split again.
    void invalidateLayout();
    // Binds the dynamic arrays at their offsets in the current slot's buffer,
    // writing the frame's data first when `write`.
    void uploadDynamicAttributes(bool write, KdRenderableObject& renderable, KdShaderPipeline* pipeline);
    // Binds the static arrays to their own buffers (vertex-animated ones at
    // the frame's key block).
    void bindStaticAttributes(KdRenderableObject& renderable, KdShaderPipeline* pipeline);
    // The blend weight of the current-frame attribute's key blocks goes to
    // the renderer's positionInterpolation value (before the uniforms).
    void publishBlendValue() const;

    float frameValue() const { return frameSource ? *frameSource : 0.0f; }
    const GeometryBinding* staticBindings() const { return bindingStore.data(); }
    const GeometryBinding* dynamicBindings() const {
        return bindingStore.data() + (bindingStore.size() - size_t(dynamicCount));
    }

    // The frame that picks and blends key blocks; 0 when null.
    const float* frameSource = nullptr;
    int32_t current = 0;
    GeometryBufferSlot* slots[kMaxSlots] = {};
    uint32_t dynamicBytes = 0;
    int32_t staticCount = 0;
    int32_t dynamicCount = 0;
    // Static pairs from the front, dynamic pairs from the back.
    std::vector<GeometryBinding> bindingStore;
    uint8_t requestedCount = 0;
    uint8_t allocatedCount = 0;
    uint8_t hasDynamic = 0;
    uint8_t hasStatic = 0;
    uint32_t seenGeometryChange = 0;
    TypedReference<KdShader> seenProgram;
    TypedReference<Geometry> seenGeometry;

private:
    void releaseSlot(int index);
    // Logs a missing array once per semantic.
    void reportMissing(const KdShader& program, int slot, uint8_t semantic);

    uint8_t complete_ = 1;
    uint64_t reportedMissing_ = 0;
};

}  // namespace keld
