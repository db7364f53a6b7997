// The game-pad map's relayout with ten stacked layer entries over the
// game's 25 actions, beside its peer: a plain loop finding each row's
// action (the first on its pad button, top entry first) in a flat table of
// the same actions in the same order.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/ui/input/GamePadMap.h"

namespace {

using namespace keld;

// Stacked above the base layer 8, bottom first; the last three are second
// entries of layers already stacked, by another owner.
constexpr int kPadMapBenchLayers[] = {9, 5, 3, 2, 1, 0, 5, 3, 2};
const int kPadMapBenchOwnerA = 0;
const int kPadMapBenchOwnerB = 1;

struct PadMapBenchScene {
    PadMapBenchScene() {
        static const bool registered = [] {
            registerDefaultInputActions();
            return true;
        }();
        (void)registered;
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
        setUIBounds(&safeAreaBounds());
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        application = new KeldApplication();
        layer = new Layer2D();
        application->set2DLayer(layer);
        InputActionController* controller = InputActionController::instance();
        controller->setBaseLayer(8);
        for (size_t i = 0; i < std::size(kPadMapBenchLayers); ++i) {
            const void* owner = i < 6 ? &kPadMapBenchOwnerA : &kPadMapBenchOwnerB;
            controller->acquireLayer(kPadMapBenchLayers[i], owner, -1);
        }
    }
    ~PadMapBenchScene() {
        delete application;
        deleteDeferredObjects();
        InputActionController::instance()->reset();
        DisplayObject::flushInvalidations();
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
        setUIBounds(nullptr);
        stopRecordingGraphics();
        recordingLog().clear();
    }

    KeldApplication* application = nullptr;
    Layer2D* layer = nullptr;
};

void BM_GamePadMapRelayout_Keld(benchmark::State& state) {
    PadMapBenchScene scene;
    auto* map = new GamePadMap("Arial.ttf");
    scene.layer->addChild(map);
    map->relayout();
    for (auto _ : state) {
        map->relayout();
        benchmark::DoNotOptimize(map->width);
    }
    state.SetItemsProcessed(state.iterations() * GamePadMap::kRowCount);
}
BENCHMARK(BM_GamePadMapRelayout_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GamePadMapRelayout_PlainLoop(benchmark::State& state) {
    PadMapBenchScene scene;
    std::vector<InputAction*> table;
    StackedActionIterator walk = InputActionController::instance()->beginActionIteration();
    while (InputAction* action = walk.next()) table.push_back(action);
    for (auto _ : state) {
        for (int row = 0; row < GamePadMap::kRowCount; ++row) {
            InputAction* found = nullptr;
            for (InputAction* action : table) {
                if (action->padButton == row) {
                    found = action;
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * GamePadMap::kRowCount);
}
BENCHMARK(BM_GamePadMapRelayout_PlainLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
