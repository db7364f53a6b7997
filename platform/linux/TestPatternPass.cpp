#include "platform/linux/TestPatternPass.h"

#include <algorithm>

#include "engine/core/os/Log.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ImageContainer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld::linux_platform {

namespace {

constexpr int kFormatRgba8888 = 9;
constexpr uint64_t kTextureEnabled = uint64_t(1) << 6;
// No culling, depth or stencil: the picture covers the screen.
constexpr uint64_t kPatternRenderState = 0;

}  // namespace

TestPatternPass::TestPatternPass() : RenderPass("TestPatternPass") {}

TestPatternPass::~TestPatternPass() { releaseTargets(); }

bool TestPatternPass::loadFromBundle(const std::string& name) {
    const FileBuffer file = File::readAll(name, kLocationBundle);
    DecodedImage image;
    if (file.hasBuffer() && file.size() > 0) image = decodePngImage(file.data(), file.length());
    if (image.empty() || image.bytesPerPixel != 4) {
        KELD_LOG_ERROR("cannot read the test pattern %s", name.c_str());
        return false;
    }
    // Rows are padded to 32 texels and kept bottom row first; keep the
    // picture's own rows, bottom first.
    std::vector<uint8_t> rgba(size_t(image.imageWidth) * size_t(image.imageHeight) * 4);
    const size_t sourceRow = size_t(image.paddedWidth) * 4;
    const size_t row = size_t(image.imageWidth) * 4;
    const int32_t first = image.paddedHeight - image.imageHeight;
    for (int32_t y = 0; y < image.imageHeight; ++y)
        std::copy_n(image.pixels.data() + size_t(first + y) * sourceRow, row, rgba.data() + size_t(y) * row);
    setPixels(std::move(rgba), image.imageWidth, image.imageHeight);
    return true;
}

void TestPatternPass::setPixels(std::vector<uint8_t> rgba, int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF || rgba.size() < size_t(width) * height * 4)
        return;
    pixels_ = std::move(rgba);
    width_ = width;
    height_ = height;
    releaseTargets();
}

void TestPatternPass::upload() {
    GraphicsFactory* factory = graphicsFactory();
    if (texture_ || pixels_.empty() || !factory) return;
    texture_ = factory->createTexture();
    texture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, kFormatRgba8888, uint16_t(width_), uint16_t(height_),
                    1, 0);
    texture_->setFilterMode(KdTexture::kFilterNearest);
    texture_->setWrapMode(KdTexture::kWrapClamp);
    texture_->upload(pixels_.data(), 0, 0, 0, 0);
}

void TestPatternPass::render() {
    KdGraphicsDriver* driver = graphicsDriver();
    IGraphics* graphics = graphicsInstance();
    KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr;
    if (!graphics || !screen) return;
    GraphicsLockGuard lock;
    upload();
    screen->bindForDrawing();
    const uint32_t size = screen->size();
    driver->setViewport(0, 0, int32_t(size & 0xFFFF), int32_t(size >> 16), 0.0f, 1.0f);
    if (!texture_) return;
    ShaderStateKey key;
    key.word0 = kTextureEnabled | kKeySkipTransform;
    const uint32_t variant = uint32_t(screen->formatClass()) << kVariantFormatClassShift | kVariantFloatPositions;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(0, key, variant);
    if (!pipeline || !pipeline->shader) return;
    driver->bindShaderTexture(pipeline->shader, 0, texture_);
    graphics->drawTexturedQuad(pipeline, RenderStateRecord(kPatternRenderState));
}

void TestPatternPass::releaseTargets() {
    if (!texture_) return;
    if (IGraphics* graphics = graphicsInstance()) graphics->releaseTexture(texture_);
    else delete texture_;
    texture_ = nullptr;
}

std::unique_ptr<TestPatternPass> TestPatternPass::install() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return nullptr;
    auto pass = std::make_unique<TestPatternPass>();
    // The lighting pass steps out of the chain, so that nothing of it runs
    // while the picture is shown.
    RenderPass* lighting = graphics->builtMainPass();
    if (lighting && lighting->isLinked()) graphics->passChain().replace(lighting, pass.get());
    else graphics->passChain().append(pass.get());
    graphics->setMainPass(pass.get());
    return pass;
}

void TestPatternPass::uninstall(std::unique_ptr<TestPatternPass>& pass) {
    if (!pass) return;
    if (IGraphics* graphics = graphicsInstance()) {
        // The lighting pass of now: a change of lighting mode may have
        // replaced the one that stepped aside.
        RenderPass* lighting = graphics->builtMainPass();
        if (pass->isLinked()) {
            if (lighting && !lighting->isLinked()) graphics->passChain().replace(pass.get(), lighting);
            else graphics->passChain().remove(pass.get());
        }
        if (graphics->mainPass() == pass.get()) graphics->setMainPass(lighting);
    }
    pass.reset();
}

}  // namespace keld::linux_platform
