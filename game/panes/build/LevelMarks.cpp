#include "game/panes/build/LevelMarks.h"

#include <algorithm>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/layout/Layout.h"
#include "game/data/SVData.h"

namespace keld {

namespace {
namespace levelmarks {

constexpr int32_t kCentre = 6;
constexpr int32_t kHeroCategory = 4;
constexpr float kArrowShare = 0.75f;
constexpr float kArrowRaise = 3.0f;
constexpr float kRowSpacing = 2.0f;

int32_t perMarkRoundedUp(int32_t levels) {
    const int32_t per = LevelMarks::kHeroLevelsPerMark;
    return levels <= 0 ? 0 : levels / per + (levels % per != 0 ? 1 : 0);
}

void popIn(DisplayObject* mark) {
    mark->setScale(0.0f, 0.0f, mark->scaleZ);
    for (int axis = 0; axis < 2; ++axis) {
        animateProperty(mark, mark->animatedScale(axis), 1.0f, LevelMarks::kPopSeconds, kEaseBackOut, 0.0f,
                        AnimatedProperty::Scale);
    }
}

// Behind the marks, centred on `mark`: grows, shrinks back, fades out and
// leaves the row while it keeps turning.
void addGlow(Layout* row, DisplayObject* mark) {
    auto* glow = new Sprite(LevelMarks::kGlowFrame, LevelMarks::kMarkSize, LevelMarks::kMarkSize);
    glow->setPivotAlign(kCentre, kCentre, -1);
    glow->setPosition(mark->x, mark->y, mark->z);
    const float scale = 2.0f * mark->width / std::max(glow->width, 1.0f);
    // Kept out of the arrangement: the marks stay where they are.
    row->autoArrange = 0;
    row->addChildAt(glow, 0);
    Animation* turn = animateProperty(glow, &glow->rotationZ, glow->rotationZ + 1.0f, 1.0f, kEaseLinear, 0.0f,
                                      AnimatedProperty::Rotation);
    if (turn) turn->setContinuous(LevelMarks::kGlowTurn);
    glow->setScale(0.0f, 0.0f, glow->scaleZ);
    for (int axis = 0; axis < 2; ++axis) {
        Animation* grow = animateProperty(glow, glow->animatedScale(axis), scale, LevelMarks::kPopSeconds,
                                          kEaseRegularOut, 0.0f, AnimatedProperty::Scale);
        if (grow) grow->setRepeat(1, kEaseRegularIn, LevelMarks::kGlowFadeSeconds, 0.0f);
    }
    Animation* fade = animateAlpha(glow, kEaseLinear, 0, LevelMarks::kGlowFadeSeconds, 0.0f, LevelMarks::kPopSeconds);
    if (fade) fade->setRemoveTargetWhenDone(true);
}

}  // namespace levelmarks
}  // namespace

LevelMarks::Counts LevelMarks::countsOf(const SVData& record, bool hasLevels) {
    Counts counts;
    counts.total = std::max(record.maxLevel, int32_t(0));
    int32_t gained = record.level;
    if (record.category == levelmarks::kHeroCategory && record.recordKind == SVData::RecordKind::kUnitOrHero) {
        counts.total = levelmarks::perMarkRoundedUp(counts.total);
        gained = levelmarks::perMarkRoundedUp(gained);
    }
    if (record.type == kAlwaysFullId) gained = counts.total;
    counts.gained = hasLevels ? std::clamp(gained, int32_t(0), counts.total) : 0;
    return counts;
}

void LevelMarks::clear(Layout* row) {
    if (!row) return;
    row->destroyAllChildren();
    row->autoArrange = 1;
    row->arrange();
}

void LevelMarks::show(Layout* row, Counts counts, bool popNewest) {
    if (!row) return;
    clear(row);
    row->minHeight = kRowHeight;
    row->maxHeight = kRowHeight;
    DisplayObject* newest = nullptr;
    for (int32_t i = 0; i < counts.total; ++i) {
        const bool gained = i < counts.gained;
        auto* mark = new Sprite(gained ? kGainedFrame : kDarkFrame, kMarkSize, kMarkSize);
        mark->setPivotAlign(levelmarks::kCentre, levelmarks::kCentre, -1);
        if (!gained) {
            mark->setColorHex(kDarkTint);
            mark->setScale(kDarkScale, kDarkScale, 1.0f);
        }
        row->addChild(mark);
        if (gained) newest = mark;
    }
    if (!popNewest || !newest) return;
    uiSounds().play(kPopSound);
    levelmarks::popIn(newest);
    levelmarks::addGlow(row, newest);
}

Layout* LevelMarks::addNextLevelRow(DisplayObject* holder, float x, float y, const std::string& value) {
    if (!holder) return nullptr;
    auto* row = new Layout(1, 0.0f, levelmarks::kRowSpacing);
    row->alignment = Layout::kAlignNone;
    auto* text = new TextField("description", 0);
    text->setText(value);
    text->setColorHex(kNextLevelColor);
    const float side = std::max(text->getTextHeight(false), 0.0f) * levelmarks::kArrowShare;
    auto* arrow = new Sprite(kArrowFrame, side, side);
    arrow->setColorHex(kNextLevelColor);
    row->addChild(arrow);
    row->addChild(text);
    arrow->setPosition(arrow->x, levelmarks::kArrowRaise, arrow->z);
    row->setPosition(x, y, row->z);
    holder->addChild(row);
    return row;
}

}  // namespace keld
