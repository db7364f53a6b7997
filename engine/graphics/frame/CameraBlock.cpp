#include "engine/graphics/frame/CameraBlock.h"

#include <cstring>

#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLight.h"

namespace keld {

namespace {

constexpr float kCameraBlockIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void put(uint8_t* entry, int byteOffset, const float* values, int count) {
    std::memcpy(entry + byteOffset, values, size_t(count) * sizeof(float));
}

void put4(uint8_t* entry, int byteOffset, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    put(entry, byteOffset, v, 4);
}

// Offsets 136-147: the time, the gloss add term and multiplier.
void putTail(uint8_t* entry, const CameraBlockInputs& in);

// Offsets 80-147 shared by a camera's three entries.
void putCommon(uint8_t* entry, const RenderCamera& camera, const CameraBlockInputs& in) {
    const float* p = camera.projection;  // p[i * 4 + j] is P[i][j]
    if (in.metalDepth) put4(entry, 80, -p[14], p[10], p[11], 0.0f);
    else put4(entry, 80, p[14], 1.0f - p[10], 0.0f, 0.0f);
    put4(entry, 96, in.ambient[0], in.ambient[1], in.ambient[2], 1.0f);
    const float range = camera.farClip - camera.nearClip;
    const float denominator = p[10] * range;
    const float a = denominator != 0.0f ? -1.0f / denominator : 0.0f;
    const float b = (denominator != 0.0f ? p[14] / denominator : 0.0f) -
                    (range != 0.0f ? camera.nearClip / range : 0.0f);
    put4(entry, 112, a, b, range, camera.nearClip);
    putTail(entry, in);
}

void putTail(uint8_t* entry, const CameraBlockInputs& in) {
    const float tail[3] = {in.time, in.glossAdd, in.glossMultiplier};
    put(entry, 136, tail, 3);
}

}  // namespace

uint32_t fillCameraBlock(CameraBlock& block, int cameraCount, const CameraBlockInputs& in) {
    block.entryCount = cameraCount;
    block.capacity = cameraCount * 3 + 4;
    const size_t bytes = size_t(block.stride) * size_t(block.capacity);
    if (block.stride < 148 || bytes == 0) return 0;  // an entry holds 148 bytes
    if (block.staging.size() < bytes) block.staging.resize(bytes);
    std::memset(block.staging.data(), 0, bytes);
    const size_t stride = size_t(block.stride);

    for (int k = 0; k < cameraCount; ++k) {
        const RenderCamera* camera = frameCamera(k);
        if (!camera) continue;
        uint8_t* world = block.staging.data() + stride * size_t(k * 3);
        uint8_t* view = world + stride;
        uint8_t* screen = view + stride;
        put(world, 0, camera->viewProjection, 16);
        put4(world, 64, camera->position[0], camera->position[1], camera->position[2], 1.0f);
        putCommon(world, *camera, in);
        put(view, 0, camera->projection, 16);
        put4(view, 64, 0.0f, 0.0f, 0.0f, 1.0f);
        putCommon(view, *camera, in);
        const float (*axis)[3] = camera->axes;
        put4(screen, 0, axis[0][0] * in.widthFactor, axis[0][1] * in.widthFactor, axis[0][2] * in.widthFactor, 0.0f);
        put4(screen, 16, axis[1][0] * in.heightFactor, axis[1][1] * in.heightFactor, axis[1][2] * in.heightFactor,
             0.0f);
        put4(screen, 32, -axis[2][0], -axis[2][1], -axis[2][2], 0.0f);
        put4(screen, 64, camera->position[0], camera->position[1], camera->position[2], 1.0f);
        putCommon(screen, *camera, in);
        const float half[2] = {0.0f, 0.5f};
        put(screen, 128, half, 2);
    }

    for (int n = 0; n < 4; ++n) {
        uint8_t* entry = block.staging.data() + stride * size_t(cameraCount * 3 + n);
        const RenderLight* light = in.shadowLight;
        if (light) {
            float m[16];
            std::memcpy(m, light->cascadeViewProjection[n], sizeof m);
            if (!in.metalDepth) {
                // Depth 0..1 to OpenGL's -1..1: each column's third value.
                for (int c = 0; c < 4; ++c) m[c * 4 + 2] = 2.0f * m[c * 4 + 2] - m[c * 4 + 3];
            }
            put(entry, 0, m, 16);
            const RenderCamera* camera = light->layerCamera;
            if (camera) put4(entry, 64, camera->position[0], camera->position[1], camera->position[2], 1.0f);
            else put4(entry, 64, 0.0f, 0.0f, 0.0f, 1.0f);
        } else {
            put(entry, 0, kCameraBlockIdentity, 16);
        }
        putTail(entry, in);
    }
    return uint32_t(bytes);
}

uint32_t cameraBlockOffset(const CameraBlock& block, int shadowViewIndex, const RenderCamera* camera, bool viewSpace) {
    const uint32_t stride = uint32_t(block.stride);
    uint32_t offset;
    if (shadowViewIndex >= 0) offset = stride * uint32_t(block.entryCount * 3 + shadowViewIndex);
    else offset = stride * uint32_t(camera && camera->frameSlot > 0 ? camera->frameSlot * 3 : 0);
    return viewSpace ? offset + stride : offset;
}

uint32_t cameraBlockFirstEntryOffset(const CameraBlock& block, const RenderCamera* camera) {
    return uint32_t(block.stride) * uint32_t(camera && camera->frameSlot > 0 ? camera->frameSlot * 3 : 0);
}

uint32_t cameraBlockThirdEntryOffset(const CameraBlock& block, const RenderCamera* camera) {
    return cameraBlockFirstEntryOffset(block, camera) + 2u * uint32_t(block.stride);
}

}  // namespace keld
