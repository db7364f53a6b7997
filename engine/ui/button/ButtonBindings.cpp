// Input-action bindings and the prompt glyph: the binding list with its
// listener for rebuilt bindings, hiding while an action is usable, and the
// glyph box that shows the key or pad button of the current input device.
#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/InputLock.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/LabelBox.h"

namespace keld {

namespace {

constexpr const char* kButtonHidePrompt = "_hide_";
constexpr uint32_t kButtonUsableHiddenBit = 1u << 1;
constexpr int kButtonInputModeGamePad = 2;

// The pad record of a "legacy_" binding; one at a time, game thread only.
InputGlyph& buttonPadGlyphScratch() {
    static auto* glyph = new InputGlyph();
    return *glyph;
}

// The x scale an object is heading for: an animation's end value while the
// global animator runs one.
float buttonTargetScaleX(DisplayObject& object) {
    if (const Animation* running = globalAnimator().findAnimation(&object, &object.scaleX)) return running->endValue();
    return object.scaleX;
}

// Pad glyphs of face buttons and the like draw larger than shoulders and
// triggers.
bool buttonPadGlyphEnlarged(const InputGlyph& glyph) {
    if (glyph.device != kInputDeviceGamePad || glyph.code >= 20) return false;
    return !(glyph.code >= 4 && glyph.code <= 7) && glyph.code != 18;
}

bool buttonSameGlyph(const InputGlyph& a, const InputGlyph& b) {
    return a.present == b.present && a.custom == b.custom && a.code == b.code && a.device == b.device &&
           a.dark == b.dark && a.rotation == b.rotation && a.icon == b.icon && a.text == b.text && a.image == b.image;
}

// Copies keeping the strings' storage.
void buttonCopyGlyph(InputGlyph& to, const InputGlyph& from) {
    to.present = from.present;
    to.custom = from.custom;
    to.code = from.code;
    to.device = from.device;
    to.dark = from.dark;
    to.rotation = from.rotation;
    to.icon.assign(from.icon);
    to.text.assign(from.text);
    to.image.assign(from.image);
}

}  // namespace

// --- The binding list ----------------------------------------------------------------------------------

void Button::listenForBindings(bool on) {
    if (on == bindingsListening) return;
    bindingsListening = on;
    const auto listener = SpecificFunctor<Button, Event*>(this, &Button::onInputBindingsChanged);
    if (on) {
        inputBindingsDispatcher().addEventListener(INPUT_BINDINGS_CHANGED, listener);
    } else {
        inputBindingsDispatcher().removeEventListener(INPUT_BINDINGS_CHANGED, listener);
    }
}

void Button::clearInputActions() {
    anyKey = anyPadButton = false;
    if (actions.empty()) return;
    releaseIfActionPressed();
    if (!actions.empty()) {
        listenForBindings(false);
        actions.clear();
    }
    updatePrompt();
    updateActionVisibility();
}

void Button::respondToAnyKey() { anyKey = anyPadButton = true; }

void Button::bindGenericConfirm() { setInputAction("GenericConfirm"); }

void Button::bindGenericCancel() { setInputAction("GenericCancel"); }

void Button::bindConfirmAndCancel() {
    setInputAction("GenericConfirm");
    addInputAction("GenericCancel");
}

void Button::setInputAction(const std::string& name) {
    if (name.empty()) {
        clearInputActions();
        return;
    }
    if (isBoundTo(name)) return;
    if (!actions.empty()) {
        // Copied: a listener of the release may change the list.
        const std::string primary = name;
        releaseIfActionPressed();
        if (!actions.empty()) {
            actions.front() = primary;
        } else {
            actions.push_back(primary);
        }
    } else {
        actions.push_back(name);
    }
    listenForBindings(true);
    if (!promptVariantLock) promptVariant = 255;
    onInputBindingsChanged(nullptr);
}

void Button::setInputActionWithVariant(const std::string& name, uint8_t variant) {
    promptVariant = variant;
    promptVariantLock = true;
    setInputAction(name);
    promptVariantLock = false;
}

void Button::setInputActionHidingWhenUsable(const std::string& name) {
    setInputAction(name);
    setHideWhenActionUsable(true);
}

void Button::setHoldInputAction(const std::string& name, float seconds) {
    if (seconds < 0.0f) seconds = 0.5f;
    const InputAction* action = findInputAction(name);
    if (!action || !action->hasAnyBinding()) return;
    holdActionMode = true;
    setInputAction(name);
    setHold(false, seconds);
}

void Button::addInputAction(const std::string& name) {
    if (name.empty()) return;
    if (actions.empty()) {
        setInputAction(name);
        return;
    }
    if (isBoundTo(name)) return;
    actions.push_back(name);
    onInputBindingsChanged(nullptr);
}

bool Button::removeInputAction(const std::string& name) {
    const auto found = std::find(actions.begin(), actions.end(), name);
    if (name.empty() || found == actions.end()) return false;
    actions.erase(found);
    onInputBindingsChanged(nullptr);
    if (actions.empty()) listenForBindings(false);
    return true;
}

void Button::onInputBindingsChanged(Event* event) {
    (void)event;
    for (const std::string& name : actions) {
        InputAction* action = findInputAction(name);
        if (!action || !action->hasBindingForCurrentDevice()) continue;
        updatePromptVariant(action);
        updateActionVisibility();
        updatePrompt();
        return;
    }
    // No binding the device can trigger: a glyph or a hidden state left from
    // an earlier binding must not stay.
    updateActionVisibility();
    updatePrompt();
}

bool Button::hasUsableInputAction() const {
    for (const std::string& name : actions) {
        const InputAction* action = findInputAction(name);
        if (action && action->hasAnyBinding()) return true;
    }
    return false;
}

void Button::setHideWhenActionUsable(bool on) {
    if (on == hideWhenActionUsable) return;
    hideWhenActionUsable = on;
    updateActionVisibility();
}

void Button::updateActionVisibility() {
    if (hideWhenActionUsable && hasUsableInputAction()) {
        addHiddenReason(kButtonUsableHiddenBit);
    } else {
        removeHiddenReason(kButtonUsableHiddenBit);
    }
}

void Button::releaseIfActionPressed() {
    if (!pressed || actions.empty() || !isBoundTo(pressAction)) return;
    InputEvent up;
    up.setNamed(actions.front(), 0, kInputDeviceGamePad, kInputPadButtonUp, false, 0.0f, 0.0f);
    up.index = legacyButtonIndex(actions.front());
    release(&up, true, false);
}

void Button::updatePromptVariant(InputAction* action) {
    if (!action) return;
    showBindingPrompt = promptVariant == 255 ? action->menuFlag != 0 : promptVariant == 1;
}

// --- Prompt operations ------------------------------------------------------------------------------------

void Button::setPromptAction(const std::string& name, bool hide) {
    const std::string_view value = hide ? std::string_view(kButtonHidePrompt) : std::string_view(name);
    if (value == promptAction) return;
    promptAction.assign(value);
    updatePrompt();
}

bool Button::isPromptActionActive() const {
    if (promptAction.empty() || promptAction == kButtonHidePrompt) return false;
    if (!findInputAction(promptAction)) return false;
    const InputActionController* controller = InputActionController::existing();
    return controller && controller->findAction(promptAction) != nullptr;
}

void Button::setActionsAndPromptEnabled(bool both) { setActionsAndPromptEnabled(both, both); }

void Button::setActionsAndPromptEnabled(bool actionsOn, bool promptOn) {
    if (actionsOn == actionsEnabled && promptOn == promptEnabled) return;
    actionsEnabled = actionsOn;
    promptEnabled = promptOn;
    updatePrompt();
}

void Button::setPromptEnabled(bool on) {
    if (on == promptEnabled) return;
    promptEnabled = on;
    updatePrompt();
}

bool Button::isPromptVisible() const {
    const DisplayObject* glyph = promptGlyph.get();
    return glyph && glyph->alpha > 0.0f;
}

void Button::setPromptPlacement(int32_t h, int32_t v, float offsetX, float offsetY, float scale) {
    promptAlignH = h;
    promptAlignV = v;
    promptOffsetX = offsetX;
    promptOffsetY = offsetY;
    promptScale = scale;
    layout();
}

// --- The prompt rule -----------------------------------------------------------------------------------------

void Button::hidePromptGlyph() {
    DisplayObject* glyph = promptGlyph.get();
    if (!glyph || glyph->alpha == 0.0f) return;
    glyph->alpha = 0.0f;
    glyph->invalidateAnimated(AnimatedProperty::Alpha);
}

void Button::updatePrompt() {
    const bool promptActive = isPromptActionActive();
    const bool allowed = (!actions.empty() || promptActive) &&
                         (alwaysShowPrompts() || promptAlways || (promptWhilePressed && pressed)) &&
                         !isPromptHidden() && promptEnabled;
    if (!allowed) {
        hidePromptGlyph();
        return;
    }
    InputAction* action = nullptr;
    if (promptActive) {
        action = findInputAction(promptAction);
    } else {
        for (const std::string& name : actions) {
            InputAction* bound = findInputAction(name);
            if (bound && bound->hasBindingForCurrentDevice()) {
                action = bound;
                break;
            }
        }
    }
    int padIndex = -1;
    if (!action) {
        const InputActionController* controller = InputActionController::existing();
        if (!controller || !controller->legacyPadEvents) {
            hidePromptGlyph();
            return;
        }
        for (const std::string& name : actions) {
            if (isLegacyInputName(name)) {
                padIndex = legacyButtonIndex(name);
                break;
            }
        }
        if (padIndex < 0 || Device::inputMode() != kButtonInputModeGamePad) {
            hidePromptGlyph();
            return;
        }
        showBindingPrompt = true;
        if (promptVariant != 255) {
            showBindingPrompt = promptVariant == 1;
            if (!showBindingPrompt) {
                hidePromptGlyph();
                return;
            }
        }
    } else {
        if (!action->hasBindingForCurrentDevice()) {
            hidePromptGlyph();
            return;
        }
        updatePromptVariant(action);
        if (!promptActive && !showBindingPrompt) {
            hidePromptGlyph();
            return;
        }
    }

    auto* box = static_cast<LabelBox*>(promptGlyph.get());
    if (!box) {
        box = new LabelBox();
        if (pressed) box->setOnTop(true);
        box->autoSize = false;
        box->verticalAlign = 6;
        if (TextField* text = box->label()) text->setAlign(6, 6);
        const float* offsets = InputIcons::settings().textOffset;
        box->labelOffset = {offsets[0], offsets[1]};
        box->iconOffset = {offsets[2], offsets[3]};
        addChild(box);
        promptGlyph.reset(box);
        dressedGlyph = InputGlyph();
    }
    if (box->alpha != 1.0f) {
        box->alpha = 1.0f;
        box->invalidateAnimated(AnimatedProperty::Alpha);
    }

    const InputGlyph* glyph = nullptr;
    if (action) {
        glyph = &getCurrentGlyph(*action);
    } else {
        describePadButtonGlyph(padIndex, buttonPadGlyphScratch());
        glyph = &buttonPadGlyphScratch();
    }
    if (!glyph->present) {
        hidePromptGlyph();
        return;
    }
    bool changed = false;
    if (!buttonSameGlyph(*glyph, dressedGlyph)) {
        dressPromptGlyph(*box, *glyph);
        buttonCopyGlyph(dressedGlyph, *glyph);
        changed = true;
    }

    // Sized against the ancestors' scale, so the glyph looks the same on a
    // scaled button; the topmost object (the layer) does not count.
    float chainScale = 1.0f;
    bool chainOnTop = false, chainMaskExempt = false;
    for (DisplayObject* object = this; object && object->parent; object = object->parent) {
        float scale = buttonTargetScaleX(*object);
        if (object == this && pulsing) scale = pulseBaseScaleX;
        chainScale *= scale;
        chainOnTop = chainOnTop || object->onTop;
        chainMaskExempt = chainMaskExempt || object->maskLocked;
    }
    const InputIcons& icons = InputIcons::settings();
    float size = icons.glyphScale;
    if (buttonPadGlyphEnlarged(*glyph)) size *= 1.25f;
    size *= chainScale > 0.0f ? promptScale * uiScale() / chainScale : 0.0f;
    // Placed inside a button that has a size, the glyph fits inside it.
    const bool insideH = promptAlignH == 2 || promptAlignH == 3 || promptAlignH == -1;
    const bool insideV = promptAlignV == 0 || promptAlignV == 1 || promptAlignV == -1;
    if (insideH && insideV && width > 0.0f && height > 0.0f && box->width > 0.0f && box->height > 0.0f) {
        size = std::min({size, width / box->width, height / box->height});
    }
    if (box->scaleX != size || box->scaleY != size || box->scaleZ != size) {
        box->setScale(size, size, size);
        changed = true;
    }
    if (bool(box->onTop) != chainOnTop) {
        box->setOnTop(chainOnTop);
        changed = true;
    }
    if (bool(box->maskLocked) != chainMaskExempt) {
        box->lockMaskRecursive(chainMaskExempt);
        changed = true;
    }
    // Nothing else of the layout depends on the glyph: an unchanged glyph
    // is only placed again.
    if (changed) {
        layout();
    } else {
        placePromptGlyph(*box);
    }
}

void Button::dressPromptGlyph(LabelBox& box, const InputGlyph& glyph) {
    const InputIcons& icons = InputIcons::settings();
    Sprite* back = box.background();
    TextField* text = box.label();
    if (!back || !text) return;
    box.setChildImage(UIComponent::kBackgroundId, glyph.icon, 0.0f, 0.0f);
    InputGlyphPair fit = InputIcons::getIconScale(glyph.icon);

    text->setScale(1.0f, 1.0f, 1.0f);
    InputIcons::applyLabelFont(*text);
    text->setText(glyph.text);
    box.verticalAlign = text->alignY;
    const float textWidth = text->getTextWidth(false);
    const float textHeight = text->getTextHeight(false);
    if (textWidth > 0.0f && textHeight > 0.0f) {
        // The label keeps off the cap's rim (an eighth of its height each
        // side), so a long word stays on the cap's face.
        const float face = std::max(0.0f, back->width * fit.x - back->height * 0.25f);
        const float s = std::min(face / textWidth, back->height * fit.y / textHeight);
        text->setScale(s, s, s);
    }

    if (glyph.image.empty()) {
        box.removeChildWithId(LabelBox::kIconId, true);
        box.addChildWithId(LabelBox::kIconId, new Sprite());
    } else {
        box.setChildImage(LabelBox::kIconId, glyph.image, 0.0f, 0.0f);
    }
    Sprite* overlay = box.icon();
    if (overlay) {
        overlay->setRotationZ(glyph.rotation);
        const float overlayAlpha = overlay->alpha;
        overlay->setColorHex(text->getColor() & 0xFFFFFF);
        overlay->alpha = overlayAlpha;
    }

    if (glyph.custom) {
        box.setChildSize(UIComponent::kBackgroundId, float(icons.shadowSize), float(icons.shadowSize));
        box.layout();
        fit = InputIcons::getIconScale(icons.backgroundIcon);
    } else {
        box.layout();
    }
    if (overlay && !glyph.image.empty()) {
        overlay->setDimensions(back->width * fit.x, back->height * fit.y);
        overlay->setPivotAlign(6, 6);
        overlay->setPosition(box.width * 0.5f, box.height * 0.5f, overlay->z);
    }
    if (glyph.dark) text->setColorHex(0x000000, -1.0f);
}

}  // namespace keld
