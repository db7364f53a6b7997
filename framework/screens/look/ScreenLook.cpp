// Reading one part of a screen's look document.
#include "framework/screens/look/ScreenLook.h"

#include <cmath>

#include "engine/data/DataFile.h"
#include "engine/display/text/TextStyle.h"
#include "engine/ui/button/LabelEntrySteps.h"

namespace keld {

ScreenLook::ScreenLook(std::string_view document, std::string_view scene, std::string_view templateName,
                       std::string_view part) {
    ScopedDataFile file(document);
    const Data* object = findDataFileObject(findDataFileScene(scene), templateName);
    const Data* entry = object ? object->find(part) : nullptr;
    if (!entry) return;
    entry_ = *entry;
    found_ = true;
}

void ScreenLook::registerTextStyles(std::string_view document, std::string_view scene) {
    ScopedDataFile file(document);
    if (const Data* found = findDataFileScene(scene)) registerSceneTextStyles(*found);
}

void ScreenLook::registerSceneTextStyles(const Data& scene) {
    const Data* objects = scene.find("objects");
    const int count = objects ? objects->count() : 0;
    for (int i = 0; i < count; ++i) {
        const Data& entry = objects->element(i);
        const std::string* type = entry.findText("type");
        const std::string* name = entry.findText("name");
        if (!type || !name || *type != "textstyle" || findTextStyle(*name)) continue;
        Data style(entry);
        parseTextStyle(style);
    }
}

float ScreenLook::number(std::string_view key, float fallback) const {
    return found_ ? numberIn(entry_, key, fallback) : fallback;
}

float ScreenLook::numberIn(const Data& entry, std::string_view key, float fallback) {
    const Data* value = entry.find(key);
    if (!value) return fallback;
    const double number = value->doubleValue();
    return std::isfinite(number) ? float(number) : fallback;
}

int32_t ScreenLook::rgb(std::string_view key, int32_t fallback) const {
    const std::string* value = found_ ? entry_.findText(key) : nullptr;
    if (!value) return fallback;
    const LabelEntryRgb parts = labelEntryReadRgb(*value);
    return parts.complete() ? parts.packed() : fallback;
}

std::string ScreenLook::text(std::string_view key, const std::string& fallback) const {
    const std::string* value = found_ ? entry_.findText(key) : nullptr;
    return value ? *value : fallback;
}

}  // namespace keld
