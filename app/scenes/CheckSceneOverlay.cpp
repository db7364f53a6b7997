#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneTextures.h"
#include "engine/app/Device.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/input/AnalogStick.h"
#include "engine/ui/input/GamePadMap.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace keld::app {

using L = CheckSceneLayout;

Vector2 CheckScene::badgeCorner(int index) {
    float x = L::kOverlayMargin;
    for (int i = 0; i < index && i < kAtlasFrameCount; ++i) x += float(kAtlasFrames[i].width) + L::kSpriteGap;
    return {x, L::kOverlayMargin};
}

Vector2 CheckScene::labelCorner() { return badgeCorner(kAtlasFrameCount); }

Vector2 CheckScene::overlaySize() {
    // The 2D layer stands at the safe area's corner, scaled by the UI scale.
    if (const IUIBounds* bounds = uiBounds()) {
        const float scale = bounds->scale();
        if (scale > 0.0f && bounds->width() > 0.0f && bounds->height() > 0.0f) {
            return {bounds->width() / scale, bounds->height() / scale};
        }
    }
    return {stageWidth(), stageHeight()};
}

void CheckScene::addOverlay() {
    // A UI layer: windows open in it.
    auto* overlay = new UILayer2D();
    overlay_.reset(overlay);
    for (int i = 0; i < kAtlasFrameCount; ++i) {
        const AtlasFrameBox& box = kAtlasFrames[i];
        // Scale 1: one sheet texel to one stage unit (stagePixelScale
        // pixels; nearest sampling keeps the texels square).
        registerAtlasFrame(box.name, kAtlasSheetFile, float(box.width), float(box.height), float(box.x),
                           float(box.y), 1.0f);
        // All badges in the main queue: one sheet, so they share one batch.
        auto* sprite = new Sprite(box.name, 0.0f, 0.0f);
        overlay->addChild(sprite);
        badges_[i].reset(sprite);
    }
    // No language has chosen the fonts' characters yet: the label's are ASCII.
    if (languageCharacters().empty()) languageCharacters().addAscii();
    auto* label = new TextField(kLabelFont, L::kLabelSize);
    label->width = L::kLabelWidth;
    label->height = L::kLabelHeight;
    label->setColorHex(int32_t(kLabelRgb));
    label->setText(kLabelText);
    overlay->addChild(label);
    label_.reset(label);
    placeOverlay();
}

void CheckScene::placeOverlay() {
    // The layer's units run up from the safe area's bottom edge; the corners
    // are kept from its top edge.
    const float top = overlaySize().y;
    if (top == overlayTop_) return;
    overlayTop_ = top;
    for (int i = 0; i < kAtlasFrameCount; ++i) {
        Sprite* sprite = badges_[i].get();
        if (!sprite) continue;
        const Vector2 corner = badgeCorner(i);
        sprite->setPosition(corner.x, top - corner.y - float(kAtlasFrames[i].height), 0.0f);
    }
    if (TextField* label = label_.get()) {
        const Vector2 corner = labelCorner();
        label->setPosition(corner.x, top - corner.y - L::kLabelHeight, 0.0f);
    }
}

void CheckScene::placeLowerRight() {
    // The stage's size may be known only after the scene was made.
    const Vector2 size = overlaySize();
    const float width = size.x, height = size.y;
    if (width == lowerRightWidth_ && height == lowerRightHeight_) return;
    lowerRightWidth_ = width;
    lowerRightHeight_ = height;
    logMessage("check scene: stage %.1f x %.1f", double(stageWidth()), double(stageHeight()));
    for (int i = 0; i < kCheckSceneButtonCount; ++i) {
        if (Button* button = buttons_[i].get()) {
            const Vector2 corner = buttonCorner(i, width);
            button->setPosition(corner.x, corner.y, 0.0f);
        }
    }
    if (AnalogStick* stick = stick_.get()) {
        const Vector2 corner = stickCorner(width);
        stick->setPosition(corner.x, corner.y, 0.0f);
    }
    // Its relayout fits it into its box.
    if (GamePadMap* map = padMap_.get()) map->relayout();
    // The widgets window spans the safe area, as its layout was loaded: at
    // the new size its panel is placed again, centred.
    if (Window* window = uiWindow_.get(); window && (window->width != width || window->height != height)) {
        window->setSize(width, height);
        if (LayoutManager* parts = window->getLayoutManager()) parts->layoutAll();
    }
}

void CheckScene::update() {
    answerStateKey();
    KeldApplication::update();
    sound_.update(currentTime());
    placeOverlay();
    placeLowerRight();
    // Nearest sampling keeps the texels wherever a badge lands, also off
    // the pixel grid; it is set once the sheet has loaded.
    Sprite* sprite = badges_[0].get();
    if (sheetSampled_ || !sprite || !sprite->texture || !sprite->texture->isReady()) return;
    if (KdTexture* texture = sprite->texture->texture()) {
        texture->setFilterMode(KdTexture::kFilterNearest);
        sheetSampled_ = true;
    }
}

}  // namespace keld::app
