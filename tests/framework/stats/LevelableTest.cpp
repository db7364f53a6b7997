// The level-up loop, direct level changes and the experience curve of the
// levelable mix-in on its model row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/stats/Levelable.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

struct Fighter : Levelable<GameBehavior<Model>> {
    void levelUp() override {
        ++levelUps;
        Levelable::levelUp();
    }
    void onLevelChanged(int32_t previous) override { levelChanges.push_back(previous); }
    int levelUps = 0;
    std::vector<int32_t> levelChanges;
};

TEST(Levelable, StartsAtLevelOneWithItsMarker) {
    Fighter f;
    EXPECT_EQ(f.level, 1);
    EXPECT_EQ(f.maxLevel, 99);
    EXPECT_EQ(f.experienceMultiplier, 1.0f);
    EXPECT_EQ(f.getIntProperty("Levelable"), 1);
    ILevelable* record = &f;
    EXPECT_EQ(record->getExperienceToNextLevel(), 100.0f);
}

TEST(Levelable, ExperienceLevelsUpWhileItCoversTheNeed) {
    struct Row {
        float multiplier;
        int32_t startLevel;
        float amount;
        int32_t level;
        float experience;
        int levelUps;
    };
    const Row rows[] = {
        {1.0f, 1, 250.0f, 2, 150.0f, 1},
        {1.0f, 1, 350.0f, 3, 50.0f, 2},
        {2.0f, 1, 50.0f, 2, 0.0f, 1},
        {1.0f, 1, 99.0f, 1, 99.0f, 0},
        {1.0f, 99, 500.0f, 99, 0.0f, 0},
    };
    for (const Row& r : rows) {
        Fighter f;
        f.experienceMultiplier = r.multiplier;
        f.level = r.startLevel;
        f.totalExperience = 1000.0f;
        f.addExperience(r.amount);
        SCOPED_TRACE(r.amount);
        EXPECT_EQ(f.level, r.level);
        EXPECT_EQ(f.experience, r.experience);
        EXPECT_EQ(f.totalExperience, 1000.0f + r.amount * r.multiplier);
        EXPECT_EQ(f.previousTotalExperience, 1000.0f);
        EXPECT_EQ(f.levelUps, r.levelUps);
    }
}

TEST(Levelable, SetLevelClampsAndTellsEveryTime) {
    Fighter f;
    f.level = 4;
    f.setLevel(0, false);
    EXPECT_EQ(f.level, 1);
    f.setLevel(-5, false);
    EXPECT_EQ(f.level, 1);
    f.setLevel(150, false);
    EXPECT_EQ(f.level, 99);
    EXPECT_EQ(f.levelChanges, (std::vector<int32_t>{4, 1, 1}));
    EXPECT_EQ(f.levelUps, 0);
}

TEST(Levelable, SetLevelThroughExperienceReplaysTheLevelUps) {
    Fighter f;
    f.setLevel(3, true);
    EXPECT_EQ(f.level, 3);
    EXPECT_EQ(f.experience, 0.0f);
    EXPECT_EQ(f.totalExperience, 300.0f);
    EXPECT_EQ(f.levelUps, 2);

    f.level = 5;
    f.experience = 40.0f;
    f.setTotalExperience(0.0f);
    EXPECT_EQ(f.level, 1);
    EXPECT_EQ(f.experience, 0.0f);
    EXPECT_EQ(f.previousExperience, 40.0f);
}

TEST(Levelable, NonFiniteExperienceIsRefused) {
    test::LogCapture log;
    Fighter f;
    f.addExperience(150.0f);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        f.addExperience(bad);
        f.setExperience(bad);
        f.setTotalExperience(bad);
    }
    f.experienceMultiplier = std::numeric_limits<float>::infinity();
    f.addExperience(1.0f);
    EXPECT_EQ(f.level, 2);
    EXPECT_EQ(f.experience, 50.0f);
    EXPECT_EQ(f.totalExperience, 150.0f);
    EXPECT_EQ(f.levelUps, 1);
    EXPECT_EQ(log.matching("refused").size(), 7u);
}

TEST(Levelable, ExperienceCurve) {
    Fighter f;
    EXPECT_EQ(f.getExperienceForLevel(0), 0.0f);
    EXPECT_EQ(f.getExperienceForLevel(1), 0.0f);
    EXPECT_EQ(f.getExperienceForLevel(4), 300.0f);
    EXPECT_EQ(f.getExperienceForLevel(-7), 0.0f);
    // Past level 21,474,837 a 32-bit product would overflow.
    EXPECT_NEAR(f.getExperienceForLevel(30'000'000), 3.0e9f, 1e3f);
    EXPECT_EQ(f.getTotalExperienceForLevel(0), 0.0f);
    EXPECT_EQ(f.getTotalExperienceForLevel(4), 600.0f);
    f.level = 3;
    EXPECT_EQ(f.getTotalExperienceForNextLevel(), 600.0f);
}

}  // namespace
}  // namespace keld
