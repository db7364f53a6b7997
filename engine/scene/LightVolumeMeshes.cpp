#include "engine/scene/LightVolumeMeshes.h"

#include <cmath>
#include <cstring>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

constexpr float kLightVolumeMeshesDegrees = 3.14159265358979f / 180.0f;

struct Writer {
    uint16_t* indices;
    int next = 0;
    void triangle(int a, int b, int c) {
        indices[next++] = uint16_t(a);
        indices[next++] = uint16_t(b);
        indices[next++] = uint16_t(c);
    }
};

void buildSphere(Writer& w, float* v) {
    const float g = LightVolumeMeshes::kRadius;
    int n = 0;
    auto vertex = [&](float x, float y, float z) {
        v[n++] = x;
        v[n++] = y;
        v[n++] = z;
    };
    vertex(0.0f, -g, 0.0f);
    for (int j = 1; j <= 9; ++j) {
        const float lat = float(18 * j - 90) * kLightVolumeMeshesDegrees;
        for (int i = 0; i < 10; ++i) {
            const float lon = float(36 * i) * kLightVolumeMeshesDegrees;
            vertex(-std::sin(lon) * std::cos(lat) * g, std::sin(lat) * g, std::cos(lon) * std::cos(lat) * g);
        }
    }
    vertex(0.0f, g, 0.0f);
    auto ring = [](int j, int k) { return 1 + (j - 1) * 10 + k % 10; };
    for (int k = 0; k < 10; ++k) w.triangle(0, ring(1, k), ring(1, k + 1));
    for (int j = 1; j < 9; ++j) {
        for (int k = 0; k < 10; ++k) {
            w.triangle(ring(j, k), ring(j + 1, k), ring(j, k + 1));
            w.triangle(ring(j, k + 1), ring(j + 1, k), ring(j + 1, k + 1));
        }
    }
    for (int k = 0; k < 10; ++k) w.triangle(ring(9, k + 1), ring(9, k), 91);
}

void buildCone(Writer& w, float* v) {
    const float r = LightVolumeMeshes::kRadius;
    const float fixed[6] = {0, 0, 0, 0, 0, -1};
    std::memcpy(v, fixed, sizeof fixed);
    for (int i = 0; i < 20; ++i) {
        const float a = 18.0f * float(i + 1) * kLightVolumeMeshesDegrees;
        v[6 + 3 * i] = r * std::sin(a);
        v[7 + 3 * i] = r * std::cos(a);
        v[8 + 3 * i] = -1.0f;
    }
    for (int i = 0; i < 20; ++i) {
        const int n = i == 19 ? 2 : i + 3;
        w.triangle(0, i + 2, n);
        w.triangle(1, n, i + 2);
    }
}

void buildGrid(Writer& w, float* v) {
    const float positions[27] = {-1, 1, 1, 0, 1, 1, 1, 1, 1, -1, 0, 1, 0, 0, 1, 1, 0, 1, -1, -1, 1, 0, -1, 1, 1, -1, 1};
    const float uvs[18] = {0, 1, 0.5f, 1, 1, 1, 0, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0, 0, 0.5f, 0, 1, 0};
    std::memcpy(v, positions, sizeof positions);
    std::memcpy(v + 27, uvs, sizeof uvs);
    const int indices[24] = {0, 3, 4, 4, 1, 0, 1, 4, 5, 5, 2, 1, 3, 6, 7, 7, 4, 3, 4, 7, 8, 8, 5, 4};
    for (int i = 0; i < 24; i += 3) w.triangle(indices[i], indices[i + 1], indices[i + 2]);
}

void buildCascadeBox(Writer& w) {
    // Two quads (a slab's start and end), then a closed box.
    const int indices[54] = {3, 2, 0, 0, 2, 1, 7, 6, 4, 4, 6, 5, 0, 1, 2, 0, 2, 3, 0, 3, 2, 0, 2, 1, 1, 5, 4,
                             1, 4, 0, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7, 5, 6, 7, 5, 7, 4};
    for (int i = 0; i < 54; i += 3) w.triangle(indices[i], indices[i + 1], indices[i + 2]);
}

template <class T>
void releaseOnce(IGraphics* g, void (IGraphics::*release)(T*), T*& object) {
    if (object && g) (g->*release)(object);
    else delete object;
    object = nullptr;
}

// Made for a program that has lights; the first deferred draw makes them
// otherwise.
void onGraphicsReady(Event*) {
    if (Light::lightCount() > 0) LightVolumeMeshes::shared().create();
}

void onRestoreGpuResources() {
    if (Light::lightCount() > 0) LightVolumeMeshes::shared().create();
    for (Light* light = Light::firstLight(); light; light = light->nextLight()) light->markVolumeDirty();
}

void onReleaseGpuResources() {
    LightVolumeMeshes::shared().release();
    for (Light* light = Light::firstLight(); light; light = light->nextLight()) light->releaseCascadeVolumes();
}

void onReleaseResources() { LightVolumeMeshes::shared().release(); }
void onGraphicsShutdown(Event*) { LightVolumeMeshes::shared().release(); }

void addLightVolumeMeshesListeners() {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY, FunctionFunctor<Event*>(&onGraphicsReady));
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                          FunctionFunctor<Event*>(&onGraphicsShutdown));
    GlobalEvents::addEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onRestoreGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&onReleaseResources));
}

void removeLightVolumeMeshesListeners() {
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                             FunctionFunctor<Event*>(&onGraphicsShutdown));
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                             FunctionFunctor<Event*>(&onGraphicsReady));
    GlobalEvents::removeEventListener(GlobalEventIds::RESTORE_GPU_RESOURCES, FunctionFunctor<>(&onRestoreGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_GPU_RESOURCES, FunctionFunctor<>(&onReleaseGpuResources));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES, FunctionFunctor<>(&onReleaseResources));
}

}  // namespace

INITIALIZER(addLightVolumeMeshesListeners, removeLightVolumeMeshesListeners);

void LightVolumeMeshes::build(uint16_t indices[kIndexCount], float vertices[kVertexFloats]) {
    Writer w{indices};
    buildSphere(w, vertices + kSphereVertices / 4);
    buildCone(w, vertices + kConeVertices / 4);
    buildGrid(w, vertices + kGridVertices / 4);
    buildCascadeBox(w);
}

LightVolumeMeshes& LightVolumeMeshes::shared() {
    static LightVolumeMeshes meshes;
    return meshes;
}

void LightVolumeMeshes::forgetStale() {
    if (!renderer_) {
        indexBuffer = nullptr;
        vertexBuffer = nullptr;
        pointRenderable = nullptr;
        spotRenderable = nullptr;
    }
}

bool LightVolumeMeshes::ready() {
    forgetStale();
    return indexBuffer && vertexBuffer && pointRenderable && spotRenderable;
}

void LightVolumeMeshes::create() {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    forgetStale();
    GraphicsLockGuard hold;
    renderer_.reset(graphicsInstance());
    if (!indexBuffer || !vertexBuffer) {
        uint16_t indices[kIndexCount];
        float vertices[kVertexFloats];
        build(indices, vertices);
        if (!indexBuffer) {
            indexBuffer = factory->createIndexBuffer(0);
            if (void* data = indexBuffer ? indexBuffer->allocateData(kIndexBytes, false) : nullptr) {
                std::memcpy(data, indices, kIndexBytes);
                indexBuffer->commit();
            }
        }
        if (!vertexBuffer) {
            vertexBuffer = factory->createBuffer(0);
            if (vertexBuffer) vertexBuffer->upload(kVertexBytes, vertices);
        }
    }
    if (!pointRenderable) pointRenderable = factory->createRenderable();
    if (!spotRenderable) spotRenderable = factory->createRenderable();
}

void LightVolumeMeshes::release() {
    forgetStale();
    IGraphics* g = graphicsInstance();
    releaseOnce(g, &IGraphics::releaseIndexBuffer, indexBuffer);
    releaseOnce(g, &IGraphics::releaseVertexBuffer, vertexBuffer);
    releaseOnce(g, &IGraphics::releaseRenderable, pointRenderable);
    releaseOnce(g, &IGraphics::releaseRenderable, spotRenderable);
}

}  // namespace keld
