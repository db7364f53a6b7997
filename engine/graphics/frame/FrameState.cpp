#include "engine/graphics/frame/FrameState.h"

#include <atomic>

#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

namespace {

std::atomic<FrameStateAccess> frameStateAccess{nullptr};

}  // namespace

FrameState* frameState() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return nullptr;
    const FrameStateAccess access = frameStateAccess.load(std::memory_order_acquire);
    return access ? access(graphics) : nullptr;
}

void setFrameStateAccess(FrameStateAccess access) { frameStateAccess.store(access, std::memory_order_release); }

}  // namespace keld
