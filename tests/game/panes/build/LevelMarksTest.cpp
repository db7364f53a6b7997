// The level marks row and the next-level rows on the kit's rig: how many
// marks a record shows and gains, their frames and looks, the pop of the
// newest mark with its sound and turning glow, and a value row's place.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/data/SVData.h"
#include "game/panes/build/LevelMarks.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class LevelMarksTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        for (const char* frame : {LevelMarks::kGainedFrame, LevelMarks::kDarkFrame, LevelMarks::kArrowFrame}) {
            addTexture(frame, 16, 16);
        }
        ScreenLook::registerTextStyles("panes_build", "build_details");
        row = new Layout(1, 0.0f, 0.0f);
        controls->addChild(row);
    }
    void TearDown() override {
        row->destroy(false);
        GameWindowRig::TearDown();
    }
    // The row's marks, the glow left out.
    int countFrames(const char* frame) const {
        int n = 0;
        for (DisplayObject* child : row->children()) n += child->textureName == frame ? 1 : 0;
        return n;
    }
    DisplayObject* glow() const {
        for (DisplayObject* child : row->children()) {
            if (child->textureName == LevelMarks::kGlowFrame) return child;
        }
        return nullptr;
    }

    Layout* row = nullptr;
};

struct CountCase {
    const char* what;
    int32_t id, kind, category, level, cap;
    bool hasLevels;
    int32_t total, gained;
};

TEST_F(LevelMarksTest, CountsFollowLevelCapAndLevel) {
    constexpr int32_t kUnit = SVData::RecordKind::kUnitOrHero;
    constexpr int32_t kBuilding = SVData::RecordKind::kBuilding;
    const CountCase cases[] = {
        {"unit at level 2 of 5", 1001, kUnit, 0, 2, 5, true, 5, 2},
        {"hero level 45 of cap 100", 1101, kUnit, 4, 45, 100, true, 5, 3},
        {"hero level 40 of cap 100", 1101, kUnit, 4, 40, 100, true, 5, 2},
        {"hero level 1 of cap 30", 1101, kUnit, 4, 1, 30, true, 2, 1},
        {"building not yet built", 2001, kBuilding, 0, 3, 5, false, 5, 0},
        {"a category-4 building is no hero", 2001, kBuilding, 4, 3, 5, true, 5, 3},
        {"the always-full record", LevelMarks::kAlwaysFullId, kUnit, 0, 1, 3, true, 3, 3},
        {"saved level beyond its cap", 1001, kUnit, 0, 9, 5, true, 5, 5},
        {"saved hero level beyond its cap", 1101, kUnit, 4, 130, 100, true, 5, 5},
        {"level below 1", 1001, kUnit, 0, -3, 5, true, 5, 0},
        {"negative cap", 1001, kUnit, 0, 2, -4, true, 0, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        SVData record(c.id);
        record.type = c.id;
        record.recordKind = c.kind;
        record.category = c.category;
        record.level = c.level;
        record.maxLevel = c.cap;
        const LevelMarks::Counts counts = LevelMarks::countsOf(record, c.hasLevels);
        EXPECT_EQ(counts.total, c.total);
        EXPECT_EQ(counts.gained, c.gained);
    }
}

TEST_F(LevelMarksTest, GainedMarksLitTheRestDark) {
    LevelMarks::show(row, {5, 3}, false);
    ASSERT_EQ(row->children().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        DisplayObject* mark = row->children()[i];
        EXPECT_FLOAT_EQ(mark->width, LevelMarks::kMarkSize);
        EXPECT_FLOAT_EQ(mark->height, LevelMarks::kMarkSize);
        if (i < 3) {
            EXPECT_EQ(mark->textureName, LevelMarks::kGainedFrame);
            EXPECT_FLOAT_EQ(mark->scaleX, 1.0f);
        } else {
            EXPECT_EQ(mark->textureName, LevelMarks::kDarkFrame);
            EXPECT_EQ(mark->getColor(), LevelMarks::kDarkTint);
            EXPECT_FLOAT_EQ(mark->scaleX, LevelMarks::kDarkScale);
            EXPECT_FLOAT_EQ(mark->scaleY, LevelMarks::kDarkScale);
        }
    }
    // In a row, left to right, of the fixed height.
    for (size_t i = 1; i < 5; ++i) EXPECT_GT(row->children()[i]->x, row->children()[i - 1]->x);
    EXPECT_FLOAT_EQ(row->height, LevelMarks::kRowHeight);
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_EQ(glow(), nullptr);
}

TEST_F(LevelMarksTest, ShowingAgainReplacesTheMarks) {
    LevelMarks::show(row, {5, 5}, false);
    LevelMarks::show(row, {3, 0}, false);
    EXPECT_EQ(countFrames(LevelMarks::kGainedFrame), 0);
    EXPECT_EQ(countFrames(LevelMarks::kDarkFrame), 3);
    LevelMarks::clear(row);
    EXPECT_TRUE(row->children().empty());
}

TEST_F(LevelMarksTest, NewestMarkPopsInWithSoundAndTurningGlow) {
    LevelMarks::show(row, {5, 2}, true);
    ASSERT_EQ(row->children().size(), 6u);
    DisplayObject* g = glow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(row->children()[0], g);
    DisplayObject* newest = row->children()[2];
    EXPECT_EQ(newest->textureName, LevelMarks::kGainedFrame);
    EXPECT_FLOAT_EQ(newest->scaleX, 0.0f);
    EXPECT_FLOAT_EQ(newest->scaleY, 0.0f);
    EXPECT_FLOAT_EQ(row->children()[1]->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(g->x, newest->x);
    EXPECT_FLOAT_EQ(g->y, newest->y);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{std::string("play ") + LevelMarks::kPopSound});
    // The glow keeps the marks where they were.
    const float newestX = newest->x;

    globalAnimator().advanceBy(0.25f);
    EXPECT_NEAR(newest->scaleX, 1.0f, 1e-4f);
    EXPECT_NEAR(newest->scaleY, 1.0f, 1e-4f);
    EXPECT_NEAR(g->scaleX, 2.0f * LevelMarks::kMarkSize / g->width, 1e-3f);
    EXPECT_NEAR(g->alpha, 1.0f, 1e-4f);
    const float turned = g->rotationZ;
    EXPECT_NEAR(std::fabs(turned), LevelMarks::kGlowTurn * 30.0f * 0.25f, 0.5f);

    globalAnimator().advanceBy(0.25f);
    EXPECT_GT(g->alpha, 0.0f);
    EXPECT_LT(g->alpha, 1.0f);
    EXPECT_GT(std::fabs(g->rotationZ), std::fabs(turned));
    EXPECT_FLOAT_EQ(newest->x, newestX);

    globalAnimator().advanceBy(0.3f);
    deleteDeferredObjects();
    EXPECT_EQ(glow(), nullptr);
    EXPECT_EQ(row->children().size(), 5u);
    EXPECT_FLOAT_EQ(newest->x, newestX);
}

TEST_F(LevelMarksTest, NothingPopsWithoutAGainedMark) {
    LevelMarks::show(row, {4, 0}, true);
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_EQ(glow(), nullptr);
    EXPECT_EQ(row->children().size(), 4u);
}

TEST_F(LevelMarksTest, ARefreshDuringThePopDropsTheGlow) {
    LevelMarks::show(row, {3, 1}, true);
    globalAnimator().advanceBy(0.1f);
    LevelMarks::show(row, {3, 2}, false);
    globalAnimator().advanceBy(1.0f);
    deleteDeferredObjects();
    EXPECT_EQ(glow(), nullptr);
    EXPECT_EQ(countFrames(LevelMarks::kGainedFrame), 2);
    EXPECT_FLOAT_EQ(row->children()[1]->scaleX, 1.0f);
}

TEST_F(LevelMarksTest, NextLevelRowIsAGreenArrowAndValue) {
    auto* holder = new DisplayObject();
    controls->addChild(holder);
    Layout* line = LevelMarks::addNextLevelRow(holder, 40.0f, 12.0f, "120");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parent, holder);
    EXPECT_FLOAT_EQ(line->x, 40.0f);
    EXPECT_FLOAT_EQ(line->y, 12.0f);
    ASSERT_EQ(line->children().size(), 2u);
    DisplayObject* arrow = line->children()[0];
    auto* value = dynamic_cast<TextField*>(line->children()[1]);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(arrow->textureName, LevelMarks::kArrowFrame);
    EXPECT_EQ(arrow->getColor(), LevelMarks::kNextLevelColor);
    EXPECT_EQ(value->getText(), "120");
    EXPECT_EQ(value->getColor(), LevelMarks::kNextLevelColor);
    const float side = value->getTextHeight(false) * 0.75f;
    EXPECT_FLOAT_EQ(arrow->width, side);
    EXPECT_FLOAT_EQ(arrow->height, side);
    EXPECT_FLOAT_EQ(arrow->y, value->y + 3.0f);
    EXPECT_GT(value->x, arrow->x + side - 0.01f);
    holder->destroy(false);
}

}  // namespace
}  // namespace keld::testing
