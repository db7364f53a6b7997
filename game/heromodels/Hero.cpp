// The hero's construction: the defaults every hero shares, then its race's
// body, animation speeds, head parts, centre and voices.
#include "game/heromodels/Hero.h"

#include "engine/scene/model/Model.h"

namespace keld {

namespace {

constexpr float kHeroRadius = 20.0f;
constexpr float kHeroCentre = 40.0f;
constexpr float kHeroShortCentre = 30.0f;

std::vector<std::string> lettered(const char* stem, const char* letters) {
    std::vector<std::string> out;
    for (const char* l = letters; *l; ++l) out.push_back(std::string(stem) + *l + ".wav");
    return out;
}

// The three voice sets; the gaps and the elves' missing blank are the
// content's own names.
struct VoiceSet {
    std::vector<std::string> heavy;
    std::vector<std::string> attack;
};

const VoiceSet& humanVoices() {
    static const VoiceSet set{lettered("Human Elite - Attack Heavy - 01", "abcdefg"),
                              lettered("Human Elite - Attack - 01", "abcefghijk")};
    return set;
}
const VoiceSet& dwarfVoices() {
    static const VoiceSet set{lettered("Dwarf - Attack Heavy - 01", "abcdefghi"),
                              lettered("Dwarf - Attack - 01", "abcdefgh")};
    return set;
}
const VoiceSet& elfVoices() {
    static const VoiceSet set{lettered("Elf - Attack Heavy - 01", "abcdefgh"),
                              lettered("Elf - Attack- 01", "abcdefghijk")};
    return set;
}
const VoiceSet& noVoices() {
    static const VoiceSet set;
    return set;
}

const VoiceSet& voicesOf(int32_t race) {
    switch (race) {
        case Hero::kHuman:
        case Hero::kSkeleton:
            return humanVoices();
        case Hero::kDwarf:
        case Hero::kMummy:
            return dwarfVoices();
        case Hero::kElf:
        case Hero::kGoblin:
            return elfVoices();
        default:
            return noVoices();
    }
}

// One race's row: scale (0 keeps it), body, the two animation speeds, the
// head parts and the centre height.
struct RaceRow {
    int32_t race;
    float scale;
    const char* body;
    float moveSpeed;
    float runSpeed;
    const char* head;
    const char* hair;
    const char* ears;
    float centre;
};

constexpr RaceRow kRaces[] = {
    {Hero::kHuman, 0.0f, "human.rkm2", 1.15f, 1.0f, "human_head.rkm2", nullptr, nullptr, kHeroCentre},
    {Hero::kDwarf, 1.3f, "dwarf.rkm2", 1.1f, 1.0f, nullptr, nullptr, nullptr, kHeroShortCentre},
    {Hero::kElf, 1.0f, "elf.rkm2", 1.25f, 1.25f, nullptr, "elf_hair.rkm2", "elf_ears.rkm2", kHeroCentre},
    {Hero::kSkeleton, 0.0f, "skeleton.rkm2", 1.15f, 1.0f, "skeleton_head.rkm2", nullptr, nullptr, kHeroCentre},
    {Hero::kGoblin, 1.0f, "goblin.rkm2", 1.25f, 1.25f, nullptr, nullptr, nullptr, kHeroCentre},
    {Hero::kMummy, 0.0f, "mummy_hero.rkm2", 1.1f, 1.0f, nullptr, nullptr, nullptr, kHeroShortCentre},
};

}  // namespace

const std::vector<std::string>& Hero::attackVoicesOf(int32_t race) { return voicesOf(race).attack; }
const std::vector<std::string>& Hero::heavyAttackVoicesOf(int32_t race) { return voicesOf(race).heavy; }

Hero::Hero(int32_t raceType, bool preview) : SVModel({}, 0, preview) {
    className_ = "Hero";
    modelTypeId = 1;
    modelSubTypeId = 2;
    raceTypeId = raceType;
    targetTypeId = 1;
    heroPriority = 1;
    radius = kHeroRadius;
    centerOffset[1] = kHeroCentre;
    moveDuringHitReaction = 1;
    buildRace();
}

void Hero::buildRace() {
    const RaceRow* row = nullptr;
    for (const RaceRow& r : kRaces) {
        if (r.race == raceTypeId) row = &r;
    }
    if (!row) return;
    if (row->scale > 0.0f) {
        unitScale = row->scale;
        setScale(unitScale, unitScale, unitScale);
    }
    loadBody(row->body, 0);
    moveAnimSpeedMultiplier = row->moveSpeed;
    runAnimSpeedMultiplier = row->runSpeed;
    // The head part is what a helmet hides.
    if (row->head) headPiece.reset(attachToBone(row->head, "head", true));
    if (row->hair) hairPart.reset(attachToBone(row->hair, "head", true));
    if (row->ears) earsPart.reset(attachToBone(row->ears, "head", true));
    centerOffset[1] = row->centre;
    const VoiceSet& voices = voicesOf(raceTypeId);
    heavyAttackShoutChance = 1.0f;
    heavyAttackShouts.insert(heavyAttackShouts.end(), voices.heavy.begin(), voices.heavy.end());
    attackShoutChance = 1.0f;
    attackShouts.insert(attackShouts.end(), voices.attack.begin(), voices.attack.end());
}

Hero* createPreviewHero(int32_t race) { return new Hero(race, true); }

}  // namespace keld
