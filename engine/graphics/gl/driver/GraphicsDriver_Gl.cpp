// The GL driver's life: creation on the boot event, the GPU identity, frame
// hooks, shader warm-up, line width, and the uniform type codes.

#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/buffers/KdUniformBuffer_Gl.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {

namespace {

GraphicsDriver_Gl* theDriver = nullptr;

const char* identityString(GLenum name, const char* what) {
    const GLubyte* text = gl().glGetString(name);
    if (!text) KELD_LOG_ERROR("the OpenGL ES context reports no %s", what);
    fatalAssert(text != nullptr);
    return reinterpret_cast<const char*>(text);
}

// The driver answers the boot event from the start of the program; it acts
// only when OpenGL ES is the chosen interface.
[[maybe_unused]] const bool registeredGraphicsDriverGl = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER,
                                          FunctionFunctor<Event*>(&GraphicsDriver_Gl::create));
    return true;
}();

}  // namespace

KdBuffer_Gl* GraphicsDriver_Gl::boundArrayBuffer = nullptr;

GraphicsDriver_Gl* GraphicsDriver_Gl::instance() { return theDriver; }

void GraphicsDriver_Gl::create(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiOpenGlEs)) return;
    auto* driver = new GraphicsDriver_Gl();
    setGraphicsDriver(driver);
}

GraphicsDriver_Gl::GraphicsDriver_Gl() : version_(graphicsApiVersion()) {
    // The bind caches describe a context this driver has not seen yet.
    boundArrayBuffer = nullptr;
    KdUniformBuffer_Gl::boundUniformBuffer = {};
    theDriver = this;
    const std::string versionText = identityString(GL_VERSION, "version");
    const std::string vendor = identityString(GL_VENDOR, "vendor");
    const std::string renderer = identityString(GL_RENDERER, "renderer");
    recordGpuIdentity(versionText, vendor, renderer);
}

GraphicsDriver_Gl::~GraphicsDriver_Gl() {
    // The default objects die while the driver they call is still whole.
    releaseOwnedObjects();
    if (theDriver == this) theDriver = nullptr;
    boundArrayBuffer = nullptr;
    KdUniformBuffer_Gl::boundUniformBuffer = {};
}

int32_t GraphicsDriver_Gl::lineWidthOnDevice(int32_t width) const {
    float layoutWidth = stageWidth();
    if (!(layoutWidth > 0.0f)) layoutWidth = 320.0f;
    const double scaled = double(width) * (0.5 * double(getViewport().width) / double(layoutWidth));
    // GL refuses a width of 0.
    return std::max(int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0)), int32_t(1));
}

void GraphicsDriver_Gl::applyLineWidth(int32_t pixels) { gl().glLineWidth(GLfloat(pixels)); }

void GraphicsDriver_Gl::precompileShaders(const std::vector<ShaderRequest>& requests) {
    GraphicsLockGuard hold;
    if (KdFramebuffer* framebuffer = currentScreenFramebuffer()) {
        framebuffer->attachTextures();
        framebuffer->bindForDrawing();
    }
    for (const ShaderRequest& request : requests) precompileShader(request.name, request.key);
}

void GraphicsDriver_Gl::onEndFrame() {
    if (isQuitRequested()) return;
    if (KdFramebuffer* framebuffer = currentScreenFramebuffer()) framebuffer->finish();
}

int uniformTypeFromGl(GLenum type) {
    switch (type) {
        case GL_INT: return 1;
        case GL_FLOAT_VEC2: return 2;
        case GL_FLOAT_VEC3: return 3;
        case GL_FLOAT_VEC4: return 4;
        case GL_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D: return 5;
        case GL_SAMPLER_2D_ARRAY: return 6;
        case GL_FLOAT_MAT3: return 7;
        case GL_FLOAT_MAT4: return 8;
        case GL_SAMPLER_CUBE: return 9;
        case GL_SAMPLER_2D_SHADOW: return 10;
        default: return 0;
    }
}

}  // namespace keld
