#include "engine/resources/texture/TextureData.h"

#include "engine/core/os/DebugLog.h"
#include "engine/core/os/Log.h"
#include "engine/files/File.h"
#include "engine/files/ResourceVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/font/FontSheet.h"
#include "engine/resources/texture/BuiltInTextures.h"
#include "engine/resources/texture/DeviceTextureFormats.h"
#include "engine/resources/texture/TextureUser.h"

namespace keld {

namespace {

// Calls `notify` on every user, first to last. The next link is read before
// the call, so a user may leave the list while it is told.
template <class Notify>
void forEachUser(const TextureData::UserList& users, Notify notify) {
    for (TextureUser* user = users.first; user;) {
        TextureUser* next = user->nextTextureUser;
        notify(*user);
        user = next;
    }
}

float scaleOfTags(int32_t tags) {
    if (tags & File::kTag4x) return 4.0f;  // "@8x" implies it
    if (tags & File::kTag3x) return 3.0f;
    if (tags & File::kTag2x) return 2.0f;
    return 1.0f;
}

}  // namespace

TextureData::TextureData(std::string textureName) : ResourceFile(std::move(textureName)) {
    className_ = "TextureData";
    ensureTexture();
    noteTexturesInUse();
}

TextureData::~TextureData() {
    std::vector<TextureData*>& targets = renderTargetTextures();
    std::erase(targets, this);
    dropRenderRequest();
    if (texture_) texture_->release();
    forEachUser(users_, [](TextureUser& user) { user.onTextureReleased(); });
    dispatchEvent(UNLOADED);
    // Users that are still listed must not point into a list that is gone.
    for (TextureUser* user = users_.first; user;) {
        TextureUser* next = user->nextTextureUser;
        user->previousTextureUser = user->nextTextureUser = nullptr;
        user = next;
    }
    if (texture_) {
        if (IGraphics* graphics = graphicsInstance()) {
            graphics->releaseTexture(texture_);
        } else {
            GraphicsLockGuard hold;
            delete texture_;
        }
    }
}

KdTexture* TextureData::texture() const { return name.empty() ? KdTexture::defaultTexture() : texture_; }

bool TextureData::isReady() const {
    const KdTexture* t = texture();
    return t && t->isReady();
}

KdTexture* TextureData::ensureTexture() {
    if (texture_ || name.empty()) return texture_;
    GraphicsLockGuard hold;
    if (GraphicsFactory* factory = graphicsFactory()) texture_ = factory->createTexture();
    return texture_;
}

bool TextureData::load() {
    probeDeviceTextureFormats();
    if (isReady()) return true;
    loaded = false;
    if (name.empty() || fromMemory) return false;
    if (!(isCubeMapName(name) ? loadCubeMap() : loadPlain())) return false;
    texture_->discreteAlpha = (loadOptions.tags & File::kTagDa) ? 1 : 0;
    finishLoad();
    return true;
}

bool TextureData::loadCubeMap() {
    const int32_t wanted = File::defaultVariantTags.load();
    for (int face = 0; face < 6; ++face) {
        const int32_t faceTag = File::kTagCtu << face;
        chooseFileVariant(name, wanted | faceTag, loadOptions);
        // The "@ctu" face serves for a missing one.
        if (!(loadOptions.tags & faceTag)) chooseFileVariant(name, wanted | File::kTagCtu, loadOptions);
        // A face without a file leaves the cube incomplete: that fails the
        // load like a face that cannot be read.
        if (!File::existsAt(loadOptions.path, loadOptions.location) || !readVariant(face)) {
            unload();
            return false;
        }
    }
    scale = 1.0f;
    return true;
}

bool TextureData::loadPlain() {
    chooseFileVariant(name, File::defaultVariantTags.load(), loadOptions);
    if (!File::existsAt(loadOptions.path, loadOptions.location)) return false;
    const bool knownFormat = loadOptions.format >= 0 && loadOptions.format < kTextureFileFormatCount;
    const char* compression = loadOptions.compression == -1  ? " (compression-determined-load-time)"
                              : loadOptions.compression == 1 ? " (compressed)"
                                                             : "";
    logDebug("TextureData::load - %s (loadtype:%s) (tags:%s)%s%s", name.c_str(),
               loadOptions.compression != 0 && knownFormat ? textureFileSuffixes[loadOptions.format] : ".png/jpg",
               File::tagText(loadOptions.tags).c_str(), compression, "");
    if (!readVariant(-1) || !isReady()) return false;
    scale = scaleOfTags(loadOptions.tags);
    return true;
}

bool TextureData::readVariant(int face) {
    if (loadOptions.isKtx) return loadKtx(face);
    switch (loadOptions.format) {
        case kTextureFilePvr: return loadPvr(face);
        case kTextureFileDxt: return loadDds(face);
        case kTextureFilePicture: return loadPngOrJpeg(face);
        default: return false;
    }
}

void TextureData::finishLoad() {
    loaded = true;
    forEachUser(users_, [](TextureUser& user) { user.updateTextureDimensions(); });
    dispatchEvent(LOADED);
}

void TextureData::unload() {
    if (texture_) texture_->release();
    forEachUser(users_, [](TextureUser& user) { user.onTextureReleased(); });
    dispatchEvent(UNLOADED);
}

bool TextureData::reload() {
    unload();
    return load();
}

void TextureData::releaseGpuResources() { unload(); }

void TextureData::restoreGpuResources() {
    if (useCount > 0 || persistent) load();
}

void TextureData::retain() {
    ++useCount;
    if (!isReady()) load();
    if (transient) persistent = false;
}

void TextureData::release() {
    --useCount;
    if (useCount > 0 || persistent) return;
    loaded = false;
    unload();
}

void TextureData::setTransient(bool flag) {
    if (flag == transient) return;
    transient = flag;
    if (flag && useCount > 0) persistent = false;
}

void TextureData::addUser(TextureUser* user) {
    if (!user || user->nextTextureUser || user->previousTextureUser || user == users_.last) return;
    if (users_.first) {
        users_.last->nextTextureUser = user;
        user->previousTextureUser = users_.last;
    } else {
        users_.first = user;
    }
    users_.last = user;
    ++users_.count;
}

void TextureData::removeUser(TextureUser* user) {
    if (!user || (!user->nextTextureUser && user != users_.last)) return;
    if (user == users_.first) users_.first = user->nextTextureUser;
    if (user == users_.last) users_.last = user->previousTextureUser;
    if (user->previousTextureUser) user->previousTextureUser->nextTextureUser = user->nextTextureUser;
    if (user->nextTextureUser) user->nextTextureUser->previousTextureUser = user->previousTextureUser;
    user->previousTextureUser = user->nextTextureUser = nullptr;
    --users_.count;
}

void TextureData::setClampToEdge() {
    if (texture_) texture_->setWrapMode(KdTexture::kWrapClamp);
}

void TextureData::setRepeat() {
    if (texture_) texture_->setWrapMode(KdTexture::kWrapRepeat);
}

void TextureData::setSizes(int32_t width, int32_t height) {
    textureWidth = uvWidth = imageWidth = width;
    textureHeight = uvHeight = imageHeight = height;
}

}  // namespace keld
