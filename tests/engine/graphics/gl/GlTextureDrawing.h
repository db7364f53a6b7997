#pragma once
// Drawing GL textures texel for pixel into RGBA8 framebuffers of the GL back
// end, by small programs of the test's own, and reading them back through
// the framebuffer's read-back: how the Mesa tests see what a texture holds,
// compressed ones included. Fixtures mix it in once the back end runs and
// stop it before the back end stops.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "KeptReadbackTarget.h"

namespace keld::test {

// A linked program of the two stages; 0 when it does not link.
inline GLuint compileProgram(const char* vertex, const char* fragment) {
    GlFunctions& g = gl();
    auto stage = [&g](GLenum type, const char* source) {
        const GLuint shader = g.glCreateShader(type);
        g.glShaderSource(shader, 1, &source, nullptr);
        g.glCompileShader(shader);
        return shader;
    };
    const GLuint program = g.glCreateProgram();
    for (const GLuint shader : {stage(GL_VERTEX_SHADER, vertex), stage(GL_FRAGMENT_SHADER, fragment)}) {
        g.glAttachShader(program, shader);
        g.glDeleteShader(shader);
    }
    g.glLinkProgram(program);
    GLint linked = 0;
    g.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        g.glDeleteProgram(program);
        return 0;
    }
    return program;
}

inline constexpr const char* kQuadVertex = "attribute vec2 position;\n"
                                           "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

class GlTextureDrawing {
protected:
    using Bytes = std::vector<uint8_t>;

    // Compiles the programs on the running back end's driver; false when
    // they do not link.
    bool startDrawing(GraphicsDriver_Gl* running) {
        driver = running;
        // Pixel (x, y) samples texel (x, y) at its centre.
        sample2D = compileProgram(kQuadVertex, "precision highp float;\n"
                                               "uniform sampler2D image;\n uniform vec2 size;\n"
                                               "void main() { gl_FragColor = texture2D(image, gl_FragCoord.xy / size); }\n");
        solid = compileProgram(kQuadVertex, "precision highp float;\n uniform vec4 colour;\n"
                                            "void main() { gl_FragColor = colour; }\n");
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        return sample2D && solid;
    }
    // Deletes what was made here and the programs (`extra` too).
    void stopDrawing() {
        if (!driver) return;
        framebuffers.clear();
        textures.clear();
        driver->useProgram(0);
        for (const GLuint program : {sample2D, solid, extra}) {
            if (program) gl().glDeleteProgram(program);
        }
        sample2D = solid = extra = 0;
    }

    KdTexture_Gl& texture(uint32_t usage, uint8_t kind, uint8_t format, uint16_t width, uint16_t height,
                          uint16_t layers = 0) {
        textures.emplace_back(graphicsFactory()->createTexture());
        auto& made = static_cast<KdTexture_Gl&>(*textures.back());
        made.setup(usage, kind, format, width, height, 1, layers);
        if (usage & KdTexture::kUsageSampled) {
            made.setFilterMode(KdTexture::kFilterNearest);
            made.setWrapMode(KdTexture::kWrapClamp);
        }
        return made;
    }
    KdTexture_Gl& renderTarget(uint8_t format, uint16_t width, uint16_t height, bool sampled = false) {
        return texture(KdTexture::kUsageRenderTarget | (sampled ? KdTexture::kUsageSampled : 0), KdTexture::kKind2D,
                       format, width, height);
    }
    KdFramebuffer_Gl& framebuffer(KdTexture* colour, uint8_t load = 1, uint8_t store = 1) {
        framebuffers.emplace_back(graphicsFactory()->createFramebuffer(3));
        auto& made = static_cast<KdFramebuffer_Gl&>(*framebuffers.back());
        made.setColorAttachment(0, colour, load, store);
        return made;
    }

    // Draws the rectangle (normalised device coordinates) with the program,
    // whose uniforms the caller has set.
    void draw(GLuint program, float left = -1, float bottom = -1, float right = 1, float top = 1) {
        driver->useProgram(program);
        driver->disableBlending();
        const GLfloat quad[] = {left, bottom, right, bottom, left, top, right, top};
        const GLuint position = GLuint(gl().glGetAttribLocation(program, "position"));
        gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl().glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, quad);
        gl().glEnableVertexAttribArray(position);
        gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl().glDisableVertexAttribArray(position);
    }
    void drawSolid(const float (&colour)[4], float left = -1, float bottom = -1, float right = 1, float top = 1) {
        driver->useProgram(solid);
        gl().glUniform4fv(gl().glGetUniformLocation(solid, "colour"), 1, colour);
        draw(solid, left, bottom, right, top);
    }

    // The pixels the framebuffer reads back at the end of its pass.
    static Bytes readBack(KdFramebuffer_Gl& framebuffer, int channels) {
        const uint32_t size = framebuffer.size();
        // Bytes the read-back leaves unwritten show as 0xCD.
        KeptReadbackTarget target;
        target.pixels.assign(size_t(size & 0xFFFF) * (size >> 16) * size_t(channels), 0xCD);
        framebuffer.requestReadback({0, {0, 0, int32_t(size & 0xFFFF), int32_t(size >> 16)}, channels, &target});
        framebuffer.finish();
        EXPECT_EQ(target.captures, 1);
        return target.pixels;
    }

    // Binds the framebuffer and draws the 2D texture into it texel for pixel.
    void drawSampled(KdFramebuffer_Gl& into, KdTexture& image) {
        into.bindForDrawing();
        driver->bindTextureTarget(image.kind, 0, static_cast<KdTexture_Gl&>(image).glName());
        driver->useProgram(sample2D);
        gl().glUniform1i(gl().glGetUniformLocation(sample2D, "image"), 0);
        const GLfloat size[] = {float(image.width), float(image.height)};
        gl().glUniform2fv(gl().glGetUniformLocation(sample2D, "size"), 1, size);
        draw(sample2D);
    }
    // The screen framebuffer's RGBA pixels, bottom row first (zeros and a
    // failure without one).
    Bytes readScreen(int width, int height) const {
        Bytes pixels(size_t(width) * size_t(height) * 4, 0);
        auto* screen = static_cast<KdFramebuffer_Gl*>(driver->currentScreenFramebuffer());
        if (!screen) {
            ADD_FAILURE() << "no screen framebuffer";
            return pixels;
        }
        GlFunctions& g = gl();
        driver->bindReadFramebuffer(screen->glName());
        g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        g.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        driver->bindFramebuffer(0);
        return pixels;
    }

    // The texture drawn texel for pixel into an RGBA8 target, read back.
    Bytes sampled(KdTexture& image) {
        KdFramebuffer_Gl& into = framebuffer(&renderTarget(kRgba8, image.width, image.height));
        drawSampled(into, image);
        return readBack(into, 4);
    }

    static void expectNear(const Bytes& ours, const Bytes& theirs, int tolerance) {
        ASSERT_EQ(ours.size(), theirs.size());
        int reported = 0;
        for (size_t i = 0; i < ours.size() && reported < 8; ++i) {
            if (std::abs(int(ours[i]) - int(theirs[i])) <= tolerance) continue;
            ADD_FAILURE() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << "): expected "
                          << int(ours[i]) << ", read " << int(theirs[i]);
            ++reported;
        }
    }

    static constexpr uint8_t kRgba8 = 9;

    GraphicsDriver_Gl* driver = nullptr;
    GLuint sample2D = 0;
    GLuint solid = 0;
    GLuint extra = 0;
    std::vector<std::unique_ptr<KdFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<KdTexture>> textures;
};

}  // namespace keld::test
