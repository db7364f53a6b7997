// Textures, atlas frames and the frame grid of display objects.

#include "engine/display/DisplayTexture.h"

#include <cctype>

#include "engine/display/DisplayObject.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

bool hasTextureFileExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash > dot) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "rgba" || extension == "png" || extension == "pvr";
}

void DisplayObject::releaseTexture() {
    if (texture && texture != TextureData::emptyTexture()) {
        // The registry deletes its textures when graphics stop: one that is
        // gone is only forgotten.
        if (textureAlive.get()) {
            texture->release();
            texture->removeUser(this);
        }
        onTextureReleased();
        texture = TextureData::emptyTexture();
    }
    textureAlive.reset();
    textureName.clear();
    atlasFrame = nullptr;
    textureRegion = TextureRegion{};
    requestedWidth = requestedHeight = 0.0f;
}

void DisplayObject::setTexture(const std::string& name, float requestedW, float requestedH) {
    releaseTexture();
    if (name.empty()) {
        textureWidth = requestedW;
        textureHeight = requestedH;
        uvScale = TextureUV{1.0f, 1.0f};
        return;
    }
    const AtlasFrame* frame = hasTextureFileExtension(name) ? nullptr : findAtlasFrame(name);
    atlasFrame = frame;
    if (frame) {
        if (requestedW <= 0.0f) requestedW = frame->width * frame->inverseScale;
        if (requestedH <= 0.0f) requestedH = frame->height * frame->inverseScale;
    }
    textureName = frame ? frame->sheet : name;
    const bool noSheet = textureName.empty();
    texture = TextureData::acquire(textureName);
    requestedWidth = requestedW;
    requestedHeight = requestedH;
    if (texture) {
        textureAlive.reset(texture);
        texture->addUser(this);
        updateTextureDimensions();
        if (frame) setTextureRegion(float(frame->x) * frame->inverseScale, float(frame->y) * frame->inverseScale, 0, 0);
        return;
    }
    textureName.clear();
    texture = TextureData::emptyTexture();
    if (noSheet) {
        width = textureWidth = requestedWidth;
        height = textureHeight = requestedHeight;
        if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
    }
}

void DisplayObject::updateTextureDimensions() {
    if (!texture || !textureAlive.get() || (!texture->loaded && !texture->isReady())) return;
    const float textureW = float(texture->uvWidth), textureH = float(texture->uvHeight);
    const float s = texture->scale;
    uvScale = TextureUV{1.0f, 1.0f};
    const float c = requestedWidth > 0.0f ? requestedWidth : float(texture->imageWidth ? texture->imageWidth : texture->uvWidth);
    const float d =
        requestedHeight > 0.0f ? requestedHeight : float(texture->imageHeight ? texture->imageHeight : texture->uvHeight);
    textureWidth = c;
    textureHeight = d;
    if (textureW >= 1.0f) uvScale.u = c / textureW;
    if (textureH >= 1.0f) uvScale.v = d / textureH;
    if (requestedWidth <= 0.0f && requestedHeight <= 0.0f) {
        textureWidth = c / s;
        textureHeight = d / s;
    } else {
        uvScale.u *= s;
        uvScale.v *= s;
    }
    setTextureRegion(textureRegion.x, textureRegion.y, textureRegion.width, textureRegion.height);
}

void DisplayObject::setTextureRegion(float x, float y, float regionWidth, float regionHeight) {
    // Without the texture's size there is nothing to divide by.
    if (!texture || !textureAlive.get() || texture->uvWidth < 1 || texture->uvHeight < 1) return;
    const float textureW = float(texture->uvWidth), textureH = float(texture->uvHeight);
    const float s = texture->scale;
    textureRegion = TextureRegion{x, y, regionWidth, regionHeight};
    const bool sized = regionWidth > 0.0f || regionHeight > 0.0f;
    if (regionWidth > 0.0f) {
        width = textureWidth = regionWidth;
        uvScale.u = regionWidth / textureW;
    }
    if (regionHeight > 0.0f) {
        height = textureHeight = regionHeight;
        uvScale.v = regionHeight / textureH;
    }
    if (sized && dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
    regionOffset = TexturePoint{x * s, y * s};
    if (regionWidth > 0.0f) {
        textureWidth *= s;
        uvScale.u *= s;
    }
    if (regionHeight > 0.0f) {
        textureHeight *= s;
        uvScale.v *= s;
    }
    uvOffset.u = x * s / textureW;
    uvOffset.v = 1.0f - y * s / textureH - uvScale.v;
}

void DisplayObject::setFrameLayout(int32_t, int32_t rows, int32_t columns) {
    frameRows = rows;
    frameColumns = columns;
}

TextureUV DisplayObject::getFrameUV(int32_t frame) const {
    const int32_t c = frameColumns;
    if (c == 0) return TextureUV{uvOffset.u + float(frame) * uvScale.u, uvOffset.v};
    if (c == -1) return TextureUV{uvOffset.u, uvOffset.v + float(frame) * uvScale.v};
    return TextureUV{uvOffset.u + float(frame % c) * uvScale.u, uvOffset.v - float(frame / c) * uvScale.v};
}

const std::string& DisplayObject::getTextureName() const { return atlasFrame ? atlasFrame->name : textureName; }

}  // namespace keld
