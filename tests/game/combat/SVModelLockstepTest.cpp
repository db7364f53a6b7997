// One script of combatants run as either device of a match: the local
// stream differs between the devices, what the synchronised stream and the
// battle see does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/math/Random.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;

// Every operation's synchronised draws and results, then the fighters.
std::string runAsDevice(int32_t localTeam) {
    CombatHarness h(21);
    std::string trace;
    char line[128];
    const auto note = [&](const char* what, const std::function<void()>& op) {
        const int32_t draws = CombatHarness::syncDraws(op);
        std::snprintf(line, sizeof line, "%s: %d draws, count %d\n", what, draws, syncRandomDrawCount());
        trace += line;
    };
    test::StandInCombatant* a = nullptr;
    test::StandInCombatant* b = nullptr;
    note("spawn", [&] {
        a = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        b = h.spawn(StandIn::Bow, 2, 100.0f, 0.0f);
    });
    h.asDevice(localTeam, localTeam == 1 ? a : b);
    // The devices' local streams part here.
    seedLocalRandom(localTeam * 1000);
    note("build", [&] { new test::StandInCombatant(); });
    note("ring aura", [&] { a->getGlowAura(); });
    h.readyToMove(a);
    h.readyToMove(b);
    a->weight = 20.0f;
    b->modelSubTypeId = 2;
    b->armorStat = 60.0f;
    b->heavyHitThreshold = 90.0f;
    float pushed = 0.0f;
    note("knockback a", [&] { pushed += a->knockbackForce(250.0f); });
    note("knockback b", [&] { pushed += b->knockbackForce(250.0f); });
    note("dig", [&] { a->digTo(50.0f, 0.0f, 50.0f, -1.0f, -1.0f); });
    note("frames", [&] { h.step(45); });
    std::snprintf(line, sizeof line, "pushed %.6f\n", double(pushed));
    trace += line + h.digest();
    return trace;
}

TEST(SVModelLockstep, EitherDeviceComputesTheSameBattle) {
    const std::string first = runAsDevice(1);
    EXPECT_EQ(first, runAsDevice(2));
    EXPECT_NE(first.find("build: 0 draws"), std::string::npos) << first;
    EXPECT_NE(first.find("dig: 0 draws"), std::string::npos) << first;
}

}  // namespace
}  // namespace keld
