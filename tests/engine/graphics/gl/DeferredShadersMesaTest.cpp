// The deferred shaders on Mesa without the pass: a lit sphere drawn into a
// G-buffer by DL_FirstPass, a full-screen directional light by
// DL_DefaultLight over it, against the same sphere drawn forward by FL_PBR.
// Both layouts: G-buffer textures with the light into a target of its own,
// and framebuffer fetch with the light adding itself to colour 3 (plain, and
// packed with 16- or 24-bit depth). The test drives GL itself (targets,
// blocks, uniforms) so that only the shaders are under test; the pictures
// are written to test-artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlslTestSupport.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld {
namespace {

constexpr int kWidth = 128, kHeight = 96;
constexpr uint64_t low(int bit) { return uint64_t(1) << bit; }
constexpr uint64_t family(int f) { return uint64_t(f) << 60; }
// Key bits: GLOBAL_COLOR, LIGHTING_ENABLED, one light; DOING_DEFERRED_GBUFFER,
// GBUFFER_DL_FBO_FETCH, its packed and 24-bit forms; the light's first-light
// (global ambient), fetch, 24-bit depth and occlusion bits.
constexpr uint64_t kGlobalColor = low(7), kLit = low(5) | 1;
constexpr uint64_t kGbuffer = low(16), kFetch = low(59), kPacked = low(4), kDepth24 = low(0);
constexpr uint64_t kFirstLight = low(0), kLightFetch = low(8), kLight24 = low(9), kLightOcclusion = low(15);

using Bytes = std::vector<uint8_t>;
using Matrix = std::array<float, 16>;  // column-major, element (c, r) at c * 4 + r

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[size_t(c * 4 + r)] += a[size_t(k * 4 + r)] * b[size_t(c * 4 + k)];
    return m;
}

using Vector = std::array<float, 3>;
Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector unit(const Vector& a) {
    const float length = std::sqrt(dot(a, a));
    return {a[0] / length, a[1] / length, a[2] / length};
}

// A camera at `eye` looking at `target`, 40 degrees high, near 1, far 20.
struct Camera {
    float nearDistance = 1.0f, farDistance = 20.0f;
    Matrix projection{}, viewProjection{};
    Vector position;
    Camera(const Vector& eye, const Vector& target) : position(eye) {
        const float f = 1.0f / std::tan(20.0f * 3.14159265f / 180.0f);
        projection[0] = f * kHeight / kWidth;
        projection[5] = f;
        projection[10] = (farDistance + nearDistance) / (nearDistance - farDistance);
        projection[11] = -1.0f;
        projection[14] = 2.0f * farDistance * nearDistance / (nearDistance - farDistance);
        const Vector forward = unit(minus(target, eye));
        const Vector right = unit(cross(forward, {0, 1, 0}));
        const Vector up = cross(right, forward);
        const Matrix view{right[0], up[0], -forward[0], 0, right[1], up[1], -forward[1], 0,
                          right[2], up[2], -forward[2], 0, -dot(right, eye), -dot(up, eye), dot(forward, eye), 1};
        viewProjection = multiply(projection, view);
    }
    float p(int c, int r) const { return projection[size_t(c * 4 + r)]; }
    // The pixel (bottom row 0) a world point lands on.
    std::pair<int, int> pixelOf(const Vector& point) const {
        float clip[4] = {};
        for (int r = 0; r < 4; ++r)
            clip[r] = viewProjection[size_t(r)] * point[0] + viewProjection[size_t(4 + r)] * point[1] +
                      viewProjection[size_t(8 + r)] * point[2] + viewProjection[size_t(12 + r)];
        return {int((clip[0] / clip[3] * 0.5f + 0.5f) * kWidth), int((clip[1] / clip[3] * 0.5f + 0.5f) * kHeight)};
    }
};

// The Global block as the renderer lays it out (148 bytes, std140).
struct GlobalValues {
    float cameraProjectionAndTransformMatrix[16];
    float cameraWorldPosition[4];
    float cameraDepthProjParams[4];
    float globalAmbient[4];
    float depthNonPerspectiveClipSpaceToNormalizedLinearParams[2];
    float depthNormalizedLinearToActualParams[2];
    float globalReserved[2];
    float time, glossAdd, glossMultiply;
};
static_assert(sizeof(GlobalValues) == 148);

// The light's record (272 bytes).
struct LightValues {
    float shadowMapSingleMatrix[16];
    float shadowMapProjection1Vectors[16];
    float shadowMapProjection2Vectors[16];
    float dirToLight[4];
    float lightColor[4];
    float lightStrength[4];
    float lightSpotParams[4];
    float lightFadeParams[2];
    float shadowMapBias, lightFalloffExponent;
};
static_assert(sizeof(LightValues) == 272);

// The light: travelling down, away from the camera and to the left; its
// colour, ambient 0.15 and diffuse 0.85 of it; a bluish global ambient; the
// sphere's colour.
constexpr float kLightDirection[3] = {-0.48f, -0.64f, -0.6f};
// The light's vector (w 0 a direction, w 1 a position) and its distance
// fade-out (scale, offset); the point light stands up and to the right in
// front of the sphere, fading from 2 to 9 units.
struct LightSetup {
    float vector[4];
    float fade[2];
};
constexpr LightSetup kSun = {{kLightDirection[0], kLightDirection[1], kLightDirection[2], 0.0f}, {1.0f, 0.0f}};
constexpr LightSetup kPointLight = {{2.0f, 2.5f, 3.0f, 1.0f}, {-1.0f / 7.0f, 2.0f / 7.0f + 1.0f}};
constexpr uint64_t kPositional = low(3);
// Linear fog from 4 to 8 units (FOG_ENABLED forward, DL_FOG_ENABLED on the
// light), bluish grey.
constexpr uint64_t kForwardFog = low(4), kLightFog = low(16);
constexpr float kFogColour[4] = {0.5f, 0.6f, 0.7f, 1.0f};
constexpr float kFogParams[3] = {4.0f, 8.0f, 0.25f};
constexpr float kLightColour[3] = {1.0f, 0.9f, 0.8f};
constexpr float kAmbientShare = 0.15f, kDiffuseShare = 0.85f;
constexpr float kGlobalAmbient[3] = {0.08f, 0.08f, 0.12f};
constexpr float kSurface[4] = {0.9f, 0.7f, 0.5f, 1.0f};
// Away from the 0.5 a writer without the draw's value would leave.
constexpr float kGlossiness = 0.8f;

double psnr(const Bytes& a, const Bytes& b) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    const double mse = sum / double(count);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The largest difference of a colour channel between two pictures (forward
// lights per vertex, deferred per pixel: a few levels).
int maxDifference(const Bytes& a, const Bytes& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

class DeferredShadersMesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        test::shaderLibraryBundle();
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        makeSphere();
        GlFunctions& g = gl();
        g.glGenBuffers(3, blocks);
        fillGlobal();
        fillLight(kSun);
    }
    void TearDown() override {
        if (!graphicsInstance()) return;
        GlFunctions& g = gl();
        g.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        g.glDeleteBuffers(3, blocks);
        if (!textures.empty()) g.glDeleteTextures(GLsizei(textures.size()), textures.data());
        if (!renderbuffers.empty()) g.glDeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
        if (!framebuffers.empty()) g.glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
        shaders.clear();
        KdShader::deleteAllShaders();
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
    }

    // A sphere of radius 1.5 at the origin: positions, which are its normals
    // scaled, and triangles.
    void makeSphere() {
        constexpr int kAround = 96, kUp = 48;
        for (int j = 0; j <= kUp; ++j) {
            const float lat = 3.14159265f * (float(j) / kUp - 0.5f);
            for (int i = 0; i <= kAround; ++i) {
                const float lon = 2.0f * 3.14159265f * float(i) / kAround;
                const float n[3] = {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
                for (int k = 0; k < 3; ++k) {
                    normals.push_back(n[k]);
                    positions.push_back(1.5f * n[k]);
                }
            }
        }
        for (int j = 0; j < kUp; ++j) {
            for (int i = 0; i < kAround; ++i) {
                const auto at = [](int jj, int ii) { return uint16_t(jj * (kAround + 1) + ii); };
                for (uint16_t v : {at(j, i), at(j, i + 1), at(j + 1, i + 1), at(j, i), at(j + 1, i + 1), at(j + 1, i)})
                    indices.push_back(v);
            }
        }
    }

    void fillGlobal() {
        GlobalValues v{};
        std::memcpy(v.cameraProjectionAndTransformMatrix, camera.viewProjection.data(), sizeof(Matrix));
        std::memcpy(v.cameraWorldPosition, camera.position.data(), sizeof(Vector));
        v.cameraWorldPosition[3] = 1.0f;
        // The renderer's depth-linearisation values of the camera.
        const float n = camera.nearDistance, f = camera.farDistance;
        v.cameraDepthProjParams[0] = camera.p(3, 2);
        v.cameraDepthProjParams[1] = 1.0f - camera.p(2, 2);
        v.depthNonPerspectiveClipSpaceToNormalizedLinearParams[0] = -1.0f / (camera.p(2, 2) * (f - n));
        v.depthNonPerspectiveClipSpaceToNormalizedLinearParams[1] = camera.p(3, 2) / (camera.p(2, 2) * (f - n)) - n / (f - n);
        v.depthNormalizedLinearToActualParams[0] = f - n;
        v.depthNormalizedLinearToActualParams[1] = n;
        for (int k = 0; k < 3; ++k) v.globalAmbient[k] = kGlobalAmbient[k];
        v.globalAmbient[3] = 1.0f;
        v.glossMultiply = 1.0f;
        gl().glBindBuffer(GL_UNIFORM_BUFFER, blocks[0]);
        gl().glBufferData(GL_UNIFORM_BUFFER, sizeof v, &v, GL_STATIC_DRAW);
    }
    void fillLight(const LightSetup& setup) {
        LightValues v{};
        for (int k = 0; k < 3; ++k) {
            v.dirToLight[k] = setup.vector[k];
            v.lightColor[k] = kLightColour[k];
        }
        v.lightStrength[0] = kAmbientShare;
        v.lightStrength[1] = kDiffuseShare;
        v.dirToLight[3] = setup.vector[3];
        v.lightFadeParams[0] = setup.fade[0];
        v.lightFadeParams[1] = setup.fade[1];
        gl().glBindBuffer(GL_UNIFORM_BUFFER, blocks[1]);
        gl().glBufferData(GL_UNIFORM_BUFFER, sizeof v, &v, GL_STATIC_DRAW);
    }

    // The linked program of a library shader for a key.
    GLuint program(const std::string& name, uint64_t word0, uint64_t word1 = 0) {
        ShaderStateKey k;
        k.word0 = word0;
        k.word1 = word1;
        std::unique_ptr<KdShader> made(graphicsFactory()->createShader(name, k));
        auto& s = static_cast<KdShader_Gl&>(*made);
        test::LogCapture log;
        s.build(1);
        EXPECT_TRUE(s.isLinked && !s.usedFallback) << name << " " << ::testing::PrintToString(log.lines());
        const GLuint id = s.isLinked ? s.program : 0;
        shaders.push_back(std::move(made));
        return id;
    }
    // Uses the program with the Global block (and the Light block) bound.
    void use(GLuint p) {
        GlFunctions& g = gl();
        g.glUseProgram(p);
        const char* names[3] = {"Global", "Light", "SsaoParams"};
        const GLsizeiptr sizes[3] = {148, 272, 96};
        for (GLuint i = 0; i < 3; ++i) {
            const GLuint index = g.glGetUniformBlockIndex(p, names[i]);
            if (index == GL_INVALID_INDEX) continue;
            g.glUniformBlockBinding(p, index, 20 + i);
            g.glBindBufferRange(GL_UNIFORM_BUFFER, 20 + i, blocks[i], 0, sizes[i]);
        }
    }
    void sampler(GLuint p, const char* name, int unit, GLuint texture) {
        GlFunctions& g = gl();
        const GLint at = g.glGetUniformLocation(p, name);
        EXPECT_NE(at, -1) << name;
        g.glUniform1i(at, unit);
        g.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        g.glBindTexture(GL_TEXTURE_2D, texture);
    }

    GLuint texture(GLenum internal, GLenum format, GLenum type) {
        GlFunctions& g = gl();
        GLuint t = 0;
        g.glGenTextures(1, &t);
        g.glBindTexture(GL_TEXTURE_2D, t);
        g.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), kWidth, kHeight, 0, format, type, nullptr);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textures.push_back(t);
        return t;
    }
    GLuint colourTexture() { return texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE); }
    GLuint depthTexture() { return texture(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8); }
    GLuint depthRenderbuffer() {
        GlFunctions& g = gl();
        GLuint r = 0;
        g.glGenRenderbuffers(1, &r);
        g.glBindRenderbuffer(GL_RENDERBUFFER, r);
        g.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        renderbuffers.push_back(r);
        return r;
    }
    // A framebuffer of colour textures and a depth texture or render buffer,
    // bound, every colour a draw buffer.
    GLuint framebuffer(const std::vector<GLuint>& colours, GLuint depth, bool depthIsTexture) {
        GlFunctions& g = gl();
        GLuint f = 0;
        g.glGenFramebuffers(1, &f);
        g.glBindFramebuffer(GL_FRAMEBUFFER, f);
        std::vector<GLenum> buffers;
        for (size_t i = 0; i < colours.size(); ++i) {
            g.glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, colours[i], 0);
            buffers.push_back(GLenum(GL_COLOR_ATTACHMENT0 + i));
        }
        if (depthIsTexture) g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        else g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        EXPECT_EQ(g.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        g.glDrawBuffers(GLsizei(buffers.size()), buffers.data());
        g.glViewport(0, 0, kWidth, kHeight);
        framebuffers.push_back(f);
        return f;
    }
    // Clears the float colour attachments to black, the depth to 1; an
    // integer colour 0 (`skipFirst`) is left: the lights only read where
    // the sphere wrote it.
    void clear(size_t colourCount, bool skipFirst) {
        GlFunctions& g = gl();
        std::vector<GLenum> buffers;
        for (size_t i = 0; i < colourCount; ++i)
            buffers.push_back(skipFirst && i == 0 ? GLenum(GL_NONE) : GLenum(GL_COLOR_ATTACHMENT0 + i));
        g.glDrawBuffers(GLsizei(buffers.size()), buffers.data());
        g.glClearColor(0, 0, 0, 0);
        g.glDepthMask(GL_TRUE);
        g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < colourCount; ++i) buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        g.glDrawBuffers(GLsizei(buffers.size()), buffers.data());
    }

    // The sphere with the program's "position" (and "normal") inputs, depth
    // tested as the queues draw opaque geometry.
    void drawSphere(GLuint p) { drawMesh(p, positions, normals, indices); }
    void drawMesh(GLuint p, const std::vector<float>& positions, const std::vector<float>& normals,
                  const std::vector<uint16_t>& indices) {
        GlFunctions& g = gl();
        g.glBindBuffer(GL_ARRAY_BUFFER, 0);
        g.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        g.glEnable(GL_DEPTH_TEST);
        g.glDepthFunc(GL_LESS);
        g.glDepthMask(GL_TRUE);
        g.glDisable(GL_BLEND);
        g.glDisable(GL_CULL_FACE);
        const GLint position = g.glGetAttribLocation(p, "position");
        const GLint normal = g.glGetAttribLocation(p, "normal");
        ASSERT_NE(position, -1);
        g.glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, positions.data());
        g.glEnableVertexAttribArray(GLuint(position));
        if (normal != -1) {
            g.glVertexAttribPointer(GLuint(normal), 3, GL_FLOAT, GL_FALSE, 0, normals.data());
            g.glEnableVertexAttribArray(GLuint(normal));
        }
        const GLint colour = g.glGetUniformLocation(p, "globalColor");
        EXPECT_NE(colour, -1);
        g.glUniform4fv(colour, 1, kSurface);
        g.glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        g.glDisableVertexAttribArray(GLuint(position));
        if (normal != -1) g.glDisableVertexAttribArray(GLuint(normal));
    }
    // The light as the pass draws it: the screen grid at the far plane,
    // passing the depth test only in front of the cleared depth, unblended.
    void drawLight(GLuint p) {
        GlFunctions& g = gl();
        g.glBindBuffer(GL_ARRAY_BUFFER, 0);
        g.glEnable(GL_DEPTH_TEST);
        g.glDepthFunc(GL_GREATER);
        g.glDepthMask(GL_FALSE);
        g.glDisable(GL_BLEND);
        static const GLfloat quad[] = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, 1, 1, 1, -1, 1, 1};
        const GLint position = g.glGetAttribLocation(p, "position");
        ASSERT_NE(position, -1);
        g.glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, quad);
        g.glEnableVertexAttribArray(GLuint(position));
        g.glDrawArrays(GL_TRIANGLES, 0, 6);
        g.glDisableVertexAttribArray(GLuint(position));
        g.glDepthMask(GL_TRUE);
    }
    Bytes readBack(GLuint f, int attachment) {
        GlFunctions& g = gl();
        g.glBindFramebuffer(GL_READ_FRAMEBUFFER, f);
        g.glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + attachment));
        Bytes pixels(size_t(kWidth) * kHeight * 4, 0);
        g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        g.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        g.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }
    static int channel(const Bytes& pixels, int x, int y, int c) {
        return pixels[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(c)];
    }
    static void writePicture(const Bytes& pixels, const std::string& name) {
        test::writeReadBackPng(pixels, kWidth, kHeight, keld::testing::freshTestArtifact("deferred_" + name + ".png"));
    }

    void setFog(GLuint p) {
        GlFunctions& g = gl();
        g.glUniform4fv(g.glGetUniformLocation(p, "fogColor"), 1, kFogColour);
        g.glUniform3fv(g.glGetUniformLocation(p, "fogParams"), 1, kFogParams);
    }

    // The sphere lit forward by FL_PBR with the light as its one key light.
    Bytes forward(const LightSetup& setup = kSun) {
        GlFunctions& g = gl();
        const GLuint target = framebuffer({colourTexture()}, depthRenderbuffer(), false);
        clear(1, false);
        const GLuint p = program("FL_PBR", kLit | kGlobalColor | (fog ? kForwardFog : 0));
        use(p);
        if (fog) setFog(p);
        const float strength = kAmbientShare + kDiffuseShare;
        const float colour[4] = {kLightColour[0] * strength, kLightColour[1] * strength, kLightColour[2] * strength,
                                 kAmbientShare / strength};
        const float values[16] = {setup.vector[0], setup.vector[1], setup.vector[2], setup.vector[3], setup.fade[0],
                                  setup.fade[1], 100, 0,
                                  0, 0, 0, -100, 0, 0, 0, 0};
        g.glUniform4fv(g.glGetUniformLocation(p, "lightColors"), 1, colour);
        g.glUniformMatrix4fv(g.glGetUniformLocation(p, "lightParams"), 1, GL_FALSE, values);
        drawSphere(p);
        return readBack(target, 0);
    }

    // The texture layout: G-buffer textures, then the light into a target
    // that holds a copy of the G-buffer's depth.
    Bytes deferredTextures(uint64_t lightBits = 0) {
        GlFunctions& g = gl();
        const GLuint albedo = colourTexture(), depthBytes = colourTexture(), normal = colourTexture();
        const GLuint depth = depthTexture();
        const GLuint gbuffer = framebuffer({albedo, depthBytes, normal}, depth, true);
        clear(3, false);
        const GLuint writer = program("DL_FirstPass", family(1) | kGlobalColor, kGbuffer);
        use(writer);
        const GLint gloss = g.glGetUniformLocation(writer, "glossiness");
        EXPECT_NE(gloss, -1);
        g.glUniform1f(gloss, kGlossiness);
        drawSphere(writer);
        gbufferPictures = {readBack(gbuffer, 0), readBack(gbuffer, 1), readBack(gbuffer, 2)};

        const GLuint target = framebuffer({colourTexture()}, depthRenderbuffer(), false);
        clear(1, false);
        g.glBindFramebuffer(GL_READ_FRAMEBUFFER, gbuffer);
        g.glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                            GL_NEAREST);
        g.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        const GLuint light = program("DL_DefaultLight", family(7) | kFirstLight | lightBits | (fog ? kLightFog : 0));
        use(light);
        if (fog) setFog(light);
        sampler(light, "textureDiffuse", 0, albedo);
        sampler(light, "textureNormalMap", 1, normal);
        sampler(light, "textureDepthMap", 2, depth);
        drawLight(light);
        g.glActiveTexture(GL_TEXTURE0);
        return readBack(target, 0);
    }

    // The fetch layout: one framebuffer, the light reading colours 0-2 in
    // place and writing colour 3.
    Bytes deferredFetch(uint64_t gbufferBits, uint64_t lightBits) {
        const bool packed = (gbufferBits & kPacked) != 0;
        const GLuint albedo = packed ? texture(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE) : colourTexture();
        const GLuint gbuffer =
            framebuffer({albedo, colourTexture(), colourTexture(), colourTexture()}, depthTexture(), true);
        clear(4, packed);
        const GLuint writer = program("DL_FirstPass", family(1) | kGlobalColor | kFetch, kGbuffer | gbufferBits);
        use(writer);
        drawSphere(writer);
        const GLuint light = program("DL_DefaultLight", family(7) | kFirstLight | kLightFetch | lightBits);
        use(light);
        drawLight(light);
        return readBack(gbuffer, 3);
    }

    Camera camera{{0.0f, 0.5f, 6.0f}, {0.0f, 0.5f, 0.0f}};
    std::vector<float> positions, normals;
    std::vector<uint16_t> indices;
    GLuint blocks[3] = {};
    std::vector<GLuint> textures, renderbuffers, framebuffers;
    std::vector<std::unique_ptr<KdShader>> shaders;
    std::vector<Bytes> gbufferPictures;
    bool fog = false;
};

TEST_F(DeferredShadersMesaTest, TheTextureLayoutLightsTheSphereAsForwardDoes) {
    const Bytes lit = forward();
    writePicture(lit, "forward");
    const Bytes deferred = deferredTextures();
    writePicture(deferred, "texture_layout");
    for (size_t i = 0; i < gbufferPictures.size(); ++i) writePicture(gbufferPictures[i], "gbuffer" + std::to_string(i));
    EXPECT_GE(psnr(lit, deferred), 30.0);
    EXPECT_LE(maxDifference(lit, deferred), 5);
    {
        // A point light: its fade and direction need the position rebuilt
        // from the depth texture.
        fillLight(kPointLight);
        const Bytes pointLit = forward(kPointLight);
        const Bytes pointDeferred = deferredTextures(kPositional);
        writePicture(pointLit, "forward_point");
        writePicture(pointDeferred, "texture_layout_point");
        EXPECT_GE(psnr(pointLit, pointDeferred), 30.0);
        EXPECT_LE(maxDifference(pointLit, pointDeferred), 5);
        fillLight(kSun);
    }
    {
        // Fog over the sun's light: its share needs each pixel's distance.
        fog = true;
        const Bytes foggyLit = forward();
        const Bytes foggyDeferred = deferredTextures();
        fog = false;
        writePicture(foggyDeferred, "texture_layout_fog");
        EXPECT_GE(psnr(foggyLit, foggyDeferred), 30.0);
        EXPECT_LE(maxDifference(foggyLit, foggyDeferred), 5);
    }
    // The G-buffer: the centre's albedo as drawn, its normal facing the
    // camera, a depth between near and far; the background untouched.
    const int cx = kWidth / 2, cy = kHeight / 2;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(channel(gbufferPictures[0], cx, cy, c), kSurface[c] * 255.0f, 1.0f) << c;
    EXPECT_GT(channel(gbufferPictures[2], cx, cy, 2), 240) << "normal z";
    EXPECT_NEAR(channel(gbufferPictures[2], cx, cy, 3), kGlossiness * 255.0f, 1.0f) << "the draw's glossiness";
    const int depthHigh = channel(gbufferPictures[1], cx, cy, 0);
    EXPECT_GT(depthHigh, 0);
    EXPECT_LT(depthHigh, 255);
    EXPECT_EQ(channel(gbufferPictures[0], 2, 2, 0), 0);
    // Lit: the side facing the light is brighter than the ambient side,
    // which is above black; the background stays black.
    const int towardLight = channel(deferred, cx + 12, cy + 12, 0), away = channel(deferred, cx - 28, cy - 20, 0);
    EXPECT_GT(towardLight, away + 60);
    EXPECT_GT(away, 0);
    EXPECT_EQ(channel(deferred, 2, 2, 0), 0);
}

TEST_F(DeferredShadersMesaTest, TheFetchLayoutLightsTheSphereAsForwardDoes) {
    if (!graphicsCapabilities.hasFramebufferFetch) GTEST_SKIP() << "no GL_EXT_shader_framebuffer_fetch";
    struct Case {
        const char* name;
        uint64_t gbufferBits, lightBits;
    };
    const Case cases[] = {
        {"fetch", 0, 0},
        {"fetch_packed", kPacked, kLightOcclusion},
        {"fetch_packed_24bit", kPacked | kDepth24, kLight24},
    };
    // The point light's fade and direction depend on the position rebuilt
    // from the depth in colour 1.
    for (const bool point : {false, true}) {
        const LightSetup& setup = point ? kPointLight : kSun;
        fillLight(setup);
        const Bytes lit = forward(setup);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (point ? " point light" : " sun"));
            const Bytes deferred = deferredFetch(c.gbufferBits, c.lightBits | (point ? kPositional : 0));
            writePicture(deferred, std::string(c.name) + (point ? "_point" : ""));
            EXPECT_GE(psnr(lit, deferred), 30.0);
            EXPECT_LE(maxDifference(lit, deferred), 5);
            EXPECT_GT(channel(deferred, kWidth / 2 + 12, kHeight / 2 + 12, 0), 100);
        }
    }
}

// Ambient occlusion: a box standing on open ground, seen from above and in
// front. The occlusion (Ssao's main step, the renderer's boot values: 26
// pixels, intensity 1, scale 0.1, bias 0.3, no fade-out within the far
// plane) composed over a grey scene darkens the inside corner where the box
// meets the ground and leaves open ground alone.
TEST_F(DeferredShadersMesaTest, OcclusionDarkensTheCornerWhereABoxMeetsTheGround) {
    camera = Camera({0.0f, 3.0f, 6.5f}, {0.0f, 0.6f, 0.0f});
    fillGlobal();
    // Quads as two triangles each, with their face normal.
    std::vector<float> quadPositions, quadNormals;
    std::vector<uint16_t> quadIndices;
    const auto quad = [&](const std::array<Vector, 4>& corners, const Vector& normal) {
        const auto first = uint16_t(quadPositions.size() / 3);
        for (const Vector& c : corners) {
            quadPositions.insert(quadPositions.end(), c.begin(), c.end());
            quadNormals.insert(quadNormals.end(), normal.begin(), normal.end());
        }
        for (int i : {0, 1, 2, 0, 2, 3}) quadIndices.push_back(uint16_t(first + i));
    };
    quad({Vector{-8, 0, 8}, {8, 0, 8}, {8, 0, -8}, {-8, 0, -8}}, {0, 1, 0});                 // ground
    quad({Vector{-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1}}, {0, 0, 1});                   // front
    quad({Vector{-1, 2, 1}, {1, 2, 1}, {1, 2, -1}, {-1, 2, -1}}, {0, 1, 0});                 // top
    quad({Vector{1, 0, 1}, {1, 0, -1}, {1, 2, -1}, {1, 2, 1}}, {1, 0, 0});                   // right
    quad({Vector{-1, 0, -1}, {-1, 0, 1}, {-1, 2, 1}, {-1, 2, -1}}, {-1, 0, 0});              // left

    GlFunctions& g = gl();
    const GLuint albedo = colourTexture(), depthBytes = colourTexture(), normal = colourTexture();
    const GLuint depth = depthTexture();
    framebuffer({albedo, depthBytes, normal}, depth, true);
    clear(3, false);
    const GLuint writer = program("DL_FirstPass", family(1) | kGlobalColor, kGbuffer);
    use(writer);
    drawMesh(writer, quadPositions, quadNormals, quadIndices);

    // The occlusion values and a 4 x 4 noise of random directions.
    float values[24] = {};
    values[18] = 1.0f / kWidth, values[19] = 1.0f / kHeight;
    values[16] = values[17] = 1.0f;
    values[20] = 26.0f, values[21] = 1.0f, values[22] = 0.1f, values[23] = 0.3f;
    g.glBindBuffer(GL_UNIFORM_BUFFER, blocks[2]);
    g.glBufferData(GL_UNIFORM_BUFFER, sizeof values, values, GL_STATIC_DRAW);
    GLuint noise = 0;
    g.glGenTextures(1, &noise);
    textures.push_back(noise);
    g.glBindTexture(GL_TEXTURE_2D, noise);
    const uint8_t noiseTexels[64] = {200, 30, 0, 255, 40, 90, 0, 255, 250, 170, 0, 255, 10, 220, 0, 255,
                                     120, 250, 0, 255, 160, 5, 0, 255, 70, 20, 0, 255, 230, 60, 0, 255,
                                     30, 140, 0, 255, 190, 240, 0, 255, 100, 0, 0, 255, 240, 120, 0, 255,
                                     60, 200, 0, 255, 0, 100, 0, 255, 170, 90, 0, 255, 120, 10, 0, 255};
    g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, noiseTexels);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    static const GLfloat quadVertices[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    static const GLfloat quadUvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    const auto fullScreen = [&](GLuint p) {
        g.glDisable(GL_DEPTH_TEST);
        g.glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLint position = g.glGetAttribLocation(p, "position");
        const GLint uv = g.glGetAttribLocation(p, "textureCoordDiffuse");
        ASSERT_NE(position, -1);
        ASSERT_NE(uv, -1);
        g.glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, quadVertices);
        g.glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, 0, quadUvs);
        g.glEnableVertexAttribArray(GLuint(position));
        g.glEnableVertexAttribArray(GLuint(uv));
        g.glDrawArrays(GL_TRIANGLES, 0, 6);
        g.glDisableVertexAttribArray(GLuint(position));
        g.glDisableVertexAttribArray(GLuint(uv));
    };
    const GLuint occlusion = colourTexture();
    framebuffer({occlusion}, depthRenderbuffer(), false);
    clear(1, false);
    const GLuint main = program("Ssao", family(4));
    use(main);
    sampler(main, "textureNormalMap", 0, normal);
    sampler(main, "textureDepthMap", 1, depth);
    sampler(main, "textureLightMap", 2, noise);
    fullScreen(main);

    // The scene: grey 200 everywhere.
    const GLuint scene = colourTexture();
    g.glBindTexture(GL_TEXTURE_2D, scene);
    const Bytes grey(size_t(kWidth) * kHeight * 4, 200);
    g.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    const GLuint composed = framebuffer({colourTexture()}, depthRenderbuffer(), false);
    clear(1, false);
    const GLuint composition = program("Ssao", family(4) | low(12));
    use(composition);
    sampler(composition, "textureDiffuse", 0, scene);
    sampler(composition, "textureLightMap", 1, occlusion);
    fullScreen(composition);
    g.glActiveTexture(GL_TEXTURE0);
    const Bytes picture = readBack(composed, 0);
    writePicture(picture, "occlusion");

    // The crease under the middle of the box's front face (the darkest
    // pixel within two of it); open ground to the right, well away from the
    // box; the sky.
    const auto [cornerX, cornerY] = camera.pixelOf({0.0f, 0.0f, 1.0f});
    int corner = 255;
    for (int y = cornerY - 2; y <= cornerY + 2; ++y)
        for (int x = cornerX - 2; x <= cornerX + 2; ++x) corner = std::min(corner, channel(picture, x, y, 0));
    const auto [openX, openY] = camera.pixelOf({3.4f, 0.0f, 2.5f});
    EXPECT_LE(corner, 200 - 26) << "the corner, at " << cornerX << ", " << cornerY;
    EXPECT_NEAR(channel(picture, openX, openY, 0), 200, 3) << "open ground, at " << openX << ", " << openY;
    EXPECT_EQ(channel(picture, kWidth / 2, kHeight - 2, 0), 200) << "the sky";
}

}  // namespace
}  // namespace keld
