#include "engine/graphics/metal/recording/MetalGraphics.h"

#include <memory>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/metal/view/MetalView.h"

namespace keld {

namespace {

std::unique_ptr<MetalView>& view() {
    static auto* slot = new std::unique_ptr<MetalView>();
    return *slot;
}

}  // namespace

void startMetalGraphics(RecordingMetal& metal, int32_t width, int32_t height) {
    setPlatformMetalDevice(MtlRef<MtlDevice>::retain(&metal));
    setGraphicsApi(kGraphicsApiMetal, 10);
    view() = std::make_unique<MetalView>([width, height] { return ViewMeasure{double(width), double(height), 1.0}; },
                                         metal.makeLayer());
    view()->startUp();
}

void stopMetalGraphics() {
    shutdownGraphics();
    resetGraphicsContext();
    resetScreenMetrics();
    view().reset();
    setPlatformMetalDevice(nullptr);
}

MetalView* metalGraphicsView() { return view().get(); }

}  // namespace keld
