#include "engine/resources/texture/BuiltInTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// Pairs drawn at a time: a batch small enough to stay in the cache.
constexpr int32_t kPairBatch = 2048;

void fillNoiseNormals(uint8_t* out) {
    const uint8_t* const end = out + kNoiseBytes;
    // Every pixel still missing takes at least one pair of draws, so a batch
    // of at most one pair per missing pixel never draws past the last pair
    // used: the stream advances exactly as with a draw at a time.
    float pairs[kPairBatch * 2];
    while (out < end) {
        const int32_t count = std::min(int32_t(end - out) / 4, kPairBatch) * 2;
        localRandomFloats(-1.0f, 1.0f, pairs, count);
        for (const float *pair = pairs, *const last = pairs + count; pair < last; pair += 2) {
            const float a = pair[0];
            const float b = pair[1];
            const float d = a * a + b * b;
            if (d <= 0.0001f || d > 1.0f) continue;
            const float r = std::sqrt(d);
            // One store a pixel.
            const uint8_t pixel[4] = {uint8_t(int8_t(int((a / r * 255.0f - 1.0f) / 2.0f))),
                                      uint8_t(int8_t(int((b / r * 255.0f - 1.0f) / 2.0f))),
                                      0,  // (0 - 1) / 2, truncated
                                      uint8_t(int(r * 255.0f))};
            std::memcpy(out, pixel, 4);
            out += 4;
        }
    }
}

}  // namespace

std::vector<uint8_t> noiseNormalPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kNoiseBytes));
    fillNoiseNormals(pixels.data());
    return pixels;
}

void createBuiltInTextures() {
    if (noiseTexture || !graphicsInstance()) return;
    auto* noise = new TextureData("_kd_noise_normals");
    if (KdTexture* texture = noise->texture()) {
        texture->setWrapMode(KdTexture::kWrapRepeat);
        texture->setFilterMode(KdTexture::kFilterNearest);
    }
    // Not zeroed first: every byte is written.
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(kNoiseBytes)]);
    fillNoiseNormals(pixels.get());
    noise->loadFromMemory(pixels.get(), kNoiseBytes, kPixelFormatRgba8888, kNoiseSide, kNoiseSide);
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
