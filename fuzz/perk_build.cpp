// Perks rebuilt from saved items: any type, level and value (12 bytes a
// perk: int32 type, int32 level, float value, up to 64 perks), each built on
// both streams and asked for its discounted unit for teams 1 and 3. Checks:
// the unit is 0 or one of 1000-1120, and the name and description are
// valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/TeamServices.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/StrictUtf8.h"
#include "game/campaign/perks/Perk.h"
#include "game/data/SVData.h"
#include "game/units/UnitTable.h"
#include "tests/support/GameDoubles.h"

namespace {

using namespace keld;

class PerkFuzzTeams : public ITeamGame {
public:
    bool isEvilTeam(int32_t team) override { return team == 3 || team == 4; }
};

// The unit records 1000-1120 of both sides, made once.
struct PerkFuzzWorld {
    PerkFuzzWorld() {
        setTeamGame(&teams);
        for (const UnitEntry& entry : unitTable()) {
            if (entry.type > 1120) continue;
            records.push_back(std::make_unique<SVData>(entry.type));
            SVData& r = *records.back();
            r.name = entry.name;
            r.buildable = entry.buildable;
            r.ownerTeam = entry.side;
            state.registry[entry.type] = &r;
        }
    }
    test::TestGameState state;
    PerkFuzzTeams teams;
    std::vector<std::unique_ptr<SVData>> records;
};

void perkFuzzCheck(const Perk& perk) {
    for (int32_t team : {1, 3}) {
        const int32_t unit = perk.getDiscountedUnitType(team);
        if (unit != 0 && (unit < 1000 || unit > 1120)) std::abort();
    }
    if (!fuzzStrictUtf8(perk.name) || !fuzzStrictUtf8(perk.description)) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(perk_build)(const uint8_t* data, size_t size) {
    static PerkFuzzWorld* world = new PerkFuzzWorld();
    (void)world;
    keld::fuzz::ByteReader in{data, size};
    seedRandom(1);
    seedLocalRandom(1);
    for (int32_t n = 0; n < 64 && in.more(); ++n) {
        const auto type = in.take<int32_t>();
        const auto level = in.take<int32_t>();
        const auto value = in.take<float>();
        perkFuzzCheck(Perk(type, level, value, PerkStream::Local));
        perkFuzzCheck(Perk(type, level, value, PerkStream::Synchronised));
    }
    return 0;
}
