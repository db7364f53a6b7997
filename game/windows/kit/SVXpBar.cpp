#include "game/windows/kit/SVXpBar.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "game/effects/spawn/LightsAndGlows.h"

namespace keld {

namespace {
namespace svxpbar {

constexpr const char* kImage = "double_sided_underlay";
constexpr const char* kAccent = "diamond_accent";
constexpr int kEaseOut = 2;
constexpr int kEaseIn = 1;
constexpr float kPopScale = 1.3f;
constexpr float kPopTime = 0.25f;
constexpr float kPopBack = 0.5f;

void sizeToText(TextField& text) {
    text.width = text.getTextWidth(false);
    text.height = text.getTextHeight(false);
    text.invalidateAnimated(AnimatedProperty::Dimension);
    text.setPivotAlign(6, 6, -1);
}

void writeLevel(TextField* text, int32_t level) {
    if (!text) return;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "L.%d", level);
    text->setText(buffer);
}

}  // namespace svxpbar
}  // namespace

SVXpBar::SVXpBar(float barWidth, float barHeight) : ProgressBar(svxpbar::kImage, kFillColor, barWidth, barHeight) {
    className_ = "SVXpBar";
    auto* current = new TextField("endGameCurrentLevel", 0);
    current->setText("L.");
    addChild(current);
    currentLevelText.reset(current);
    auto* next = new TextField("endGameNextLevel", 0);
    next->setText("L.");
    addChild(next);
    nextLevelText.reset(next);

    stretchFill = true;
    setChildColorAlpha(kFrameId, 0x000000, 0.5f, barWidth, barHeight + 2.0f);
    setChildImage(kCap2Id, svxpbar::kAccent, 0.0f, 0.0f);
    if (Sprite* accent = cap2()) {
        accent->setScale(0.6f, 0.6f, 0.6f);
        accent->setPivotAlign(6, 6, -1);
    }
    endInset = barHeight * 0.25f + 2.0f;
    cap2Offset.x = -endInset;
    if (DisplayObject* fill = getBarSprite()) fill->setPosition(fill->x, fill->y - 1.0f, fill->z);
    layout();
}

float SVXpBar::accentAlpha(double fraction) {
    const float v = static_cast<float>(fraction);
    float a = 1.0f;
    if (v < 0.2f) a = v / 0.2f;
    else if (v > 0.8f) a = 1.0f - (v - 0.8f) / 0.2f;
    return std::max(0.1f, a * a);
}

void SVXpBar::layout() {
    ProgressBar::layout();
    TextField* current = currentLevelText.get();
    TextField* next = nextLevelText.get();
    if (current) {
        svxpbar::sizeToText(*current);
        current->setPosition(current->width * 0.5f - 2.0f, height * 0.5f + 1.0f, current->z);
    }
    if (next) {
        svxpbar::sizeToText(*next);
        next->setPosition(width - next->width * 0.5f + 2.0f, height * 0.5f, next->z);
    }
    // Left label first, both above the bar's parts.
    if (current) setChildIndex(current, getNumChildren() - 1);
    if (next) setChildIndex(next, getNumChildren() - 1);
    const double range = getMaximum() - getMinimum();
    const double fraction = range > 0.0 ? std::clamp((getValue() - getMinimum()) / range, 0.0, 1.0) : 0.0;
    if (Sprite* accent = cap2()) {
        accent->alpha = accentAlpha(fraction);
        accent->invalidateAnimated(AnimatedProperty::Alpha);
    }
}

void SVXpBar::setLevel(int32_t level, int32_t nextLevel, int32_t maxLevel) {
    svxpbar::writeLevel(currentLevelText.get(), level);
    if (maxLevel >= 0 && level >= maxLevel) {
        if (TextField* next = nextLevelText.get()) next->setText("MAX");
    } else {
        svxpbar::writeLevel(nextLevelText.get(), nextLevel);
    }
    layout();
    TextField* current = currentLevelText.get();
    if (popOnLevelChange && shownLevel != -1 && level != shownLevel && current) {
        for (int axis = 0; axis < 2; ++axis) {
            Animation* pop = animateProperty(current, current->animatedScale(axis), svxpbar::kPopScale,
                                             svxpbar::kPopTime, svxpbar::kEaseOut, 0.0f, AnimatedProperty::Scale);
            if (pop) pop->setRepeatFrom(1, svxpbar::kEaseIn, svxpbar::kPopBack, 1.0f, 0.0f);
        }
        spawnGlowBurst(this, 0xFFFFFF, -1, current->x, current->y, 0.0f, 1.0f);
    }
    shownLevel = level;
    shownNextLevel = nextLevel;
}

}  // namespace keld
