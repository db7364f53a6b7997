#include "engine/scene/primitive/Box.h"

#include <cmath>

namespace keld {

namespace {

// One face: four corners as (x, y, z) selectors (0 or the size on that
// axis), its normal, binormal and tangent, the quad's corner order, and the
// texture coordinates of the three layouts. In mode 1 the values are
// factors of the repeats: 'U', 'V', 'Z' stand for uvScaleX, uvScaleY, uvScaleZ.
struct FaceRow {
    uint8_t corners[4][3];
    float normal[3];
    float binormal[3];
    float tangent[3];
    uint8_t quad[4];
    float split[4][2];
    char tiled[4][2];
    float quarters[4][2];
};

constexpr FaceRow kFaces[6] = {
    // low z
    {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {3, 2, 1, 0},
     {{1, 0}, {1, 1}, {0.5f, 1}, {0.5f, 0}}, {{'U', '0'}, {'U', 'V'}, {'0', 'V'}, {'0', '0'}},
     {{1, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}}},
    // high z
    {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {4, 5, 6, 7},
     {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}, {{'0', '0'}, {'U', '0'}, {'U', 'V'}, {'0', 'V'}},
     {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}}},
    // high y
    {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {11, 10, 9, 8},
     {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}}, {{'0', 'Z'}, {'U', 'Z'}, {'U', '0'}, {'0', '0'}},
     {{0, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}}},
    // low y
    {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {12, 13, 14, 15},
     {{0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}, {{'0', 'Z'}, {'U', 'Z'}, {'U', '0'}, {'0', '0'}},
     {{0.5f, 1}, {1, 1}, {1, 0.5f}, {0.5f, 0.5f}}},
    // high x
    {{{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {19, 18, 17, 16},
     {{1, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, {{'Z', '0'}, {'0', '0'}, {'0', 'V'}, {'Z', 'V'}},
     {{0.5f, 0}, {0, 0}, {0, 0.5f}, {0.5f, 0.5f}}},
    // low x
    {{{0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {23, 22, 21, 20},
     {{1, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, {{'Z', '0'}, {'0', '0'}, {'0', 'V'}, {'Z', 'V'}},
     {{0.5f, 0}, {0, 0}, {0, 0.5f}, {0.5f, 0.5f}}},
};

constexpr float kMinSize = 0.01f;

}  // namespace

Box::Box(const std::string& textureName, uint8_t uvModeIn, bool invertedIn, float w, float h, float d, float scaleX,
         float scaleY, float scaleZ) {
    className_ = "Box";
    width = builtWidth = w;
    height = builtHeight = h;
    depthSize = builtDepth = d;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
    uvMode = uvModeIn;
    inverted = invertedIn ? 1 : 0;
    uvScaleX = scaleX;
    uvScaleY = scaleY;
    uvScaleZ = scaleZ;
    buildMesh();
    if (!textureName.empty()) setTexture(textureName);
}

void Box::setSize(float newWidth, float newHeight, float newDepth) {
    width = newWidth;
    height = newHeight;
    depthSize = newDepth;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Box::buildMesh() {
    markArraysChanged();
    reserve(12, 24, true);
    const float size[3] = {width, height, depthSize};
    const float s = inverted ? -1.0f : 1.0f;
    auto tiledValue = [this](char c) {
        switch (c) {
            case 'U': return uvScaleX;
            case 'V': return uvScaleY;
            case 'Z': return uvScaleZ;
            default: return 0.0f;
        }
    };
    for (const FaceRow& face : kFaces) {
        const float normal[3] = {face.normal[0] * s, face.normal[1] * s, face.normal[2] * s};
        for (int v = 0; v < 4; ++v) {
            float uv[2];
            for (int k = 0; k < 2; ++k) {
                uv[k] = uvMode == kUvTiled      ? tiledValue(face.tiled[v][k])
                        : uvMode == kUvQuarters ? face.quarters[v][k]
                                                : face.split[v][k];
            }
            addVertex(face.corners[v][0] ? size[0] : 0.0f, face.corners[v][1] ? size[1] : 0.0f,
                      face.corners[v][2] ? size[2] : 0.0f, normal, face.binormal, face.tangent, uv);
        }
        addQuad(face.quad[0], face.quad[1], face.quad[2], face.quad[3]);
    }
    computeBounds();
    computeBoundingSphere();
    adjacencyDirty = faceNormalsDirty = 1;
}

void Box::moveFarFace(int axis, float size) {
    // The face table says which corners lie on the far side, so a box made
    // at size 0 still grows.
    auto* p = reinterpret_cast<float*>(positions.data);
    for (int32_t i = 0; p && i < positions.count && i < 24; ++i) {
        if (kFaces[i / 4].corners[i % 4][axis]) p[i * 3 + axis] = size;
    }
    boundsDirty = 1;
    ++positions.changeCount;
    faceNormalsDirty = 1;
}

void Box::updateMesh() {
    float* sizes[3] = {&width, &height, &depthSize};
    float* built[3] = {&builtWidth, &builtHeight, &builtDepth};
    for (int axis = 0; axis < 3; ++axis) {
        float& size = *sizes[axis];
        if (size == *built[axis]) continue;
        if (size < kMinSize) {
            size = kMinSize;
            if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
        }
        moveFarFace(axis, size);
        *built[axis] = size;
    }
}

void Box::computeBounds() {
    boundsMin[0] = boundsMin[1] = boundsMin[2] = 0.0f;
    boundsMax[0] = width;
    boundsMax[1] = height;
    boundsMax[2] = depthSize;
}

void Box::computeBoundingSphere() {
    boundingCenter[0] = width * 0.5f;
    boundingCenter[1] = height * 0.5f;
    boundingCenter[2] = depthSize * 0.5f;
    boundingRadius = std::sqrt(boundingCenter[0] * boundingCenter[0] + boundingCenter[1] * boundingCenter[1] +
                               boundingCenter[2] * boundingCenter[2]);
}

}  // namespace keld
