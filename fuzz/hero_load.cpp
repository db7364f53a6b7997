// Loads arbitrary saved text into a hero, as the profile does: the hero's
// deserializeProperties, then setUpData, then saving. The input is tried
// twice: as the saved text itself, and read as key and value lines packed
// into one (keys starting "gain:" go into the packed gains unless a
// "levelUpDataString" line is given; "skill:N" sets the level of the skill
// at position N, unlocked, and "points:D" the points spent in discipline D,
// unless the packed strings themselves are given; "ach:ID" sets the counter
// of achievement ID). Every stat must be finite and within its limits, the
// level at least 1, experience finite and not negative, every skill's level
// within 1 and its maximum, the points per discipline within 0 and 10,000,
// every achievement's counter finite and not negative, and saving the loaded
// hero twice must give the same text.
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
#include "game/campaign/achievements/Achievement.h"
#include "game/heroes/HeroData.h"
#include "game/skills/SkillData.h"
#include "tests/support/GameDoubles.h"

namespace {

using namespace keld;

// The hero carries the campaign's own achievements.
class HeroLoadCampaign : public test::TestCampaign {
public:
    GameAchievement* createHeroAchievement(int32_t id, HeroData* hero) override { return new Achievement(id, hero); }
};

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
    for (const SkillData* skill : hero->skills) {
        if (skill->level < 1 || skill->level > skill->maxLevel) std::abort();
    }
    for (const auto& [discipline, points] : hero->disciplinePoints) {
        if (discipline < 0 || discipline > 8 || points < 0 || points > 10000) std::abort();
    }
    if (hero->achievements.size() != 21) std::abort();
    for (const auto& [id, held] : hero->achievements) {
        const auto* achievement = dynamic_cast<const Achievement*>(held);
        if (!achievement || !std::isfinite(achievement->counter) || achievement->counter < 0.0f) std::abort();
    }
    const std::string first = hero->serializeProperties();
    if (hero->serializeProperties() != first) std::abort();
    hero->destroy();
    deleteDeferredObjects();
}

}  // namespace

KELD_FUZZ_TARGET(hero_load)(const uint8_t* data, size_t size) {
    static test::TestGameState* state = new test::TestGameState;
    static test::TestCampaign* campaignDouble = new HeroLoadCampaign;
    (void)state;
    (void)campaignDouble;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkLoadedHero(text);

    std::map<std::string, std::string> values;
    std::map<std::string, std::string> gains;
    std::map<std::string, std::string> skills;
    std::map<std::string, std::string> points;
    for (auto& [key, value] : fuzzKeyValueLines(text)) {
        if (key.rfind("ach:", 0) == 0) {
            values["ach" + key.substr(4)] = packStringMap({{"counter", value}, {"unlocked", "1"}});
        } else if (key.rfind("gain:", 0) == 0) {
            gains[key.substr(5)] = value;
        } else if (key.rfind("skill:", 0) == 0) {
            skills[key.substr(6)] = packStringMap({{"level", value}, {"unlocked", "1"}});
        } else if (key.rfind("points:", 0) == 0) {
            points[key.substr(7)] = value;
        } else {
            values[key] = value;
        }
    }
    if (!gains.empty() && !values.count("levelUpDataString")) values["levelUpDataString"] = packStringMap(gains);
    if (!skills.empty() && !values.count("skillSaveDataString")) values["skillSaveDataString"] = packStringMap(skills);
    if (!points.empty() && !values.count("classTreeDataString")) values["classTreeDataString"] = packStringMap(points);
    checkLoadedHero(packStringMap(values));
    return 0;
}
