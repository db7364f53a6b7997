// The volumetric shadows pass on Mesa's OpenGL ES 3: a box held above a
// ground plane under a 45-degree sun, seen by a perspective camera. The
// ground lays down its depth, the box's volume counts in the stencil, and
// the mask read back is dark on the ground in the box's shadow and white
// elsewhere. The mask is written as a PNG beside the other test pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kVolumetricShadowsMesaWidth = 64, kVolumetricShadowsMesaHeight = 48;
constexpr float kGroundZ = -10.0f;

struct Sun : RenderLight {
    void countRecords(LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};
Sun sun;
RenderLight* findSun() { return &sun; }

// A box x, y in [-1, 1], z in [-6, -4], outward counter-clockwise.
struct Box {
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    Box() {
        for (int i = 0; i < 8; ++i) {
            positions.insert(positions.end(), {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? -4.0f : -6.0f});
        }
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(uint16_t(v));
        }
    }
};
Box box;

bool readBox(const ShadowCasterRecord&, ShadowVolumeMesh& mesh, std::vector<uint8_t>&) {
    mesh.positions = box.positions.data();
    mesh.vertexCount = 8;
    mesh.indices = box.indices.data();
    mesh.triangleCount = 12;
    return true;
}

// Column-major perspective: 90 degrees vertically, near 0.1, far 100,
// looking down -z from the origin.
void perspective(float out[16]) {
    const float aspect = float(kVolumetricShadowsMesaWidth) / float(kVolumetricShadowsMesaHeight), n = 0.1f, f = 100.0f;
    std::fill(out, out + 16, 0.0f);
    out[0] = 1.0f / aspect;
    out[5] = 1.0f;
    out[10] = (f + n) / (n - f);
    out[11] = -1.0f;
    out[14] = 2.0f * f * n / (n - f);
}

// The pass with the ground as its only receiver, drawn through the
// volumes' own program with depth writes.
class GroundPass : public RenderPassVolumetricShadows {
public:
    using RenderPassVolumetricShadows::RenderPassVolumetricShadows;
    KdBuffer* ground = nullptr;
    KdRenderableObject* renderable = nullptr;

protected:
    void drawReceivers() override {
        const uint32_t variant = kVariantFourComponentPositions | kVariantColorWritesOff | kVariantFloatPositions |
                                 uint32_t(framebuffer()->formatClass()) << kVariantFormatClassShift;
        KdShaderPipeline* pipeline = getShaderPipelineByName("ShadowVolume", ShaderStateKey(), variant);
        if (!pipeline || !renderable || !ground) return;
        // Depth writes and test (less or equal), no stencil.
        renderable->applyState(RenderStateRecord(0x0F), pipeline);
        const int position = pipeline->attributeIndexForSlot(kAttribPosition);
        renderable->bindVertexBuffer(position, pipeline->attributes[size_t(position)], ground, 0);
        renderable->drawArrays(kPrimitiveTriangles, 6, 1);
    }
};

class VolumetricShadowsMesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kVolumetricShadowsMesaWidth, kVolumetricShadowsMesaHeight);
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        driver = GraphicsDriver_Gl::instance();
        ASSERT_NE(driver, nullptr);
        previousReader = RenderPassVolumetricShadows::casterMeshReader();
        RenderPassVolumetricShadows::setCasterMeshReader(&readBox);
        setMainLightFinder(&findSun);
    }
    void TearDown() override {
        if (!driver) return;
        caster.unlink();
        if (pass) {
            graphicsInstance()->releaseVertexBuffer(pass->ground);
            graphicsInstance()->releaseRenderable(pass->renderable);
            pass.reset();
        }
        if (camera) graphicsInstance()->releaseUniformBuffer(camera);
        setMainLightFinder(nullptr);
        RenderPassVolumetricShadows::setCasterMeshReader(previousReader);
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
        File::setResourceRoot("");
    }

    // One frame of the pass alone; the mask read back, bottom row first.
    std::vector<uint8_t> drawMask(int mode) {
        GraphicsLockGuard hold;
        IGraphics& graphics = *graphicsInstance();
        GraphicsFactory& factory = *graphicsFactory();
        graphics.shadowsMode = mode;
        if (!pass) {
            pass = std::make_unique<GroundPass>(graphics);
            pass->setScale(1.0f);
            const float s = 40.0f;
            const float ground[] = {-s, -s, kGroundZ, 1, s, -s, kGroundZ, 1, s, s, kGroundZ, 1,
                                    -s, -s, kGroundZ, 1, s, s, kGroundZ, 1, -s, s, kGroundZ, 1};
            pass->ground = factory.createBuffer(0);
            pass->ground->upload(sizeof ground, ground);
            pass->renderable = factory.createRenderable();
            // The camera block: only its first member, the view-projection.
            std::vector<float> block(64, 0.0f);
            perspective(block.data());
            camera = factory.createUniformBuffer(0);
            camera->setData(block.data(), uint32_t(block.size() * sizeof(float)));
        }
        graphics.setBlockBinding(kBlockGlobal, camera, 0);
        graphics.beginFrame(1.0f / 60.0f);
        driver->beginFrame();
        graphics.frameCasters.push(&caster);
        pass->prepare();
        pass->render();
        std::vector<uint8_t> pixels(size_t(kVolumetricShadowsMesaWidth) * kVolumetricShadowsMesaHeight * 4, 0);
        if (mode == 1) {
            auto* target = static_cast<KdFramebuffer_Gl*>(pass->framebuffer());
            driver->bindReadFramebuffer(target->glName());
            gl().glReadPixels(0, 0, kVolumetricShadowsMesaWidth, kVolumetricShadowsMesaHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            driver->bindFramebuffer(0);
        }
        graphics.afterFrame();
        driver->endFrame();
        graphics.endFrame();
        return pixels;
    }

    // The mask pixel over a ground point.
    static int maskAt(const std::vector<uint8_t>& pixels, float x, float y) {
        float m[16];
        perspective(m);
        const float w = -kGroundZ;
        const float nx = m[0] * x / w, ny = m[5] * y / w;
        const int px = std::clamp(int((nx + 1.0f) * 0.5f * kVolumetricShadowsMesaWidth), 0, kVolumetricShadowsMesaWidth - 1);
        const int py = std::clamp(int((ny + 1.0f) * 0.5f * kVolumetricShadowsMesaHeight), 0, kVolumetricShadowsMesaHeight - 1);
        return pixels[(size_t(py) * kVolumetricShadowsMesaWidth + size_t(px)) * 4];
    }

    GraphicsDriver_Gl* driver = nullptr;
    RenderPassVolumetricShadows::CasterMeshReader previousReader = nullptr;
    std::unique_ptr<GroundPass> pass;
    KdUniformBuffer* camera = nullptr;
    ShadowCasterRecord caster;
};

TEST_F(VolumetricShadowsMesaTest, TheMaskIsDarkInTheBoxsShadowAndWhiteElsewhere) {
    struct Row {
        const char* name;
        int kind;
        float vector[3];
        // Ground points in shadow and lit.
        float shadowed[2];
        float lit[2][2];
    };
    // From the box (bottom at z -6) to the ground (z -10) the 45-degree sun
    // moves the shadow 4 to 6 units along x; the lamp casts it wider.
    const Row rows[] = {
        {"sun at 45 degrees", 0, {1, 0, -1}, {5, 0}, {{-5, 0}, {0, 5}}},
        {"lamp above and to the left", 1, {-6, 0, 2}, {4, 0}, {{-5, 0}, {0, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sun.kind = row.kind;
        std::copy_n(row.vector, 3, row.kind == 0 ? sun.direction : sun.position);
        const std::vector<uint8_t> mask = drawMask(1);
        test::writeReadBackPng(mask, kVolumetricShadowsMesaWidth, kVolumetricShadowsMesaHeight,
                               freshTestArtifact(std::string("volumetric_mask_") + (row.kind ? "lamp" : "sun") + ".png"));
        EXPECT_LT(maskAt(mask, row.shadowed[0], row.shadowed[1]), 128) << "in the box's shadow";
        for (const auto& p : row.lit) EXPECT_NEAR(maskAt(mask, p[0], p[1]), 255, 2) << "lit ground " << p[0] << ", " << p[1];
        int dark = 0;
        for (size_t i = 0; i < mask.size(); i += 4) dark += mask[i] < 128;
        EXPECT_GT(dark, 0);
        EXPECT_LT(dark, kVolumetricShadowsMesaWidth * kVolumetricShadowsMesaHeight / 4) << "a shadow, not the whole ground";
    }
}

}  // namespace
}  // namespace keld::testing
