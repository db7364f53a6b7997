// Game windows opened and closed during a headless battle leave its turns
// as they were: the kit draws only from the local stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/windows/kit/SVWindow.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {

struct WindowBattleRun {
    std::vector<int32_t> checksums;
    int32_t syncDraws = 0;
};

WindowBattleRun runWindowBattle(test::HeadlessBattle& b, bool withWindows) {
    constexpr int kPerTeam = 6, kTurns = 200, kEvery = 50;
    b.begin({kPerTeam, kTurns});
    for (int turn = 0; turn < kTurns; turn += kEvery) {
        SVWindow* window = withWindows ? new SVWindow() : nullptr;
        if (window) window->open(false, -1);
        b.step(kEvery / 2);
        if (window) window->close(false);
        b.step(kEvery / 2);
        delete window;
    }
    return {b.checksums(), syncRandomDrawCount()};
}

TEST(GameWindowDeterminism, WindowsOpenedAndClosedLeaveTheTurnsAlone) {
    test::HeadlessBattle b;
    const WindowBattleRun plain = runWindowBattle(b, false);
    const int32_t localBefore = localRandomDrawCount();
    const WindowBattleRun windowed = runWindowBattle(b, true);
    ASSERT_EQ(plain.checksums.size(), 200u);
    EXPECT_GT(localRandomDrawCount(), localBefore);
    EXPECT_EQ(windowed.checksums, plain.checksums);
    EXPECT_EQ(windowed.syncDraws, plain.syncDraws);
    EXPECT_EQ(openGameWindowCount, 0);
}

}  // namespace
}  // namespace keld
