// Layout documents through a layout manager from any bytes. The first byte
// picks the switches (a container or not, UI-scaled entries, the manager's
// scale, frames of the change watch); the rest is the markup of a data file
// whose scenes are all built, each by a fresh manager into a pane: random
// names, types, "ref", "ori", "ci", "en", templates, nesting, cycles, self
// references, missing "self" all occur. Nothing may crash or hang, and every
// registered component ends at a finite place.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/LayoutManager.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr const char* kLayoutManagerFuzzFile = "fuzz_layout_manager";
// At most this many scenes of one input are built.
constexpr int kLayoutManagerFuzzScenes = 8;

void setUpLayoutManagerFuzz() {
    // Cycles and missing fonts are logged on almost every input.
    keld::setLogSink([](const std::string&) {});
    keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
    keld::setUIBounds(&keld::safeAreaBounds());
}

bool layoutManagerFuzzFinite(float value) { return std::isfinite(value); }

void checkPlacedFinite(keld::LayoutManager& manager) {
    for (const auto& [name, entry] : manager.entries()) {
        const keld::DisplayObject* component = entry->component.get();
        if (!component) continue;
        if (!layoutManagerFuzzFinite(component->x) || !layoutManagerFuzzFinite(component->y)) std::abort();
        const keld::Vector2 at = manager.computeComponentPosition(*entry);
        if (!layoutManagerFuzzFinite(at.x) || !layoutManagerFuzzFinite(at.y)) std::abort();
    }
}

}  // namespace

KELD_FUZZ_TARGET(layout_manager)(const uint8_t* data, size_t size) {
    static const bool ready = (setUpLayoutManagerFuzz(), true);
    (void)ready;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    const std::string_view markup(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!keld::installDataFile(kLayoutManagerFuzzFile, markup)) return 0;
    const keld::Data* file = keld::loadDataFile(kLayoutManagerFuzzFile);
    const keld::Data* scenes = file ? file->find("scenes") : nullptr;
    const int sceneCount = scenes ? std::min(scenes->count(), kLayoutManagerFuzzScenes) : 0;
    std::vector<std::string> names;
    for (int i = 0; i < sceneCount; ++i) {
        const std::string* name = scenes->element(i).findText("name");
        names.push_back(name ? *name : std::string());
    }
    names.push_back("missing");

    for (const std::string& name : names) {
        auto* pane = new keld::UIComponent();
        pane->setSize(float(100 + (flags & 0x30) * 4), 200.0f);
        {
            keld::LayoutManager manager("", pane, flags & 1);
            if (flags & 2) manager.scaleAllWithUI();
            manager.scale = flags & 4 ? 2.0f : 1.0f;
            manager.loadLayout(name, kLayoutManagerFuzzFile);
            checkPlacedFinite(manager);
            for (int frame = 0; frame < (flags >> 6) + 1; ++frame) manager.onPostUpdate();
            manager.relayoutComponent(manager.entries().empty() ? std::string() : manager.entries().begin()->first);
            if (flags & 8) manager.hideAll(0.0f);
            checkPlacedFinite(manager);
            manager.removeAllComponents();
        }
        delete pane;
        keld::deleteDeferredObjects();
    }

    keld::DisplayObject::flushInvalidations();
    keld::clearTemplates();
    keld::clearOverrides();
    keld::clearGlobalUIVariables();
    keld::clearDataFiles();
    return 0;
}
