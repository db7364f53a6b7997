// Drawing particle systems on the recording back end: the shared quad index
// buffer and its lifecycle, quads in view space for the three billboard
// modes (against a double-precision oracle of the corner formulas), bytes of
// colours and normals, frame rectangles and their wrap, culling, the lone
// draw's counts and buffer usage, and bad values that must neither read
// outside the rectangles nor write NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/particles/SharedQuadIndices.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"

namespace keld::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Quads {
    std::vector<float> positions, uvs;
    std::vector<uint8_t> colors, normals;
    int32_t written = 0;

    const float* corner(int quad, int vertex) const { return &positions[size_t(quad * 12 + vertex * 3)]; }
    const uint8_t* color(int quad) const { return &colors[size_t(quad * 16)]; }
    const int8_t* normal(int quad) const { return reinterpret_cast<const int8_t*>(&normals[size_t(quad * 16)]); }
};

class ParticleRenderTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        layer_ = std::make_unique<Layer3D>();
        camera().setPosition(0.0f, 0.0f, 0.0f);
        camera().setRotation(0.0f, 0.0f, 0.0f);
        camera().updateMatrices();
    }
    void TearDown() override {
        clearSystems();
        layer_.reset();
        ParticleTest::TearDown();
    }

    Camera& camera() { return *layer_->camera; }

    ParticleSystem* system(bool advanced = false) {
        ParticleSystem* s = make(advanced);
        s->layer = layer_.get();
        s->farDistance = 1000.0f;
        s->uvOffset = {0.0f, 0.0f};
        s->uvScale = {1.0f, 1.0f};
        return s;
    }
    static Particle* add(ParticleSystem& s, float x, float y, float z, float size = 2.0f) {
        Particle* p = s.newParticle();
        if (!p) return nullptr;
        p->x = x, p->y = y, p->z = z;
        p->width = p->height = size;
        return p;
    }
    // Culls (mode 0) or takes the list (mode 1), then fills every stream.
    static Quads fill(ParticleSystem& s) {
        s.prepareRenderRecord(s.primaryRecord);
        if (s.cullMode == 0) s.isCulled();
        Quads q;
        const auto n = size_t(std::max(s.quadCount, 0));
        q.positions.assign(n * 12, -7.0f);
        q.uvs.assign(n * 8, -7.0f);
        q.colors.assign(n * 16, 0xEE);
        q.normals.assign(n * 16, 0xEE);
        ParticleQuadStreams streams;
        streams.positions = q.positions.data();
        streams.texCoords = q.uvs.data();
        streams.colors = q.colors.data();
        streams.normals = q.normals.data();
        streams.quadLimit = int32_t(n);
        q.written = s.fillQuads(streams);
        return q;
    }

    std::unique_ptr<Layer3D> layer_;
};

// --- The shared quad index buffer ------------------------------------------------

TEST_F(ParticleRenderTest, SharedBufferHoldsTheQuadPatternWhileASystemExists) {
    ensureSharedQuadIndexBuffer();
    EXPECT_EQ(sharedQuadIndexBuffer(), nullptr);
    ParticleSystem* s = system();
    ensureSharedQuadIndexBuffer();
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, sharedQuadIndexBuffer());
    KdIndexBuffer* buffer = sharedQuadIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(sharedQuadIndexCount(), 7500);
    EXPECT_EQ(buffer->dataLength(), 90000u);
    const auto* indices = static_cast<const uint16_t*>(buffer->data());
    const std::vector<uint16_t> firstTwo(indices, indices + 12);
    EXPECT_EQ(firstTwo, (std::vector<uint16_t>{0, 1, 2, 3, 0, 2, 4, 5, 6, 7, 4, 6}));
    EXPECT_EQ(indices[7499 * 6 + 3], 7499 * 4 + 3);
}

TEST_F(ParticleRenderTest, ReleasedBufferIsMadeAgainAndEverySystemPointsAtIt) {
    ParticleSystem* a = system();
    ParticleSystem* b = system();
    ensureSharedQuadIndexBuffer();
    ASSERT_NE(sharedQuadIndexBuffer(), nullptr);
    EXPECT_EQ(a->primaryRecord->drawRange->indexBuffer, sharedQuadIndexBuffer());

    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(sharedQuadIndexBuffer(), nullptr);
    EXPECT_EQ(a->primaryRecord->drawRange->indexBuffer, nullptr);

    ensureSharedQuadIndexBuffer();
    KdIndexBuffer* made = sharedQuadIndexBuffer();
    ASSERT_NE(made, nullptr);
    for (ParticleSystem* s : {a, b}) {
        EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, made);
        EXPECT_EQ(s->primaryRecord->drawRange->count, 0u);
    }
}

// The first frame with particles makes the buffer at its final render, after
// the records were prepared: a record batched with another then has to keep
// the triangles of its quads (it lost them, and the batch writer's check
// stopped the program).
TEST_F(ParticleRenderTest, BufferMadeAfterThePrepareKeepsTheRecordsTriangles) {
    ParticleSystem* s = system();
    add(*s, 0.0f, 0.0f, -10.0f);
    add(*s, 1.0f, 0.0f, -10.0f);
    ASSERT_EQ(sharedQuadIndexBuffer(), nullptr);
    ASSERT_FALSE(s->isCulled());
    s->prepareRenderRecord(s->primaryRecord);
    ensureSharedQuadIndexBuffer();
    ASSERT_NE(sharedQuadIndexBuffer(), nullptr);
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, sharedQuadIndexBuffer());
    EXPECT_EQ(s->primaryRecord->batchTriangles(), 4u);
    EXPECT_EQ(s->primaryRecord->vertexCount, 8);
    releaseSharedQuadIndexBuffer();
    EXPECT_EQ(s->primaryRecord->batchTriangles(), 0u) << "nothing draws without the buffer";
}

TEST_F(ParticleRenderTest, SystemRaisingTheCapacityReleasesTheBuffer) {
    system();
    ensureSharedQuadIndexBuffer();
    ASSERT_EQ(sharedQuadIndexCount(), 7500);
    setMaxParticlesPerSystem(9000);
    ParticleSystem* s = system();
    EXPECT_EQ(sharedQuadIndexBuffer(), nullptr);
    ensureSharedQuadIndexBuffer();
    EXPECT_EQ(sharedQuadIndexCount(), 9000);
    EXPECT_EQ(s->primaryRecord->drawRange->indexBuffer, sharedQuadIndexBuffer());
    // The same capacity again keeps the buffer.
    KdIndexBuffer* kept = sharedQuadIndexBuffer();
    system();
    EXPECT_EQ(sharedQuadIndexBuffer(), kept);
}

// --- Quads -----------------------------------------------------------------------

TEST_F(ParticleRenderTest, CameraFacingQuadOnTheViewAxis) {
    ParticleSystem* s = system();
    s->uvOffset = {0.25f, 0.5f};
    s->uvScale = {0.5f, 0.25f};
    Particle* p = add(*s, 0.0f, 0.0f, -50.0f);
    p->billboardMode = 2;
    const Quads q = fill(*s);
    ASSERT_EQ(q.written, 1);
    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    const float uvs[4][2] = {{0.25f, 0.75f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(q.corner(0, v)[0], corners[v][0]) << v;
        EXPECT_FLOAT_EQ(q.corner(0, v)[1], corners[v][1]) << v;
        EXPECT_FLOAT_EQ(q.corner(0, v)[2], -50.0f) << v;
        EXPECT_FLOAT_EQ(q.uvs[size_t(v * 2)], uvs[v][0]) << v;
        EXPECT_FLOAT_EQ(q.uvs[size_t(v * 2 + 1)], uvs[v][1]) << v;
        EXPECT_EQ(q.normal(0)[v * 4], 0);
        EXPECT_EQ(q.normal(0)[v * 4 + 1], 0);
        EXPECT_EQ(q.normal(0)[v * 4 + 2], 127);
    }
}

TEST_F(ParticleRenderTest, TiltedNormalFollowsRotationX) {
    ParticleSystem* s = system();
    Particle* p = add(*s, 0.0f, 0.0f, -50.0f);
    p->billboardMode = 1;
    p->rotationX = 30.0f;
    const Quads q = fill(*s);
    ASSERT_EQ(q.written, 1);
    // (0, -sin 30, cos 30) as (255 v - 1) / 2, truncated.
    EXPECT_EQ(q.normal(0)[0], 0);
    EXPECT_EQ(q.normal(0)[1], -64);
    EXPECT_EQ(q.normal(0)[2], 109);
}

TEST_F(ParticleRenderTest, ColourAndAlphaBytes) {
    struct Row {
        const char* name;
        uint8_t rgb[3];
        int tint[3];
        float alpha, systemAlpha;
        uint8_t expected[4];
    } rows[] = {
        {"white tinted orange", {255, 255, 255}, {255, 128, 0}, 1.0f, 1.0f, {254, 127, 0, 255}},
        {"half alpha", {255, 255, 255}, {255, 255, 255}, 0.5f, 1.0f, {254, 254, 254, 127}},
        {"alpha over one is held", {10, 20, 30}, {255, 255, 255}, 2.0f, 1.0f, {9, 19, 29, 255}},
        {"system alpha multiplies", {255, 0, 128}, {128, 255, 255}, 1.0f, 0.5f, {127, 0, 127, 127}},
    };
    for (const Row& row : rows) {
        ParticleSystem* s = system();
        s->setColor(row.tint[0], row.tint[1], row.tint[2]);
        s->cumulativeAlpha = row.systemAlpha;
        Particle* p = add(*s, 0.0f, 0.0f, -50.0f);
        p->red = row.rgb[0], p->green = row.rgb[1], p->blue = row.rgb[2];
        p->alpha = row.alpha;
        const Quads q = fill(*s);
        ASSERT_EQ(q.written, 1) << row.name;
        for (int v = 0; v < 4; ++v) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(q.color(0)[v * 4 + c], row.expected[c]) << row.name << " " << c;
        }
    }
}

// The corner formulas in double precision, from the same table angles.
struct Oracle {
    static double radians(float degrees) { return double(sinCosIndex(degrees)) * 2.0 * M_PI / kSinCosSteps; }
    using M3 = std::array<double, 9>;
    static M3 rx(float a) {
        const double c = std::cos(radians(a)), s = std::sin(radians(a));
        return {1, 0, 0, 0, c, -s, 0, s, c};
    }
    static M3 ry(float a) {
        const double c = std::cos(radians(a)), s = std::sin(radians(a));
        return {c, 0, s, 0, 1, 0, -s, 0, c};
    }
    static M3 rz(float a) {
        const double c = std::cos(radians(a)), s = std::sin(radians(a));
        return {c, -s, 0, s, c, 0, 0, 0, 1};
    }
    static M3 mul(const M3& a, const M3& b) {
        M3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r[size_t(i * 3 + j)] += a[size_t(i * 3 + k)] * b[size_t(k * 3 + j)];
        return r;
    }
    // mv column-major 4 x 4 (view x world).
    static std::array<double, 3> apply(const double mv[16], double x, double y, double z) {
        return {mv[0] * x + mv[4] * y + mv[8] * z + mv[12], mv[1] * x + mv[5] * y + mv[9] * z + mv[13],
                mv[2] * x + mv[6] * y + mv[10] * z + mv[14]};
    }
    static std::array<double, 3> corner(const double mv[16], const Particle& p, const double scale[3], int v) {
        const int mode = p.billboardMode;
        const double fx = scale[0], fy = scale[1], fz = mode == 0 ? 0.0 : scale[2];
        const double sx = p.scaleX * fx, sy = p.scaleY * fy;
        const double l = (p.width / 2.0 + p.pivotX) * sx, r = (p.width / 2.0 - p.pivotX) * sx;
        const double b = (p.height / 2.0 + p.pivotY) * sy, t = (p.height / 2.0 - p.pivotY) * sy;
        const double d = mode == 0 ? -double(p.pivotZ) : -double(p.pivotZ) * p.scaleZ * fz;
        const double cs[4][2] = {{-l, t}, {-l, -b}, {r, -b}, {r, t}};
        const double cx = cs[v][0], cy = cs[v][1];
        if (mode == 2) {
            const auto c = apply(mv, p.x, p.y, p.z);
            const double th = radians(p.rotationZ);
            return {cx * std::cos(th) - cy * std::sin(th) + c[0], cx * std::sin(th) + cy * std::cos(th) + c[1], d + c[2]};
        }
        if (mode == 1) {
            const auto c = apply(mv, p.x, p.y, p.z);
            const M3 m = mul(rx(p.rotationX), rz(p.rotationZ));
            return {m[0] * cx + m[1] * cy + m[2] * d + c[0], m[3] * cx + m[4] * cy + m[5] * d + c[1],
                    m[6] * cx + m[7] * cy + m[8] * d + c[2]};
        }
        M3 rot;
        if (p.rotationOrder == 1) rot = mul(mul(rx(p.rotationX), rz(p.rotationZ)), ry(p.rotationY));
        else if (p.rotationOrder == 2) rot = mul(mul(rz(-p.rotationZ), ry(-p.rotationY)), rx(-p.rotationX));
        else rot = mul(mul(ry(p.rotationY), rx(p.rotationX)), rz(p.rotationZ));
        const double local[3] = {rot[0] * cx + rot[1] * cy + rot[2] * d + p.x, rot[3] * cx + rot[4] * cy + rot[5] * d + p.y,
                                 rot[6] * cx + rot[7] * cy + rot[8] * d + p.z};
        return apply(mv, local[0], local[1], local[2]);
    }
};

TEST_F(ParticleRenderTest, CornersMatchTheOracleInEveryModeAndOrder) {
    camera().setPosition(3.0f, -2.0f, 10.0f);
    camera().setRotation(10.0f, 20.0f, 5.0f);
    camera().updateMatrices();
    std::mt19937 random(53);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int trial = 0; trial < 12; ++trial) {
        ParticleSystem* s = system();
        s->cullMode = 1;
        s->scaleX = uniform(0.5f, 2.0f), s->scaleY = uniform(0.5f, 2.0f), s->scaleZ = uniform(0.5f, 2.0f);
        // A system transform: turned about y and z, moved.
        const float a = uniform(-3.0f, 3.0f), b = uniform(-3.0f, 3.0f);
        float* w = s->worldMatrix();
        const float world[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a) * std::cos(b), std::cos(a) * std::cos(b),
                                 std::sin(b), 0, std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b), 0,
                                 uniform(-5, 5), uniform(-5, 5), uniform(-40, -20), 1};
        std::copy(world, world + 16, w);
        for (int i = 0; i < 9; ++i) {
            Particle* p = add(*s, uniform(-5, 5), uniform(-5, 5), uniform(-5, 5), 1.0f);
            p->width = uniform(0.5f, 6.0f), p->height = uniform(0.5f, 6.0f);
            p->pivotX = uniform(-1, 1), p->pivotY = uniform(-1, 1), p->pivotZ = uniform(-1, 1);
            p->scaleX = uniform(0.5f, 2.0f), p->scaleY = uniform(0.5f, 2.0f), p->scaleZ = uniform(0.5f, 2.0f);
            p->rotationX = uniform(-400, 400), p->rotationY = uniform(-400, 400), p->rotationZ = uniform(-400, 400);
            p->billboardMode = uint8_t(i % 3);
            p->rotationOrder = uint8_t(i / 3);
        }
        const Quads q = fill(*s);
        ASSERT_EQ(q.written, 9);
        double mv[16];
        const float* view = camera().viewMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += double(view[k * 4 + r]) * double(w[c * 4 + k]);
                mv[c * 4 + r] = sum;
            }
        const double scale[3] = {s->scaleX, s->scaleY, s->scaleZ};
        int quad = 0;
        for (ParticleLink* l = s->firstParticle; l; l = l->next, ++quad) {
            const Particle& p = *static_cast<Particle*>(l);
            for (int v = 0; v < 4; ++v) {
                const auto expected = Oracle::corner(mv, p, scale, v);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(q.corner(quad, v)[k], expected[size_t(k)], 1e-4)
                        << "trial " << trial << " mode " << int(p.billboardMode) << " order " << int(p.rotationOrder)
                        << " vertex " << v << " axis " << k;
                }
            }
        }
    }
}

// --- Frame rectangles -------------------------------------------------------------

TEST_F(ParticleRenderTest, FrameRectanglesTakeTheirInsetsOnceTheTextureLoads) {
    ParticleSystem* s = system();
    // A texture of the system's own, not yet loaded.
    TextureData t("particle_frames_256");
    s->texture = &t;
    s->textureAlive.reset(&t);
    auto grid = [&] {
        s->uvOffset = {0.0f, 1.0f};
        s->uvScale = {0.5f, 0.5f};
        s->setFrameLayout(4, 2, 2);
    };
    grid();
    s->buildFrameRects();
    ASSERT_EQ(s->frameRects.size(), 4u);
    // No size yet: no inset.
    EXPECT_FLOAT_EQ(s->frameRects[3][0], 0.5f);
    EXPECT_FLOAT_EQ(s->frameRects[3][3], 1.0f);

    s->frameRectsDirty = 0;
    t.uvWidth = t.uvHeight = 256;
    t.loaded = true;
    s->updateTextureDimensions();
    EXPECT_TRUE(s->frameRectsDirty);
    grid();
    s->buildFrameRects();
    const float texel = 1.0f / 512.0f;
    const std::array<float, 4> expected = {0.5f + texel, 0.5f + texel, 1.0f - texel, 1.0f - texel};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(s->frameRects[3][size_t(k)], expected[size_t(k)]) << k;
    s->texture = nullptr;
    s->textureAlive.reset();
}

TEST_F(ParticleRenderTest, FramesWrapIntoTheRectangles) {
    ParticleSystem* s = system();
    s->setFrameLayout(4, 2, 2);
    s->buildFrameRects();
    ASSERT_EQ(s->frameRects.size(), 4u);
    struct Row {
        float frame;
        int rect;
    } rows[] = {{0, 0}, {3, 3}, {9, 1}, {-1, 3}, {-4, 0}, {2.9f, 2}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {1e30f, -1}};
    for (const Row& row : rows) {
        const std::array<float, 4>* rect = &s->frameRect(row.frame);
        const auto index = rect - s->frameRects.data();
        if (row.rect >= 0) EXPECT_EQ(index, row.rect) << row.frame;
        EXPECT_TRUE(index >= 0 && index < 4) << row.frame;
    }
    // No rectangles: the whole region.
    s->setFrameLayout(0, 0, 0);
    s->buildFrameRects();
    EXPECT_TRUE(s->frameRects.empty());
    const std::array<float, 4> whole = s->frameRect(5.0f);
    EXPECT_EQ(whole, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
}

// --- Culling and counts -------------------------------------------------------------

TEST_F(ParticleRenderTest, SphereTestAtThePlanesAndForBadValues) {
    // Size 2 x 0 at scale 1: radius 1; far 100.
    struct Row {
        const char* name;
        float x, y, z, width, scale;
        bool visible;
    } rows[] = {
        {"inside", 0, 0, -50, 2, 1, true},
        {"exactly far plus radius", 0, 0, -101, 2, 1, true},
        {"beyond far plus radius", 0, 0, -101.01f, 2, 1, false},
        {"behind the near plane", 0, 0, 0, 2, 1, false},
        {"far to the side", 500, 0, -50, 2, 1, false},
        {"far above", 0, 500, -50, 2, 1, false},
        {"NaN position", kNaN, 0, -50, 2, 1, false},
        {"infinite depth", 0, 0, -kInf, 2, 1, false},
        {"infinite width", 0, 0, -50, kInf, 1, false},
        {"NaN scale", 0, 0, -50, 2, kNaN, false},
        {"infinite scale", 0, 0, -50, 2, kInf, false},
    };
    for (const Row& row : rows) {
        ParticleSystem* s = system();
        s->farDistance = 100.0f;
        Particle* p = add(*s, row.x, row.y, row.z);
        p->width = row.width;
        p->height = 0.0f;
        p->scaleX = p->scaleY = p->scaleZ = row.scale;
        EXPECT_EQ(s->isCulled(), !row.visible) << row.name;
        EXPECT_EQ(s->visibleCount, row.visible ? 1 : 0) << row.name;
    }
}

TEST_F(ParticleRenderTest, UnculledSystemSkipsTransparentParticlesAndKeepsItsCap) {
    struct Row {
        const char* name;
        int particles, transparent, cap;
        int quads, drawn;
    } rows[] = {
        {"three of ten transparent", 10, 3, 7500, 10, 7},
        {"all visible at the cap", 8, 0, 5, 5, 5},
    };
    for (const Row& row : rows) {
        ParticleSystem* s = system();
        s->cullMode = 1;
        s->maxParticles = row.cap;
        for (int i = 0; i < row.particles; ++i) {
            Particle* p = add(*s, float(i), 0.0f, -50.0f);
            if (p && i < row.transparent) p->alpha = 0.0f;
        }
        RenderRecord& record = *s->primaryRecord;
        s->prepareRenderRecord(&record);
        EXPECT_EQ(s->quadCount, row.quads) << row.name;
        EXPECT_EQ(record.vertexCount, row.quads * 4) << row.name;
        EXPECT_EQ(record.drawRange->count, uint32_t(row.quads) * 6) << row.name;
        s->loneGeometryReady(record, nullptr);
        EXPECT_EQ(s->prepareDirectDraw(), row.drawn > 0) << row.name;
        EXPECT_EQ(s->visibleCount, row.drawn) << row.name;
        EXPECT_EQ(record.drawRange->count, uint32_t(row.drawn) * 6) << row.name;
        EXPECT_EQ(record.drawRange->elementCount, uint32_t(row.drawn) * 2) << row.name;
        const KdBuffer* buffer = record.drawState->currentSlot()->vertexBuffer;
        ASSERT_NE(buffer, nullptr) << row.name;
        EXPECT_EQ(buffer->usage, 5u) << row.name;
    }
}

TEST_F(ParticleRenderTest, StaticGeometryCullsAndUploadsOncePerInvalidate) {
    ParticleSystem* s = system();
    s->setStaticGeometry(true);
    Particle* p = add(*s, 0.0f, 0.0f, -50.0f);
    RenderRecord& record = *s->primaryRecord;
    ASSERT_FALSE(s->isCulled());
    s->prepareRenderRecord(&record);
    EXPECT_TRUE(s->loneGeometryReady(record, nullptr));
    EXPECT_TRUE(s->prepareDirectDraw());
    EXPECT_EQ(record.drawState->currentSlot()->vertexBuffer->usage, 1u);
    // Moved out of view: nothing is recomputed until invalidated.
    p->z = 50.0f;
    EXPECT_FALSE(s->isCulled());
    EXPECT_FALSE(s->loneGeometryReady(record, nullptr));
    s->invalidate();
    EXPECT_TRUE(s->isCulled());
    EXPECT_TRUE(s->loneGeometryReady(record, nullptr));
}

TEST_F(ParticleRenderTest, BlendedRecordSortsByTheSystemsOwnDepth) {
    ParticleSystem* s = system();
    s->worldMatrix()[14] = -30.0f;
    add(*s, 0.0f, 0.0f, -500.0f);
    RenderRecord& record = *s->primaryRecord;
    // Blending shows in the queue word once the layer picks the shader.
    record.material.queueWord |= kQueueBlended;
    s->prepareRenderRecord(&record);
    EXPECT_FLOAT_EQ(record.sortDepth, 30.0f);
}

TEST_F(ParticleRenderTest, FillWithoutLayerCameraWritesNothing) {
    ParticleSystem* s = system();
    s->cullMode = 1;
    add(*s, 0.0f, 0.0f, -50.0f);
    s->layer = nullptr;
    const Quads q = fill(*s);
    EXPECT_EQ(q.written, 0);
    EXPECT_EQ(s->visibleCount, 0);
    EXPECT_TRUE(s->isCulled());
}

TEST_F(ParticleRenderTest, BadValuesInACulledSystemWriteNoNaN) {
    ParticleSystem* s = system(true);
    s->setFrameLayout(4, 2, 2);
    const float bad[] = {kNaN, kInf, -kInf, 1e30f, -1e30f};
    for (float value : bad) {
        for (int field : {0, 1, 2, 3, 4, 5}) {
            AdvancedParticle* p = s->newAdvancedParticle();
            ASSERT_NE(p, nullptr);
            p->x = 0, p->y = 0, p->z = -50;
            p->width = p->height = 2;
            p->frame = value;
            p->red = value;
            float* targets[] = {&p->x, &p->z, &p->width, &p->height, &p->scaleX, &p->scaleZ};
            *targets[field] = value;
            p->flags = uint8_t((field % 3) << kParticleBillboardShift);
        }
    }
    const Quads q = fill(*s);
    EXPECT_EQ(q.written, s->visibleCount);
    for (size_t i = 0; i < size_t(q.written) * 12; ++i) EXPECT_FALSE(std::isnan(q.positions[i])) << i;
    for (size_t i = 0; i < size_t(q.written) * 8; ++i) EXPECT_FALSE(std::isnan(q.uvs[i])) << i;
}

TEST_F(ParticleRenderTest, AdvancedUpdateCountsVisibleParticlesWithTheSystemsOwnAlpha) {
    ParticleSystem* s = system(true);
    s->farDistance = 100.0f;
    for (float z : {-50.0f, -60.0f, -500.0f}) {
        AdvancedParticle* p = s->newAdvancedParticle();
        p->z = z;
        p->width = p->height = 2;
    }
    s->updateParticles();
    EXPECT_EQ(s->visibleCount, 2);
    EXPECT_EQ(s->quadCount, 2);
    s->alpha = 0.005f;
    s->updateParticles();
    EXPECT_EQ(s->visibleCount, 0);
}

// A queue whose batch context the test sets up itself.
struct BatchQueue : RenderQueueUnorderedBatch {
    BatchQueue() : RenderQueueUnorderedBatch("batch", 0) {}
    void use(BatchContext* context) { batchContext_ = context; }
};

TEST_F(ParticleRenderTest, BatchWritesTheLoneBytesWithRebasedIndices) {
    ParticleSystem* systems[2] = {system(), system()};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3 + k; ++i) {
            Particle* p = add(*systems[k], float(i) - 1.0f, float(k), -40.0f - float(i));
            p->billboardMode = uint8_t(i % 3);
            p->rotationX = 20.0f * float(i);
            p->red = uint8_t(40 * i);
        }
        systems[k]->setFrameLayout(4, 2, 2);
    }
    // Streams in the program's order, one the particles do not feed.
    struct Stream {
        int id, bytes;
        std::vector<uint8_t> data;
    } streams[5] = {{4, 4, {}}, {0, 12, {}}, {6, 8, {}}, {5, 8, {}}, {1, 4, {}}};
    BatchContext context;
    context.streamCount = 5;
    for (int i = 0; i < 5; ++i) {
        streams[i].data.assign(size_t(streams[i].bytes) * 7 * 4, 0xEE);
        context.streams[i] = {streams[i].id, uint8_t(streams[i].bytes), streams[i].data.data()};
    }
    std::vector<uint16_t> indices(7 * 6, 0xEEEE);
    context.batch.indexCursor = reinterpret_cast<uint8_t*>(indices.data());
    BatchQueue queue;
    queue.use(&context);
    Quads alone[2];
    uint32_t base = 0;
    for (int k = 0; k < 2; ++k) {
        alone[k] = fill(*systems[k]);
        context.batch.vertexBase = base;
        const BatchWriteResult written = systems[k]->writeBatch(nullptr, queue, *systems[k]->primaryRecord, false);
        EXPECT_EQ(written.triangles, uint32_t(alone[k].written) * 2) << k;
        EXPECT_EQ(written.vertices, uint32_t(alone[k].written) * 4) << k;
        base += written.vertices;
    }
    queue.use(nullptr);
    ASSERT_EQ(base, 28u);
    size_t at[5] = {};
    for (int k = 0; k < 2; ++k) {
        const Quads& q = alone[k];
        const size_t quads = size_t(q.written);
        auto same = [&](int stream, const void* expected, size_t bytes) {
            EXPECT_EQ(std::memcmp(streams[stream].data.data() + at[stream], expected, bytes), 0)
                << "system " << k << " stream " << streams[stream].id;
            at[stream] += bytes;
        };
        same(0, q.colors.data(), quads * 16);
        same(1, q.positions.data(), quads * 48);
        const std::vector<uint8_t> zeros(quads * 32, 0);
        same(2, zeros.data(), quads * 32);
        same(3, q.uvs.data(), quads * 32);
        same(4, q.normals.data(), quads * 16);
    }
    // System 1's quads index its vertices from 12 on.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 3, 0, 2}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 18, indices.begin() + 24),
              (std::vector<uint16_t>{12, 13, 14, 15, 12, 14}));
    EXPECT_EQ(indices[41], 26);
}

}  // namespace
}  // namespace keld::testing
