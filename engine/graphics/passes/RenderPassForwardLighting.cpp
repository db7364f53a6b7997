#include "engine/graphics/passes/RenderPassForwardLighting.h"

namespace keld {

RenderPassForwardLighting::RenderPassForwardLighting() : RenderPass("RenderPassForwardLighting") {}

RenderPassForwardLighting::~RenderPassForwardLighting() = default;

void RenderPassForwardLighting::render() { renderQueueLists(0, 4); }

void RenderPassForwardLighting::releaseTargets() {}

void RenderPassForwardLighting::resize() {}

}  // namespace keld
