#pragma once
// The GL shader program: one GLSL text written from the parsed shader,
// compiled once per stage and linked, with a reduced built-in program in
// its place when that fails. After a link the program's interface is read
// back into the base's tables (uniform linkers, sampler units, block
// indices, attributes); the sampler units are set once per build and every
// uniform block index keeps the binding point it was given last.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld {

class KdShaderPipeline;

class KdShader_Gl : public KdShader {
public:
    // Reflected names are read into buffers of these sizes.
    static constexpr GLsizei kUniformNameBuffer = 256;
    static constexpr GLsizei kAttributeNameBuffer = 128;

    // Chooses glslVersion from the recorded API version, the name and key.
    KdShader_Gl(const std::string& name, const ShaderStateKey& key);
    // Deletes the program and shader objects.
    ~KdShader_Gl() override;

    // Builds unless linked; when the shader cannot be built, "FL_PBR" with
    // the fallback key (skip-transform and local-to-world only) in its
    // place, in the same GLSL version. When that fails too the application
    // leaves its loop (KeldApplication::inputResetLoop(false)), unless a
    // build failure hook is installed: then the hook is called and the
    // shader stays unlinked.
    void build(int flag) override;
    // One attempt: generate, compile both stages, link, reflect, make the
    // pipelines. Failures are logged and leave no program.
    void compileAndLink();
    // Fills glslText from a fresh parse.
    void generateSource();
    // The dialect prefixes of [begin, end), in place.
    void stripDialectPrefixes(char* begin, char* end) const;

    // --- Reflection and binding -------------------------------------------
    void reflectUniforms();
    void reflectAttributes();
    // Sets the sampler units once after each build, then the driver's
    // uniforms of the draw.
    void bind(KdShaderPipeline* pipeline);
    void bindSamplerUnits();
    // Sets the program's binding point of a uniform block index when it
    // differs from the one set last; an index past blockBindings does
    // nothing.
    void setUniformBlockBinding(GLuint blockIndex, int32_t binding);
    // Two draws of the shared renderable (float and packed positions) on
    // the current framebuffer's format class, once per build.
    void warmUp() override;
    // The base's release, then sampler and block state, shaders, program.
    void releaseGpuObjects() override;

    // The texture slot of a texture uniform id; -1 for any other id.
    static int textureSlotForUniform(int uniformId);
    // The stage's prefix: the version line from 300 on, then the stage
    // define.
    std::string stagePrefix(bool vertex) const;

    // The generated text; empty except during a build.
    std::string glslText;
    std::array<int32_t, kTextureSlots> samplerLocation;
    // Per program uniform block index, the binding point set last (-1: none
    // yet, so the first set always reaches GL).
    std::vector<int32_t> blockBindings;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    int32_t glslVersion = 200;
    int32_t attributeLocationEnd = 0;
    bool usedFallback = false;
    bool samplersBound = false;
    bool warmedUp = false;
    // The ES 2 block emulation logged a linker it had to skip.
    bool blockEmulationWarned = false;
    // The name and key of this build (the fallback changes them).
    std::string buildName;
    ShaderStateKey buildKey;

private:
    void deleteObjects();
    void warmUpDraw(uint32_t variant);
};

// Called in place of ending the program when a shader and its fallback both
// fail to build. Tests install one that fails the running test, so one bad
// shader does not end the whole test program. Returns the previous hook.
using ShaderBuildFailureHook = void (*)(const KdShader_Gl& shader);
ShaderBuildFailureHook setShaderBuildFailureHook(ShaderBuildFailureHook hook);

// Compiles one stage of the shader's text after its stage prefix; 0 (and a
// logged error) when the compile fails.
GLuint gl_compileFile(KdShader_Gl& shader, GLenum stage, const char* text, GLint length);

}  // namespace keld
