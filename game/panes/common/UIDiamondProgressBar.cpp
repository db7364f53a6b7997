#include "game/panes/common/UIDiamondProgressBar.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/teams/GameTeam.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace diamondbar {

constexpr float kSqrt2 = 1.4142135623730951f;
constexpr int32_t kWallContent = 2001;
constexpr int32_t kBackColour = 0x000000;
constexpr float kBackAlpha = 0.5f;
constexpr const char* kTextStyle = "bigButton";
constexpr int32_t kMaskColour = 0xFFFFFF;
// The mask writes the stencil only: it is never drawn itself.
constexpr uint32_t kMaskOptions = 0x1;
constexpr uint32_t kMaskModes = 0;

Sprite* plainSquare(float side, int32_t colour, float alpha) { return new Fill(colour, side, side, alpha); }

ScreenLook look(std::string_view part) { return ScreenLook("panes_battle", "panes_battle", "diamondBar", part); }

SpecificFunctor<UIDiamondProgressBar, Event*> frameListener(UIDiamondProgressBar* bar) {
    return {bar, &UIDiamondProgressBar::update};
}

}  // namespace diamondbar
}  // namespace

UIDiamondProgressBar::UIDiamondProgressBar(Object* target, const std::string& valueProperty,
                                           const std::string& maxProperty, int32_t fillColor,
                                           const std::string& iconName, bool showPercent, float size, float border,
                                           float iconScale)
    : valueProperty_(valueProperty),
      maxProperty_(maxProperty),
      showPercent_(showPercent),
      fillColor_(fillColor),
      size_(size),
      diagonal_(size * diamondbar::kSqrt2) {
    className_ = "UIDiamondProgressBar";
    const float w = size + 2.0f * border;
    setDimensions(w, w);
    setPivotAlign(6, 6, -1);
    const float middle = w * 0.5f;
    const bool masks = graphicsCapabilities.hasStencilBuffer;

    const ScreenLook backLook = diamondbar::look("back");
    back_ = diamondbar::plainSquare(w, backLook.rgb("color", diamondbar::kBackColour),
                                    backLook.number("a", diamondbar::kBackAlpha));
    fill_ = diamondbar::plainSquare(size, fillColor, 1.0f);
    for (Sprite* part : {back_, fill_}) {
        part->setPivotAlign(6, 6, -1);
        part->setPosition(middle, middle, 0.0f);
        if (masks) part->setRotationZ(45.0f);
        addChild(part);
    }

    icon_ = new Sprite(iconName, 0.0f, 0.0f);
    icon_->setPivotAlign(6, 6, -1);
    icon_->setScale(iconScale, iconScale, iconScale);
    icon_->setPosition(middle, middle, 0.0f);
    addChild(icon_);

    text_ = new TextField(diamondbar::look("text").text("style", diamondbar::kTextStyle));
    text_->setText(" ");
    text_->width = w;
    text_->invalidateAnimated(AnimatedProperty::Dimension);
    text_->setPosition(0.0f, (w - text_->getTextHeight(false)) * 0.5f, 0.0f);
    if (!iconName.empty()) text_->alpha = 0.0f;
    addChild(text_);

    if (masks) {
        const float corner = (w - diagonal_) * 0.5f;
        mask_ = diamondbar::plainSquare(diagonal_, diamondbar::kMaskColour, 1.0f);
        mask_->height = 0.0f;
        mask_->onDimensionsChanged();
        mask_->setPosition(corner, corner, 0.0f);
        // The stencil is written as the mask draws: it goes just before the fill.
        addChildAt(mask_, getChildIndex(fill_));
        fill_->setMask(mask_, diamondbar::kMaskOptions, diamondbar::kMaskModes);
    }

    setTarget(target);
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, diamondbar::frameListener(this));
}

UIDiamondProgressBar::~UIDiamondProgressBar() {
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, diamondbar::frameListener(this));
    globalAnimator().stopAnimationsOf(this, false);
}

void UIDiamondProgressBar::setWallTeam(int32_t team) {
    setTarget(nullptr);
    wallTeam_ = team;
}

void UIDiamondProgressBar::setTarget(Object* object) {
    if (object == target_.get()) return;
    target_.reset(object);
    valuePtr_ = nullptr;
    maxPtr_ = nullptr;
    if (!object) return;
    valuePtr_ = object->findProperty(valueProperty_);
    maxPtr_ = object->findProperty(maxProperty_);
    update(nullptr);
}

float UIDiamondProgressBar::safeRatio(float value, float maximum) {
    if (!std::isfinite(value) || !std::isfinite(maximum) || !(maximum > 0.0f)) return 0.0f;
    const float ratio = value / maximum;
    return std::isfinite(ratio) ? ratio : 0.0f;
}

void UIDiamondProgressBar::showText(const char* format, float number) {
    char buffer[sizeof(shown_)];
    if (format) {
        std::snprintf(buffer, sizeof(buffer), format, double(number));
    } else {
        buffer[0] = '\0';
    }
    if (std::strcmp(buffer, shown_) == 0) return;
    std::memcpy(shown_, buffer, sizeof(shown_));
    text_->setText(shown_);
}

void UIDiamondProgressBar::update(Event*) {
    float ratio = 0.0f;
    // A dead target's properties are gone with it: its pointers are never read.
    Object* bound = target_.get();
    if (bound && valuePtr_ && maxPtr_) {
        const float value = valuePtr_->floatValue();
        ratio = safeRatio(value, maxPtr_->floatValue());
        if (showPercent_) {
            showText("%.0f%%", std::ceil(ratio * 100.0f));
        } else {
            showText("%.0f", std::isfinite(value) ? std::ceil(value) : 0.0f);
        }
    } else if (!bound && wallTeam_ != -1) {
        if (GameTeam* team = gameState().getTeam(wallTeam_)) {
            const float health = team->getHealth(diamondbar::kWallContent).first;
            ratio = std::isfinite(health) ? health : 0.0f;
        }
        showText(showPercent_ ? "%.0f%%" : nullptr, std::ceil(ratio * 100.0f));
    }

    if (mask_) {
        mask_->height = std::fmax(kSliver, diagonal_ * ratio);
        mask_->onDimensionsChanged();
    } else {
        // Unmasked, the square itself shrinks: its bottom edge stays put.
        const float shown = std::fmax(kSliver, size_ * ratio);
        fill_->height = shown;
        fill_->onDimensionsChanged();
        // The pivot was the middle of the full square: it follows the height,
        // or the shrunk fill would hang below the back.
        fill_->setPivotAlign(6, 6, -1);
        const float middle = width * 0.5f;
        fill_->setPosition(middle, middle - size_ * 0.5f + shown * 0.5f, 0.0f);
    }

    if (lastRatio_ != -1.0f && ratio < lastRatio_) {
        scaleX = kSwellScale;
        scaleY = kSwellScale;
        setScale(kSwellScale, kSwellScale, scaleZ);
        animateProperty(this, &scaleX, 1.0f, kSwellSeconds, kSwellEasing, 0.0f, AnimatedProperty::Scale);
        animateProperty(this, &scaleY, 1.0f, kSwellSeconds, kSwellEasing, 0.0f, AnimatedProperty::Scale);
    }
    lastRatio_ = ratio;
}

}  // namespace keld
