#pragma once
// A horizontal or vertical bar that shows a Progress value inside a frame
// image: one continuous colour fill, one image cropped, stretched or
// lengthened (tiled or nine-sliced) with the value, or a row of segments of
// which the first ones show full. A number label, two end caps and a
// decoration image belong to it. Value changes can animate on the bar's own
// animator and play a fill sound; the bar can also run a value over a longer
// time (event VALUE_ANIMATION_DONE at its end), flash a second bar over
// itself and change its colour at value thresholds.
//
// Drawing order from the bottom: frame 1000, the overlay bar, the segments,
// decoration 2099, cap 1 2098, cap 2 2097, label 1001.
//
// ProgressBar.cpp: construction, building the segments, sizes, overlay and
// flash, colour stops, value animations and the fill sound.
// ProgressBarDisplay.cpp: the display update of setValue.
// ProgressBarProperties.cpp: the layout-entry keys.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Reference.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/progress/Progress.h"

namespace keld {

class Event;
class Sound;
class TextField;

class ProgressBar : public UIComponent, public Progress {
public:
    // Dispatched on the bar when a value animation of animateValue ended.
    static constexpr int VALUE_ANIMATION_DONE = 2100;
    static constexpr int32_t kFrameId = kBackgroundId;
    static constexpr int32_t kCap1Id = 2098;
    static constexpr int32_t kCap2Id = 2097;
    static constexpr int32_t kDecorationId = 2099;
    // The id whose onChildChanged refreshes the nine-slice minimum fill.
    static constexpr int32_t kMinimumFillChildId = 1003;
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 0;

    ProgressBar();
    // width x height showing the image as one fill.
    ProgressBar(const std::string& image, int32_t color, float barWidth, float barHeight);
    // A colour fill of that size.
    ProgressBar(int32_t color, float barWidth, float barHeight);
    ProgressBar(int32_t color, float barWidth, float barHeight, double minimumValue, double maximumValue,
                double initialValue);
    // Stops the fill sound, cancels the segments' animations and destroys
    // them; the component then destroys the other children.
    ~ProgressBar() override;

    // The int direction of the bar beside the 3D direction of objects.
    using UIComponent::setDirection;

    // --- Overrides -------------------------------------------------------------
    void setProperties(const Data& entry) override;
    // Centres a centred label, the decoration and the frame.
    void layout() override;
    void onChildChanged(int32_t id) override;

    // --- Value animation ----------------------------------------------------------
    // Clears animate, shows displayValue and dispatches VALUE_ANIMATION_DONE.
    virtual void onValueAnimationDone(Event* event);
    virtual std::vector<DisplayObject*> getSegments() const;
    virtual int32_t getBarColor() const { return barColor; }
    // Nothing for the current colour; otherwise stored and redrawn.
    virtual void setBarColor(int32_t color);
    virtual float getBarAlpha() const { return barAlpha; }
    virtual void setBarAlpha(float newAlpha);
    virtual Vector2 getSegmentSize() const { return {segmentWidth, segmentHeight}; }
    // The bar and its frame (keeping their ratio) resized, then built again
    // with the size as the segment size.
    virtual void setBarSize(float barWidth, float barHeight);
    // kHorizontal or kVertical, then setBarSize with the segment size.
    virtual void setDirection(int32_t newDirection);
    // Shows an overlay bar over this one that fades in, holds and fades out,
    // then removes itself.
    virtual void flash(int32_t color, float fadeIn, float hold, float fadeOut);
    // The one segment (or the single image), else null.
    virtual DisplayObject* getBarSprite() const;
    // A second bar just above the frame showing `overlayValue`; a negative
    // colour is barColor (and a negative alpha half barAlpha), a negative
    // alpha with a colour is barAlpha.
    virtual ProgressBar* showOverlay(int32_t color, double overlayValue, float overlayAlpha);

    // --- Progress: each reaches the bar's through either base ------------------------
    // Unchanged ends: nothing. Otherwise stores them, builds again, redraws.
    void setRange(double minimumValue, double maximumValue) override;
    void setMinimum(double minimumValue) override;
    void setMaximum(double maximumValue) override;
    // The display update (ProgressBarDisplay.cpp).
    void setValue(bool force, double newValue) override;

    virtual void animateValueTo(int32_t easingCode, double to, float duration, float delay);
    // displayValue runs from `from` to `to` on the bar's animator (a
    // negative easing is the bar's); the bar shows the value at the end.
    virtual void animateValue(int32_t easingCode, double from, double to, float duration, float delay);
    virtual bool isValueAnimating(bool includePending) const;
    // One image as the bar; a size not above 0 is the image's own.
    virtual void setBarImage(const std::string& image, int32_t frames, bool fit, float imageWidth,
                             float imageHeight);
    // Makes the segments anew (see the source) and redraws.
    virtual void buildBar(const std::string& image, int32_t frames, bool fit, double newSegmentValue,
                          float newSpacing, float newSegmentWidth, float newSegmentHeight);
    // Segments of a fixed length in pixels.
    virtual void setSegmentLength(const std::string& image, int32_t frames, bool fit, double length,
                                  float newSpacing, float newSegmentWidth, float newSegmentHeight);
    // Position held to 0..1; false for a position that holds a stop.
    virtual bool addColorStop(int32_t color, float position);
    // False when no stop has exactly that position. Does not redraw.
    virtual bool removeColorStop(float position);
    // Stops the fill sound and brings every animation of the bar's animator
    // to its end at once, with its end events.
    virtual void finishAnimations();
    virtual void startFillSound();
    virtual void stopFillSound();

    // --- Parts -----------------------------------------------------------------------
    Sprite* frame() const { return frame_.get(); }
    Sprite* decoration() const { return decoration_.get(); }
    TextField* label() const { return label_.get(); }
    Sprite* cap1() const { return cap1_.get(); }
    Sprite* cap2() const { return cap2_.get(); }
    AnimatorObject& animator() { return animator_; }
    ProgressBar* overlayBar() const { return overlay.get(); }
    Sound* playingFillSound() const { return fillSound.get(); }
    // Segments the bar may hold for its length: the length in pixels plus
    // one, and never more than kMostSegments (a layout entry's huge length
    // or tiny segment must not make a sprite per pixel of a huge bar).
    int32_t segmentLimit() const;
    static constexpr int32_t kMostSegments = 1024;

    // --- Fields ------------------------------------------------------------------------
    bool fitToSegments = false;
    bool hasBarImage = false;
    bool singleImage = false;
    double segmentValue = 0.0;
    double spacing = 2.0;
    int32_t barColor = 0xFFFFFF;
    float barAlpha = 1.0f;
    std::string barImage;
    int32_t imageFrames = 1;
    float segmentWidth = 0.0f, segmentHeight = 0.0f;
    float minFillWidth = 0.0f, minFillHeight = 0.0f;
    double fixedSegmentLength = 0.0;
    double displayValue = 0.0;
    std::vector<TypedReference<Sprite>> segments;
    std::vector<int32_t> stopColors;
    std::vector<float> stopPositions;
    bool animate = false;
    bool dimEmpty = false;
    bool showLabel = false;
    bool labelCentered = false;
    bool reversed = false;
    bool stretchFill = false;
    bool tileImage = false;
    int32_t direction = kHorizontal;
    int32_t emptyColor = -1;
    int32_t easing = 2;
    Vector2 labelOffset{0.0f, 0.0f};
    Vector2 cap1Offset{0.0f, 0.0f};
    Vector2 cap2Offset{0.0f, 0.0f};
    Vector2 decorationOffset{0.0f, 0.0f};
    float animationDuration = 0.2f;
    float animationDelay = 0.0f;
    float emptyAlpha = -1.0f;
    float imageScaleX = 1.0f, imageScaleY = 1.0f;
    float minFillLength = 0.0f;
    std::string labelText;
    TypedReference<ProgressBar> overlay;
    // top, right, bottom, left as Sprite::setNineSlice takes them.
    float nineSlice[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SoundDefinition fillSoundDefinition;

private:
    void initBar();
    // buildBar with the current settings.
    void rebuildBar();
    // The bar's length along its axis.
    float barLength() const { return direction == kVertical ? height : width; }
    // The fraction shown: never NaN, within 0..1.
    double shownFraction() const;
    // The colour at the fraction: the first stop at or past it, else barColor.
    int32_t colorAt(double fraction) const;
    // The label text: the value rounded up with thousands separators, then
    // labelText (or nothing without showLabel).
    void refreshLabel();
    void scheduleFillSound(double previousValue);
    // Sets a position (or scale, or size) value of a part, animated on the
    // bar's animator from where it stands when `animated`. Unless
    // `mayBeRunning`, the caller has just stopped the part's animations.
    void moveValue(DisplayObject* part, float* value, AnimatedProperty kind, float target, bool animated,
                   bool mayBeRunning = false);
    void placeAtStart(bool animated);
    void placeAfterSegment(const Sprite& segment);
    void showContinuousFill(Sprite& fill, double fraction, bool aboveMinimum, bool animated);
    void showSingleImage(Sprite& segment, double fraction, bool aboveMinimum, bool animated);
    void restackParts();
    // Reads the map's bar keys (steps of the bar building).
    void buildFromEntry(const Data& entry, bool frameResized);
    void readCap(const Data& entry, int which);
    void readFrameTexture(const Data& entry);

    TypedReference<Sprite> frame_;
    TypedReference<Sprite> decoration_;
    TypedReference<TextField> label_;
    TypedReference<Sprite> cap1_;
    TypedReference<Sprite> cap2_;
    TypedReference<Sound> fillSound;
    // A move of the label or a cap was started on the bar's animator.
    bool partsMoving_ = false;
    AnimatorObject animator_{true};
};

}  // namespace keld
