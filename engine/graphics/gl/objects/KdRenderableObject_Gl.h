#pragma once
// The GL renderable: one vertex array object per renderable (none for the
// default renderable, which uses vertex array 0) and a record of what is
// bound in it. The current renderable is the one whose vertex array is
// bound. The buffers use it so far: the element-array binding is vertex
// array state, and a deleted buffer leaves only the bound vertex array.
// Applying state and drawing come with the GL renderable code.

#include <cstdint>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdRenderableObject.h"

namespace keld {

class KdRenderableObject_Gl : public KdRenderableObject {
public:
    // One per attribute location.
    struct AttributeRecord {
        int64_t offset = 0;
        uint32_t word = 0;  // bit 5: the array is enabled
        uint16_t bufferId = 0;
        GLuint buffer = 0;
    };

    // The first renderable made (id 0) is the default one and becomes
    // current; no GL call is made.
    KdRenderableObject_Gl();
    // A current renderable hands over to the default one (vertex array 0
    // bound); its own vertex array is deleted.
    ~KdRenderableObject_Gl() override;

    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override {}
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override {}
    void drawArrays(int mode, uint32_t count, uint32_t instances) override {}
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                     uint64_t firstIndexByteOffset, uint32_t instances) override {}

    // The renderable whose vertex array is bound; null when none exists.
    static KdRenderableObject_Gl* current();
    // The first renderable made; null when none exists.
    static KdRenderableObject_Gl* defaultRenderable();

    // Binds this renderable's vertex array unless it is current; the first
    // time, a renderable other than the default one makes its vertex array.
    void makeCurrent();
    // Makes this renderable current and binds the index buffer in its vertex
    // array unless it is recorded there already.
    void bindIndexBuffer(GLuint name);
    // A deleted buffer: records using the name forget it.
    void forgetIndexBuffer(GLuint name);
    void forgetVertexBuffer(GLuint name);
    // The same for every renderable alive. GL detaches a deleted buffer only
    // from the bound vertex array, but it hands the name out again: another
    // vertex array that still records it would take the new buffer for the
    // one it holds and skip the bind.
    static void forgetIndexBufferEverywhere(GLuint name);
    static void forgetVertexBufferEverywhere(GLuint name);

    bool isDefault() const { return this == defaultRenderable(); }
    GLuint elementBuffer() const { return elementBuffer_; }
    GLuint vertexArray() const { return vertexArray_; }
    const std::vector<AttributeRecord>& attributeRecords() const { return records_; }

protected:
    KdRenderableObject_Gl* previous_ = nullptr;
    KdRenderableObject_Gl* next_ = nullptr;
    GLuint elementBuffer_ = 0;
    GLuint vertexArray_ = 0;
    std::vector<AttributeRecord> records_;
};

}  // namespace keld
