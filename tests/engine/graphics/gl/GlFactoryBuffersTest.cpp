// The GL factories and buffers on the recording GL: classes by version, usage
// hints, lazy GL names, maps under the size policy, the bind caches, index
// buffers bound through renderables, uniform rings, ranges and block
// bindings, the ES 2 block emulation and the uniform linkers' caches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/gl/buffers/KdBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdIndexBuffer_Gl.h"
#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"
#include "engine/graphics/gl/driver/KdShaderUniformLinker_Gl.h"
#include "engine/graphics/gl/objects/GraphicsFactory_Gl.h"
#include "engine/graphics/gl/objects/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/gl/objects/KdShaderPipeline_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/objects/KdTexture_Gl.h"
#include "engine/graphics/gl/recording/GlCallText.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/objects/TextureSet.h"

namespace keld {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

template <class Linker>
bool makesLinker(GraphicsFactory& factory, int code) {
    std::unique_ptr<KdShaderUniformLinker> linker(factory.createUniformLinker(code));
    return dynamic_cast<Linker*>(linker.get()) != nullptr;
}

class GlBuffersTest : public ::testing::Test {
protected:
    void TearDown() override {
        shader_.reset();
        test::stopGlBackEnd();
        EXPECT_THAT(recording.errors(), IsEmpty()) << recording.errors().front().message;
    }

    GraphicsFactory& start(int version, GlDeviceProfile profile) {
        profile.version = version;
        recording.setProfile(profile);
        recording.install();
        test::startGlBackEnd(version);
        recording.takeCalls();
        return *graphicsFactory();
    }
    GraphicsFactory& start(int version) {
        return start(version, version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20());
    }
    std::vector<std::string> calls() { return recording.takeCalls(); }

    // A linked program in use, with the blocks and uniforms the linker
    // reports (an unknown interface when both are empty).
    KdShader_Gl& shader(std::vector<RecordingGl::Block> blocks = {}, std::vector<RecordingGl::Variable> uniforms = {}) {
        if (!blocks.empty() || !uniforms.empty()) {
            recording.setProgramLinker([=](const std::string&, const std::string&) {
                RecordingGl::ProgramInterface interface;
                interface.blocks = blocks;
                interface.uniforms = uniforms;
                return std::optional<RecordingGl::ProgramInterface>(interface);
            });
        }
        const GLuint program = test::linkEmptyProgram();
        shader_.reset(static_cast<KdShader_Gl*>(graphicsFactory()->createShader("Test", ShaderStateKey())));
        shader_->program = program;
        shader_->blockBindings.assign(blocks.size(), -1);
        GraphicsDriver_Gl::instance()->useProgram(program);
        calls();
        return *shader_;
    }

    // A float linker of the shader reading block `slot` at byte position
    // `position` - 1.
    KdShaderUniformLinker* blockLinker(KdShader& s, int slot, int position, int location, int typeCode = 0) {
        KdShaderUniformLinker* linker = graphicsFactory()->createUniformLinker(typeCode);
        linker->typeCode = uint8_t(typeCode);
        linker->location = location;
        linker->valueSourceCode = slot;
        linker->blockPosition = position;
        linker->allocateValueCache();
        s.uniformLinkers.push_back(linker);
        return linker;
    }

    RecordingGl recording;
    std::unique_ptr<KdShader_Gl> shader_;
};

// --- Factory -------------------------------------------------------------------

TEST_F(GlBuffersTest, TheRecordedVersionPicksTheFactoryAndItsBufferClasses) {
    for (const int version : {20, 30}) {
        GraphicsFactory& factory = start(version);
        const bool es3 = version >= 30;
        EXPECT_EQ(dynamic_cast<GraphicsFactory_Gl3*>(&factory) != nullptr, es3);
        std::unique_ptr<KdBuffer> buffer(factory.createBuffer(0));
        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(0));
        std::unique_ptr<KdUniformBuffer> uniforms(factory.createUniformBuffer(0));
        EXPECT_EQ(dynamic_cast<KdBuffer_Gl3*>(buffer.get()) != nullptr, es3);
        EXPECT_EQ(dynamic_cast<KdBuffer_Gl2*>(buffer.get()) != nullptr, !es3);
        EXPECT_EQ(dynamic_cast<KdIndexBuffer_Gl30*>(indices.get()) != nullptr, es3);
        EXPECT_EQ(dynamic_cast<KdIndexBuffer_Gl20*>(indices.get()) != nullptr, !es3);
        EXPECT_EQ(dynamic_cast<KdUniformBuffer_Gl3*>(uniforms.get()) != nullptr, es3);
        EXPECT_EQ(dynamic_cast<KdUniformBuffer_Gl2*>(uniforms.get()) != nullptr, !es3);
        std::unique_ptr<KdShaderPipeline> pipeline(factory.createPipeline());
        std::unique_ptr<KdRenderableObject> renderable(factory.createRenderable());
        std::unique_ptr<KdFramebuffer> framebuffer(factory.createFramebuffer(3));
        std::unique_ptr<KdTexture> texture(factory.createTexture());
        std::unique_ptr<KdShader> shader(factory.createShader("Test", ShaderStateKey()));
        EXPECT_NE(dynamic_cast<KdShaderPipeline_Gl*>(pipeline.get()), nullptr);
        EXPECT_NE(dynamic_cast<KdRenderableObject_Gl*>(renderable.get()), nullptr);
        EXPECT_NE(dynamic_cast<KdFramebuffer_Gl*>(framebuffer.get()), nullptr);
        EXPECT_NE(dynamic_cast<KdTexture_Gl*>(texture.get()), nullptr);
        EXPECT_NE(dynamic_cast<KdShader_Gl*>(shader.get()), nullptr);
        EXPECT_EQ(framebuffer->kind, 3);
        EXPECT_EQ(shader->name, "Test");
        // GL names come with the first use, never with the object.
        EXPECT_FALSE(buffer->isCreated() || indices->isCreated());
        EXPECT_THAT(calls(), IsEmpty()) << version;
        test::stopGlBackEnd();
    }
}

TEST_F(GlBuffersTest, LinkerClassesByTypeCode) {
    GraphicsFactory& factory = start(30);
    for (const int code : {0, 6, 9, 10, 11, -1}) {
        std::unique_ptr<KdShaderUniformLinker> linker(factory.createUniformLinker(code));
        EXPECT_NE(dynamic_cast<KdShaderUniformLinker_Gl_Float*>(linker.get()), nullptr) << code;
        EXPECT_EQ(linker->location, 0);
        EXPECT_EQ(linker->elementCount, 1);
        EXPECT_EQ(linker->valueCache(), nullptr);
    }
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Int>(factory, 1));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Vec2>(factory, 2));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Vec3>(factory, 3));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Vec4>(factory, 4));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Sampler2d>(factory, 5));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Matrix3>(factory, 7));
    EXPECT_TRUE(makesLinker<KdShaderUniformLinker_Gl_Matrix4>(factory, 8));
}

TEST_F(GlBuffersTest, UsageHintsFollowTheCreationFlags) {
    GraphicsFactory& factory = start(30);
    const struct {
        uint32_t flags;
        GLenum buffer, mapped, uniform;
    } rows[] = {
        {0, GL_STATIC_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW},
        {1, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW},
        {4, GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW},
        {5, GL_STREAM_DRAW, GL_STREAM_DRAW, GL_STREAM_DRAW},
    };
    for (const auto& row : rows) {
        std::unique_ptr<KdBuffer> buffer(factory.createBuffer(row.flags));
        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(row.flags));
        std::unique_ptr<KdUniformBuffer> uniforms(factory.createUniformBuffer(row.flags));
        EXPECT_EQ(static_cast<KdBuffer_Gl*>(buffer.get())->usageHint(), row.buffer) << row.flags;
        EXPECT_EQ(static_cast<KdIndexBuffer_Gl*>(indices.get())->usageHint(), row.buffer) << row.flags;
        EXPECT_EQ(static_cast<KdUniformBuffer_Gl*>(uniforms.get())->usageHint(), row.uniform) << row.flags;
        // mapWithUsage to these flags from other ones takes the narrower rule.
        std::unique_ptr<KdBuffer> remapped(factory.createBuffer(row.flags ^ 2));
        remapped->mapWithUsage(row.flags, 16);
        remapped->unmap();
        EXPECT_EQ(static_cast<KdBuffer_Gl*>(remapped.get())->usageHint(), row.mapped) << row.flags;
        EXPECT_EQ(remapped->usage, row.flags);
    }
    std::unique_ptr<KdBuffer> buffer(factory.createBuffer(1));
    buffer->upload(4, "abcd");
    EXPECT_EQ(calls().back(), "glBufferData(GL_ARRAY_BUFFER, 4, " + glBytesText("abcd", 4) + ", GL_DYNAMIC_DRAW)");
}

// --- Vertex buffers --------------------------------------------------------------

TEST_F(GlBuffersTest, VertexBuffersBindOnlyWhenAnotherBufferIsBound) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdBuffer> a(factory.createBuffer(0));
    auto* b = factory.createBuffer(0);
    a->upload(4, "abcd");
    a->upload(4, "efgh");
    b->upload(2, "ij");
    EXPECT_THAT(calls(), ElementsAre("glGenBuffers(1, [1])", "glBindBuffer(GL_ARRAY_BUFFER, 1)",
                                     "glBufferData(GL_ARRAY_BUFFER, 4, " + glBytesText("abcd", 4) + ", GL_STATIC_DRAW)",
                                     "glBufferData(GL_ARRAY_BUFFER, 4, " + glBytesText("efgh", 4) + ", GL_STATIC_DRAW)",
                                     "glGenBuffers(1, [2])", "glBindBuffer(GL_ARRAY_BUFFER, 2)",
                                     "glBufferData(GL_ARRAY_BUFFER, 2, " + glBytesText("ij", 2) + ", GL_STATIC_DRAW)"));
    // Deleting the bound buffer unbinds it in GL: the cache must not hold it.
    delete b;
    EXPECT_EQ(GraphicsDriver_Gl::boundArrayBuffer, nullptr);
    a->upload(4, "klmn");
    EXPECT_THAT(calls(), ElementsAre("glDeleteBuffers(1, [2])", "glBindBuffer(GL_ARRAY_BUFFER, 1)",
                                     "glBufferData(GL_ARRAY_BUFFER, 4, " + glBytesText("klmn", 4) + ", GL_STATIC_DRAW)"));
    EXPECT_EQ(recording.bufferContents(1), (std::vector<uint8_t>{'k', 'l', 'm', 'n'}));
}

TEST_F(GlBuffersTest, Es3VertexMapsKeepTheLargerStorageTheSizePolicyKeeps) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdBuffer> buffer(factory.createBuffer(5));
    buffer->policy.mode = BufferReallocPolicy::kNeverShrink;
    auto* bytes = static_cast<uint8_t*>(buffer->map(8));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "01234567", 8);
    buffer->unmap();
    bytes = static_cast<uint8_t*>(buffer->map(4));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "abcdefgh", 8);  // the whole kept storage is writable
    buffer->unmap();
    const std::vector<std::string> log = calls();
    EXPECT_THAT(log, ElementsAre("glGenBuffers(1, [1])", "glBindBuffer(GL_ARRAY_BUFFER, 1)",
                                 "glBufferData(GL_ARRAY_BUFFER, 8, null, GL_STREAM_DRAW)",
                                 ::testing::StartsWith("glMapBufferRange(GL_ARRAY_BUFFER, 0, 8, GL_MAP_WRITE_BIT | "
                                                     "GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT)"),
                                 ::testing::StartsWith("glUnmapBuffer(GL_ARRAY_BUFFER)"),
                                 ::testing::StartsWith("glMapBufferRange(GL_ARRAY_BUFFER, 0, 8,"),
                                 ::testing::StartsWith("glUnmapBuffer(GL_ARRAY_BUFFER)")));
    EXPECT_EQ(buffer->byteSize, 8u);
    EXPECT_EQ(recording.bufferContents(1), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
    // The default policy specifies storage again for a smaller size.
    buffer->policy.mode = BufferReallocPolicy::kAlways;
    buffer->map(4);
    buffer->unmap();
    EXPECT_EQ(calls()[0], "glBufferData(GL_ARRAY_BUFFER, 4, null, GL_STREAM_DRAW)");
}

TEST_F(GlBuffersTest, Es2VertexMapsOrphanKeptStorageWhenAskedTo) {
    GraphicsFactory& factory = start(20);
    std::unique_ptr<KdBuffer> buffer(factory.createBuffer(1));
    buffer->policy.mode = BufferReallocPolicy::kNeverShrink;
    std::memcpy(buffer->map(6), "abcdef", 6);
    buffer->unmap();
    buffer->map(6);
    buffer->unmap();
    buffer->discardOnMap = true;
    std::memcpy(buffer->map(3), "xyz", 3);
    buffer->unmap();
    EXPECT_THAT(calls(), ElementsAre("glGenBuffers(1, [1])", "glBindBuffer(GL_ARRAY_BUFFER, 1)",
                                     "glBufferData(GL_ARRAY_BUFFER, 6, null, GL_DYNAMIC_DRAW)",
                                     "glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) -> mapped",
                                     ::testing::StartsWith("glUnmapBufferOES(GL_ARRAY_BUFFER)"),
                                     "glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) -> mapped",
                                     ::testing::StartsWith("glUnmapBufferOES(GL_ARRAY_BUFFER)"),
                                     "glBufferData(GL_ARRAY_BUFFER, 6, null, GL_DYNAMIC_DRAW)",
                                     "glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) -> mapped",
                                     ::testing::StartsWith("glUnmapBufferOES(GL_ARRAY_BUFFER)")));
    const std::vector<uint8_t> contents = *recording.bufferContents(1);
    EXPECT_EQ(std::string(contents.begin(), contents.begin() + 3), "xyz");
}

// --- Index buffers -----------------------------------------------------------------

TEST_F(GlBuffersTest, IndexBuffersNeverChangeAnotherRenderablesVertexArray) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdRenderableObject> owned(factory.createRenderable());
    auto* renderable = static_cast<KdRenderableObject_Gl*>(owned.get());
    KdRenderableObject_Gl* standard = KdRenderableObject_Gl::defaultRenderable();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(KdRenderableObject_Gl::current(), standard) << "the default renderable is current from the start";
    std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(0));
    renderable->makeCurrent();
    indices->upload("\1\0\2\0", 4);
    EXPECT_THAT(calls(), ElementsAre("glGenVertexArrays(1, [1])", "glBindVertexArray(1)", "glGenBuffers(1, [1])",
                                     "glBindVertexArray(0)", "glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 1)",
                                     "glBufferData(GL_ELEMENT_ARRAY_BUFFER, 4, " + glBytesText("\1\0\2\0", 4) +
                                         ", GL_STATIC_DRAW)"));
    EXPECT_EQ(standard->elementBuffer(), 1u);
    EXPECT_EQ(renderable->elementBuffer(), 0u);
    // Bound where it is already: the upload orphans the old storage first.
    renderable->bindIndexBuffer(1);
    renderable->bindIndexBuffer(1);
    indices->upload("\3\0", 2);
    EXPECT_THAT(calls(), ElementsAre("glBindVertexArray(1)", "glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 1)",
                                     "glBufferData(GL_ELEMENT_ARRAY_BUFFER, 4, null, GL_STATIC_DRAW)",
                                     "glBufferData(GL_ELEMENT_ARRAY_BUFFER, 2, " + glBytesText("\3\0", 2) +
                                         ", GL_STATIC_DRAW)"));
    // Released: a new name, bound again everywhere, even where the old one
    // was recorded in a vertex array that is not bound.
    static_cast<KdIndexBuffer_Gl*>(indices.get())->bindToDefaultRenderable();
    indices->release();
    EXPECT_TRUE(indices->dirty);
    EXPECT_FALSE(indices->isCreated());
    EXPECT_EQ(renderable->elementBuffer(), 0u);
    EXPECT_EQ(standard->elementBuffer(), 0u);
    calls();
    static_cast<KdIndexBuffer_Gl*>(indices.get())->bindToCurrentRenderable();
    EXPECT_THAT(calls(), ElementsAre("glGenBuffers(1, [2])", "glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 2)"));
    // A current renderable that dies hands over to the default one.
    renderable->makeCurrent();
    owned.reset();
    EXPECT_EQ(KdRenderableObject_Gl::current(), standard);
    EXPECT_THAT(calls(), ElementsAre("glBindVertexArray(1)", "glBindVertexArray(0)", "glDeleteVertexArrays(1, [1])"));
}

TEST_F(GlBuffersTest, IndexMapsAndCommits) {
    for (const int version : {20, 30}) {
        GraphicsFactory& factory = start(version);
        std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(4));
        auto* bytes = static_cast<uint8_t*>(indices->map(6));
        ASSERT_NE(bytes, nullptr);
        std::memcpy(bytes, "\1\0\2\0\3\0", 6);
        indices->unmap();
        const GLuint name = static_cast<KdIndexBuffer_Gl*>(indices.get())->glName();
        const std::vector<std::string> log = calls();
        ASSERT_EQ(log.size(), 5u);
        EXPECT_EQ(log[1], "glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, " + std::to_string(name) + ")");
        EXPECT_EQ(log[2], "glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6, null, GL_STREAM_DRAW)");
        EXPECT_THAT(log[3], ::testing::StartsWith(version >= 30 ? "glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, 6,"
                                                              : "glMapBufferOES(GL_ELEMENT_ARRAY_BUFFER"));
        EXPECT_THAT(log[4], ::testing::StartsWith(version >= 30 ? "glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER)"
                                                              : "glUnmapBufferOES(GL_ELEMENT_ARRAY_BUFFER)"));
        EXPECT_EQ(recording.bufferContents(name), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
        std::memcpy(indices->allocateData(2, true), "\7\0", 2);
        indices->commit();
        indices->commit();
        EXPECT_EQ(calls().size(), 2u) << "orphan and upload, once";
        EXPECT_EQ(indices->data(), nullptr);
        test::stopGlBackEnd();
    }
}

// What runs between a map and its unmap may bind another vertex array or
// another index buffer (a writer that uploads, a shader's warm-up draw): the
// unmap still writes back the mapped buffer. A released buffer's next map
// gives its new name storage again.
TEST_F(GlBuffersTest, AnIndexUnmapTargetsTheMappedBufferWhateverIsBoundSince) {
    const struct {
        const char* between;
        void (*step)(GraphicsFactory&, std::unique_ptr<KdIndexBuffer>&, std::unique_ptr<KdRenderableObject>&);
    } rows[] = {
        {"another index buffer uploaded",
         [](GraphicsFactory& factory, std::unique_ptr<KdIndexBuffer>& other, std::unique_ptr<KdRenderableObject>&) {
             other.reset(factory.createIndexBuffer(0));
             other->upload("\5\0\6\0", 4);
         }},
        {"another vertex array bound",
         [](GraphicsFactory& factory, std::unique_ptr<KdIndexBuffer>&, std::unique_ptr<KdRenderableObject>& renderable) {
             renderable.reset(factory.createRenderable());
             static_cast<KdRenderableObject_Gl*>(renderable.get())->makeCurrent();
         }},
        {"another index buffer bound in another vertex array",
         [](GraphicsFactory& factory, std::unique_ptr<KdIndexBuffer>& other,
            std::unique_ptr<KdRenderableObject>& renderable) {
             renderable.reset(factory.createRenderable());
             static_cast<KdRenderableObject_Gl*>(renderable.get())->makeCurrent();
             other.reset(factory.createIndexBuffer(0));
             static_cast<KdIndexBuffer_Gl*>(other.get())->bindToCurrentRenderable();
         }},
    };
    for (const int version : {20, 30}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.between) + ", version " + std::to_string(version));
            GraphicsFactory& factory = start(version);
            std::unique_ptr<KdIndexBuffer> indices(factory.createIndexBuffer(4));
            std::unique_ptr<KdIndexBuffer> other;
            std::unique_ptr<KdRenderableObject> renderable;
            auto* bytes = static_cast<uint8_t*>(indices->map(6));
            ASSERT_NE(bytes, nullptr);
            std::memcpy(bytes, "\1\0\2\0\3\0", 6);
            row.step(factory, other, renderable);
            indices->unmap();
            const GLuint name = static_cast<KdIndexBuffer_Gl*>(indices.get())->glName();
            EXPECT_EQ(recording.bufferContents(name), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
            EXPECT_THAT(recording.errors(), IsEmpty());

            indices->release();
            calls();
            bytes = static_cast<uint8_t*>(indices->map(6));
            ASSERT_NE(bytes, nullptr);
            ASSERT_THAT(calls(), ::testing::Contains("glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6, null, GL_STREAM_DRAW)"))
                << "the new name has storage";
            std::memcpy(bytes, "\4\0\5\0\6\0", 6);
            indices->unmap();
            const GLuint renamed = static_cast<KdIndexBuffer_Gl*>(indices.get())->glName();
            EXPECT_EQ(recording.bufferContents(renamed), (std::vector<uint8_t>{4, 0, 5, 0, 6, 0}));
            EXPECT_THAT(recording.errors(), IsEmpty());
            other.reset();
            indices.reset();
            renderable.reset();
            test::stopGlBackEnd();
        }
    }
}

// --- Uniform buffers -------------------------------------------------------------

TEST_F(GlBuffersTest, RingSizeIsAtMostThreeAndAdvancesRoundIt) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(0));
    auto& ring = static_cast<KdUniformBuffer_Gl&>(*buffer);
    EXPECT_EQ(ring.ringSize(), 1);
    const struct {
        int count, size;
    } rows[] = {{5, 3}, {2, 2}, {-1, 3}, {0, 0}, {3, 3}};
    for (const auto& row : rows) {
        ring.setRingSize(row.count);
        EXPECT_EQ(ring.ringSize(), row.size) << row.count;
    }
    std::vector<int> indices;
    for (int i = 0; i < 4; ++i) {
        ring.advanceRing();
        indices.push_back(ring.ringIndex());
    }
    EXPECT_THAT(indices, ElementsAre(1, 2, 0, 1));
}

TEST_F(GlBuffersTest, Es3SetDataUploadsChangedBytesOncePerRingEntry) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(1));
    buffer->setRingSize(3);
    buffer->setMinimumSize(32);
    setRenderFrameNumber(7);
    const char block[] = "0123456789abcdef";
    buffer->setData(block, 16);
    EXPECT_EQ(buffer->frameStamp, 7);
    EXPECT_THAT(calls(), ElementsAre("glGenBuffers(1, [1])", "glBindBuffer(GL_UNIFORM_BUFFER, 1)",
                                     "glBufferData(GL_UNIFORM_BUFFER, 32, null, GL_STREAM_DRAW)",
                                     "glBufferSubData(GL_UNIFORM_BUFFER, 0, 16, " + glBytesText(block, 16) + ")",
                                     "glBindBuffer(GL_UNIFORM_BUFFER, 0)"));
    setRenderFrameNumber(8);
    buffer->setData(block, 16);
    EXPECT_THAT(calls(), IsEmpty()) << "the same bytes";
    EXPECT_EQ(buffer->frameStamp, 8);
    buffer->advanceRing();
    buffer->setData(block, 16);
    EXPECT_EQ(calls().size(), 5u) << "the next entry has its own buffer";
    // Another length, then the same length with other bytes: the kept
    // storage takes the data without being specified again.
    buffer->setData(block, 12);
    buffer->setData("ABCDEFGHIJKL", 12);
    EXPECT_THAT(calls(), ElementsAre("glBindBuffer(GL_UNIFORM_BUFFER, 2)",
                                     "glBufferSubData(GL_UNIFORM_BUFFER, 0, 12, " + glBytesText(block, 12) + ")",
                                     "glBindBuffer(GL_UNIFORM_BUFFER, 0)", "glBindBuffer(GL_UNIFORM_BUFFER, 2)",
                                     "glBufferSubData(GL_UNIFORM_BUFFER, 0, 12, " + glBytesText("ABCDEFGHIJKL", 12) + ")",
                                     "glBindBuffer(GL_UNIFORM_BUFFER, 0)"));
    // With a ring of one the GPU may still read the entry: fresh storage.
    buffer->setRingSize(1);
    buffer->setData(block, 12);
    EXPECT_EQ(calls()[1], "glBufferData(GL_UNIFORM_BUFFER, 32, null, GL_STREAM_DRAW)");
    setRenderFrameNumber(0);
}

TEST_F(GlBuffersTest, Es3UniformMapsWriteTheCurrentEntry) {
    GraphicsFactory& factory = start(30);
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(0));
    auto* bytes = static_cast<uint8_t*>(buffer->map(8));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "uniform!", 8);
    buffer->unmap();
    EXPECT_THAT(calls(), ElementsAre("glGenBuffers(1, [1])", "glBindBuffer(GL_UNIFORM_BUFFER, 1)",
                                     "glBufferData(GL_UNIFORM_BUFFER, 8, null, GL_DYNAMIC_DRAW)",
                                     ::testing::StartsWith("glMapBufferRange(GL_UNIFORM_BUFFER, 0, 8, GL_MAP_WRITE_BIT"),
                                     ::testing::StartsWith("glUnmapBuffer(GL_UNIFORM_BUFFER)"),
                                     "glBindBuffer(GL_UNIFORM_BUFFER, 0)"));
    EXPECT_EQ(recording.bufferContents(1), (std::vector<uint8_t>{'u', 'n', 'i', 'f', 'o', 'r', 'm', '!'}));
    buffer->map(4);
    buffer->unmap();
    EXPECT_EQ(calls()[1], "glBufferData(GL_UNIFORM_BUFFER, 4, null, GL_DYNAMIC_DRAW)") << "the policy shrinks it";
}

TEST_F(GlBuffersTest, Es3BindSetsRangesAndBlockBindingsOnce) {
    GraphicsFactory& factory = start(30);
    KdShader_Gl& program = shader({{"Global", 148}, {"Global", 148}, {"Transform", 112}});
    program.uniformBlockIndices[0][kBlockGlobal] = {0, 1};
    program.uniformBlockIndices[0][kBlockTransform] = {2};
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(0));
    const std::vector<uint8_t> data(1024, 5);
    buffer->setData(data.data(), 1024);
    calls();
    buffer->bind(kBlockGlobal, &program, 0);
    buffer->bind(kBlockTransform, &program, 512);
    buffer->bind(kBlockMaterial, &program, 0);  // no block of the slot
    const GLuint p = program.program;
    const std::string name = std::to_string(p);
    EXPECT_THAT(calls(), ElementsAre("glBindBufferRange(GL_UNIFORM_BUFFER, 0, 1, 0, 148)",
                                     "glUniformBlockBinding(" + name + ", 0, 0)",
                                     "glBindBufferRange(GL_UNIFORM_BUFFER, 9, 1, 256, 148)",
                                     "glUniformBlockBinding(" + name + ", 1, 9)",
                                     "glBindBufferRange(GL_UNIFORM_BUFFER, 1, 1, 512, 112)",
                                     "glUniformBlockBinding(" + name + ", 2, 1)"));
    buffer->bind(kBlockGlobal, &program, 0);
    buffer->bind(kBlockTransform, &program, 512);
    EXPECT_THAT(calls(), IsEmpty());
    GLint binding = -1;
    gl().glGetIntegeri_v(GL_UNIFORM_BUFFER_START, 9, &binding);
    EXPECT_EQ(binding, 256);
    calls();
    // A deleted buffer leaves the driver's cache, as GL may hand its name
    // out again.
    buffer.reset();
    EXPECT_THAT(calls(), ElementsAre("glDeleteBuffers(1, [1])"));
    GraphicsDriver_Gl::instance()->bindUniformBufferRange(1, 1, 512, 112);
    EXPECT_THAT(calls(), ElementsAre("glBindBufferRange(GL_UNIFORM_BUFFER, 1, 1, 512, 112)"));
}

TEST_F(GlBuffersTest, Es2BlockEmulationSetsUniformsFromTheBlocksData) {
    GraphicsFactory& factory = start(20);
    KdShader_Gl& program = shader();
    blockLinker(program, kBlockTransform, 1, 10);
    blockLinker(program, kBlockTransform, 5, 11);
    blockLinker(program, kBlockTransform, 97, 12, 4);  // bytes 96-111: the last
    blockLinker(program, kBlockTransform, 0, 13);                                     // no position
    blockLinker(program, kBlockTransform, 4097, 14);                                  // past any block
    blockLinker(program, kBlockTransform, 110, 15);                                   // 109-112: one byte past
    blockLinker(program, kBlockGlobal, 1, 16);                                        // another slot
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(0));
    auto* data = static_cast<float*>(buffer->allocateOwnedData(16 + 112));
    for (int i = 0; i < (16 + 112) / 4; ++i) data[i] = float(i);
    buffer->setData(data, 16 + 112);
    EXPECT_THAT(calls(), IsEmpty()) << "no GL object on ES 2";
    setLogSink([](const std::string& line) { logLines().push_back(line); });
    logLines().clear();
    buffer->bind(kBlockTransform, &program, 16);
    buffer->bind(kBlockTransform, &program, 16);
    EXPECT_THAT(calls(), ElementsAre("glUniform1f(10, 4)", "glUniform1f(11, 5)", "glUniform4fv(12, 1, [28, 29, 30, 31])"));
    // An offset that leaves the data skips what would be read past its end;
    // a buffer without data skips everything. One log line per shader.
    buffer->bind(kBlockTransform, &program, 32);
    std::unique_ptr<KdUniformBuffer> empty(factory.createUniformBuffer(0));
    empty->bind(kBlockTransform, &program, 0);
    setLogSink(nullptr);
    EXPECT_THAT(calls(), ElementsAre("glUniform1f(10, 8)", "glUniform1f(11, 9)"));
    EXPECT_EQ(logLines().size(), 1u);
    // A shader with a real block for the slot is left to the block.
    program.uniformBlockIndices[0][kBlockTransform] = {0};
    buffer->bind(kBlockTransform, &program, 0);
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(GlBuffersTest, Es2MapWritesStorageTheBlockEmulationReads) {
    GraphicsFactory& factory = start(20);
    KdShader_Gl& program = shader();
    blockLinker(program, kBlockTransform, 5, 10);
    std::unique_ptr<KdUniformBuffer> buffer(factory.createUniformBuffer(0));
    auto* bytes = static_cast<float*>(buffer->map(64));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer->data(), bytes);
    EXPECT_EQ(buffer->dataLength(), 64u);
    bytes[1] = 7.0f;
    buffer->unmap();
    buffer->bind(kBlockTransform, &program, 0);
    EXPECT_THAT(calls(), ElementsAre("glUniform1f(10, 7)")) << "no GL object on ES 2";
    // A smaller map keeps the storage; a larger one moves the reference along.
    EXPECT_EQ(buffer->map(16), bytes);
    EXPECT_EQ(buffer->dataLength(), 16u);
    void* grown = buffer->map(4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(buffer->data(), grown);
    EXPECT_EQ(buffer->dataLength(), 4096u);
}

TEST_F(GlBuffersTest, LinkersUploadOnlyChangedBits) {
    start(30);
    KdShader_Gl& program = shader({}, {{"scale", GL_FLOAT, 1, 1}, {"counts", GL_INT, 2, 2}, {"bones", GL_FLOAT_MAT4, 2, 4}});
    GraphicsFactory& factory = *graphicsFactory();
    const auto make = [&](int code, int location, int count) {
        KdShaderUniformLinker* linker = factory.createUniformLinker(code);
        linker->typeCode = uint8_t(code);
        linker->location = location;
        linker->elementCount = count;
        linker->allocateValueCache();
        program.uniformLinkers.push_back(linker);
        return linker;
    };
    KdShaderUniformLinker* scale = make(0, 1, 1);
    const float zero = 0.0f, negativeZero = -0.0f;
    scale->setValue(&zero, false, false);
    scale->setValue(&negativeZero, false, false);
    scale->setValue(&negativeZero, false, false);
    EXPECT_THAT(calls(), ElementsAre("glUniform1f(1, -0)"));
    // Integer uniforms take the integer call; GL refuses glUniform1f.
    KdShaderUniformLinker* counts = make(uniformTypeFromGl(GL_INT), 2, 2);
    const int32_t values[2] = {3, 4};
    counts->setValue(values, false, false);
    counts->setValue(values, false, false);
    EXPECT_THAT(calls(), ElementsAre("glUniform1iv(2, 2, [3, 4])"));
    // Matrix arrays compare every element.
    KdShaderUniformLinker* bones = make(8, 4, 2);
    float matrices[32] = {};
    bones->setValue(matrices, false, false);
    matrices[31] = 1.0f;
    bones->setValue(matrices, false, false);
    bones->setValue(matrices, false, false);
    const std::vector<std::string> log = calls();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "glUniformMatrix4fv(4, 2, GL_FALSE, " + glBytesText(matrices, 128) + ")");
    EXPECT_EQ(recording.uniformBytes(program.program, 4)->size(), 128u);
}

}  // namespace
}  // namespace keld
