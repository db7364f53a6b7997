// The hero's skill tree: the layout of its 60 skill records, spending and
// refunding skill points, the tiers they open, the class they name, and the
// two saved strings.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "game/heroes/HeroData.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"

namespace keld {

namespace {

struct LayoutSkill {
    int32_t id;
    int32_t tier;
};
constexpr int32_t kSkillsPerDiscipline = 20;
constexpr int32_t kDisciplines = 9;
// Discipline by discipline; the order is the save format's key.
// clang-format off
constexpr LayoutSkill kLayout[kDisciplines * kSkillsPerDiscipline] = {
    // 0 Knight
    {600, 1}, {602, 1}, {603, 1}, {606, 1}, {601, 2}, {607, 2}, {608, 2}, {614, 2}, {604, 3}, {609, 3},
    {612, 3}, {613, 3}, {605, 4}, {610, 4}, {611, 4}, {615, 4}, {742, 1}, {743, 4}, {744, 3}, {745, 2},
    // 1 Paladin
    {616, 1}, {617, 1}, {620, 1}, {623, 1}, {621, 2}, {626, 2}, {629, 2}, {631, 2}, {619, 3}, {625, 3},
    {627, 3}, {628, 3}, {618, 4}, {622, 4}, {624, 4}, {630, 4}, {741, 2}, {746, 1}, {747, 3}, {748, 4},
    // 2 Mage
    {632, 1}, {633, 1}, {634, 1}, {635, 2}, {636, 2}, {637, 2}, {638, 2}, {639, 3}, {640, 3}, {641, 3},
    {642, 3}, {643, 4}, {644, 4}, {645, 4}, {779, 1}, {749, 1}, {750, 2}, {751, 3}, {752, 4}, {753, 4},
    // 3 Engineer
    {646, 1}, {661, 1}, {658, 1}, {659, 1}, {648, 2}, {651, 2}, {653, 2}, {656, 2}, {647, 3}, {649, 3},
    {654, 3}, {655, 3}, {650, 4}, {660, 4}, {652, 4}, {657, 4}, {754, 3}, {755, 1}, {756, 2}, {757, 4},
    // 4 Berzerker
    {662, 1}, {663, 1}, {664, 1}, {665, 1}, {666, 2}, {667, 2}, {668, 2}, {669, 2}, {670, 3}, {671, 3},
    {672, 3}, {673, 3}, {674, 4}, {675, 4}, {676, 4}, {677, 4}, {758, 1}, {759, 2}, {760, 3}, {761, 4},
    // 5 Runesmith
    {678, 1}, {679, 1}, {680, 1}, {681, 1}, {682, 2}, {683, 2}, {684, 2}, {685, 2}, {687, 3}, {688, 3},
    {689, 3}, {690, 3}, {686, 4}, {691, 4}, {692, 4}, {693, 4}, {762, 1}, {763, 4}, {764, 3}, {765, 2},
    // 6 Ranger
    {694, 1}, {695, 1}, {696, 1}, {697, 1}, {698, 2}, {699, 2}, {700, 2}, {701, 2}, {702, 3}, {703, 3},
    {704, 3}, {705, 3}, {706, 4}, {707, 4}, {708, 4}, {709, 4}, {766, 1}, {767, 2}, {768, 4}, {769, 3},
    // 7 Grandmaster
    {710, 1}, {711, 1}, {712, 1}, {713, 1}, {714, 2}, {715, 2}, {716, 2}, {717, 2}, {718, 3}, {719, 3},
    {720, 3}, {721, 3}, {722, 4}, {723, 4}, {724, 4}, {725, 4}, {770, 1}, {771, 2}, {772, 3}, {773, 4},
    // 8 Druid
    {726, 1}, {728, 1}, {727, 1}, {729, 1}, {730, 2}, {731, 2}, {732, 2}, {733, 2}, {734, 3}, {735, 3},
    {736, 3}, {737, 3}, {738, 4}, {739, 4}, {740, 4}, {774, 1}, {775, 2}, {776, 3}, {777, 4}, {778, 4},
};
// clang-format on

// Saved points above this are refused: refunds must not overflow.
constexpr int32_t kMaxSavedPoints = 10000;

// The first of the hero type's three disciplines; -1 for a type without skills.
int32_t firstDiscipline(int32_t heroType) {
    switch (heroType) {
        case 0:
        case 100: return 0;
        case 1:
        case 102: return 3;
        case 2:
        case 101: return 6;
        default: return -1;
    }
}

void refuseSkillEntry(const char* what, const std::string& key, const std::string& value) {
    logMessage("HeroData: saved %s \"%.16s\" refused: \"%.64s\"", what, key.c_str(), value.c_str());
}

}  // namespace

void HeroData::clearSkills() {
    for (SkillData* skill : skills) skill->destroy(true);
    skills.clear();
}

void HeroData::setUpSkills() {
    clearSkills();
    const int32_t first = firstDiscipline(type);
    if (first < 0) return;
    for (int32_t d = first; d < first + 3; ++d) {
        for (int32_t i = 0; i < kSkillsPerDiscipline; ++i) {
            const LayoutSkill& s = kLayout[d * kSkillsPerDiscipline + i];
            addSkill(s.id, d, s.tier);
        }
    }
}

void HeroData::addSkill(int32_t skillId, int32_t discipline, int32_t tier) {
    skills.push_back(new SkillData(skillId, discipline, tier));
}

bool HeroData::upgradeSkill(SkillData* skill) {
    if (!skill) return false;
    const int64_t price = skill->getSkillPointCost();
    const bool free = gameState().freePurchaseSwitch();
    if (!free && skillPoints < price) return false;
    disciplinePoints[skill->discipline] += static_cast<int32_t>(price);
    if (!free) skillPoints -= static_cast<int32_t>(price);
    skill->upgrade();
    return true;
}

void HeroData::resetSkills() {
    for (SkillData* skill : skills) skill->reset();
    int64_t refund = 0;
    for (const auto& [discipline, points] : disciplinePoints) refund += points;
    skillPoints = static_cast<int32_t>(std::clamp<int64_t>(int64_t(skillPoints) + refund, 0, INT32_MAX));
    disciplinePoints.clear();
}

int32_t HeroData::getDisciplineTier(int32_t discipline) {
    if (gameState().freePurchaseSwitch()) return 999;
    auto it = disciplinePoints.find(discipline);
    if (it == disciplinePoints.end()) return 1;
    for (int32_t t = 10; t >= 2; --t) {
        if (it->second >= getTierRequirement(t)) return t;
    }
    return 1;
}

int32_t HeroData::getTierRequirement(int32_t tier) {
    switch (tier) {
        case 1: return 0;
        case 2: return 5;
        case 3: return 15;
        case 4: return 35;
        default: return 50;
    }
}

int32_t HeroData::getMainDiscipline() {
    int64_t sum = 0;
    for (const auto& [discipline, points] : disciplinePoints) sum += points;
    if (sum <= 0) return -1;
    int32_t best = -1;
    int32_t bestPoints = 0;
    // Ascending keys: a later discipline wins only with strictly more.
    for (const auto& [discipline, points] : disciplinePoints) {
        if (best < 0 || points > bestPoints) {
            best = discipline;
            bestPoints = points;
        }
    }
    return best;
}

std::string HeroData::getClassName() { return gameState().getHeroClassName(getMainDiscipline()); }

void HeroData::writeSkillStrings() const {
    if (skills.empty()) {
        skillSaveDataString.clear();
        classTreeDataString.clear();
        return;
    }
    std::map<std::string, std::string> saved;
    for (size_t i = 0; i < skills.size(); ++i) saved[std::to_string(i)] = skills[i]->serializeProperties();
    skillSaveDataString = packStringMap(saved);
    std::map<std::string, std::string> points;
    for (const auto& [discipline, spent] : disciplinePoints) points[std::to_string(discipline)] = std::to_string(spent);
    classTreeDataString = points.empty() ? std::string() : packStringMap(points);
}

void HeroData::readSkillStrings() {
    setUpSkills();
    disciplinePoints.clear();
    if (skills.empty()) return;
    std::map<std::string, std::string> saved;
    if (!skillSaveDataString.empty() && !tryUnpackStringMap(skillSaveDataString, saved)) {
        refuseSkillEntry("skills", "", skillSaveDataString);
        saved.clear();
    }
    for (const auto& [key, value] : saved) {
        int32_t position = -1;
        if (!parseSavedInt(key, position) || position < 0 || position >= int32_t(skills.size())) {
            refuseSkillEntry("skill position", key, value);
            continue;
        }
        SkillData* skill = skills[static_cast<size_t>(position)];
        skill->deserializeProperties(value);
        skill->setUpData();
    }
    std::map<std::string, std::string> points;
    if (!classTreeDataString.empty() && !tryUnpackStringMap(classTreeDataString, points)) {
        refuseSkillEntry("discipline points", "", classTreeDataString);
        points.clear();
    }
    for (const auto& [key, value] : points) {
        int32_t discipline = -1;
        int32_t spent = -1;
        if (!parseSavedInt(key, discipline) || discipline < 0 || discipline >= kDisciplines ||
            !parseSavedInt(value, spent) || spent < 0 || spent > kMaxSavedPoints) {
            refuseSkillEntry("discipline points", key, value);
            continue;
        }
        disciplinePoints[discipline] = spent;
    }
}

}  // namespace keld
