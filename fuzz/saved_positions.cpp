// Hands arbitrary bytes to a layout manager as the saved positions of its
// layout: read on registration and by loadOverrides. The first byte picks
// the form: 0 the packed text as it is, anything else newline-separated key
// and value lines packed as a map (well-formed records whose keys and values
// are the fuzzer's, the names the manager binds among them). Only the
// manager's bound properties may appear, and no coordinate may end up not
// finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/layout/LayoutManager.h"
#include "fuzz/KeyValueLines.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr const char* kSavedPositionsLayout = "fuzzLayout";

// Takes every save and keeps none.
struct SavedPositionsIO : keld::IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

bool savedPositionsAllowed(const std::string& name) {
    if (name == "deleted") return true;
    for (const char* component : {"a", "b"}) {
        for (const char* axis : {".x", ".y"}) {
            if (name == std::string("0.") + component + axis) return true;
        }
    }
    return false;
}

void savedPositionsCheck(keld::LayoutManager& manager) {
    manager.forEachProperty([](const keld::Property& p) {
        if (!savedPositionsAllowed(p.name())) std::abort();
    });
    for (const auto& [name, entry] : manager.entries()) {
        if (!std::isfinite(entry->storedX) || !std::isfinite(entry->storedY)) std::abort();
        const keld::DisplayObject* component = entry->component.get();
        if (component && (!std::isfinite(component->x) || !std::isfinite(component->y))) std::abort();
    }
}

}  // namespace

KELD_FUZZ_TARGET(saved_positions)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool ready = [] {
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::setIO(std::make_unique<SavedPositionsIO>());
        keld::Profile::setSingleton(new keld::Profile);
        return true;
    }();
    (void)ready;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = data[0] == 0 ? std::string(rest) : keld::packStringMap(fuzzKeyValueLines(rest));
    keld::DataManager::setValue(kSavedPositionsLayout, text);

    auto* target = new keld::DisplayObject();
    target->width = 480.0f;
    target->height = 320.0f;
    {
        keld::LayoutManager manager(kSavedPositionsLayout, target);
        for (const char* name : {"a", "b"}) {
            auto* sprite = new keld::Sprite();
            sprite->width = 20.0f;
            sprite->height = 10.0f;
            target->addChild(sprite);
            manager.addComponent(sprite, name, 6, false, 30.0f, 40.0f, 0.0f);
            manager.setDragBounds(sprite, 0.0f, 0.0f, 480.0f, 320.0f);
            savedPositionsCheck(manager);
        }
        manager.loadOverrides();
        savedPositionsCheck(manager);
        manager.savedOverrideText = text;
        manager.applySavedOverride(*manager.getEntry("a"));
        savedPositionsCheck(manager);
    }
    delete target;
    keld::deleteDeferredObjects();
    return 0;
}
