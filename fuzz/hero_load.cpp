// Loads arbitrary saved text into a hero, as the profile does: the hero's
// deserializeProperties, then setUpData, then saving. The input is tried
// twice: as the saved text itself, and read as key and value lines packed
// into one (keys starting "gain:" go into the packed gains unless a
// "levelUpDataString" line is given). Every stat must be finite and within
// its limits, the level at least 1, experience finite and not negative, and
// saving the loaded hero twice must give the same text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"
#include "game/heroes/HeroData.h"
#include "tests/support/GameDoubles.h"

namespace {

using namespace keld;

void checkLoadedHero(std::string_view saved) {
    auto* hero = new HeroData(0, false);
    hero->deserializeProperties(saved);
    hero->setUpData();
    for (const auto& [key, entry] : hero->characterStatTable) {
        const float v = *entry.value;
        if (!std::isfinite(v) || v < entry.lower || v > entry.upper) std::abort();
    }
    if (hero->level < 1 || !std::isfinite(hero->experience) || hero->experience < 0.0f) std::abort();
    if (hero->skillPoints < 0 || hero->recoveryTime < 0) std::abort();
    const std::string first = hero->serializeProperties();
    if (hero->serializeProperties() != first) std::abort();
    hero->destroy();
    deleteDeferredObjects();
}

}  // namespace

KELD_FUZZ_TARGET(hero_load)(const uint8_t* data, size_t size) {
    static test::TestGameState* state = new test::TestGameState;
    static test::TestCampaign* campaignDouble = new test::TestCampaign;
    (void)state;
    (void)campaignDouble;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkLoadedHero(text);

    std::map<std::string, std::string> values;
    std::map<std::string, std::string> gains;
    for (auto& [key, value] : fuzzKeyValueLines(text)) {
        if (key.rfind("gain:", 0) == 0) {
            gains[key.substr(5)] = value;
        } else {
            values[key] = value;
        }
    }
    if (!gains.empty() && !values.count("levelUpDataString")) values["levelUpDataString"] = packStringMap(gains);
    checkLoadedHero(packStringMap(values));
    return 0;
}
