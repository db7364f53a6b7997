// Sliders: construction, the value with snapping and its event, the thumb
// in direct and rate mode, the labels and layout.
#include "engine/ui/slider/Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math/Angles.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/ChildFactory.h"

namespace keld {

namespace {

// A frame in which the value moved less than this sends no event.
constexpr double kSliderValueEpsilon = 1e-6;
// Rate mode: a thumb this far out runs the value on.
constexpr double kSliderRateEnd = 0.99;

DisplayObject* sliderMakeForEntry() { return new Slider(); }

void sliderRegister() { registerChildType("slider", &sliderMakeForEntry); }
void sliderUnregister() {
    // A factory registered after this one stays.
    const ChildFactory previous = registerChildType("slider", nullptr);
    if (previous != &sliderMakeForEntry && previous) registerChildType("slider", previous);
}

// Named for this file: the INITIALIZER macro names its statics by line.
int sliderFactoryCount = 0;
const Initializer sliderFactoryInitializer(sliderFactoryCount, &sliderRegister, &sliderUnregister);

TextField* sliderMakeLabel(int32_t size) { return new TextField(std::string(UIComponent::kDefaultLabelFont), size, 8, 9); }

float sliderFiniteOr(double v, float fallback) {
    const float f = float(v);
    return std::isfinite(f) ? f : fallback;
}

}  // namespace

int32_t sliderWholeLabelValue(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// --- Construction ----------------------------------------------------------------------------------

Slider::Slider() { init(); }

Slider::~Slider() {
    if (updating) GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &Slider::onFrame));
    focusScroller.removeEventListener(FocusManager::SCROLLED,
                                      SpecificFunctor<Slider, Event*>(this, &Slider::onFocusScroll));
    focusScroller.deactivate();
    focusScroller.clearItems();
    focusScroller.setOwner(nullptr);
}

void Slider::init() {
    initComponentDefaults();
    className_ = "Slider";
    kindCode = DisplayKind::kSlider;
    mode = kDirectMode;
    orientation = kHorizontal;
    updating = false;
    grabbed = false;
    rateBase = rateCurrent = value;
    keySpeed = 90.0f;
    holdReleaseTime = 0.3f;
    padDirection[0] = padDirection[1] = 0.0f;

    auto* trackButton = new Button();
    addChildWithId(kTrackId, trackButton);
    track_.reset(trackButton);
    auto* low = sliderMakeLabel(6);
    addChildWithId(kMinLabelId, low);
    minLabel_.reset(low);
    auto* high = sliderMakeLabel(6);
    addChildWithId(kMaxLabelId, high);
    maxLabel_.reset(high);

    auto* handle = new Button();
    handle->setChildColorAlpha(kBackgroundId, 0x0000FF, 1.0f, 15.0f, 30.0f);
    handle->layout();
    // Right after the track, under the labels.
    addChildAt(handle, 1);
    childrenById[kThumbId].reset(handle);
    thumb_.reset(handle);
    focusScroller.addItem(handle, 0, 0);

    auto* shown = sliderMakeLabel(6);
    shown->setAlign(6, -1);
    shown->enableRichText();
    addChildWithId(kValueLabelId, shown);
    valueLabel_.reset(shown);
    auto* copy = sliderMakeLabel(10);
    copy->setAlign(6, -1);
    copy->enableRichText();
    copy->setVisible(0);
    copy->setColor(0, 0, 0, 0.8f);
    addChildWithId(kDragLabelId, copy);
    dragLabel_.reset(copy);

    for (Button* part : {trackButton, handle}) {
        part->rollOver = false;
        part->keepPressOnDragOff = false;
    }

    trackButton->addEventListener(Button::PRESSED, SpecificFunctor<Slider, Event*>(this, &Slider::onTrackPressed));
    handle->addEventListener(Sprite::DRAG_STARTED, SpecificFunctor(this, &Slider::grabThumb));
    handle->addEventListener(Sprite::DRAG_ENDED, SpecificFunctor(this, &Slider::releaseThumb));
    handle->addEventListener(FocusManager::CONFIRMED, SpecificFunctor(this, &Slider::endFocusAdjust));
    focusScroller.addEventListener(FocusManager::SCROLLED,
                                   SpecificFunctor<Slider, Event*>(this, &Slider::onFocusScroll));
    focusScroller.setOwner(this);
}

// --- Reading -----------------------------------------------------------------------------------------

Button* Slider::track() const { return track_.get(); }
Button* Slider::thumb() const { return thumb_.get(); }
TextField* Slider::minLabel() const { return minLabel_.get(); }
TextField* Slider::maxLabel() const { return maxLabel_.get(); }
TextField* Slider::valueLabel() const { return valueLabel_.get(); }
TextField* Slider::dragLabel() const { return dragLabel_.get(); }

float Slider::travelLength() const {
    const Button* bar = track();
    if (!bar) return 0.0f;
    const float length = orientation == kVertical ? bar->height : bar->width;
    return length - startInset - endInset;
}

double Slider::thumbFraction() const {
    const Button* handle = thumb();
    const float length = travelLength();
    // A travel of no length (or none at all) has no fraction.
    if (!handle || !(length > 0.0f) || !std::isfinite(length)) return 0.0;
    const float p = (orientation == kVertical ? handle->y : handle->x) - startInset;
    const float fraction = reversed ? (length - p) / length : p / length;
    return std::isfinite(fraction) ? fraction : 0.0;
}

double Slider::clampToRange(double v) const {
    // max before min: a range given the wrong way round holds at the minimum.
    return std::max(minimum, std::min(v, maximum));
}

// --- The value -------------------------------------------------------------------------------------

double Slider::snapValue(double v) const {
    if (!(step > 0.0f)) return v;
    const float snapped = roundToMultiple(float(v), step);
    return clampToRange(double(snapped));
}

void Slider::setValue(bool force, double newValue) {
    // A NaN would turn the thumb and the labels into NaN as well.
    if (std::isnan(newValue)) {
        if (!force) return;
        newValue = value;
        if (std::isnan(newValue)) newValue = minimum;
    }
    if (step > 0.0f) newValue = snapValue(newValue);
    if (!force && newValue == value) return;
    Progress::setValue(force, newValue);
    if (!grabbed) placeThumb(false);
    if (focusScroller.isActive()) syncFocusScroll();
    dispatchEvent(SLIDER_VALUE_CHANGED);
}

void Slider::setRange(double minimumValue, double maximumValue) {
    Progress::setRange(minimumValue, maximumValue);
    if (TextField* low = minLabel()) low->setTextFormatted("%s%.0f%s", minPrefix.c_str(), minimum, minSuffix.c_str());
    if (!complementaryLabels) writeMaxLabel();
}

void Slider::setMinimum(double minimumValue) {
    Progress::setMinimum(minimumValue);
    if (complementaryLabels) return;
    if (TextField* low = minLabel()) {
        low->setTextFormatted("%s%d%s", minPrefix.c_str(), sliderWholeLabelValue(minimum), minSuffix.c_str());
    }
}

void Slider::setMaximum(double maximumValue) {
    Progress::setMaximum(maximumValue);
    if (!complementaryLabels) writeMaxLabel();
}

void Slider::writeMaxLabel() {
    TextField* high = maxLabel();
    if (!high) return;
    if (maximum > 1.0) {
        high->setTextFormatted("%s%d%s", maxPrefix.c_str(), sliderWholeLabelValue(maximum), maxSuffix.c_str());
    } else {
        high->setTextFormatted("%s%.2f%s", maxPrefix.c_str(), maximum, maxSuffix.c_str());
    }
}

// --- The thumb ---------------------------------------------------------------------------------------

void Slider::placeThumb(bool animated) {
    Button* handle = thumb();
    if (!handle || (orientation != kVertical && orientation != kHorizontal)) return;
    const float length = std::max(travelLength(), 0.0f);
    const bool vertical = orientation == kVertical;
    float& position = vertical ? handle->y : handle->x;
    if (mode == kDirectMode) {
        const float f = sliderFiniteOr(getFraction(), 0.0f);
        const float placed = reversed ? startInset + (length - length * f) : startInset + length * f;
        position = sliderFiniteOr(placed, startInset);
        handle->setPosition(handle->x, handle->y, handle->z);
    } else if (!grabbed) {
        const float target = startInset + length * 0.5f;
        position = animated ? position + (target - position) * (vertical ? 0.1f : 0.2f) : target;
        handle->setPosition(handle->x, handle->y, handle->z);
    }
    updateLabels(false);
}

void Slider::updateFromThumb() {
    if (mode != kDirectMode || (orientation != kVertical && orientation != kHorizontal)) return;
    double v = thumbFraction() * (maximum - minimum) + minimum;
    if (step > 0.0f) v = snapValue(v);
    if (!std::isnan(v)) value = clampToRange(v);
    updateLabels(false);
}

void Slider::updateRateMode() {
    if (mode != kRateMode || !grabbed) return;
    const double g = orientation == kVertical || orientation == kHorizontal ? thumbFraction() : 0.5;
    const double deflection = (g - 0.5) / 0.5;
    const double rate = double(rateSpeed) * (maximum - minimum);
    if (std::fabs(deflection) >= kSliderRateEnd) {
        const double before = rateCurrent;
        rateCurrent = clampToRange(rateCurrent + deflection * rate * double(frameStep()));
        rateBase += rateCurrent - before;
    } else {
        rateCurrent = clampToRange(rateBase + deflection * rate);
    }
    double v = rateCurrent;
    if (step > 0.0f) v = snapValue(v);
    if (!std::isnan(v)) value = clampToRange(v);
    updateLabels(false);
}

void Slider::setMode(int32_t newMode) {
    if (newMode == mode) return;
    mode = newMode;
    setUpdating(mode == kRateMode);
    placeThumb(false);
}

void Slider::setOrientation(int32_t newOrientation) {
    orientation = newOrientation;
    layout();
}

void Slider::setUpdating(bool on) {
    if (on == updating) return;
    const SpecificFunctor frame(this, &Slider::onFrame);
    if (on) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, frame);
    } else {
        if (mode == kRateMode || grabbed) return;
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, frame);
    }
    updating = on;
}

void Slider::onFrame() {
    Button* handle = thumb();
    if (handle && FocusManager::globalNavigation()) {
        const Rectangle& area = handle->getDragBounds();
        const float moved = frameStep() * keySpeed;
        if (padDirection[0] != 0.0f) {
            const float nx = handle->x + padDirection[0] * moved;
            handle->setPosition(std::max(area.left(), std::min(nx, area.right())), handle->y, handle->z);
        } else if (padDirection[1] != 0.0f) {
            const float ny = handle->y + padDirection[1] * moved;
            handle->setPosition(handle->x, std::max(area.bottom(), std::min(ny, area.top())), handle->z);
        }
    }
    const float before = float(value);
    if (mode == kRateMode) {
        updateRateMode();
        placeThumb(true);
    } else {
        updateFromThumb();
    }
    if (TextField* copy = dragLabel()) copy->setVisible(dragLabelWhileGrabbed && grabbed ? 1 : 0);
    if (std::fabs(value - double(before)) > kSliderValueEpsilon) dispatchEvent(SLIDER_VALUE_CHANGED);
}

// --- Labels ------------------------------------------------------------------------------------------

void Slider::updateLabels(bool force) {
    if (liveValueLabel || force) {
        if (TextField* shown = valueLabel()) {
            if (maximum > 1.0) {
                shown->setTextFormatted("%s%d%s", valuePrefix.c_str(), sliderWholeLabelValue(value), valueSuffix.c_str());
            } else {
                shown->setTextFormatted("%s%.2f%s", valuePrefix.c_str(), value, valueSuffix.c_str());
            }
            if (TextField* copy = dragLabel()) copy->setText(shown->richText ? shown->richSource : shown->getText());
        }
    }
    placeValueLabels();
    if (!complementaryLabels) return;
    if (TextField* high = maxLabel()) {
        const double shownMax = double(complementOffset) + value;
        if (maximum > 1.0) {
            high->setTextFormatted("%s%d%s", maxPrefix.c_str(), sliderWholeLabelValue(shownMax), maxSuffix.c_str());
        } else {
            high->setTextFormatted("%s%.2f%s", maxPrefix.c_str(), shownMax, maxSuffix.c_str());
        }
    }
    if (TextField* low = minLabel()) {
        // Each side truncated on its own; the difference held in 64 bits.
        const int64_t rest = int64_t(sliderWholeLabelValue(complementTotal)) - int64_t(sliderWholeLabelValue(value));
        low->setTextFormatted("%s%d%s", minPrefix.c_str(), sliderWholeLabelValue(double(rest)), minSuffix.c_str());
    }
}

void Slider::placeValueLabels() {
    const Button* handle = thumb();
    TextField* shown = valueLabel();
    if (!handle || !shown) return;
    TextField* copy = dragLabel();
    const float left = handle->x - handle->pivotX * handle->scaleX;
    const float right = left + handle->width * handle->scaleX;
    const float middleY = handle->y - handle->pivotY * handle->scaleY + handle->height * handle->scaleY * 0.5f;
    if (orientation == kHorizontal) {
        if (sideValueLabel) {
            shown->setAlign(2, -1);
            float lx = right + valueLabelGap;
            const float textWidth = shown->getTextWidth(true);
            if (lx + textWidth >= width - valueLabelGap) lx = left - textWidth - valueLabelGap;
            shown->setPosition(lx, middleY - shown->getTextHeight(true) * 0.5f, shown->z);
            return;
        }
        const float below = handle->y + handle->height * 0.5f;
        shown->setPosition(handle->x - shown->width * 0.5f,
                           below - shown->height + shown->getTextHeight(false) + valueLabelGap, shown->z);
        if (!copy) return;
        copy->setPosition(handle->x - copy->width * 0.5f,
                          below - copy->height + copy->getTextHeight(false) + dragLabelGap, copy->z);
        // Kept 4 units inside the slider.
        const float textWidth = copy->getTextWidth(false);
        const float textLeft = copy->x + (copy->width - textWidth) * 0.5f;
        if (textLeft < 4.0f) {
            copy->setPosition(copy->x + (4.0f - textLeft), copy->y, copy->z);
        } else if (textLeft + textWidth > width - 4.0f) {
            copy->setPosition(copy->x - (textLeft + textWidth - (width - 4.0f)), copy->y, copy->z);
        }
    } else if (orientation == kVertical) {
        const float side = handle->x + handle->width * 0.5f;
        shown->setPosition(side + valueLabelGap - shown->width * 0.5f + shown->getTextWidth(false) * 0.5f,
                           handle->y - shown->getTextHeight(false) * 0.5f, shown->z);
        if (copy) {
            copy->setPosition(side + dragLabelGap - copy->width * 0.5f + copy->getTextWidth(false) * 0.5f + 10.0f,
                              handle->y - copy->getTextHeight(false) * 0.5f, copy->z);
        }
    }
}

// --- Layout ------------------------------------------------------------------------------------------

void Slider::layout() {
    UIComponent::layout();
    Button* bar = track();
    Button* handle = thumb();
    if (!bar || !handle) return;
    setDimensions(bar->width, bar->height);
    handle->setPivotAlign(6, 6);
    if (orientation == kVertical) {
        handle->setPosition(bar->x + bar->width * 0.5f + handleOffsetX, handle->y, handle->z);
        handle->setDraggable(true, DragBounds(handle->x, startInset, 0.0f, height - startInset - endInset), false);
    } else if (orientation == kHorizontal) {
        handle->setPosition(handle->x, bar->y + bar->height * 0.5f + handleOffsetY, handle->z);
        handle->setDraggable(true, DragBounds(startInset, handle->y, width - startInset - endInset, 0.0f), false);
    }
    TextField* before = reversed ? maxLabel() : minLabel();
    TextField* after = reversed ? minLabel() : maxLabel();
    if (before) {
        before->setAlign(3, -1);
        before->setPosition(bar->x - before->width - labelGap, bar->y, 0.0f);
    }
    if (after) {
        after->setAlign(2, -1);
        after->setPosition(bar->x + bar->width + labelGap, bar->y, 0.0f);
    }
    setValue(true, value);
}

}  // namespace keld
