#pragma once
// The GL renderable: one vertex array object per renderable (none for the
// default renderable, which uses vertex array 0) and a record of what is
// bound in it per attribute location, so that an unchanged vertex layout
// costs no GL call. The current renderable is the one whose vertex array is
// bound. A draw applies the pipeline's state through the driver, binds the
// nine per-draw uniform blocks and the shader's per-draw uniforms, then
// issues the draw; in the shadow map's tiled mode an indexed draw is issued
// once per tile 0, 1, 2, 3, each with its viewport and camera block.

#include <cstdint>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"

namespace keld {

class KdShader;

// The GL mode of a primitive code 0-6 (GL_POINTS ... GL_TRIANGLE_FAN);
// GL_TRIANGLES for another code.
GLenum primitiveModeGl(int mode);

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

    // The driver's state of the record (render state, blending, colour
    // writes, program), then this vertex array with the arrays the shader
    // reads enabled and the others disabled.
    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override;
    // Points the attribute's location (a matrix: four locations, 16 bytes
    // apart) at the buffer unless its record holds the same source; integer
    // types that are not normalised use glVertexAttribIPointer; a change of
    // the per-instance bit sets the divisor.
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override;
    // Instance counts below 2 draw without instancing.
    void drawArrays(int mode, uint32_t count, uint32_t instances) override;
    // Binds and commits the index buffer, then draws: instances x 4 while
    // the driver's layered instancing is on; once per tile while its tile
    // loop is on with cascaded shadows.
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                     uint64_t firstIndexByteOffset, uint32_t instances) override;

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
    KdShaderPipeline* pipeline() const { return pipeline_; }

protected:
    void enableShaderArrays(const KdShader* shader);
    // The nine per-draw uniform blocks, then the shader's per-draw uniforms.
    void bindDrawUniforms();
    void issueDraw(GLenum mode, GLsizei count, GLenum type, uint64_t offset, uint32_t instances);

    KdRenderableObject_Gl* previous_ = nullptr;
    KdRenderableObject_Gl* next_ = nullptr;
    GLuint elementBuffer_ = 0;
    GLuint vertexArray_ = 0;
    int32_t attributeCount_ = 0;
    std::vector<AttributeRecord> records_;
    KdShaderPipeline* pipeline_ = nullptr;
};

}  // namespace keld
