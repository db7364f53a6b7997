#pragma once
// The frame's camera block: three entries per camera taking part in the
// frame (world, view space, screen reconstruction) at k*3 .. k*3+2 for the
// camera of slot k, then four shadow entries. One entry is `stride` bytes:
// the Global block's size rounded to the driver's uniform offset alignment,
// so that entries never overlap. The block is uploaded once per frame into a
// uniform buffer with three copies.

#include <cstdint>
#include <vector>

namespace keld {

class KdUniformBuffer;
class RenderLight;
struct RenderCamera;

struct CameraBlock {
    int32_t entryCount = 0;  // cameras in this frame's list
    int32_t stride = 0;      // bytes per entry
    int32_t capacity = 0;    // entries of this frame's upload
    KdUniformBuffer* buffer = nullptr;
    std::vector<uint8_t> staging;  // grows only
};

// What the entries are filled from.
struct CameraBlockInputs {
    bool metalDepth = false;  // Metal's depth terms instead of OpenGL ES's
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    float time = 0.0f;
    float glossAdd = 0.0f;
    float glossMultiplier = 1.0f;
    // The 3D layer camera's view scale (1, 1 without a 3D layer).
    float widthFactor = 1.0f;
    float heightFactor = 1.0f;
    // The main shadow-casting light, or null.
    const RenderLight* shadowLight = nullptr;
};

// Sizes the block for `cameraCount` cameras (count * 3 + 4 entries) and
// writes every entry from the frame's camera list; returns the bytes to
// upload (stride * capacity).
uint32_t fillCameraBlock(CameraBlock& block, int cameraCount, const CameraBlockInputs& inputs);

// Byte offset of the entry a draw binds: the shadow entry while a shadow view
// is set (index >= 0), else the camera's world entry, plus one stride for the
// view-space entry.
uint32_t cameraBlockOffset(const CameraBlock& block, int shadowViewIndex, const RenderCamera* camera, bool viewSpace);
uint32_t cameraBlockFirstEntryOffset(const CameraBlock& block, const RenderCamera* camera);
uint32_t cameraBlockThirdEntryOffset(const CameraBlock& block, const RenderCamera* camera);

}  // namespace keld
