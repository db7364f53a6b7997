#include "engine/resources/texture/BuiltInTextures.h"

#include <cmath>
#include <memory>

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

// The noise belongs to the back end that made it: the next back end makes its own.
void onGraphicsShutdown(Event*) { deleteBuiltInTextures(); }

// The renderer samples the noise without knowing the resources.
KdTexture* noiseNormalsTexture() { return noiseTexture ? noiseTexture->texture() : nullptr; }

void addListener() {
    IGraphics::setNoiseNormalsLookup(&noiseNormalsTexture);
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_READY, FunctionFunctor<Event*>(&onGraphicsReady));
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                          FunctionFunctor<Event*>(&onGraphicsShutdown));
}

void removeListener() {
    IGraphics::setNoiseNormalsLookup(nullptr);
    graphicsBootEvents().removeEventListener(GraphicsBootEvents::GRAPHICS_SHUTDOWN,
                                             FunctionFunctor<Event*>(&onGraphicsShutdown));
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
    uint8_t* out = pixels.data();
    const uint8_t* const end = out + pixels.size();
    // Every pixel still missing takes at least one pair of draws, so a batch
    // of one pair per missing pixel never draws past the last pair used: the
    // stream advances exactly as with a draw at a time.
    const std::unique_ptr<float[]> pairs(new float[size_t(kNoiseSide) * kNoiseSide * 2]);
    while (out < end) {
        const int32_t count = int32_t(end - out) / 4 * 2;
        localRandomFloats(-1.0f, 1.0f, pairs.get(), count);
        const float* pair = pairs.get();
        for (const float* const last = pair + count; pair < last && out < end; pair += 2) {
            const float a = pair[0];
            const float b = pair[1];
            const float d = a * a + b * b;
            if (d <= 0.0001f || d > 1.0f) continue;
            const float r = std::sqrt(d);
            out[0] = uint8_t(int8_t(int((a / r * 255.0f - 1.0f) / 2.0f)));
            out[1] = uint8_t(int8_t(int((b / r * 255.0f - 1.0f) / 2.0f)));
            out[2] = 0;  // (0 - 1) / 2, truncated
            out[3] = uint8_t(int(r * 255.0f));
            out += 4;
        }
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
