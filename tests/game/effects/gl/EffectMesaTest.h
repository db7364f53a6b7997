#pragma once
// What the effect pictures share: the kit's layers drawn on Mesa at 128 x 128,
// cleared to a mid grey, each frame kept as an artifact, and the means and
// pixels the checks read back from it.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "support/EffectTestKit.h"
#include "support/TestArtifacts.h"

namespace keld::testing {

constexpr int kEffectSide = 128;
constexpr float kEffectGrey = 0.4f;
// The bare grey's brightness (red, green and blue summed).
constexpr float kEffectBare = kEffectGrey * 255.0f * 3.0f;

struct MeanColour {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float sum() const { return r + g + b; }
};

class EffectMesaTest : public ResourceMesaTest {
protected:
    // Pictures are kept as <prefix>_<name>_Es<version>.png.
    explicit EffectMesaTest(std::string artifactPrefix) : prefix(std::move(artifactPrefix)) {}

    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kEffectSide, kEffectSide);
    }
    void releaseResources() override { kit.reset(); }
    void afterGraphics() override { File::setResourceRoot(""); }

    EffectKit& makeKit() {
        kit = std::make_unique<EffectKit>(30.0f, EffectKit::kSeed, true);
        if (ScreenQueuesPass* pass = kit->pass()) pass->setClearColor(kEffectGrey, kEffectGrey, kEffectGrey, 1.0f);
        return *kit;
    }
    // The frame after `frames` more, kept as a picture.
    Bytes frameAfter(int frames, const std::string& name) {
        kit->stepFrames(frames - 1);
        kit->drawFrame();
        Bytes pixels = readScreen(kEffectSide, kEffectSide);
        test::writeReadBackPng(pixels, kEffectSide, kEffectSide,
                               freshTestArtifact(prefix + "_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // Mean colour of the square of half-size `r` around (x, y), within the frame.
    static MeanColour meanColour(const Bytes& pixels, int x, int y, int r) {
        MeanColour m;
        int n = 0;
        for (int py = std::max(y - r, 0); py <= std::min(y + r, kEffectSide - 1); ++py) {
            for (int px = std::max(x - r, 0); px <= std::min(x + r, kEffectSide - 1); ++px) {
                const uint8_t* p = &pixels[(size_t(py) * kEffectSide + size_t(px)) * 4];
                m.r += p[0];
                m.g += p[1];
                m.b += p[2];
                ++n;
            }
        }
        const float count = float(std::max(n, 1));
        m.r /= count;
        m.g /= count;
        m.b /= count;
        return m;
    }
    // The brightest pixel of columns x0-x1, rows y0-y1.
    static MeanColour brightest(const Bytes& pixels, int x0, int x1, int y0, int y1) {
        MeanColour best;
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                const uint8_t* p = &pixels[(size_t(py) * kEffectSide + size_t(px)) * 4];
                if (float(p[0] + p[1] + p[2]) > best.sum()) best = MeanColour{float(p[0]), float(p[1]), float(p[2])};
            }
        }
        return best;
    }
    // Where a world point shows (bottom-left origin).
    void pixelOf(float wx, float wy, float wz, int& x, int& y) {
        const Camera::Pixel at = kit->layer3D().camera->worldToScreenPixels(wx, wy, wz);
        x = at.x;
        y = at.y;
    }
    MeanColour meanAt(const Bytes& pixels, float wx, float wy, float wz, int r = 1) {
        int x = 0, y = 0;
        pixelOf(wx, wy, wz, x, y);
        return meanColour(pixels, x, y, r);
    }

    std::unique_ptr<EffectKit> kit;

private:
    std::string prefix;
};

}  // namespace keld::testing
