// Progress bars: construction, building the segments, sizes, the overlay
// and its flash, colour stops, value animations and the fill sound.
#include "engine/ui/progress/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/sound/Sound.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/component/ChildFactory.h"

namespace keld {

namespace {

// The size an image shows at by itself: its atlas frame's, else that of a
// sprite made of it for the moment.
Vector2 progressBarNaturalSize(const std::string& image) {
    if (const AtlasFrame* atlas = findAtlasFrame(image)) {
        return {atlas->width * atlas->inverseScale, atlas->height * atlas->inverseScale};
    }
    Sprite probe(image, 0.0f, 0.0f);
    return {probe.width, probe.height};
}

// Whole segments for a count computed in doubles: at least 1, at most the
// limit; NaN counts as 1, so no out-of-range conversion can happen.
int32_t progressBarHeldCount(double count, int32_t limit) {
    if (!(count >= 1.0)) return 1;
    if (count >= double(limit)) return limit;
    return int32_t(count);
}

DisplayObject* progressBarMakeForEntry() { return new ProgressBar(); }

void progressBarRegister() { registerChildType("progressbar", &progressBarMakeForEntry); }
void progressBarUnregister() {
    // A factory registered after this one stays.
    const ChildFactory previous = registerChildType("progressbar", nullptr);
    if (previous != &progressBarMakeForEntry && previous) registerChildType("progressbar", previous);
}

// Named for this file: the INITIALIZER macro names its statics by line,
// which two sources of one unity batch may share.
int progressBarFactoryCount = 0;
const Initializer progressBarFactoryInitializer(progressBarFactoryCount, &progressBarRegister,
                                                &progressBarUnregister);

}  // namespace

// --- Construction --------------------------------------------------------------------------------

ProgressBar::ProgressBar() { initBar(); }

ProgressBar::ProgressBar(const std::string& image, int32_t color, float barWidth, float barHeight) {
    initBar();
    setDimensions(barWidth, barHeight);
    barColor = color;
    setBarImage(image, 1, false, barWidth, barHeight);
}

ProgressBar::ProgressBar(int32_t color, float barWidth, float barHeight) {
    initBar();
    setDimensions(barWidth, barHeight);
    barColor = color;
    rebuildBar();
}

ProgressBar::ProgressBar(int32_t color, float barWidth, float barHeight, double minimumValue, double maximumValue,
                         double initialValue)
    : Progress(minimumValue, maximumValue, initialValue) {
    initBar();
    setDimensions(barWidth, barHeight);
    barColor = color;
    rebuildBar();
}

void ProgressBar::initBar() {
    initComponentDefaults();
    className_ = "ProgressBar";
    kindCode = DisplayKind::kProgressBar;

    auto* frameSprite = new Sprite();
    addChildWithId(kFrameId, frameSprite);
    frame_.reset(frameSprite);
    auto* first = new Sprite();
    addChildWithId(kCap1Id, first);
    cap1_.reset(first);
    auto* second = new Sprite();
    addChildWithId(kCap2Id, second);
    cap2_.reset(second);
    auto* decorationSprite = new Sprite();
    addChildWithId(kDecorationId, decorationSprite);
    decoration_.reset(decorationSprite);
    auto* text = new TextField(std::string(kDefaultLabelFont), 6, 8, 9);
    addChildWithId(kLabelId, text);
    label_.reset(text);
}

ProgressBar::~ProgressBar() {
    if (!fillSoundDefinition.fileName.empty()) stopFillSound();
    globalDelayObject().cancelDelayedCallsOf(this);
    for (TypedReference<Sprite>& segment : segments) {
        if (Sprite* s = segment.get()) {
            animator_.stopAnimationsOf(s, true);
            s->destroy(true);
        }
    }
    segments.clear();
}

// --- Segments ------------------------------------------------------------------------------------------

int32_t ProgressBar::segmentLimit() const {
    const double length = double(barLength());
    if (!(length >= 1.0)) return 1;
    return length >= double(kMostSegments - 1) ? kMostSegments : int32_t(length) + 1;
}

void ProgressBar::buildBar(const std::string& image, int32_t frames, bool fit, double newSegmentValue,
                           float newSpacing, float newSegmentWidth, float newSegmentHeight) {
    const bool vertical = direction == kVertical;
    const double length = double(barLength());
    const double gap = double(newSpacing);
    const int32_t limit = segmentLimit();
    // 1. A fixed length (1 px at least) sets the segment count.
    if (fixedSegmentLength > 0.0) {
        const double fixedLength = std::max(fixedSegmentLength, 1.0);
        const int32_t n = progressBarHeldCount(std::trunc((length + gap) / (fixedLength + gap)), limit);
        newSegmentValue = (maximum - minimum) / double(n);
    }
    // 2.
    segmentValue = newSegmentValue;
    spacing = gap;
    hasBarImage = !image.empty();
    if (&barImage != &image) barImage = image;
    imageFrames = frames;
    segmentWidth = newSegmentWidth;
    segmentHeight = newSegmentHeight;
    fitToSegments = fit;
    // 3. At least one segment, also for an empty range.
    const bool segmented = segmentValue > 0.0;
    int32_t count = segmented ? progressBarHeldCount(std::round((maximum - minimum) / segmentValue), limit) : 1;
    if (count >= 2) singleImage = false;
    // 4. The segment length.
    double s = length;
    if (segmented) {
        s = length / double(count);
        if (s < 1.0 && fixedSegmentLength <= 0.0) {
            s = 1.0;
            count = progressBarHeldCount(std::trunc((length + gap) / (1.0 + gap)), limit);
        } else {
            s -= gap - gap / double(count);
        }
    }
    // 5. An image bar sized to its segments.
    float imageW = newSegmentWidth, imageH = newSegmentHeight;
    if (hasBarImage && fitToSegments) {
        if (frames == 1 && (imageW <= 0.0f || imageH <= 0.0f)) {
            const Vector2 natural = progressBarNaturalSize(image);
            imageW = natural.x;
            imageH = natural.y;
        }
        const float run = float(count) * (vertical ? imageH : imageW) + float(count - 1) * newSpacing;
        if (vertical) {
            setDimensions(imageW, run);
            s = imageH;
        } else {
            setDimensions(run, imageH);
            s = imageW;
        }
        layout();
    }
    // 6. The old segments go.
    for (TypedReference<Sprite>& old : segments) {
        if (Sprite* segment = old.get()) {
            animator_.stopAnimationsOf(segment, true);
            segment->destroy(true);
        }
    }
    segments.clear();
    // 7. The new ones.
    const double fraction = shownFraction();
    const float segmentLength = float(s);
    for (int32_t i = 0; i < count; ++i) {
        Sprite* segment = nullptr;
        if (hasBarImage) {
            segment = new Sprite(image, 0.0f, 0.0f);
            if (tileImage) segment->setTiling(0, 0);
            if (!singleImage) {
                if (vertical) {
                    segment->setDimensions(width, segmentLength);
                } else {
                    segment->setDimensions(segmentLength, height);
                }
            }
            const float insetLength = std::hypot(std::hypot(nineSlice[0], nineSlice[1]), std::hypot(nineSlice[2], nineSlice[3]));
            if (insetLength > 0.0f) segment->setNineSlice(nineSlice[0], nineSlice[1], nineSlice[2], nineSlice[3]);
            if (frames >= 2) segment->setFrameLayout(2, vertical ? 2 : 1, vertical ? 1 : 2);
        } else if (vertical) {
            segment = new Fill(0xFFFFFF, width, segmentLength, 1.0f);
        } else {
            segment = new Fill(0xFFFFFF, segmentLength, height, 1.0f);
        }
        const float at = float(i) * (segmentLength + newSpacing);
        segment->setPosition(vertical ? 0.0f : at, vertical ? at : 0.0f, 0.0f);
        segment->setIgnoreLighting(ignoreLighting != 0);
        segments.emplace_back(segment);
        addChild(segment);
        // A first segment about to grow starts from nothing.
        if (i == 0 && animate && count == 1 && fraction <= 0.5) {
            if (hasBarImage) {
                if (segment->isTiled() || segment->isNineSlice() || singleImage) {
                    if (vertical) {
                        segment->setDimensions(segment->width, minFillLength);
                    } else {
                        segment->setDimensions(minFillLength, segment->height);
                    }
                }
            } else {
                segment->setScale(vertical ? segment->scaleX : 0.0f, vertical ? 0.0f : segment->scaleY,
                                  segment->scaleZ);
            }
        }
    }
    // 8.
    restackParts();
    setValue(true, value);
}

void ProgressBar::restackParts() {
    for (Sprite* part : {decoration(), cap1(), cap2()}) {
        if (part) setChildIndex(part, getNumChildren() - 1);
    }
    if (TextField* text = label()) setChildIndex(text, getNumChildren() - 1);
    if (ProgressBar* bar = overlay.get()) setChildIndex(bar, 1);
}

void ProgressBar::rebuildBar() {
    // A copy: buildBar stores the name it is given.
    const std::string image = barImage;
    buildBar(image, imageFrames, fitToSegments, segmentValue, float(spacing), segmentWidth, segmentHeight);
}

void ProgressBar::setSegmentLength(const std::string& image, int32_t frames, bool fit, double length,
                                   float newSpacing, float newSegmentWidth, float newSegmentHeight) {
    fixedSegmentLength = length;
    buildBar(image, frames, fit, 0.0, newSpacing, newSegmentWidth, newSegmentHeight);
}

void ProgressBar::setBarImage(const std::string& image, int32_t frames, bool fit, float imageWidth,
                              float imageHeight) {
    if (!image.empty()) {
        singleImage = true;
        if (imageWidth <= 0.0f || imageHeight <= 0.0f) {
            const Vector2 natural = progressBarNaturalSize(image);
            if (imageWidth <= 0.0f) imageWidth = natural.x;
            if (imageHeight <= 0.0f) imageHeight = natural.y;
        }
    } else {
        singleImage = false;
    }
    setDimensions(imageWidth * imageScaleX, imageHeight * imageScaleY);
    buildBar(image, frames, fit, 0.0, 0.0f, imageWidth, imageHeight);
}

void ProgressBar::setBarSize(float barWidth, float barHeight) {
    if (!(singleImage && segmentValue > 0.0) && barWidth > 0.0f && barHeight > 0.0f) {
        float ratioX = 1.0f, ratioY = 1.0f;
        if (Sprite* back = frame()) {
            if (width != 0.0f) ratioX = back->width / width;
            if (height != 0.0f) ratioY = back->height / height;
            setDimensions(barWidth, barHeight);
            back->setDimensions(barWidth * ratioX, barHeight * ratioY);
        } else {
            setDimensions(barWidth, barHeight);
        }
        layout();
    }
    const std::string image = barImage;
    buildBar(image, imageFrames, fitToSegments, segmentValue, float(spacing), barWidth, barHeight);
}

void ProgressBar::setDirection(int32_t newDirection) {
    direction = newDirection;
    setBarSize(segmentWidth, segmentHeight);
}

std::vector<DisplayObject*> ProgressBar::getSegments() const {
    std::vector<DisplayObject*> out;
    out.reserve(segments.size());
    for (const TypedReference<Sprite>& segment : segments) {
        if (Sprite* s = segment.get()) out.push_back(s);
    }
    return out;
}

DisplayObject* ProgressBar::getBarSprite() const {
    if (segments.empty() || (!singleImage && segments.size() != 1)) return nullptr;
    return segments.front().get();
}

// --- Range, colour, alpha ---------------------------------------------------------------------------------

void ProgressBar::setRange(double minimumValue, double maximumValue) {
    if (minimumValue == minimum && maximumValue == maximum) return;
    minimum = minimumValue;
    maximum = maximumValue;
    rebuildBar();
    setValue(true, value);
}

void ProgressBar::setMinimum(double minimumValue) {
    minimum = minimumValue;
    rebuildBar();
    setValue(true, value);
}

void ProgressBar::setMaximum(double maximumValue) {
    maximum = maximumValue;
    rebuildBar();
    setValue(true, value);
}

void ProgressBar::setBarColor(int32_t color) {
    if (color == barColor) return;
    barColor = color;
    setValue(true, value);
}

void ProgressBar::setBarAlpha(float newAlpha) {
    if (newAlpha == barAlpha) return;
    barAlpha = newAlpha;
    setValue(true, value);
}

bool ProgressBar::addColorStop(int32_t color, float position) {
    // NaN is held to 0 like any position below the range.
    position = position > 1.0f ? 1.0f : (position >= 0.0f ? position : 0.0f);
    const auto at = std::lower_bound(stopPositions.begin(), stopPositions.end(), position);
    if (at != stopPositions.end() && *at == position) return false;
    const auto index = at - stopPositions.begin();
    stopPositions.insert(at, position);
    stopColors.insert(stopColors.begin() + index, color);
    setValue(true, value);
    return true;
}

bool ProgressBar::removeColorStop(float position) {
    const auto at = std::find(stopPositions.begin(), stopPositions.end(), position);
    if (at == stopPositions.end()) return false;
    stopColors.erase(stopColors.begin() + (at - stopPositions.begin()));
    stopPositions.erase(at);
    return true;
}

int32_t ProgressBar::colorAt(double fraction) const {
    for (size_t i = 0; i < stopPositions.size(); ++i) {
        if (double(stopPositions[i]) >= fraction) return stopColors[i];
    }
    return barColor;
}

// --- Overlay and flash -----------------------------------------------------------------------------------------

ProgressBar* ProgressBar::showOverlay(int32_t color, double overlayValue, float overlayAlpha) {
    if (color < 0) {
        color = barColor;
        if (overlayAlpha < 0.0f) overlayAlpha = barAlpha * 0.5f;
    } else if (overlayAlpha < 0.0f) {
        overlayAlpha = barAlpha;
    }
    ProgressBar* bar = overlay.get();
    if (!bar) {
        bar = new ProgressBar(color, width, height, minimum, maximum, overlayValue);
        overlay.reset(bar);
        if (Sprite* back = bar->frame()) {
            back->alpha = 0.0f;
            back->invalidateAnimated(AnimatedProperty::Alpha);
        }
        addChildAt(bar, 1);
    }
    bar->hasBarImage = hasBarImage;
    bar->singleImage = singleImage;
    bar->tileImage = tileImage;
    bar->imageScaleX = imageScaleX;
    bar->imageScaleY = imageScaleY;
    std::copy(std::begin(nineSlice), std::end(nineSlice), std::begin(bar->nineSlice));
    bar->minFillLength = minFillLength;
    // A vertical or reversed bar's overlay runs the same way.
    bar->direction = direction;
    bar->reversed = reversed;
    bar->setDimensions(width, height);
    bar->buildBar(barImage, 1, fitToSegments, segmentValue, float(spacing), segmentWidth, segmentHeight);
    bar->setBarAlpha(overlayAlpha);
    bar->setBarColor(color);
    bar->setRange(minimum, maximum);
    bar->setValue(false, overlayValue);
    return bar;
}

void ProgressBar::flash(int32_t color, float fadeIn, float hold, float fadeOut) {
    ProgressBar* bar = showOverlay(color, getValue(), getBarAlpha());
    setChildIndex(bar, getNumChildren() - 1);
    auto* in = AnimationTemplated<FloatAlphaTransform>::allocate();
    in->setAnimationTarget(bar);
    in->setValueAddress(&bar->alpha);
    animator_.addAnimation(in, 0, 1, fadeIn, 1.0f, 0.0f);
    auto* out = AnimationTemplated<FloatAlphaTransform>::allocate();
    out->setAnimationTarget(bar);
    out->setValueAddress(&bar->alpha);
    out->setRemoveTargetWhenDone(true);
    animator_.addAnimation(out, 0, 0, fadeOut, 0.0f, fadeIn + hold);
    overlay.reset();
}

// --- Value animations ------------------------------------------------------------------------------------------

void ProgressBar::animateValueTo(int32_t easingCode, double to, float duration, float delay) {
    animateValue(easingCode, getValue(), to, duration, delay);
}

void ProgressBar::animateValue(int32_t easingCode, double from, double to, float duration, float delay) {
    if (easingCode < 0) easingCode = easing;
    displayValue = double(float(from));
    auto* run = AnimationTemplated<DoubleValue>::allocate(this, &displayValue);
    // Starting it ends any other run of displayValue on the bar's animator.
    Animation* started = animator_.addAnimation(run, easingCode, 1, duration, float(to), delay);
    // Only the completion: the cycle end comes just before it.
    if (started) {
        started->addEventListener(Animation::EVENT_FINISHED,
                                  SpecificFunctor<ProgressBar, Event*>(this, &ProgressBar::onValueAnimationDone));
    }
}

void ProgressBar::onValueAnimationDone(Event*) {
    animate = false;
    setValue(false, displayValue);
    dispatchEvent(VALUE_ANIMATION_DONE);
}

bool ProgressBar::isValueAnimating(bool includePending) const {
    return animator_.isAnimating(this, &displayValue, !includePending);
}

void ProgressBar::finishAnimations() {
    stopFillSound();
    animator_.endAll(true);
}

// --- Fill sound ----------------------------------------------------------------------------------------------------

void ProgressBar::startFillSound() {
    if (fillSound.get()) return;
    Sound* sound = uiSounds().playDefinedSound(fillSoundDefinition);
    fillSound.reset(sound);
    if (sound && fillSoundDefinition.loop) Sound::keepAlive(sound);
}

void ProgressBar::stopFillSound() {
    globalDelayObject().cancelDelayedCall(SpecificFunctor<ProgressBar>(this, &ProgressBar::startFillSound));
    if (Sound* sound = fillSound.get()) {
        Sound::allowAutoFree(sound);
        sound->stop();
    }
    fillSound.reset();
}

void ProgressBar::scheduleFillSound(double previousValue) {
    if (value == previousValue || fillSoundDefinition.fileName.empty()) return;
    const bool looping = fillSoundDefinition.loop != 0;
    if (!animate && looping) return;
    const SpecificFunctor<ProgressBar> start(this, &ProgressBar::startFillSound);
    const SpecificFunctor<ProgressBar> stop(this, &ProgressBar::stopFillSound);
    DelayObject& delays = globalDelayObject();
    delays.cancelDelayedCall(start);
    delays.cancelDelayedCall(stop);
    if (animationDelay > 0.0f) {
        stopFillSound();
        delayCall(start, nullptr, animationDelay);
    } else {
        startFillSound();
    }
    if (looping && (animationDelay > 0.0f || animationDuration > 0.0f)) {
        delayCall(stop, nullptr, animationDelay + animationDuration);
    }
}

// --- Layout ------------------------------------------------------------------------------------------------------------

void ProgressBar::layout() {
    UIComponent::layout();
    if (TextField* text = label(); text && labelCentered) {
        if (text->width != width) {
            text->width = width;
            text->invalidateAnimated(AnimatedProperty::Dimension);
        }
        text->fitToBoxRemembered(width, 0.0f, 1.0f);
        const float labelX = (width - text->width * text->scaleX) * 0.5f + labelOffset.x;
        const float labelY = (height - text->getTextHeight(false) * text->scaleY) * 0.5f + labelOffset.y;
        text->setPosition(labelX, labelY, text->z);
    }
    if (Sprite* image = decoration()) {
        image->setPosition((width - image->width) * 0.5f + decorationOffset.x,
                           (height - image->height) * 0.5f + decorationOffset.y, image->z);
    }
    if (Sprite* back = frame()) {
        back->setPosition((width - back->width) * 0.5f, (height - back->height) * 0.5f, back->z);
    }
}

void ProgressBar::onChildChanged(int32_t id) {
    UIComponent::onChildChanged(id);
    if (id != kMinimumFillChildId || !singleImage || segments.empty()) return;
    if (Sprite* first = segments.front().get()) {
        minFillWidth = first->width;
        minFillHeight = first->height;
    }
}

}  // namespace keld
