#pragma once
// The process-wide renderer state every other renderer file assumes: which
// graphics interface runs and in which version, the GPU's identity and
// capability flags, the three renderer singletons, the graphics lock, the
// dispatcher through which start-up talks to the back ends, the frame number
// and the lighting mode. Plain globals and free functions; no class of its own.

#include <cstdint>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"
#include "engine/app/ApplicationBootUpInterface.h"

namespace keld {

class GraphicsFactory;
class KdGraphicsDriver;
class IGraphics;

// Interface codes of setGraphicsApi (kGraphicsApiMetal comes with the
// boot-up object's list of codes, so both headers can meet in one file).
inline constexpr int kGraphicsApiNone = 0;
inline constexpr int kGraphicsApiOpenGlEs = kGraphicsApiOpenGLES;
// The recording back end's own code: never chosen by a platform (it is not
// supported), only installed by tests (installRecordingGraphics).
inline constexpr int kGraphicsApiRecording = 100;

// True for 1 (Metal) and 2 (OpenGL ES), false for every other code.
bool isGraphicsApiSupported(int api);
// Records the interface and its version (10 Metal, 20 or 30 OpenGL ES).
void setGraphicsApi(int api, int version);
int graphicsApi();
int graphicsApiVersion();

// The GPU's version, vendor and renderer texts (copies; empty at start).
void recordGpuIdentity(const std::string& version, const std::string& vendor, const std::string& renderer);
const std::string& gpuVersionString();
const std::string& gpuVendorString();
const std::string& gpuRendererString();

// The eleven capability flags the back end's device probe writes.
struct GraphicsCapabilities {
    bool hasStencilBuffer = false;
    bool hasDepthTextures = false;
    bool hasManyTextureUnits = false;
    bool hasShaderTextureLod = false;
    bool hasRgTextures = false;
    bool hasPackedDepthStencil = false;
    bool hasFramebufferFetch = false;
    bool hasDiscardFramebuffer = false;
    bool hasNonlinearDepth = false;
    bool hasVersion31 = false;
    // Data textures can be sampled in the vertex stage.
    bool hasVertexTextures = false;
};
extern GraphicsCapabilities graphicsCapabilities;

// The renderer singletons; null outside a graphics run. The back ends set the
// factory and the driver in answer to the boot events; initGraphics makes the
// front end.
GraphicsFactory* graphicsFactory();
KdGraphicsDriver* graphicsDriver();
IGraphics* graphicsInstance();
void setGraphicsFactory(GraphicsFactory* factory);
void setGraphicsDriver(KdGraphicsDriver* driver);
void setGraphicsInstance(IGraphics* graphics);

// The graphics lock (recursive): held around rendering, start-up, shutdown
// and by every thread that creates or changes a GPU object.
Mutex& graphicsLock();
void lockGraphics();
void unlockGraphics();
class GraphicsLockGuard {
public:
    GraphicsLockGuard() { lockGraphics(); }
    ~GraphicsLockGuard() { unlockGraphics(); }
    GraphicsLockGuard(const GraphicsLockGuard&) = delete;
    GraphicsLockGuard& operator=(const GraphicsLockGuard&) = delete;
};

// The dispatcher initGraphics talks to the back ends through. The events
// carry no data.
struct GraphicsBootEvents {
    static constexpr int GRAPHICS_CREATE_FACTORY = 4;
    static constexpr int GRAPHICS_CREATE_DRIVER = 5;
    // Engine code that owns shared GPU objects (quad index buffers, default
    // textures) creates them through the factory.
    static constexpr int GRAPHICS_READY = 6;
    // Graphics stops (the factory and the renderer still stand): shared GPU
    // objects are let go, or the registries would keep them, alive, for the
    // next back end to mistake for its own.
    static constexpr int GRAPHICS_SHUTDOWN = 7;
};
EventDispatcher& graphicsBootEvents();

// Whether the back end of `backEndApi` answers the boot events: its own code
// is the recorded interface and no other back end was installed in its place.
bool graphicsBackEndChosen(int backEndApi);
// Makes the back end of that code answer whatever interface is recorded
// (0 gives the choice back to the recorded interface).
void setGraphicsBackEndOverride(int backEndApi);

// Counted by IGraphics::beginFrame: after -2 comes 0, after INT_MAX INT_MIN.
int renderFrameNumber();
void advanceRenderFrameNumber();
void setRenderFrameNumber(int frame);

// 1 while deferred lighting is the main pass; anything else is forward.
int lightingMode();
void setLightingMode(int mode);

// Makes the graphics context current on the calling thread through the
// current platform plug-in (nothing under Metal or without a plug-in).
void makeGraphicsContextCurrent();

// The renderer's notifications (the finished screenshot is type 3). Made on
// first use, never destroyed.
EventDispatcher& graphicsEventDispatcher();

// Back to the start-up values: no interface, empty identity, capabilities
// false, no override, frame 0, forward lighting. The singletons must be gone.
void resetGraphicsContext();

}  // namespace keld
