#include "engine/graphics/metal/api/MetalApi.h"

#include <algorithm>
#include <mutex>

namespace keld {

namespace {

std::mutex& deviceLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

MtlRef<MtlDevice>& deviceSlot() {
    static auto* slot = new MtlRef<MtlDevice>();
    return *slot;
}

uint32_t levelsFor(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

}  // namespace

MtlTextureDescriptor MtlTextureDescriptor::texture2D(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                                     bool mipmapped) {
    MtlTextureDescriptor d;
    d.pixelFormat = pixelFormat;
    d.width = width;
    d.height = height;
    d.mipmapLevelCount = mipmapped ? levelsFor(width, height) : 1;
    return d;
}

MtlTextureDescriptor MtlTextureDescriptor::textureCube(uint32_t pixelFormat, uint32_t size, bool mipmapped) {
    MtlTextureDescriptor d = texture2D(pixelFormat, size, size, mipmapped);
    d.textureType = mtl::kTextureTypeCube;
    return d;
}

void setPlatformMetalDevice(MtlRef<MtlDevice> device) {
    std::lock_guard<std::mutex> hold(deviceLock());
    deviceSlot() = std::move(device);
}

MtlDevice* platformMetalDevice() {
    std::lock_guard<std::mutex> hold(deviceLock());
    return deviceSlot().get();
}

}  // namespace keld
