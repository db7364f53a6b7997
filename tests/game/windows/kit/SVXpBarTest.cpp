// The experience bar: its parts as built, the accent's fade near both ends,
// the level labels with "MAX", and the pop of a changed level.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "game/windows/kit/SVXpBar.h"
#include "support/TestClock.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class SVXpBarTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("diamond_accent", 8, 8);
    }
    SVXpBar* makeBar() {
        auto* bar = addToLayer<SVXpBar>(200.0f, 7.0f);
        bar->setRange(0.0, 100.0);
        return bar;
    }
    static int glows(SVXpBar& bar) {
        int n = 0;
        for (DisplayObject* child : bar.children()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            n += sprite && sprite->getTextureName() == "hero_glow2" ? 1 : 0;
        }
        return n;
    }
    FakeClockScope clock;
};

TEST_F(SVXpBarTest, ConstructionBuildsTheFrameAccentAndLabels) {
    SVXpBar* bar = makeBar();
    EXPECT_EQ(bar->getClassName(), "SVXpBar");
    Sprite* frame = bar->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->width, 200.0f);
    EXPECT_FLOAT_EQ(frame->height, 9.0f);
    EXPECT_FLOAT_EQ(frame->alpha, 0.5f);
    EXPECT_EQ(frame->getColor(), 0x000000);
    Sprite* accent = bar->cap2();
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->getTextureName(), "diamond_accent");
    EXPECT_FLOAT_EQ(accent->scaleX, 0.6f);
    EXPECT_FLOAT_EQ(accent->scaleY, 0.6f);
    EXPECT_FLOAT_EQ(accent->pivotX, accent->width * 0.5f);
    EXPECT_FLOAT_EQ(bar->endInset, 3.75f);
    EXPECT_TRUE(bar->stretchFill);
    TextField* left = bar->currentLevelText.get();
    TextField* right = bar->nextLevelText.get();
    EXPECT_FLOAT_EQ(left->x, left->width * 0.5f - 2.0f);
    EXPECT_FLOAT_EQ(right->x, 200.0f - right->width * 0.5f + 2.0f);
    EXPECT_FLOAT_EQ(left->y, 7.0f * 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(right->y, 7.0f * 0.5f);
    // The labels lie above every part of the bar, the left one first.
    bar->layout();
    const int n = bar->getNumChildren();
    EXPECT_EQ(bar->getChildAt(n - 2), left);
    EXPECT_EQ(bar->getChildAt(n - 1), right);
}

TEST_F(SVXpBarTest, AccentFadesNearBothEnds) {
    struct Case {
        double value;
        float alpha;
    };
    const Case cases[] = {{0.0, 0.1f}, {10.0, 0.25f}, {20.0, 1.0f}, {50.0, 1.0f}, {80.0, 1.0f}, {90.0, 0.25f},
                          {100.0, 0.1f}};
    SVXpBar* bar = makeBar();
    for (const Case& c : cases) {
        bar->setValue(true, c.value);
        bar->layout();
        EXPECT_NEAR(bar->cap2()->alpha, c.alpha, 1e-5f) << c.value;
    }
}

TEST_F(SVXpBarTest, LevelLabelsShowMaxAtTheCap) {
    struct Case {
        int32_t level, next, max;
        const char* left;
        const char* right;
    };
    const Case cases[] = {{10, 11, 10, "L.10", "MAX"}, {3, 4, -1, "L.3", "L.4"}, {12, 13, 10, "L.12", "MAX"},
                          {9, 10, 10, "L.9", "L.10"}};
    SVXpBar* bar = makeBar();
    for (const Case& c : cases) {
        bar->setLevel(c.level, c.next, c.max);
        EXPECT_EQ(bar->currentLevelText.get()->getText(), c.left) << c.level;
        EXPECT_EQ(bar->nextLevelText.get()->getText(), c.right) << c.level;
        EXPECT_EQ(bar->shownLevel, c.level);
        EXPECT_EQ(bar->shownNextLevel, c.next);
    }
}

TEST_F(SVXpBarTest, OnlyAChangedLevelPopsAndOnlyWhenAsked) {
    SVXpBar* quiet = makeBar();
    quiet->setLevel(3, 4, -1);
    quiet->setLevel(4, 5, -1);
    EXPECT_EQ(glows(*quiet), 0) << "popOnLevelChange is off";

    SVXpBar* bar = makeBar();
    bar->popOnLevelChange = true;
    bar->setLevel(3, 4, -1);
    bar->setLevel(3, 4, -1);
    EXPECT_EQ(glows(*bar), 0) << "the first level and the same level again never pop";
    bar->setLevel(4, 5, -1);
    EXPECT_EQ(glows(*bar), 1);
    TextField* left = bar->currentLevelText.get();
    frames().run(0.25);
    EXPECT_NEAR(left->scaleX, 1.3f, 0.02f);
    EXPECT_NEAR(left->scaleY, 1.3f, 0.02f);
    frames().run(0.5);
    EXPECT_NEAR(left->scaleX, 1.0f, 0.02f);
}

}  // namespace
}  // namespace keld::testing
