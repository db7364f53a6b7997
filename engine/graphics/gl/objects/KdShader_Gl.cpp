#include "engine/graphics/gl/objects/KdShader_Gl.h"

#include <algorithm>
#include <atomic>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/shader/GlslCompileLog.h"
#include "engine/graphics/gl/shader/GlslSource.h"

namespace keld {

namespace {

// The fallback key: skip-transform (low word bit 51) and local-to-world
// (high word bit 12), family 0.
constexpr uint64_t kFallbackLow = uint64_t(1) << 51;
constexpr uint64_t kFallbackHigh = uint64_t(1) << 12;

std::atomic<ShaderBuildFailureHook> buildFailureHook{nullptr};

}  // namespace

KdShader_Gl::KdShader_Gl(const std::string& shaderName, const ShaderStateKey& key)
    : KdShader(shaderName, key), buildName(shaderName), buildKey(key) {
    samplerLocation.fill(-1);
    glslVersion = chooseGlslVersion(shaderName, key, graphicsApiVersion());
}

KdShader_Gl::~KdShader_Gl() { deleteObjects(); }

void KdShader_Gl::build(int) {
    if (isLinked) return;
    compileAndLink();
    if (isLinked) return;
    usedFallback = true;
    buildKey = ShaderStateKey{};
    buildKey.word0 = kFallbackLow;
    buildKey.word1 = kFallbackHigh;
    buildName = "FL_PBR";
    compileAndLink();
    if (isLinked) return;
    if (const ShaderBuildFailureHook hook = buildFailureHook.load()) hook(*this);
    else KeldApplication::inputResetLoop(false);
}

ShaderBuildFailureHook setShaderBuildFailureHook(ShaderBuildFailureHook hook) {
    return buildFailureHook.exchange(hook);
}

void KdShader_Gl::compileAndLink() {
    if (program != 0) return;
    GraphicsLockGuard lock;
    warmedUp = false;
    GlFunctions& g = gl();
    program = g.glCreateProgram();
    fatalAssert(program != 0);
    if (glslText.empty()) generateSource();
    const GLint length = GLint(glslText.size());
    vertexShader = gl_compileFile(*this, GL_VERTEX_SHADER, glslText.c_str(), length);
    if (vertexShader == 0) {
        g.glDeleteProgram(program);
        program = 0;
    } else {
        fragmentShader = gl_compileFile(*this, GL_FRAGMENT_SHADER, glslText.c_str(), length);
        if (fragmentShader == 0) {
            g.glDeleteShader(vertexShader);
            g.glDeleteProgram(program);
            vertexShader = 0;
            program = 0;
        }
    }
    if (program != 0) {
        g.glAttachShader(program, vertexShader);
        g.glAttachShader(program, fragmentShader);
        g.glLinkProgram(program);
        GLint linked = GL_FALSE;
        g.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked) {
            isLinked = true;
            wasBuilt = true;
            reflectUniforms();
            reflectAttributes();
            g.glDetachShader(program, vertexShader);
            g.glDetachShader(program, fragmentShader);
            g.glDeleteShader(vertexShader);
            g.glDeleteShader(fragmentShader);
            vertexShader = fragmentShader = 0;
            createPipelines();
        } else {
            GLint logLength = 0;
            g.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
            if (logLength > 0) {
                std::string log(size_t(std::min<GLint>(logLength, 1 << 20)), '\0');
                GLsizei written = 0;
                g.glGetProgramInfoLog(program, GLsizei(log.size()), &written, log.data());
                log.resize(size_t(std::clamp<GLsizei>(written, 0, GLsizei(log.size()))));
                logMessage("program link log:\n%s", log.c_str());
            }
            deleteObjects();
        }
    }
    glslText.clear();
}

void KdShader_Gl::generateSource() {
    prepareSourceFor(buildName, buildKey);
    appendGlslSource(glslText, parsed, currentGlslOptions(buildName, buildKey, glslVersion));
}

void KdShader_Gl::stripDialectPrefixes(char* begin, char* end) const {
    keld::stripDialectPrefixes(begin, end, glslVersion);
}

std::string KdShader_Gl::stagePrefix(bool vertex) const {
    std::string prefix;
    if (glslVersion >= 300) prefix = graphicsApiVersion() > 30 ? "#version 310 es\n" : "#version 300 es\n";
    prefix += vertex ? "#define VERTEX_SHADER 1\n" : "#define FRAGMENT_SHADER 1\n";
    return prefix;
}

void KdShader_Gl::deleteObjects() {
    GlFunctions& g = gl();
    for (GLuint* shader : {&vertexShader, &fragmentShader}) {
        if (*shader == 0) continue;
        if (program != 0) g.glDetachShader(program, *shader);
        g.glDeleteShader(*shader);
        *shader = 0;
    }
    if (program != 0) g.glDeleteProgram(program);
    program = 0;
}

GLuint gl_compileFile(KdShader_Gl& shader, GLenum stage, const char* text, GLint length) {
    GlFunctions& g = gl();
    const bool vertex = stage == GL_VERTEX_SHADER;
    const std::string prefix = shader.stagePrefix(vertex);
    const char* sources[2] = {prefix.c_str(), text};
    const GLint lengths[2] = {GLint(prefix.size()), length};
    const GLuint object = g.glCreateShader(stage);
    g.glShaderSource(object, 2, sources, lengths);
    g.glCompileShader(object);
    GLint compiled = GL_FALSE;
    g.glGetShaderiv(object, GL_COMPILE_STATUS, &compiled);
    if (compiled) return object;
    gl_logShaderFunctionCompileError(shader.buildName.c_str(), vertex, object, sources, lengths, {});
    logError(__FILE__, "gl_compileFile", 492, "error loading shader");
    g.glDeleteShader(object);
    return 0;
}

}  // namespace keld
