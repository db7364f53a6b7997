#pragma once
// Graphics on the Metal back end over the recording fake of Metal, started
// as a view starts them: the fake as the platform's device, Metal recorded
// as the interface, a MetalView of `width` x `height` over a layer of the
// fake. stopMetalGraphics shuts graphics down and forgets the device.

#include <cstdint>

#include "engine/graphics/metal/recording/RecordingMetal.h"

namespace keld {

class MetalView;

void startMetalGraphics(RecordingMetal& metal, int32_t width, int32_t height);
void stopMetalGraphics();
// The view of the running start; null when none.
MetalView* metalGraphicsView();

}  // namespace keld
