#include "engine/resources/texture/BuiltInTextures.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

constexpr int32_t kNoiseSide = 1024;
constexpr int64_t kNoiseBytes = int64_t(kNoiseSide) * kNoiseSide * 4;

bool texturesInUse = false;
TextureData* noiseTexture = nullptr;

void onGraphicsReady(Event*) {
    if (texturesInUse) createBuiltInTextures();
}

// The renderer samples the noise without knowing the resources.
KdTexture* noiseNormalsTexture() { return noiseTexture ? noiseTexture->texture() : nullptr; }

void addListener() {
    IGraphics::setNoiseNormalsLookup(&noiseNormalsTexture);
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY, FunctionFunctor<Event*>(&onGraphicsReady));
}

void removeListener() {
    IGraphics::setNoiseNormalsLookup(nullptr);
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_READY,
                                             FunctionFunctor<Event*>(&onGraphicsReady));
}

INITIALIZER(addListener, removeListener);

}  // namespace

void noteTexturesInUse() {
    if (texturesInUse) return;
    texturesInUse = true;
    if (graphicsInstance()) createBuiltInTextures();
}

std::vector<uint8_t> noiseNormalPixels() {
    std::vector<uint8_t> pixels(size_t(kNoiseBytes), 0);
    for (size_t at = 0; at < pixels.size();) {
        const float a = localRandomFloat(-1.0f, 1.0f);
        const float b = localRandomFloat(-1.0f, 1.0f);
        const float d = a * a + b * b;
        if (d <= 0.0001f || d > 1.0f) continue;
        const float r = std::sqrt(d);
        pixels[at++] = uint8_t(int8_t(int((a / r * 255.0f - 1.0f) / 2.0f)));
        pixels[at++] = uint8_t(int8_t(int((b / r * 255.0f - 1.0f) / 2.0f)));
        pixels[at++] = 0;  // (0 - 1) / 2, truncated
        pixels[at++] = uint8_t(int(r * 255.0f));
    }
    return pixels;
}

void createBuiltInTextures() {
    if (noiseTexture || !graphicsInstance()) return;
    auto* noise = new TextureData("_kd_noise_normals");
    if (KdTexture* texture = noise->texture()) {
        texture->setWrapMode(KdTexture::kWrapRepeat);
        texture->setFilterMode(KdTexture::kFilterNearest);
    }
    std::vector<uint8_t> pixels = noiseNormalPixels();
    noise->loadFromMemory(pixels.data(), kNoiseBytes, kPixelFormatRgba8888, kNoiseSide, kNoiseSide);
    noiseTexture = noise;
}

void deleteBuiltInTextures() {
    TextureData* noise = noiseTexture;
    noiseTexture = nullptr;
    delete noise;
}

TextureData* TextureData::noiseNormals() { return noiseTexture; }

TextureData* TextureData::emptyTexture() {
    static TextureData* const empty = new TextureData(std::string());
    return empty;
}

}  // namespace keld
