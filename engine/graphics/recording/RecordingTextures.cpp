#include "engine/graphics/recording/RecordingTextures.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/recording/RecordingLog.h"

namespace keld {

uint32_t recordedBytesPerPixel(uint8_t format) {
    switch (format) {
        case 1:
        case 2:
        case 3: return 1;
        case 4:
        case 5:
        case 6:
        case 7: return 2;
        case 8: return 3;
        case 9:
        case 10:
        case 11:
        case 12: return 4;
        case 13: return 8;
        default: return 0;
    }
}

KdTexture_Rec::~KdTexture_Rec() { recordingLog().add(RecOp::TextureDelete, {registryId}); }

void KdTexture_Rec::useScreenStorage() {
    screenStorage = 1;
    recordingLog().add(RecOp::TextureScreenStorage, {registryId});
}

void KdTexture_Rec::applyCompareMode() { recordingLog().add(RecOp::TextureCompare, {registryId}); }
void KdTexture_Rec::applyWrap() { recordingLog().add(RecOp::TextureWrap, {registryId, wrapMode}); }
void KdTexture_Rec::applyFilter() { recordingLog().add(RecOp::TextureFilter, {registryId, filterMode}); }

void KdTexture_Rec::setupFormat() {
    recordingLog().add(RecOp::TextureSetupFormat, {registryId, format, width, height, levels, kind});
    images_.assign(size_t(levels) * size_t(faceCount()) * size_t(std::max<int>(layers, 1)), {});
}

size_t KdTexture_Rec::imageIndex(int level, int face, int layer) const {
    const size_t layerCount = std::max<int>(layers, 1);
    return (size_t(face) * levels + size_t(level)) * layerCount + size_t(layer);
}

uint32_t KdTexture_Rec::levelWidth(int level) const { return std::max<uint32_t>(1, uint32_t(width) >> level); }
uint32_t KdTexture_Rec::levelHeight(int level) const { return std::max<uint32_t>(1, uint32_t(height) >> level); }

void KdTexture_Rec::uploadImage(const void* data, int level, int face, int layer, uint32_t compressedSize) {
    const uint32_t bytes =
        compressedSize ? compressedSize : levelWidth(level) * levelHeight(level) * recordedBytesPerPixel(format);
    recordingLog().add(RecOp::TextureUpload, {registryId, level, face, layer, bytes});
    if (level < 0 || level >= levels || face < 0 || face >= faceCount() || layer < 0 || layer >= std::max<int>(layers, 1)) {
        return;
    }
    std::vector<uint8_t>& image = images_[imageIndex(level, face, layer)];
    // Copied in one pass: zeroing first would write each byte twice (the
    // noise texture's 4 MiB at every graphics start of a test).
    if (data) {
        const auto* bytesIn = static_cast<const uint8_t*>(data);
        image.assign(bytesIn, bytesIn + bytes);
    } else {
        image.resize(bytes);
    }
}

void KdTexture_Rec::allocateStorage() {
    storageAllocated = true;
    recordingLog().add(RecOp::TextureAllocate, {registryId, width, height});
}

void KdTexture_Rec::deleteObject() {
    recordingLog().add(RecOp::TextureRelease, {registryId});
    for (auto& image : images_) image.clear();
    storageAllocated = false;
}

const std::vector<uint8_t>& KdTexture_Rec::image(int level, int face, int layer) const {
    static const std::vector<uint8_t> none;
    if (level < 0 || level >= levels || face < 0 || face >= faceCount() || layer < 0 || layer >= std::max<int>(layers, 1)) {
        return none;
    }
    const size_t index = imageIndex(level, face, layer);
    return index < images_.size() ? images_[index] : none;
}

KdFramebuffer_Rec::~KdFramebuffer_Rec() { recordingLog().add(RecOp::FramebufferDelete, {registryId}); }

void KdFramebuffer_Rec::attachTextures() {
    needsCreate = 0;
    recordingLog().add(RecOp::FramebufferAttach, {registryId});
}

void KdFramebuffer_Rec::detachTextures() { recordingLog().add(RecOp::FramebufferDetach, {registryId}); }

void KdFramebuffer_Rec::beginPass(bool keepDepth) {
    if (needsCreate) attachTextures();
    ++passes;
    recordingLog().add(RecOp::FramebufferBeginPass, {registryId, keepDepth ? 1 : 0});
}

void KdFramebuffer_Rec::setResolveFramebuffer(int attachment, KdFramebuffer* target) {
    KdFramebuffer::setResolveFramebuffer(attachment, target);
    recordingLog().add(RecOp::FramebufferResolve, {registryId, attachment, target ? target->registryId : -1});
}

void KdFramebuffer_Rec::requestReadback(const ReadbackRequest& request) {
    KdFramebuffer::requestReadback(request);
    recordingLog().add(RecOp::FramebufferReadback, {registryId, request.attachment, request.rect.x, request.rect.y,
                                                    request.rect.width, request.rect.height});
}

}  // namespace keld
