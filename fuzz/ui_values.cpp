// Layout values from any bytes: the text read for any value kind against
// random bounds, data-file versions and a few global UI variables, as a
// plain layout value, as an animated value stored on an object, as
// nine-slice insets and as an easing name. Every result must be finite,
// each object keeps at most one stored entrance per kind, and easing codes
// stay in the table. With flag 4 the text, cut at '|', gives a progress
// bar's keys in turn ("bar_sz", "bar_sp", "color", "color_bar", "cap1_sc",
// "cap2_sc", "9h_bar", "9v_bar", "w", "h"), then a range and a value from
// the bound bytes (NaN with flag 8): no bar may hold more segments than its
// length in pixels plus one. With flag 16 a layout reads the text, split at
// '|', as its "rows", "cols", "sp", "margin", "align", "list_dirV", "w" and
// "h", takes a few fills and arranges them: every position and size finite.
// With the same flag a list reads the text's pieces as "w", "h", "a", "sp",
// "margin", "rows", "cols", "align", "icon", "iconNum" (at most 64), "rx"
// and "ry", then fits to its content keeping that layout: every stored
// "sdk" share, position and size finite.
// With flag 32 a label button and a label toggle read the text, split at
// '|', as their "hotkey", "a", "lbl_wh", "color", "color_off", "sx" and
// "sy": every size, scale and alpha finite. With the same flag a slider
// reads the text as "handle_t", "handle_sc", "lbl_min_t", "lbl_max_t",
// "lbl_t", "lbl_st", "w" and "h", then takes ranges, values and wheel
// amounts from the bound bytes (NaN and infinities with flags 64 and 128):
// its thumb stays finite.
//
// Input: kind, version, four bound bytes, a flags byte, then the text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/slider/Slider.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct FuzzBounds : keld::IUIBounds {
    float x = 0, y = 0, w = 0, h = 0, screenW = 0, screenH = 0, uiScale = 1;
    float width() const override { return w; }
    float height() const override { return h; }
    void setWidth(float value) override { w = value; }
    void setHeight(float value) override { h = value; }
    float getX() const override { return x / uiScale; }
    float getY() const override { return y / uiScale; }
    float scale() const override { return uiScale; }
    void applySafeArea() override {}
    float getScreenWidth() const override { return screenW; }
    float getScreenHeight() const override { return screenH; }
    keld::Vector2 toUIUnits(float px, float py) const override { return {px, py}; }
};

void check(float value) {
    if (!std::isfinite(value)) std::abort();
}

// The bar from the text's pieces, then ranges and values, NaN among them.
void fuzzProgressBar(const uint8_t* data, uint8_t flags, std::string_view text) {
    static constexpr const char* kKeys[] = {"bar_sz",  "bar_sp",  "color",  "color_bar", "cap1_sc",
                                            "cap2_sc", "9h_bar", "9v_bar", "w",         "h"};
    keld::Data entry;
    size_t start = 0;
    for (const char* key : kKeys) {
        if (start > text.size()) break;
        const size_t bar = text.find('|', start);
        const size_t end = bar == std::string_view::npos ? text.size() : bar;
        entry.child(key).setText(text.substr(start, end - start));
        start = end + 1;
    }
    entry.child("cap1_t").setText("cap.png");
    keld::ProgressBar progress;
    const auto checkSegments = [&progress] {
        const float length = progress.direction == keld::ProgressBar::kVertical ? progress.height : progress.width;
        const double most = length >= 1.0f ? std::floor(double(length)) + 1.0 : 1.0;
        if (double(progress.segments.size()) > most) std::abort();
    };
    progress.setProperties(entry);
    checkSegments();
    const double nan = std::nan("");
    const double minimum = (flags & 8) ? nan : double(data[3]) - 128.0;
    const double maximum = double(data[4]) - 100.0;
    progress.setRange(minimum, maximum);
    progress.buildBar("", 1, false, double(data[5]) / 7.0, float(data[2]) - 8.0f, progress.width, progress.height);
    checkSegments();
    progress.setValue(false, (flags & 8) ? nan : double(data[5]));
    progress.addColorStop(0xFF0000, float(data[2]) / 100.0f);
    progress.setValue(true, double(data[3]));
    progress.animateValue(-1, minimum, maximum, 0.1f, 0.0f);
    progress.finishAnimations();
    checkSegments();
}

// A slider from the text's pieces, then ranges, values and wheel turns.
void fuzzSlider(const uint8_t* data, uint8_t flags, std::string_view text) {
    static constexpr const char* kKeys[] = {"handle_t", "handle_sc", "lbl_min_t", "lbl_max_t",
                                            "lbl_t",    "lbl_st",    "w",         "h"};
    keld::Data entry;
    size_t start = 0;
    for (const char* key : kKeys) {
        if (start > text.size()) break;
        const size_t end = std::min(text.find('|', start), text.size());
        entry.child(key).setText(text.substr(start, end - start));
        start = end + 1;
    }
    keld::Slider slider;
    slider.setProperties(entry);
    const auto checkThumb = [&slider] {
        check(slider.thumb()->x);
        check(slider.thumb()->y);
        check(float(slider.thumbFraction()));
    };
    checkThumb();
    const double odd = (flags & 64) ? std::nan("") : (flags & 128) ? INFINITY : 1e300;
    slider.step = float(data[5] % 4) * 0.25f;
    slider.reversed = (data[3] & 1) != 0;
    slider.setOrientation(data[4] & 1);
    slider.setRange(double(data[3]) - 128.0, (flags & 8) ? odd : double(data[4]) * 1e7);
    slider.setValue(false, (flags & 8) ? -odd : double(data[5]) * 1e8);
    checkThumb();
    slider.setMode(data[2] & 1);
    slider.wheelEnabled = true;
    keld::InputEvent wheel;
    wheel.set(keld::kInputDevicePointer, keld::kInputWheel, false, 300.0f, 200.0f);
    wheel.deltaX = (flags & 64) ? float(odd) : float(data[2]) - 128.0f;
    wheel.deltaY = float(data[3]) - 128.0f;
    slider.dispatchInput(wheel);
    slider.grabThumb();
    slider.onFrame();
    slider.releaseThumb();
    checkThumb();
    slider.setValue(true, odd);
    checkThumb();
}

void setUp() {
    keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
    for (int version = 0; version < 3; ++version) {
        const std::string name = "fuzz_v" + std::to_string(version);
        keld::installDataFile(name, "<keld><version>" + std::to_string(version) + "</version></keld>");
    }
}

// The text's pieces, cut at '|', as the keys in turn; empty pieces skipped.
template <size_t N>
void readPieces(keld::Data& entry, std::string_view text, const char* const (&keys)[N]) {
    size_t start = 0;
    for (const char* key : keys) {
        if (start > text.size()) break;
        const size_t end = std::min(text.find('|', start), text.size());
        if (end > start) entry.child(key).setText(text.substr(start, end - start));
        start = end + 1;
    }
}

// A layout configured from the pieces of the text, with up to 7 fills.
void arrangeFuzzedLayout(std::string_view text, uint8_t shape, uint8_t sizes) {
    static const char* const kKeys[] = {"rows", "cols", "sp", "margin", "align", "list_dirV", "w", "h"};
    keld::Data entry;
    readPieces(entry, text, kKeys);
    keld::Layout layout(shape & 1, 0.0f, 0.0f);
    layout.setProperties(entry);
    layout.order = (shape & 2) ? keld::Layout::kOrderMirrored : keld::Layout::kOrderNormal;
    const int count = (shape >> 2) & 7;
    for (int i = 0; i < count; ++i) {
        layout.addChild(new keld::Fill(0, float((sizes >> (i % 4)) & 31), float((sizes * (i + 3)) & 63), 1.0f));
    }
    layout.arrange();
    check(layout.width);
    check(layout.height);
    for (const keld::DisplayObject* child : layout.children()) {
        check(child->x);
        check(child->y);
    }
}

// A list configured from the pieces of the text, fitted keeping its layout.
void fuzzList(std::string_view text, uint8_t shape) {
    static const char* const kKeys[] = {"w", "h", "a", "sp", "margin", "rows", "cols", "align", "icon", "iconNum",
                                        "rx", "ry"};
    keld::Data entry;
    readPieces(entry, text, kKeys);
    if (const keld::Data* count = entry.find("iconNum")) {
        entry.child("iconNum").setText(std::to_string(std::min(count->intValue(), 64)));
    }
    auto* list = new keld::List(shape & 1, float(shape >> 1), float(shape >> 3));
    list->setProperties(entry);
    for (const char* key : {"sdkW", "sdkH", "sdkRx", "sdkRy", "sdkBgW", "sdkBgH"}) check(list->getFloatProperty(key));
    list->fitToContentKeepingLayout((shape & 2) != 0, (shape & 4) != 0);
    for (const keld::DisplayObject* object : {static_cast<const keld::DisplayObject*>(list), static_cast<const keld::DisplayObject*>(list->getContent())}) {
        check(object->x);
        check(object->y);
        check(object->width);
        check(object->height);
        check(object->pivotX);
        check(object->pivotY);
    }
    for (const keld::DisplayObject* item : list->items) {
        check(item->x);
        check(item->y);
    }
    list->destroy(true);
}

void checkLabelHolder(const keld::Button& button, const keld::TextField* label) {
    check(button.width);
    check(button.height);
    check(button.scaleX);
    check(button.scaleY);
    check(button.alpha);
    if (const keld::DisplayObject* back = button.background()) {
        check(back->width);
        check(back->height);
        check(back->alpha);
    }
    if (label) {
        check(label->width);
        check(label->height);
        check(label->scaleX);
        check(label->scaleY);
        check(label->x);
        check(label->y);
    }
}

// A label button and a label toggle from the text's pieces.
void fuzzLabelButtons(std::string_view text, uint8_t state) {
    static const char* const kKeys[] = {"hotkey", "a", "lbl_wh", "color", "color_off", "sx", "sy"};
    keld::Data entry;
    entry.child("w").setText("60");
    entry.child("h").setText("20");
    entry.child("lbl_t").setText("ok");
    readPieces(entry, text, kKeys);
    entry.child("lbl_off_wh").setText(entry.find("lbl_wh") ? *entry.findText("lbl_wh") : std::string("0"));
    keld::LabelButton button;
    button.setProperties(entry);
    checkLabelHolder(button, button.label());
    keld::LabelToggle toggle;
    toggle.setProperties(entry);
    toggle.setState((state & 1) != 0);
    keld::globalAnimator().finishAnimationsOf(&toggle);
    checkLabelHolder(toggle, toggle.onLabel());
    checkLabelHolder(toggle, toggle.offLabel());
}

}  // namespace

KELD_FUZZ_TARGET(ui_values)(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 7) return 0;
    const int32_t kind = data[0] % 9;
    keld::loadDataFile("fuzz_v" + std::to_string(data[1] % 3));
    static FuzzBounds bounds;
    bounds.uiScale = 0.5f + float(data[2] % 8) * 0.5f;
    bounds.x = float(data[3]) * 4.0f;
    bounds.y = float(data[4]) * 4.0f;
    bounds.w = float(data[5]) * 16.0f;
    bounds.h = float(data[2] ^ data[5]) * 16.0f;
    bounds.screenW = bounds.x / bounds.uiScale + bounds.w / bounds.uiScale + float(data[3] % 5) * 8.0f;
    bounds.screenH = bounds.y / bounds.uiScale + bounds.h / bounds.uiScale + float(data[4] % 5) * 8.0f;
    keld::setUIBounds(&bounds);
    const uint8_t flags = data[6];
    if (flags & 1) {
        keld::Data variables;
        variables.child("size").setText("0.05");
        variables.child("self").setText("self");
        variables.child("wh").setText("0.25,10");
        variables.child("big").setText("1e38");
        keld::setGlobalUIVariables(variables);
    } else {
        keld::clearGlobalUIVariables();
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 7), size - 7);
    {
        keld::DisplayObject parent;
        parent.width = float(data[5]);
        parent.height = float(data[3]);
        keld::Sprite object;
        if (flags & 2) parent.addChild(&object);

        check(keld::UIComponent::evaluateLayoutValue(kind, text, &object));
        float* properties[] = {&object.x,      &object.y,      &object.alpha, &object.rotationZ, &object.scaleX,
                               &object.scaleY, &object.width, &object.height, nullptr};
        int32_t objectType = 0;
        float* property = kind == keld::LayoutValueKind::kObjectType ? reinterpret_cast<float*>(&objectType)
                                                                     : properties[kind];
        check(keld::readAnimatedValue(kind, text, &object, property));
        // A second reading of the same kind replaces the first.
        check(keld::readAnimatedValue(kind, text, &object, property));
        if (object.transitions.size() > 1) std::abort();
        for (const keld::TransitionRecord& record : object.transitions) {
            check(record.show->startValue());
            check(record.show->endValue());
            check(record.show->duration());
            check(record.delay);
            if (record.show->easing() < 0 || record.show->easing() > 21) std::abort();
        }

        const size_t half = text.size() / 2;
        const keld::NineSliceInsets insets = keld::UIComponent::readNineSliceInsets(
            text.substr(0, half), text.substr(half), float(data[5]), float(data[3]));
        check(insets.horizontalFirst);
        check(insets.horizontalSecond);
        check(insets.verticalFirst);
        check(insets.verticalSecond);
        keld::Data entry;
        entry.child("9h").setText(text.substr(0, half));
        entry.child("9v").setText(text.substr(half));
        keld::UIComponent::readNineSlice(&object, entry, "");

        const int32_t easing = keld::UIComponent::easingFromName(text);
        if (easing < 0 || easing > 21) std::abort();
        if (flags & 2) parent.removeChild(&object);
    }
    if (flags & 4) fuzzProgressBar(data, flags, text);
    if (flags & 32) fuzzSlider(data, flags, text);
    if (flags & 16) {
        arrangeFuzzedLayout(text, data[3], data[5]);
        fuzzList(text, data[4]);
        keld::deleteDeferredObjects();
    }
    if (flags & 32) {
        fuzzLabelButtons(text, data[3]);
        keld::deleteDeferredObjects();
    }
    keld::DisplayObject::flushInvalidations();
    keld::setUIBounds(nullptr);
    return 0;
}
