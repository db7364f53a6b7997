#pragma once
// Runs the GL back end as initGraphics starts it: OpenGL ES recorded as the
// interface, the boot events answered by the GL factory and driver, and the
// device probed, on whatever GL the function table points at (the recording
// GL, the no-op GL or Mesa). Nothing of the renderer front end is made.

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"

namespace keld::test {

// The GL driver of a started back end; null when the back end did not
// answer.
inline GraphicsDriver_Gl* startGlBackEnd(int version) {
    setGraphicsApi(kGraphicsApiOpenGlEs, version);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER);
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (driver) driver->initDevice();
    return driver;
}

// A program of two empty stages, linked: on the recording GL, what its
// program linker (if one is set) reports.
inline GLuint linkEmptyProgram() {
    GlFunctions& g = gl();
    const GLuint program = g.glCreateProgram();
    for (GLenum stage : {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}) {
        const GLuint shader = g.glCreateShader(stage);
        const char* source = "void main() {}";
        g.glShaderSource(shader, 1, &source, nullptr);
        g.glCompileShader(shader);
        g.glAttachShader(program, shader);
        g.glDeleteShader(shader);
    }
    g.glLinkProgram(program);
    return program;
}

// Deletes the driver (and with it the default objects) and the factory, and
// puts the graphics context back to its start.
inline void stopGlBackEnd() {
    delete graphicsDriver();
    setGraphicsDriver(nullptr);
    delete graphicsFactory();
    setGraphicsFactory(nullptr);
    resetGraphicsContext();
}

}  // namespace keld::test
