#include "engine/particles/SharedQuadIndices.h"

#include <algorithm>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"

namespace keld {

namespace {

// Game-and-render thread only. The registry id tells a buffer the renderer
// freed at shutdown from the one made here.
KdIndexBuffer* sharedBuffer = nullptr;
uint16_t sharedBufferId = 0;
int32_t builtQuads = 0;

bool alive() { return sharedBuffer && KdIndexBuffer::find(sharedBufferId) == sharedBuffer; }

void forget() {
    sharedBuffer = nullptr;
    sharedBufferId = 0;
    builtQuads = 0;
}

void onGraphicsReady(Event*) { createSharedQuadIndexBuffer(); }
void onGraphicsShutdown(Event*) { releaseSharedQuadIndexBuffer(); }
void onRestoreGpuResources() { createSharedQuadIndexBuffer(); }
void onReleaseGpuResources() { releaseSharedQuadIndexBuffer(); }

void addSharedQuadIndicesListeners() {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY, FunctionFunctor<Event*>(&onGraphicsReady));
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                          FunctionFunctor<Event*>(&onGraphicsShutdown));
    GlobalEvents::addEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onRestoreGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    setFinalRenderStartHook(&ensureSharedQuadIndexBuffer);
}

void removeSharedQuadIndicesListeners() {
    setFinalRenderStartHook(nullptr);
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                             FunctionFunctor<Event*>(&onGraphicsShutdown));
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                             FunctionFunctor<Event*>(&onGraphicsReady));
    GlobalEvents::removeEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onRestoreGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
}

INITIALIZER(addSharedQuadIndicesListeners, removeSharedQuadIndicesListeners);

}  // namespace

void fillSharedQuadIndices(uint16_t* out, int32_t quads) {
    for (int32_t q = 0; q < quads; ++q, out += 6) {
        const auto v = uint16_t(q * 4);
        out[0] = v, out[1] = uint16_t(v + 1), out[2] = uint16_t(v + 2);
        out[3] = uint16_t(v + 3), out[4] = v, out[5] = uint16_t(v + 2);
    }
}

KdIndexBuffer* sharedQuadIndexBuffer() {
    if (!alive()) forget();
    return sharedBuffer;
}

int32_t sharedQuadIndexCount() { return sharedQuadIndexBuffer() ? builtQuads : 0; }

void createSharedQuadIndexBuffer() {
    // Only while a particle system exists: a renderer without particles
    // holds no buffer for them (text fields keep their own indices then).
    if (sharedQuadIndexBuffer() || ParticleSystem::systemCount() == 0) return;
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    // 16-bit indices reach 16384 quads.
    const int32_t quads = std::clamp(sharedQuadCapacity(), int32_t(1), kMaxParticlesPerSystemLimit);
    KdIndexBuffer* buffer = factory->createIndexBuffer(0);
    if (!buffer) return;
    auto* indices = static_cast<uint16_t*>(buffer->allocateData(uint32_t(quads) * 12, false));
    if (!indices) {
        if (IGraphics* g = graphicsInstance()) g->releaseIndexBuffer(buffer);
        else delete buffer;
        return;
    }
    fillSharedQuadIndices(indices, quads);
    sharedBuffer = buffer;
    sharedBufferId = buffer->registryId;
    builtQuads = quads;
}

void releaseSharedQuadIndexBuffer() {
    KdIndexBuffer* buffer = sharedQuadIndexBuffer();
    if (!buffer) return;
    forget();
    // Nothing keeps drawing from it: systems draw nothing until the next
    // final render attaches the new buffer, text fields take their own
    // indices back meanwhile.
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) s->reattachIndexBuffer();
    TextField::useSharedQuadIndices(nullptr, 0, buffer);
    if (IGraphics* g = graphicsInstance()) g->releaseIndexBuffer(buffer);
    else delete buffer;
}

void ensureSharedQuadIndexBuffer() {
    if (sharedQuadIndexBuffer()) return;
    createSharedQuadIndexBuffer();
    KdIndexBuffer* buffer = sharedQuadIndexBuffer();
    if (!buffer) return;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) s->reattachIndexBuffer();
    TextField::useSharedQuadIndices(buffer, builtQuads, nullptr);
}

}  // namespace keld
