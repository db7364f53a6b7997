// The options screens' look, read from the bundle's options document.
#include "framework/screens/options/OptionsLook.h"

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelEntrySteps.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/slider/Slider.h"
#include "framework/screens/look/ScreenLook.h"

namespace keld {

namespace {

constexpr int32_t kOptionsFontSize = 8;

// The look scene of the current data file (the options document while a
// ScopedDataFile holds it), its text styles registered once.
const Data* optionsLookSceneWithStyles() {
    const Data* scene = findDataFileScene(kOptionsLookScene);
    if (!scene) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            KELD_LOG_ERROR("options look: no scene \"%.*s\" in \"%.*s.keld\"", int(kOptionsLookScene.size()),
                           kOptionsLookScene.data(), int(kOptionsDocument.size()), kOptionsDocument.data());
        }
        return nullptr;
    }
    ScreenLook::registerSceneTextStyles(*scene);
    return scene;
}

}  // namespace

bool applyOptionsLook(UIComponent& widget, std::string_view templateName) {
    {
        ScopedDataFile file(kOptionsDocument);
        if (!optionsLookSceneWithStyles()) return false;
    }
    if (!buildDataFileObject(kOptionsLookScene, templateName, kOptionsDocument, &widget)) return false;
    // A slider's "handle_color" tints the thumb button, whose fill is its
    // background part: the fill takes the colour.
    if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        const OptionsPartLook look = optionsPartLook(templateName, "self");
        DisplayObject* thumb = slider->thumb();
        const DisplayObject* fill = thumb ? thumb->getChildById(UIComponent::kBackgroundId) : nullptr;
        if (look.handleRgb >= 0 && fill) {
            slider->setChildColorAlpha(Slider::kThumbId, look.handleRgb, 1.0f, fill->width, fill->height);
            thumb->setColor(0xff, 0xff, 0xff);
        }
    }
    return true;
}

OptionsPartLook optionsPartLook(std::string_view templateName, std::string_view part) {
    OptionsPartLook look;
    ScopedDataFile file(kOptionsDocument);
    const Data* scene = optionsLookSceneWithStyles();
    const Data* object = scene ? findDataFileObject(scene, templateName) : nullptr;
    const Data* entry = object ? object->find(part) : nullptr;
    if (!entry) return look;
    look.found = true;
    if (const std::string* color = entry->findText("color")) {
        const LabelEntryRgb rgb = labelEntryReadRgb(*color);
        if (rgb.complete()) look.rgb = rgb.packed();
    }
    look.alpha = ScreenLook::numberIn(*entry, "a", 1.0f);
    look.width = ScreenLook::numberIn(*entry, "w", 0.0f);
    look.height = ScreenLook::numberIn(*entry, "h", 0.0f);
    look.inset = ScreenLook::numberIn(*entry, "inset", 0.0f);
    if (const std::string* style = entry->findText("lbl_st")) look.textStyle = *style;
    if (const std::string* color = entry->findText("handle_color")) {
        const LabelEntryRgb rgb = labelEntryReadRgb(*color);
        if (rgb.complete()) look.handleRgb = rgb.packed();
    }
    return look;
}

void setOptionsToggleTexts(LabelToggle& toggle, const std::string& offText, const std::string& onText,
                           const std::string& font) {
    const struct {
        TextField* label;
        const std::string* text;
    } labels[] = {{toggle.onLabel(), &onText}, {toggle.offLabel(), &offText}};
    for (const auto& part : labels) {
        if (!part.label) continue;
        if (font.empty()) {
            part.label->setFormat(std::string(kOptionsWidgetTextStyle));
        } else {
            part.label->setFont(font, kOptionsFontSize);
        }
    }
    toggle.setOnText(onText);
    toggle.setOffText(offText);
}

}  // namespace keld
