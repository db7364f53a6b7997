// The sprite's geometry: the quad, the nine-slice grid with its array swaps,
// tiling, and the draw range on the shared index buffer.

#include <algorithm>
#include <cstring>

#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

bool nineSliceTextureLoaded(const DisplayObject& o) { return o.texture && o.textureAlive.get() && o.texture->isReady(); }

}  // namespace

// --- Draw range ---------------------------------------------------------------------------------

void Sprite::applyDrawRange() {
    if (!primaryRecord) return;
    DrawRange& range = primaryRecord->ownDrawRange();
    uint32_t offset = kQuadRangeOffset, triangles = kQuadTriangles;
    if (nineSlice) {
        offset = nineSliceBorderOnly ? kBorderRangeOffset : kFullRangeOffset;
        triangles = nineSliceBorderOnly ? kBorderTriangles : kFullTriangles;
    }
    // Without the shared buffer there is nothing to draw: never a draw of
    // the indices' count as plain vertices.
    if (KdIndexBuffer* buffer = sharedIndexBuffer()) range.initTriangles(buffer, offset, triangles);
    else range.initTriangles(nullptr, offset, 0);
    primaryRecord->vertexCount = nineSlice ? 16 : 4;
}

void Sprite::setupRenderRecordIndices() { applyDrawRange(); }

// --- Tiling -------------------------------------------------------------------------------------

void Sprite::setTiling(int32_t countX, int32_t countY) {
    tiled = true;
    tileCountX = countX;
    tileCountY = countY;
}

void Sprite::clearTiling() { tiled = false; }

// --- Nine-slice ---------------------------------------------------------------------------------

void Sprite::swapSharedArrays(int fromSet, int toSet) {
    if (!primaryRecord) return;
    Geometry* geometry = primaryRecord->geometry.get();
    if (ownNormals) {
        const int32_t count = toSet ? 16 : 4;
        const int8_t z = reinterpret_cast<int8_t*>(ownNormals->data)[2];
        ownNormals->allocate(count);
        for (int32_t v = 0; v < count; ++v) {
            int8_t* n = reinterpret_cast<int8_t*>(ownNormals->data + size_t(v) * ownNormals->elementSize);
            n[0] = 0;
            n[1] = 0;
            n[2] = z;
        }
    } else {
        geometry->removeAttributeArray(sharedNormals(fromSet));
        geometry->addAttributeArray(sharedNormals(toSet));
    }
    geometry->removeAttributeArray(sharedTangents(fromSet));
    geometry->addAttributeArray(sharedTangents(toSet));
    geometry->removeAttributeArray(sharedBinormals(fromSet));
    geometry->addAttributeArray(sharedBinormals(toSet));
}

void Sprite::setNineSliceInsets(float top, float right, float bottom, float left, bool borderOnly) {
    const bool switching = !nineSlice;
    nineSlice = true;
    nineSliceBorderOnly = borderOnly;
    insetTop = top;
    insetRight = right;
    insetBottom = bottom;
    insetLeft = left;
    positionsDirty = true;
    uvsDirty = true;
    if (switching && vertexColors && primaryRecord) {
        primaryRecord->geometry->removeAttributeArray(vertexColors);
        primaryRecord->material.setVertexColorsEnabled(false);
    }
    rebuildNineSlice(switching);
    applyDrawRange();
}

void Sprite::setNineSlice(float top, float right, float bottom, float left) {
    if (!nineSliceTextureLoaded(*this)) return;
    top = std::max(top, 1.0f);
    right = std::max(right, 1.0f);
    bottom = std::max(bottom, 1.0f);
    left = std::max(left, 1.0f);
    bottom = std::min(bottom, height - 1.0f);
    top = std::min(top, height - bottom);
    left = std::min(left, width - 1.0f);
    right = std::min(right, width - left);
    setNineSliceInsets(top, right, bottom, left, false);
}

void Sprite::setNineSlice(float inset) { setNineSlice(inset, inset, inset, inset); }
void Sprite::setNineSlice(float vertical, float horizontal) { setNineSlice(vertical, horizontal, vertical, horizontal); }

void Sprite::setNineSliceBorder(float top, float right, float bottom, float left) {
    setNineSliceInsets(top, right, bottom, left, true);
}

void Sprite::setNineSliceBorder(float inset) { setNineSliceBorder(inset, inset, inset, inset); }
void Sprite::setNineSliceBorder(float vertical, float horizontal) {
    setNineSliceBorder(vertical, horizontal, vertical, horizontal);
}

void Sprite::clearNineSliceBorder() { clearNineSlice(); }

void Sprite::clearNineSlice() {
    if (!nineSlice) return;
    nineSlice = false;
    nineSliceBorderOnly = false;
    swapSharedArrays(1, 0);
    // Back to the quad: its corners and UVs are written afresh.
    positions->allocate(4);
    std::memset(positions->data, 0, positions->blockBytes());
    texCoords->allocate(4);
    std::memset(texCoords->data, 0, texCoords->blockBytes());
    shownFrame = -1;
    builtWidth = builtHeight = -1.0f;
    if (vertexColors && primaryRecord) {
        primaryRecord->geometry->addAttributeArray(vertexColors);
        primaryRecord->material.setVertexColorsEnabled(true);
    }
    applyDrawRange();
    updateGeometry();
}

void Sprite::rebuildNineSlice(bool switching) {
    if (width != builtWidth || height != builtHeight) {
        positionsDirty = true;
        uvsDirty = true;
        builtWidth = width;
        builtHeight = height;
    }
    const int32_t wanted = hasSkeletalAnimation() ? -1 : int32_t(frameTime);
    if (wanted != shownFrame) {
        uvsDirty = true;
        shownFrame = wanted;
    }
    if (positionsDirty) {
        positionsDirty = false;
        if (positions->count != 16) positions->allocate(16);
        const float xs[4] = {0.0f, insetLeft, width - insetRight, width};
        const float ys[4] = {0.0f, insetBottom, height - insetTop, height};
        float* p = reinterpret_cast<float*>(positions->data);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                float* v = p + (row * 4 + column) * 3;
                v[0] = xs[column];
                v[1] = ys[row];
                v[2] = 0.0f;
            }
        }
        ++positions->changeCount;
    }
    if (untextured) {
        if (texCoords->count != 16) texCoords->allocate(16);
    } else if (uvsDirty && nineSliceTextureLoaded(*this)) {
        uvsDirty = false;
        const float s = texture->scale;
        const float tw = float(texture->uvWidth), th = float(texture->uvHeight);
        const TextureUV corner = getFrameUV(wanted);
        const float fw = textureWidth, fh = textureHeight;
        const float us[4] = {corner.u, corner.u + s * insetLeft / tw, corner.u + s * (fw - insetRight) / tw,
                             corner.u + s * fw / tw};
        const float vs[4] = {corner.v, corner.v + s * insetBottom / th, corner.v + s * (fh - insetTop) / th,
                             corner.v + s * fh / th};
        if (texCoords->count != 16) texCoords->allocate(16);
        float* t = reinterpret_cast<float*>(texCoords->data);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                t[(row * 4 + column) * 2] = us[column];
                t[(row * 4 + column) * 2 + 1] = vs[row];
            }
        }
        ++texCoords->changeCount;
    }
    if (switching) swapSharedArrays(0, 1);
}

// --- Per-frame geometry ----------------------------------------------------------------------------

void Sprite::updateGeometry() {
    applyDrawRange();
    if (texture && textureAlive.get()) {
        if (tiled) texture->setRepeat();
        else texture->setClampToEdge();
    }
    if (nineSlice) {
        rebuildNineSlice(false);
        return;
    }
    float* p = reinterpret_cast<float*>(positions->data);
    if (p[1] != height || p[6] != width) {
        p[1] = height;   // vertex 0 y
        p[7] = height;   // vertex 2 y
        p[6] = width;    // vertex 2 x
        p[9] = width;    // vertex 3 x
        ++positions->changeCount;
    }
    if (!nineSliceTextureLoaded(*this) || untextured) return;
    if (tiled) {
        float extentU, extentV;
        if (tileCountX > 0 || tileCountY > 0) {
            extentU = float(tileCountX);
            extentV = float(tileCountY);
        } else {
            const float s = texture->scale;
            const float imageW = float(texture->imageWidth ? texture->imageWidth : texture->uvWidth);
            const float imageH = float(texture->imageHeight ? texture->imageHeight : texture->uvHeight);
            extentU = imageW > 0.0f ? s * width / imageW : 0.0f;
            extentV = imageH > 0.0f ? s * height / imageH : 0.0f;
        }
        writeQuadUVs(uvOffset.u, uvOffset.v, extentU, extentV);
        return;
    }
    if (animationFrameCount >= 2) {
        const int32_t wanted = hasSkeletalAnimation() ? -1 : int32_t(frameTime);
        if (wanted != shownFrame) {
            const TextureUV corner = getFrameUV(wanted);
            writeQuadUVs(corner.u, corner.v, uvScale.u, uvScale.v);
            shownFrame = wanted;
        }
    } else if (shownFrame < 0) {
        // A texture that finished loading (or a cleared grid): the UVs of
        // the region or frame 0 once.
        const TextureUV corner = getFrameUV(0);
        writeQuadUVs(corner.u, corner.v, uvScale.u, uvScale.v);
        shownFrame = 0;
    }
}

}  // namespace keld
