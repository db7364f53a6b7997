// TextureData's readers: files of the chosen variant (PNG or JPEG, PVR, KTX,
// DDS) and buffers in memory into the renderer texture. Files are checked
// whole before anything is defined; a later cube face must fit the storage
// the first one defined, since the GPU reads as many bytes as that storage
// needs.
#include <algorithm>

#include "engine/core/string/FileBuffer.h"
#include "engine/files/DdsReader.h"
#include "engine/files/File.h"
#include "engine/files/ImageContainer.h"
#include "engine/files/KtxReader.h"
#include "engine/files/PvrReader.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

constexpr int32_t kPlaceholderSide = 4;

// The opaque white picture of undecodable memory buffers.
DecodedImage placeholderPicture() {
    DecodedImage image;
    image.imageWidth = image.imageHeight = image.paddedWidth = image.paddedHeight = kPlaceholderSide;
    image.bytesPerPixel = 4;
    image.pixelFormat = kPixelFormatRgba8888;
    image.pixels.assign(kPlaceholderSide * kPlaceholderSide * 4, 0xFF);
    return image;
}

bool fitsTexture(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

DecodedImage decodePicture(const uint8_t* bytes, int64_t length) {
    if (isJpegData(bytes, length)) return decodeJpegImage(bytes, length);
    if (isPngData(bytes, length)) return decodePngImage(bytes, length);
    return {};
}

int uploadFace(int face) { return std::max(face, 0); }

}  // namespace

bool TextureData::prepareStorage(int face, int16_t pixelFormat, int32_t width, int32_t height, int32_t levels) {
    KdTexture* t = ensureTexture();
    if (!t) return false;
    const uint8_t kind = face < 0 ? KdTexture::kKind2D : KdTexture::kKindCube;
    if (t->levels == 0 || t->uploadedImages == 0) {
        t->setup(KdTexture::kUsageSampled, kind, uint8_t(pixelFormat), uint16_t(width), uint16_t(height),
                 uint8_t(levels), 0);
        return true;
    }
    return t->kind == kind && t->format == pixelFormat && t->width == width && t->height == height &&
           t->levels == levels;
}

bool TextureData::uploadLevels(const TextureImage& image, int face) {
    if (!image.ok || image.levels.empty()) return false;
    GraphicsLockGuard hold;
    KdTexture* t = ensureTexture();
    if (!t) return false;
    // Only a define asks whether the device samples the format: later cube
    // faces go into the storage the first face made.
    const bool defines = t->levels == 0 || t->uploadedImages == 0;
    if (defines && !pixelFormatSampleable(image.pixelFormat, pixelFormatSupported())) return false;
    if (!prepareStorage(face, image.pixelFormat, image.width, image.height, int32_t(image.levels.size()))) {
        return false;
    }
    setSizes(image.width, image.height);
    for (size_t i = 0; i < image.levels.size(); ++i) {
        if (image.softwareDecode) {
            const std::vector<uint8_t> rgba = image.decodeLevel(i);
            if (rgba.empty()) {
                t->release();
                return false;
            }
            t->upload(rgba.data(), int(i), uploadFace(face), 0, 0);
        } else {
            t->upload(image.levels[i].data, int(i), uploadFace(face), 0, uint32_t(image.uploadByteSize(i)));
        }
    }
    return true;
}

void TextureData::uploadPicture(const DecodedImage& image, int face) {
    imageWidth = image.imageWidth;
    imageHeight = image.imageHeight;
    textureWidth = uvWidth = image.paddedWidth;
    textureHeight = uvHeight = image.paddedHeight;
    texture_->upload(image.pixels.data(), 0, uploadFace(face), 0, 0);
}

bool TextureData::loadPngOrJpeg(int face) {
    const FileBuffer file = File::readAll(loadOptions.path, loadOptions.location);
    if (!file || file.length() < 4) return false;
    const DecodedImage image = decodePicture(file.data(), file.length());
    if (image.empty() || !fitsTexture(image.paddedWidth, image.paddedHeight)) return false;
    GraphicsLockGuard hold;
    if (!prepareStorage(face, image.pixelFormat, image.paddedWidth, image.paddedHeight, 1)) return false;
    uploadPicture(image, face);
    return true;
}

bool TextureData::loadPvr(int face) {
    const FileBuffer file = File::readAll(loadOptions.path, loadOptions.location);
    if (!file) return false;
    return uploadLevels(parsePvr(file.data(), file.length(), pixelFormatSupported()), face);
}

bool TextureData::loadKtx(int face) {
    const FileBuffer file = File::readAll(loadOptions.path, loadOptions.location);
    if (!file) return false;
    return uploadLevels(parseKtx(file.data(), file.length()), face);
}

bool TextureData::loadDds(int face) {
    // A bundle without DXT files has no business loading one.
    if (loadOptions.location == kLocationBundle && !textureFormatProbe().present[kTextureFileDxt]) return false;
    const FileBuffer file = File::readAll(loadOptions.path, loadOptions.location);
    if (!file) return false;
    return uploadLevels(textureImageOfDds(parseDds(file.data(), file.length()), pixelFormatSupported()), face);
}

void TextureData::loadFromMemory(void* data, int64_t size, int32_t pixelFormat, int32_t width, int32_t height) {
    if (isReady() || !ensureTexture()) return;
    loaded = false;
    fromMemory = true;
    loadOptions = TextureLoadOptions{};
    setSizes(width, height);
    auto* bytes = static_cast<uint8_t*>(data);
    if (!bytes || size < 0) size = 0;

    const uint8_t* view = bytes;
    int64_t viewSize = size;
    if (ImageContainer::hasMagic(bytes, size)) {
        ImageContainer container;
        container.parse(bytes, size);
        view = container.entries.empty() ? nullptr : container.entries[0].data;
        viewSize = container.entries.empty() ? 0 : container.entries[0].size;
    }

    if (isPngData(view, viewSize) || isJpegData(view, viewSize)) {
        DecodedImage image = decodePicture(view, viewSize);
        if (image.empty() || !fitsTexture(image.paddedWidth, image.paddedHeight)) image = placeholderPicture();
        GraphicsLockGuard hold;
        texture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, uint8_t(image.pixelFormat),
                        uint16_t(image.paddedWidth), uint16_t(image.paddedHeight), 1, 0);
        uploadPicture(image, -1);
    } else {
        const int64_t needed = rawPixelByteCount(pixelFormat, width, height);
        GraphicsLockGuard hold;
        if (needed < 0 || needed > size || !fitsTexture(width, height)) {
            const DecodedImage placeholder = placeholderPicture();
            texture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, kPixelFormatRgba8888, kPlaceholderSide,
                            kPlaceholderSide, 1, 0);
            uploadPicture(placeholder, -1);
        } else {
            // Raw RGBA always comes out opaque; the noise texture relies on it.
            if (pixelFormat == kPixelFormatRgba8888) {
                for (int64_t i = 3; i < needed; i += 4) bytes[i] = 0xFF;
            }
            texture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, uint8_t(pixelFormat), uint16_t(width),
                            uint16_t(height), 1, 0);
            texture_->upload(bytes, 0, 0, 0, 0);
        }
    }
    finishLoad();
}

}  // namespace keld
