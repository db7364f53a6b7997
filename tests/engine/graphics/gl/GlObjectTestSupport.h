#pragma once
// What the tests of the GL textures, framebuffers and renderables share: the
// back end started on the recording GL at a recorded version, objects made
// through the factory and deleted before the back end stops, the error log
// captured, and a program the recording GL links.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/recording/RecordingGl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "support/LogCapture.h"

namespace keld::test {

class GlObjectsTest : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    GraphicsDriver_Gl& start(int version, GlDeviceProfile profile) {
        profile.version = version;
        recording.setProfile(profile);
        recording.install();
        GraphicsDriver_Gl* driver = startGlBackEnd(version);
        if (!driver) {
            ADD_FAILURE() << "the GL back end did not answer";
            std::abort();
        }
        recording.takeCalls();
        return *driver;
    }
    GraphicsDriver_Gl& start(int version) {
        return start(version, version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20());
    }
    // Deletes what the test made, then the back end; GL must have refused
    // nothing.
    void stop() {
        framebuffers_.clear();
        renderables_.clear();
        pipelines_.clear();
        shaders_.clear();
        textures_.clear();
        if (graphicsDriver()) stopGlBackEnd();
        for (const RecordingGl::Error& error : recording.errors()) ADD_FAILURE() << "GL refused " << error.message;
        recording.clearErrors();
    }
    std::vector<std::string> calls() { return recording.takeCalls(); }

    KdTexture_Gl& texture(uint32_t usage, uint8_t kind, uint8_t format, uint16_t width, uint16_t height,
                          uint8_t levels = 1, uint16_t layers = 0) {
        textures_.emplace_back(graphicsFactory()->createTexture());
        auto& made = static_cast<KdTexture_Gl&>(*textures_.back());
        made.setup(usage, kind, format, width, height, levels, layers);
        return made;
    }
    KdFramebuffer_Gl& framebuffer(const char* name = "test") {
        framebuffers_.emplace_back(graphicsFactory()->createFramebuffer(3));
        auto& made = static_cast<KdFramebuffer_Gl&>(*framebuffers_.back());
        made.name = name;
        return made;
    }
    KdRenderableObject_Gl& renderable() {
        renderables_.emplace_back(graphicsFactory()->createRenderable());
        return static_cast<KdRenderableObject_Gl&>(*renderables_.back());
    }
    // A linked program with attributes {interface slot, location, type code}
    // in that order, and its pipeline of a variant.
    struct Attribute {
        int slot;
        int location;
        int typeCode = 0;
    };
    // With `blocks`, the linker reports those uniform blocks.
    KdShaderPipeline& pipeline(const std::vector<Attribute>& attributes, uint16_t variant = 1,
                               std::vector<RecordingGl::Block> blocks = {}) {
        if (!blocks.empty()) {
            recording.setProgramLinker([blocks](const std::string&, const std::string&) {
                RecordingGl::ProgramInterface linked;
                linked.blocks = blocks;
                return std::optional<RecordingGl::ProgramInterface>(linked);
            });
        }
        const GLuint program = linkEmptyProgram();
        recording.setProgramLinker(nullptr);
        shaders_.emplace_back(static_cast<KdShader_Gl*>(graphicsFactory()->createShader("Test", ShaderStateKey())));
        KdShader_Gl& shader = *shaders_.back();
        shader.program = program;
        shader.beginAttributes();
        for (const Attribute& a : attributes) shader.addAttribute(a.slot, a.location, a.typeCode);
        shader.endAttributes();
        pipelines_.emplace_back(graphicsFactory()->createPipeline());
        KdShaderPipeline& made = *pipelines_.back();
        made.variant = variant;
        made.buildAttributeTable(&shader);
        recording.takeCalls();
        return made;
    }

    RecordingGl recording;
    std::vector<std::unique_ptr<KdFramebuffer>> framebuffers_;
    std::vector<std::unique_ptr<KdRenderableObject>> renderables_;
    std::vector<std::unique_ptr<KdShaderPipeline>> pipelines_;
    std::vector<std::unique_ptr<KdShader_Gl>> shaders_;
    std::vector<std::unique_ptr<KdTexture>> textures_;
};

}  // namespace keld::test
