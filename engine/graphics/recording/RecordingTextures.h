#pragma once
// The recording back end's textures and framebuffers. A texture keeps every
// uploaded level image in CPU memory (by level, face and layer), so tests
// read what was uploaded; nothing is rasterised.

#include <cstdint>
#include <vector>

#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"

namespace keld {

// Bytes per pixel of the uncompressed format codes 1-13 (0 for others).
uint32_t recordedBytesPerPixel(uint8_t format);

class KdTexture_Rec final : public KdTexture {
public:
    KdTexture_Rec() = default;
    ~KdTexture_Rec() override;

    void useScreenStorage() override;
    void applyCompareMode() override;
    void applyWrap() override;
    void applyFilter() override;
    void setupFormat() override;
    void uploadImage(const void* data, int level, int face, int layer, uint32_t compressedSize) override;
    void allocateStorage() override;
    void deleteObject() override;

    // The uploaded bytes of one image; empty when none.
    const std::vector<uint8_t>& image(int level, int face = 0, int layer = 0) const;
    // Width or height of a level (at least 1).
    uint32_t levelWidth(int level) const;
    uint32_t levelHeight(int level) const;

    bool storageAllocated = false;

protected:
    // It records whatever format the loader chose.
    bool deviceHasCompressedCode(int) const override { return true; }

private:
    size_t imageIndex(int level, int face, int layer) const;

    std::vector<std::vector<uint8_t>> images_;
};

class KdFramebuffer_Rec final : public KdFramebuffer {
public:
    explicit KdFramebuffer_Rec(int32_t kind) : KdFramebuffer(kind) {}
    ~KdFramebuffer_Rec() override;
    void attachTextures() override;
    void detachTextures() override;
    void beginPass(bool keepDepth) override;
    // Logged with the target's registry id (-1 none).
    void setResolveFramebuffer(int attachment, KdFramebuffer* target) override;
    // Kept as the base keeps it, and logged; nothing serves it here.
    void requestReadback(const ReadbackRequest& request) override;

    int passes = 0;
};

}  // namespace keld
