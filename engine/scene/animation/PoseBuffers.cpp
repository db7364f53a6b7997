#include "engine/scene/animation/PoseBuffers.h"

#include <vector>

namespace keld::animation {
namespace {

std::vector<std::vector<Rotation>>& threadBuffers() {
    thread_local std::vector<std::vector<Rotation>> buffers;
    return buffers;
}

}  // namespace

Rotation* getPoseBuffer(int32_t depth, size_t slots) {
    auto& buffers = threadBuffers();
    if (depth < 0) depth = 0;
    // Moving the inner vectors keeps their storage, so buffers handed out
    // at lower depths stay valid while the list grows.
    if (buffers.size() <= size_t(depth)) buffers.resize(size_t(depth) + 1);
    std::vector<Rotation>& buffer = buffers[size_t(depth)];
    if (buffer.size() < slots) buffer.resize(slots);
    return buffer.data();
}

void growPoseBuffers(size_t slots) {
    for (std::vector<Rotation>& buffer : threadBuffers()) {
        if (buffer.size() < slots) buffer.resize(slots);
    }
}

size_t poseBufferDepth() { return threadBuffers().size(); }

}  // namespace keld::animation
