#include "game/windows/kit/SVButton.h"

#include <cstdarg>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace svbutton {

constexpr const char* kUnderlayImage = "double_sided_underlay";
constexpr const char* kLabelStyle = "bigButton";
constexpr const char* kDimStyle = "bigButtonDim";
constexpr float kPressScale = 1.05f;
constexpr int kEaseQuadOut = 2;
constexpr int kEaseQuadInOut = 3;

const char* plainImage(int32_t style) {
    switch (style) {
        case SVButton::kBlue: return "button_blue";
        case SVButton::kGreen: return "button_green";
        default: return "button_red";
    }
}

int32_t underlayTint(int32_t style) {
    switch (style) {
        case SVButton::kBlue: return SVButton::kBlueTint;
        case SVButton::kGreen: return SVButton::kGreenTint;
        default: return SVButton::kRedTint;
    }
}

void setBox(DisplayObject& object, float w, float h) {
    object.width = w;
    object.height = h;
    object.invalidateAnimated(AnimatedProperty::Dimension);
}

void setAlphaOf(DisplayObject& object, float value) {
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace svbutton
}  // namespace

void setPricePivot(DisplayObject& row, const std::string& style) {
    if (style == "inGameCurrencyBuy") row.pivotX = 1.0f, row.pivotY = -2.0f;
    else if (style == "crystalCurrencyBig") row.pivotX = 2.0f, row.pivotY = -2.0f;
    else row.pivotX = 0.0f, row.pivotY = 0.0f;
    row.invalidateAnimated(AnimatedProperty::Registration);
}

SVButton::SVButton(bool blue, std::string_view text) {
    className_ = "SVButton";
    auto* line = new Sprite(svbutton::kUnderlayImage, 0.0f, 0.0f);
    addChild(line);
    underline.reset(line);
    auto* row = new Layout(1, 0.0f, 5.0f);
    addChild(row);
    priceLayout.reset(row);
    if (blue) setBlue();
    else setGreen();
    setChildText(kLabelId, std::string(text), svbutton::kLabelStyle, 0, -1);
    setPivotAlign(6, 6, -1);
    setPressedScale(svbutton::kPressScale, -1.0f);
    layout();
}

SVButton::~SVButton() = default;

// --- Layout -------------------------------------------------------------------------------------

void SVButton::layout() {
    LabelButton::layout();
    Layout* row = priceLayout.get();
    TextField* text = label();
    const bool hasLabel = text && !text->getText().empty();
    if (row) {
        row->arrange();
        svbutton::setAlphaOf(*row, hasLabel ? 0.0f : 1.0f);
        row->setPosition((width - row->width) * 0.5f, (height - row->height) * 0.5f, row->z);
    }
    if (Sprite* line = underline.get()) {
        line->setDimensions(width * 0.7f, 3.0f);
        svbutton::setAlphaOf(*line, hasLabel ? 1.0f : 0.0f);
        const float labelBottom = text ? text->y - text->height * 0.5f : 0.0f;
        line->setPosition(width * 0.15f, labelBottom, line->z);
    }
    if (Sprite* g = glow.get(); g && g->width > 0.0f) {
        const float s = width / g->width * 2.25f;
        g->setScale(s, s, s);
        g->setPosition(width * 0.5f, height * 0.5f, g->z);
    }
    if (TextField* under = caption.get()) under->setPosition(0.0f, -under->getTextHeight(false), under->z);
}

void SVButton::layoutLabel() {
    TextField* text = label();
    if (!text) return;
    svbutton::setBox(*text, width, text->getTextHeight(false));
    text->setPivotAlign(6, 6, -1);
    text->setPosition(width * 0.5f + labelOffsetX, height * 0.5f + labelOffsetY, text->z);
}

void SVButton::setText(std::string_view text) {
    if (TextField* field = label()) field->setText(text);
    layout();
}

void SVButton::setTextf(const char* format, ...) {
    // Cut before a character that no longer fits whole, as the label button does.
    char buffer[kFormatBufferBytes];
    va_list arguments;
    va_start(arguments, format);
    const std::string_view text = formatWholeUtf8(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    setText(text);
}

// --- Looks ------------------------------------------------------------------------------------------

bool SVButton::applyColorStyle(int32_t style) {
    if (colorStyle == style) return false;
    colorStyle = style;
    auto* frame = dynamic_cast<Sprite*>(background());
    if (frame) {
        frame->setColorHex(0xFFFFFF);
        frame->clearNineSlice();
        const float w0 = frame->width, h0 = frame->height;
        if (underlayLook) {
            frame->setTexture(svbutton::kUnderlayImage, 0.0f, 0.0f);
            frame->setColorHex(svbutton::underlayTint(style));
            if (w0 != 0.0f && h0 != 0.0f && (w0 != frame->width || h0 != frame->height)) frame->setDimensions(w0, h0);
        } else {
            frame->setTexture(svbutton::plainImage(style), 0.0f, 0.0f);
            const float naturalW = frame->width, naturalH = frame->height;
            if (w0 != 0.0f && h0 != 0.0f && (w0 != naturalW || h0 != naturalH)) {
                frame->setNineSlice(naturalH * 0.25f, naturalW * 0.25f);
                frame->setDimensions(w0, h0);
            }
        }
    } else {
        setChildImage(kBackgroundId, underlayLook ? svbutton::kUnderlayImage : svbutton::plainImage(style), 0.0f, 0.0f);
        if (underlayLook) setChildColor(kBackgroundId, svbutton::underlayTint(style), 0.0f, 0.0f);
    }
    layout();
    return true;
}

bool SVButton::setBlue() { return applyColorStyle(kBlue); }
bool SVButton::setGreen() { return applyColorStyle(kGreen); }
bool SVButton::setRed() { return applyColorStyle(kRed); }

void SVButton::setUnderlayLook(float frameWidth, float frameHeight) {
    underlayLook = true;
    setChildImage(kBackgroundId, svbutton::kUnderlayImage, 0.0f, 0.0f);
    if (auto* frame = dynamic_cast<Sprite*>(background())) frame->setDimensions(frameWidth, frameHeight);
    const bool wasBlue = colorStyle == kBlue;
    colorStyle = kNoColor;
    applyColorStyle(wasBlue ? kBlue : kGreen);
    layout();
    setPivotAlign(6, 6, -1);
}

bool SVButton::setPulsing(bool on) {
    if (pulsing == on) return false;
    pulsing = on;
    TextField* text = label();
    if (!text) return true;
    for (int axis = 0; axis < 2; ++axis) {
        if (on) {
            Animation* grow = animateProperty(text, text->animatedScale(axis), 1.1f, 1.0f, svbutton::kEaseQuadInOut,
                                              0.0f, AnimatedProperty::Scale);
            if (grow) grow->setRepeat(0, -1, 1.0f, 0.0f);
        } else {
            animateProperty(text, text->animatedScale(axis), 1.0f, 0.25f, svbutton::kEaseQuadOut, 0.0f,
                            AnimatedProperty::Scale);
        }
    }
    return true;
}

bool SVButton::setGlow(bool on) {
    if (on == (glow.get() != nullptr)) return false;
    if (on) {
        auto* g = new Sprite("hero_glow2", 0.0f, 0.0f);
        g->setPivotAlign(6, 6, -1);
        addChildAt(g, 0);
        glow.reset(g);
        // Drawn once: the local stream, never the battle's.
        const float rate = localRandomFloat(1.0f, 2.0f);
        Animation* turn =
            animateProperty(g, &g->rotationZ, g->rotationZ + 1.0f, 1.0f, 0, 0.0f, AnimatedProperty::Rotation);
        if (turn) turn->setContinuous(rate);
    } else {
        Sprite* g = glow.get();
        glow.reset(nullptr);
        Animation* fade = animateAlpha(g, svbutton::kEaseQuadOut, 0, 0.25f, 0.0f, 0.0f);
        if (fade) fade->setRemoveTargetWhenDone(true);
        else g->destroy(true);
    }
    layout();
    return true;
}

void SVButton::setDim(bool on) {
    if (TextField* text = label()) text->setStyle(on ? svbutton::kDimStyle : svbutton::kLabelStyle);
}

void SVButton::setCaption(const std::string& text, const std::string& style) {
    TextField* under = caption.get();
    if (text.empty() && !under) return;
    if (!under) {
        under = new TextField(style, 10);
        svbutton::setBox(*under, width, under->height);
        addChild(under);
        caption.reset(under);
    } else {
        under->setStyle(style);
    }
    under->setAlign(6, -1);
    under->setText(text);
    layout();
}

void SVButton::setPrice(const std::string& style, const GameCurrencyAmount* amount) {
    if (TextField* text = label()) text->setText("");
    Layout* row = priceLayout.get();
    if (row) {
        gameState().showCurrencyAmount(row, style, amount);
        setPricePivot(*row, style);
    }
    layout();
}

void SVButton::setTimeCost(const std::string& style, float value) {
    if (TextField* text = label()) text->setText("");
    if (Layout* row = priceLayout.get()) {
        row->destroyAllChildren();
        row->addChild(new Sprite("time", 0.0f, 0.0f));
        auto* amount = new TextField(style, 10);
        amount->setText(formatFloat("%.0f", value));
        amount->sizeToText();
        row->addChild(amount);
    }
    layout();
}

}  // namespace keld
