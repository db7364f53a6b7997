// The achievements collection as levels see it: each level's list and live
// sub-collection follow the members' "gameLevel" and their deaths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/DataCollection.h"
#include "framework/achievements/AchievementsCollection.h"
#include "framework/levels/GameLevel.h"

namespace keld {
namespace {

class AchievementsCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { GameLevel::destroyAll(); }
    void TearDown() override { GameLevel::destroyAll(); }
};

// Stands in for an achievement: a member carrying "gameLevel".
Object* makeAchievement(int32_t gameLevel) {
    auto* a = new Object;
    a->addIntProperty("gameLevel", gameLevel);
    achievementsCollection().add(a);
    return a;
}

TEST_F(AchievementsCollectionTest, ALevelSeesItsAchievementsComeChangeAndGo) {
    auto* level = new GameLevel(4);
    auto* other = new GameLevel(5);
    EXPECT_TRUE(level->getAchievements().empty());
    DataCollection* mine = level->getAchievementCollection();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->size(), 0);
    EXPECT_EQ(mine, level->getAchievementCollection());
    EXPECT_EQ(mine->parent(), &achievementsCollection());

    Object* a = makeAchievement(-1);
    Object* b = makeAchievement(4);
    Object* c = makeAchievement(5);
    EXPECT_EQ(level->getAchievements(), std::vector<Object*>{b});
    a->setIntProperty("gameLevel", 4);
    EXPECT_EQ(level->getAchievements(), (std::vector<Object*>{a, b}));  // collection order
    EXPECT_TRUE(mine->contains(a) && mine->contains(b));  // joined in the order of the changes
    EXPECT_EQ(mine->size(), 2);
    EXPECT_EQ(other->getAchievements(), std::vector<Object*>{c});

    b->destroy();
    EXPECT_EQ(level->getAchievements(), std::vector<Object*>{a});
    EXPECT_EQ(mine->members(), std::vector<Object*>{a});
    EXPECT_EQ(mine->getIntProperty("size"), 1);
    a->destroy();
    c->destroy();
    EXPECT_TRUE(achievementsCollection().empty());
    EXPECT_TRUE(other->getAchievements().empty());
}

}  // namespace
}  // namespace keld
