// A headless battle with the game's effects installed gives the same turns
// as with the recording seam, whatever the local stream: the effects draw
// only locally and write no battle state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/effects/GameEffects.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "support/FighterEffectsDouble.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {

struct BattleRun {
    std::vector<int32_t> checksums;
    std::vector<std::string> lines;
    int32_t syncDraws = 0;
};

BattleRun runEffectsBattle(test::HeadlessBattle& b, int32_t localSeed) {
    constexpr int kPerTeam = 10, kTurns = 300;
    b.begin({kPerTeam, kTurns});
    if (localSeed != 0) seedLocalRandom(localSeed);
    b.step(kTurns);
    return {b.checksums(), b.lines(), syncRandomDrawCount()};
}

TEST(SpawnDeterminism, TheGamesEffectsLeaveTheTurnsAsTheRecordingSeamDoes) {
    test::HeadlessBattle b;
    BattleRun recorded;
    {
        test::RecordingFighterEffects effects;
        effects.makeEffects = true;
        recorded = runEffectsBattle(b, 0);
    }
    const int32_t recordedLocalDraws = localRandomDrawCount();
    installGameEffects();
    const BattleRun installed = runEffectsBattle(b, 0);
    const int32_t localDraws = localRandomDrawCount();
    const BattleRun reseeded = runEffectsBattle(b, 987);
    uninstallGameEffects();
    resetImpactSettings();

    ASSERT_EQ(recorded.checksums.size(), 300u);
    // The game's effects drew from the local stream; the turns stayed.
    EXPECT_GT(localDraws, recordedLocalDraws);
    EXPECT_EQ(installed.checksums, recorded.checksums);
    EXPECT_EQ(installed.lines, recorded.lines);
    EXPECT_EQ(installed.syncDraws, recorded.syncDraws);
    EXPECT_EQ(reseeded.checksums, recorded.checksums);
    EXPECT_EQ(reseeded.lines, recorded.lines);
    EXPECT_EQ(reseeded.syncDraws, recorded.syncDraws);
}

}  // namespace
}  // namespace keld
