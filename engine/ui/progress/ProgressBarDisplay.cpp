// The display update of a progress bar's setValue: the label, the colour at
// the value, the segments full and empty, the continuous colour fill or the
// single image (tiled or nine-sliced, stretched, cropped, reversed), the
// caps and the label placed at the fill, and the animation of the change
// on the bar's own animator.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/string/Strings.h"
#include "engine/display/text/TextField.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld {

namespace {

// The image's size in display units: its atlas frame's, else the texture's
// pixels over its scale; zero when neither is there.
Vector2 progressBarImageSize(const Sprite& segment) {
    if (const AtlasFrame* atlas = segment.atlasFrame) {
        return {atlas->width * atlas->inverseScale, atlas->height * atlas->inverseScale};
    }
    const TextureData* texture = segment.texture;
    if (!texture || !segment.textureAlive.get() || texture == TextureData::emptyTexture()) return {0.0f, 0.0f};
    const float scale = texture->scale > 0.0f ? texture->scale : 1.0f;
    const float w = float(texture->imageWidth ? texture->imageWidth : texture->uvWidth);
    const float h = float(texture->imageHeight ? texture->imageHeight : texture->uvHeight);
    return {w / scale, h / scale};
}

// The region origin of the image inside its texture.
Vector2 progressBarImageOrigin(const Sprite& segment) {
    if (const AtlasFrame* atlas = segment.atlasFrame) {
        return {float(atlas->x) * atlas->inverseScale, float(atlas->y) * atlas->inverseScale};
    }
    return {0.0f, 0.0f};
}

// Alpha and tint written only when they change: an unchanged segment
// queues nothing.
void progressBarShow(Sprite& segment, int32_t color, bool tint, float shownAlpha) {
    if (tint && segment.getColor() != (color & 0xFFFFFF)) segment.setColorHex(color, -1.0f);
    if (segment.alpha != shownAlpha) {
        segment.alpha = shownAlpha;
        segment.invalidateAnimated(AnimatedProperty::Alpha);
    }
}

}  // namespace

double ProgressBar::shownFraction() const {
    const double f = getFraction();
    if (!(f > 0.0)) return 0.0;
    return f > 1.0 ? 1.0 : f;
}

void ProgressBar::refreshLabel() {
    TextField* text = label();
    if (!text) return;
    if (!showLabel) {
        if (!text->getText().empty()) text->setText("");
        return;
    }
    const std::string number = formatNumberWithCommas(std::ceil(value), 0);
    text->setTextFormatted("%s%s%s", "", number.c_str(), labelText.c_str());
}

void ProgressBar::moveValue(DisplayObject* part, float* property, AnimatedProperty kind, float target,
                            bool animated, bool mayBeRunning) {
    if (!part) return;
    // A part that draws nothing (a label without text, a cap without a
    // size) goes straight to its place: no animation to run for it.
    const bool labelOrCap = part == label() || part == cap1() || part == cap2();
    if (animated && labelOrCap) {
        animated = part->isTextField() ? !static_cast<TextField*>(part)->getText().empty()
                                       : part->width != 0.0f && part->height != 0.0f;
    }
    if (!animated) {
        if (*property != target) {
            *property = target;
            part->invalidateAnimated(kind);
        }
        return;
    }
    // Already there and not on its way elsewhere: nothing to run.
    if (*property == target && (!mayBeRunning || !animator_.isAnimating(part, property))) return;
    if (labelOrCap) partsMoving_ = true;
    Animation* run = nullptr;
    switch (kind) {
        case AnimatedProperty::Scale: run = AnimationTemplated<FloatScaleTransform>::allocate(); break;
        case AnimatedProperty::Dimension: run = AnimationTemplated<FloatDimensionTransform>::allocate(); break;
        default: run = AnimationTemplated<FloatPositionTransform>::allocate(); break;
    }
    run->setAnimationTarget(part);
    run->setValueAddress(property);
    // Each ends the running animations of the same value.
    animator_.addAnimation(run, easing, 1, animationDuration, target, animationDelay);
}

void ProgressBar::placeAtStart(bool animated) {
    const bool vertical = direction == kVertical;
    if (TextField* text = label(); text && !labelCentered) {
        if (vertical) {
            moveValue(text, &text->y, AnimatedProperty::Position, labelOffset.y, animated);
        } else {
            moveValue(text, &text->x, AnimatedProperty::Position, labelOffset.x, animated);
        }
    }
    const std::pair<Sprite*, const Vector2*> caps[] = {{cap1(), &cap1Offset}, {cap2(), &cap2Offset}};
    for (const auto& [cap, offset] : caps) {
        if (!cap) continue;
        moveValue(cap, &cap->x, AnimatedProperty::Position, offset->x, animated);
        moveValue(cap, &cap->y, AnimatedProperty::Position, offset->y, animated);
    }
}

void ProgressBar::placeAfterSegment(const Sprite& segment) {
    TextField* text = labelCentered ? nullptr : label();
    Sprite* first = cap1();
    Sprite* second = cap2();
    if (direction == kVertical) {
        const float top = segment.y + segment.getScaledHeight();
        if (text) text->setPosition(-text->width * 0.5f + labelOffset.x, top + labelOffset.y, text->z);
        if (first) first->setPosition(-first->width * 0.5f + cap1Offset.x, top + cap1Offset.y, first->z);
        if (second) second->setPosition(-second->width * 0.5f + cap2Offset.x, top + cap2Offset.y, second->z);
        return;
    }
    const float end = segment.x + segment.getScaledWidth();
    if (text) text->setPosition(end + labelOffset.x, segment.y + labelOffset.y, text->z);
    if (first) {
        first->setPosition(segment.x - first->getScaledWidth() + cap1Offset.x, segment.y + cap1Offset.y, first->z);
    }
    if (second) second->setPosition(end + cap2Offset.x, segment.y + cap2Offset.y, second->z);
}

void ProgressBar::showContinuousFill(Sprite& fill, double fraction, bool aboveMinimum, bool animated) {
    const bool vertical = direction == kVertical;
    const float f = float(fraction);
    const float length = barLength();
    animator_.stopAnimationsOf(&fill, true);
    const float start = reversed ? length * (1.0f - f) : 0.0f;
    const float end = start + length * f;
    if (vertical) {
        moveValue(&fill, &fill.y, AnimatedProperty::Position, start, animated);
        moveValue(&fill, &fill.scaleY, AnimatedProperty::Scale, f, animated);
    } else {
        moveValue(&fill, &fill.x, AnimatedProperty::Position, start, animated);
        moveValue(&fill, &fill.scaleX, AnimatedProperty::Scale, f, animated);
    }
    TextField* text = labelCentered ? nullptr : label();
    if (text) {
        float along = end + (vertical ? labelOffset.y : labelOffset.x);
        if (reversed && aboveMinimum) {
            along = start - (vertical ? text->getScaledHeight() : text->getScaledWidth()) -
                    (vertical ? labelOffset.y : labelOffset.x);
        }
        if (vertical) {
            text->setPosition(-text->width * 0.5f + labelOffset.x, text->y, text->z);
            moveValue(text, &text->y, AnimatedProperty::Position, along, animated);
        } else {
            text->setPosition(text->x, labelOffset.y, text->z);
            moveValue(text, &text->x, AnimatedProperty::Position, along, animated);
        }
    }
    if (Sprite* first = cap1()) {
        if (vertical) {
            first->setPosition(-first->width * 0.5f + cap1Offset.x, first->y, first->z);
            moveValue(first, &first->y, AnimatedProperty::Position, end + cap1Offset.y, animated);
        } else {
            first->setPosition(first->x, cap1Offset.y, first->z);
            moveValue(first, &first->x, AnimatedProperty::Position, start - first->getScaledWidth() + cap1Offset.x,
                      animated);
        }
    }
    if (Sprite* second = cap2()) {
        if (vertical) {
            second->setPosition(-second->width * 0.5f + cap2Offset.x, second->y, second->z);
            moveValue(second, &second->y, AnimatedProperty::Position, end + cap2Offset.y, animated);
        } else {
            second->setPosition(second->x, cap2Offset.y, second->z);
            moveValue(second, &second->x, AnimatedProperty::Position, end + cap2Offset.x, animated);
        }
    }
}

void ProgressBar::showSingleImage(Sprite& segment, double fraction, bool aboveMinimum, bool animated) {
    const bool vertical = direction == kVertical;
    const float f = float(fraction);
    // The axis values as they stand, put back and animated below.
    float* position = vertical ? &segment.y : &segment.x;
    float* scale = vertical ? &segment.scaleY : &segment.scaleX;
    float* size = vertical ? &segment.height : &segment.width;
    TextField* text = labelCentered ? nullptr : label();
    Sprite* first = cap1();
    Sprite* second = cap2();
    float* labelAlong = text ? (vertical ? &text->y : &text->x) : nullptr;
    float* cap1Along = first ? (vertical ? &first->y : &first->x) : nullptr;
    float* cap2Along = second ? (vertical ? &second->y : &second->x) : nullptr;
    const float before[6] = {*position, *scale, *size, labelAlong ? *labelAlong : 0.0f,
                             cap1Along ? *cap1Along : 0.0f, cap2Along ? *cap2Along : 0.0f};

    // 1. Visible, and the image's own size.
    segment.setVisible(1);
    const Vector2 image = progressBarImageSize(segment);
    const float imageAlong = vertical ? image.y : image.x;
    const float imageAcross = vertical ? image.x : image.y;
    const float boxAlong = vertical ? segmentHeight : segmentWidth;
    const float boxAcross = vertical ? segmentWidth : segmentHeight;
    const float scaleAlong = vertical ? imageScaleY : imageScaleX;
    const float scaleAcross = vertical ? imageScaleX : imageScaleY;
    const float barAlong = barLength();
    float* scaleOther = vertical ? &segment.scaleX : &segment.scaleY;
    // 2. The thickness.
    if (imageAcross > 0.0f) *scaleOther = boxAcross / imageAcross * scaleAcross;
    bool shown = true;
    const bool lengthened = segment.isTiled() || segment.isNineSlice();
    bool scaleAtOnce = false;
    if (lengthened) {
        // 3. Tiled or nine-sliced: the length follows the value.
        *scaleOther = 1.0f;
        float along = minFillLength + f * (boxAlong - minFillLength);
        float across = boxAcross;
        *scale = 1.0f;
        if (segment.isNineSlice()) {
            const float minAcross = vertical ? minFillWidth : minFillHeight;
            if (across < minAcross) across = minAcross;
            if (!aboveMinimum) {
                *scale = 0.0f;
            } else {
                const float minAlong = vertical ? minFillHeight : minFillWidth;
                if (along < minAlong) along = minAlong;
            }
        }
        if (vertical) {
            segment.setDimensions(across, along);
        } else {
            segment.setDimensions(along, across);
        }
        *position = reversed ? barAlong - *size * *scale : 0.0f;
        scaleAtOnce = true;
    } else if (stretchFill) {
        // 4. Scaled to the value.
        *scale = *size != 0.0f ? f * (boxAlong / *size) * scaleAlong : 0.0f;
        *position = reversed ? barAlong - *size * *scale : 0.0f;
    } else {
        // 5. Cropped to the value.
        const double filledPx = std::trunc(double(boxAlong) * fraction);
        const double emptyPx = std::trunc(double(imageAlong) - filledPx);
        const float shownPx = float(double(imageAlong) - emptyPx);
        const Vector2 origin = progressBarImageOrigin(segment);
        const auto showRegion = [&](float pixels) {
            if (vertical) {
                segment.setTextureRegion(origin.x, origin.y, imageAcross, pixels);
            } else {
                segment.setTextureRegion(origin.x, origin.y, pixels, imageAcross);
            }
        };
        if (!reversed) {
            *position = 0.0f;
            *scale = scaleAlong;
            if (filledPx > double(imageAlong)) {
                // Past the image: the whole of it, stretched.
                showRegion(imageAlong);
                *scale = imageAlong > 0.0f ? float(filledPx) / imageAlong * scaleAlong : scaleAlong;
            } else if (shownPx < 1.0f) {
                shown = false;
            } else {
                showRegion(shownPx);
            }
        } else if (shownPx < 1.0f) {
            shown = false;
        } else {
            showRegion(shownPx < imageAlong ? shownPx : imageAlong);
            *position = float(emptyPx);
        }
    }
    if (!shown) segment.setVisible(0);
    segment.invalidateAnimated(AnimatedProperty::Position);
    segment.invalidateAnimated(AnimatedProperty::Scale);
    segment.invalidateAnimated(AnimatedProperty::Dimension);

    // 6. Label and caps at the fill.
    const float segmentAcross = vertical ? segment.x : segment.y;
    const float scaledAlong = *size * *scale;
    float fillEnd = reversed ? *position : *position + scaledAlong;
    if (!aboveMinimum) fillEnd = 0.0f;
    if (text) {
        const float labelAlongValue = fillEnd + (vertical ? labelOffset.y : labelOffset.x);
        if (vertical) {
            const float across = segment.x + segment.getScaledWidth() * 0.5f -
                                 text->getTextWidth(false) * text->scaleX * 0.5f + labelOffset.x;
            text->setPosition(across, labelAlongValue, text->z);
        } else {
            const float across = segment.y + segment.getScaledHeight() * 0.5f -
                                 text->getTextHeight(false) * text->scaleY * 0.5f + labelOffset.y;
            text->setPosition(labelAlongValue, across, text->z);
        }
    }
    const float cap2Along2 = shown ? fillEnd : 0.0f;
    if (first) {
        const float along = (vertical ? segment.y - first->getScaledHeight() : segment.x - first->getScaledWidth());
        if (vertical) {
            first->setPosition(segmentAcross + cap1Offset.x, along + cap1Offset.y, first->z);
        } else {
            first->setPosition(along + cap1Offset.x, segmentAcross + cap1Offset.y, first->z);
        }
    }
    if (second) {
        if (vertical) {
            second->setPosition(segmentAcross + cap2Offset.x, cap2Along2 + cap2Offset.y, second->z);
        } else {
            second->setPosition(cap2Along2 + cap2Offset.x, segmentAcross + cap2Offset.y, second->z);
        }
    }

    // 9. Each changed value along the axis runs from where it was.
    if (!animated) return;
    struct Along {
        DisplayObject* part;
        float* property;
        AnimatedProperty kind;
        float before;
    };
    const Along values[] = {
        {&segment, position, AnimatedProperty::Position, before[0]},
        {scaleAtOnce ? nullptr : &segment, scale, AnimatedProperty::Scale, before[1]},
        {&segment, size, AnimatedProperty::Dimension, before[2]},
        {text, labelAlong, AnimatedProperty::Position, before[3]},
        {first, cap1Along, AnimatedProperty::Position, before[4]},
        {second, cap2Along, AnimatedProperty::Position, before[5]},
    };
    for (const Along& v : values) {
        if (!v.part || !v.property || *v.property == v.before) continue;
        const float target = *v.property;
        *v.property = v.before;
        moveValue(v.part, v.property, v.kind, target, true, v.part == &segment);
    }
}

void ProgressBar::setValue(bool force, double newValue) {
    // 1.
    if (!force && newValue == value) return;
    const double previous = value;
    Progress::setValue(force, newValue);
    const double f = shownFraction();
    // 2. The parts' running moves end where they stand (only the bar's
    // animator moves them: without a move started there is none to end).
    if (partsMoving_) {
        for (DisplayObject* part : {static_cast<DisplayObject*>(cap1()), static_cast<DisplayObject*>(cap2()),
                                    static_cast<DisplayObject*>(label())}) {
            if (part) animator_.stopAnimationsOf(part, true);
        }
        partsMoving_ = false;
    }
    // 3.
    scheduleFillSound(previous);
    // 4.
    refreshLabel();
    // 5.
    const int32_t count = int32_t(segments.size());
    const bool segmented = segmentValue > 0.0;
    // f is within 0..1 and count small: the product converts safely.
    const int32_t filled = segmented ? int32_t(std::ceil(double(count) * f)) : 1;
    // 6.
    const int32_t color = colorAt(f);
    const bool aboveMinimum = value > minimum;
    // 7.
    if (segments.empty() || !aboveMinimum || filled <= 0) placeAtStart(animate);
    // 8.
    const bool continuous = !hasBarImage && !segmented;
    for (int32_t i = 0; i < count; ++i) {
        Sprite* segment = segments[size_t(i)].get();
        if (!segment) continue;
        if (singleImage) {
            showSingleImage(*segment, f, aboveMinimum, animate);
            continue;
        }
        if (i < filled) {
            const bool framed = hasBarImage && imageFrames > 1;
            if (framed) segment->setFrame(0.0f);
            progressBarShow(*segment, color, !framed, barAlpha);
            if (continuous) {
                showContinuousFill(*segment, f, aboveMinimum, animate);
            } else {
                placeAfterSegment(*segment);
            }
            continue;
        }
        float shownAlpha = 0.0f;
        const bool framed = hasBarImage && imageFrames >= 2;
        if (framed) {
            segment->setFrame(1.0f);
            if (dimEmpty) shownAlpha = emptyAlpha >= 0.0f ? emptyAlpha : barAlpha;
        } else if (dimEmpty) {
            shownAlpha = emptyAlpha >= 0.0f ? emptyAlpha : barAlpha * 0.1f;
        }
        progressBarShow(*segment, emptyColor, !framed && emptyColor >= 0, shownAlpha);
    }
}

}  // namespace keld
