// The button's appearance: size from the background, the look setters and
// colours, icon fitting, the badge on top, touch padding and the hit area,
// the attachment, and the class and kind.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/DisplayKinds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

class ButtonAppearanceTest : public ButtonTest {};

TEST_F(ButtonAppearanceTest, ClassKindAndBackground) {
    auto* b = addToLayer<Button>();
    EXPECT_EQ(b->getClassName(), "Button");
    EXPECT_EQ(b->kindCode, DisplayKind::kButton);
    EXPECT_TRUE(b->isButton());
    EXPECT_EQ(b->getChildById(UIComponent::kBackgroundId), b->background());
    EXPECT_EQ(b->background()->parent, b);
}

TEST_F(ButtonAppearanceTest, BackgroundGivesTheSizeAtEveryLayout) {
    auto* b = addToLayer<Button>();
    b->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 200, 80);
    b->setSize(50, 50);
    EXPECT_FLOAT_EQ(b->width, 200.0f);
    EXPECT_FLOAT_EQ(b->height, 80.0f);
    b->setSize(300, 10);
    EXPECT_FLOAT_EQ(b->width, 200.0f);
    EXPECT_FLOAT_EQ(b->height, 80.0f);
    b->sizeFromBackground = false;
    b->setSize(300, 10);
    EXPECT_FLOAT_EQ(b->width, 300.0f);
}

TEST_F(ButtonAppearanceTest, DarkenOnPressMovesEachChannelAQuarterTowardsBlack) {
    struct Row {
        int32_t colour;
        int32_t pressed;
    };
    for (const Row& row : {Row{0xFFFFFF, 0xBFBFBF}, Row{0x808080, 0x606060}, Row{0xFF0010, 0xBF000C}}) {
        auto* b = makeButton(100, 100, 100, 40);
        b->background()->setColorHex(row.colour);
        b->darkenOnPress();
        EXPECT_EQ(b->pressedColor, row.pressed);
        EXPECT_EQ(int32_t(b->normalColor), row.colour);
        b->setPressed(true);
        EXPECT_EQ(b->background()->getColor(), row.pressed);
        b->setPressed(false);
        EXPECT_EQ(b->background()->getColor(), row.colour);
        b->destroy();
    }
}

TEST_F(ButtonAppearanceTest, PressedBackgroundAlphaChangesOnlyTheBackground) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setPressedAlpha(0.3f, 1.0f);
    b->setPressedBackgroundAlpha(0.5f, 1.0f);
    EXPECT_FALSE(b->changesAlpha);
    b->setPressed(true);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(b->background()->alpha, 0.5f);
    EXPECT_FLOAT_EQ(b->alpha, 1.0f);
    b->setPressed(false);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(b->background()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(b->alpha, 1.0f);
    b->clearPressedBackgroundAlpha();
    b->setPressed(true);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(b->background()->alpha, 1.0f);
}

TEST_F(ButtonAppearanceTest, IconFitsOnceUnlessKept) {
    auto* b = makeButton(100, 100, 100, 60);
    auto* icon = make<Fill>(0, 40.0f, 20.0f, 1.0f);
    b->setIconObject(icon);
    EXPECT_EQ(b->getChildById(Button::kIconId), icon);
    b->setIconFitScale(false, 0.5f);
    EXPECT_FLOAT_EQ(icon->scaleX, 0.75f);
    EXPECT_FLOAT_EQ(icon->scaleY, 0.75f);
    // Centred: its pivot is its centre.
    EXPECT_FLOAT_EQ(icon->x, 50.0f);
    EXPECT_FLOAT_EQ(icon->y, 30.0f);
    b->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 200, 120);
    b->layout();
    EXPECT_FLOAT_EQ(icon->scaleX, 0.75f);
    EXPECT_FLOAT_EQ(icon->x, 100.0f);
    // Kept, a mirrored icon stays mirrored.
    icon->setScale(-1.0f, 1.0f, 1.0f);
    b->setIconFitScale(true, 0.5f);
    EXPECT_FLOAT_EQ(icon->scaleX, -1.5f);
    EXPECT_FLOAT_EQ(icon->scaleY, 1.5f);
    b->setIconObject(nullptr);
    EXPECT_EQ(b->getChildById(Button::kIconId), nullptr);
}

TEST_F(ButtonAppearanceTest, BadgeSitsOnTheLowerRightCornerAndStaysOnTop) {
    addTexture("badge", 20, 10);
    auto* b = makeButton(100, 100, 100, 40);
    DisplayObject* badge = b->setBadge("badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(b->hasBadge());
    EXPECT_EQ(b->getChildById(Button::kBadgeId), badge);
    EXPECT_FLOAT_EQ(badge->x, 90.0f);
    EXPECT_FLOAT_EQ(badge->y, -5.0f);
    add<Sprite>(b);
    EXPECT_EQ(b->getTopChild(), badge);
    b->setBadgeAligned("badge", 2, 0, 2.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(badge->x, -20.0f + 1.0f);
    EXPECT_FLOAT_EQ(badge->y, 40.0f - 10.0f);
    b->removeBadge();
    EXPECT_FALSE(b->hasBadge());
    EXPECT_EQ(b->getChildById(Button::kBadgeId), nullptr);
}

TEST_F(ButtonAppearanceTest, TouchPaddingWidensTheHitArea) {
    auto* b = makeButton(100, 100, 100, 40);
    DisplayObject* padding = b->setTouchPadding(10, 5, -1, -1);
    ASSERT_NE(padding, nullptr);
    frames().step();
    EXPECT_EQ(padding->getName(), "padding");
    EXPECT_FLOAT_EQ(padding->width, 120.0f);
    EXPECT_FLOAT_EQ(padding->height, 50.0f);
    EXPECT_FLOAT_EQ(padding->x, -10.0f);
    EXPECT_FLOAT_EQ(padding->y, -5.0f);
    EXPECT_FALSE(padding->isVisibleInHierarchy());
    struct Row {
        float px, py;
        bool hit;
    };
    const Row rows[] = {{91, 120, true}, {89, 120, false}, {209, 120, true}, {211, 120, false},
                        {150, 96, true}, {150, 94, false}, {150, 144, true}, {150, 146, false}};
    for (const Row& row : rows) EXPECT_EQ(hits(*b, row.px, row.py), row.hit) << row.px << "," << row.py;
    // Again replaces the padding; none at all leaves no child.
    EXPECT_EQ(b->setTouchPadding(0, 0, 0, 0), nullptr);
    frames().step();
    EXPECT_EQ(b->getChildByName("padding"), nullptr);
    EXPECT_FALSE(hits(*b, 95, 120));
    EXPECT_TRUE(hits(*b, 105, 120));
}

TEST_F(ButtonAppearanceTest, AlwaysHitAndTheCustomRectangle) {
    auto* b = makeButton(100, 100, 100, 40);
    EXPECT_FALSE(hits(*b, 10, 10));
    b->alwaysHit = true;
    EXPECT_TRUE(hits(*b, 10, 10));
    b->alwaysHit = false;
    b->setForceTouch(0.5f, false, 0, 0, 20, 10);
    struct Row {
        int32_t anchor;
        float px, py;
        bool hit;
    };
    // Points in the button's space (it sits at (100, 100)).
    const Row rows[] = {{2, 1, 1, true},     {2, 20, 10, true},  {2, -1, 5, false},  {2, 5, -1, false},
                        {4, -9, -4, true},   {4, 9, 4, true},    {4, 11, 0, false},  {3, -19, 9, true},
                        {3, 1, 5, false},    {0, 19, -9, true},  {0, 5, 1, false}};
    for (const Row& row : rows) {
        Rectangle area(0, 0, 20, 10);
        area.anchor = row.anchor;
        b->setCustomHitRectangle(area);
        EXPECT_EQ(hits(*b, 100 + row.px, 100 + row.py), row.hit) << row.anchor << " " << row.px << "," << row.py;
    }
    b->clearForceTouch();
    EXPECT_TRUE(hits(*b, 150, 120));
}

TEST_F(ButtonAppearanceTest, PressedOverlayAndHighlightFill) {
    auto* b = makeButton(100, 100, 100, 40);
    auto* overlay = make<Fill>(0xFF0000, 100.0f, 40.0f, 1.0f);
    b->setPressedOverlay(overlay, true, -1, 0, 0);
    EXPECT_EQ(b->getChildIndex(overlay), b->getChildIndex(b->background()) + 1);
    frames().step();
    EXPECT_FALSE(overlay->isVisibleInHierarchy());
    b->setPressed(true);
    frames().step();
    EXPECT_TRUE(overlay->isVisibleInHierarchy());
    EXPECT_FALSE(b->background()->isVisibleInHierarchy());
    b->setPressed(false);
    frames().step();
    EXPECT_FALSE(overlay->isVisibleInHierarchy());
    EXPECT_TRUE(b->background()->isVisibleInHierarchy());

    b->setHighlightFill(0.3f);
    DisplayObject* cover = b->highlightFill();
    ASSERT_NE(cover, nullptr);
    add<Sprite>(b);
    b->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 60, 30);
    b->layout();
    EXPECT_EQ(b->getTopChild(), cover);
    EXPECT_FLOAT_EQ(cover->width, 60.0f);
    EXPECT_FLOAT_EQ(cover->height, 30.0f);
    EXPECT_FLOAT_EQ(cover->alpha, 0.3f);
    b->setHighlightFill(0.0f);
    EXPECT_EQ(b->highlightFill(), nullptr);
}

TEST_F(ButtonAppearanceTest, AttachmentSitsAboveAndFades) {
    auto* b = makeButton(100, 100, 100, 40);
    auto* note = make<Fill>(0, 30.0f, 10.0f, 0.0f);
    b->setAttachment(note, 6, 0, true, 0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(note->x, 35.0f);
    EXPECT_FLOAT_EQ(note->y, 45.0f);
    frames().run(0.2);
    EXPECT_TRUE(b->isAttachmentVisible());
    // A pointer press hides it.
    route(makePress(110, 110));
    frames().run(0.2);
    EXPECT_FALSE(b->isAttachmentVisible());
    EXPECT_FLOAT_EQ(note->alpha, 0.0f);
    b->showAttachment(0.1f, 0.5f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(note->alpha, 1.0f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(note->alpha, 0.0f);
}

TEST_F(ButtonAppearanceTest, FrameSteppingWalksTowardsTheTarget) {
    addTexture("frames", 64, 16);
    auto* b = makeButton(100, 100, 100, 40);
    b->setChildTextureFrames(UIComponent::kBackgroundId, "frames", 4, 1, 4, 16, 16);
    b->layout();
    ASSERT_TRUE(b->updating);
    auto* back = b->background();
    b->setPressed(true);
    EXPECT_EQ(b->targetFrame, 3);
    frames().step();
    EXPECT_FLOAT_EQ(back->frameTime, 1.0f);
    frames().step(3);
    EXPECT_FLOAT_EQ(back->frameTime, 3.0f);
    b->setPressed(false);
    frames().step();
    EXPECT_FLOAT_EQ(back->frameTime, 2.0f);
}

}  // namespace
}  // namespace keld::testing
