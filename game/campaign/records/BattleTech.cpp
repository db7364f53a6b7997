#include "game/campaign/records/BattleTech.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/string/Strings.h"
#include "engine/data/DataCollection.h"
#include "framework/stats/StatModification.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/combat/SVModel.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace battletech {

constexpr BattleTechRow kRows[] = {
    {3000, "Reinforced Walls I", "walls1", 40, 6009, 0, {0.2f, 0, 0, 0, 0}},
    {3001, "TNT", "TNT", 20, 6005, 0, {0, 0, 0, 0, 0}},
    {3002, "Lead Foot", "lead_foot", 30, 6012, 0, {10000, 15, 0, 0, 0}},
    {3003, "Magic Imbuement", "magic_imbuement", 40, -1, 3, {0, 0, 0, 0, 0}},
    {3004, "Heavy Blows", "stunner", 40, 6007, 0, {0.05f, 5, 0, 0, 0}},
    {3005, "Regeneration", "regeneration", 50, 6008, 0, {1, 1, 0, 0, 0}},
    {3006, "Reinforced Walls II", "walls2", 75, -1, 7, {0.35f, 0, 0, 0, 0}},
    {3007, "General's Rally", "reinforcements", 80, -1, 7, {200, 0, 0, 0, 0}},
    {3008, "Bolstered Defense", "bolstered_defense", 30, 6025, 0, {5, 0, 0, 0, 0}},
    {3009, "Siege Hero", "siege_hero", 60, -1, 3, {0.5f, 10, 15, 0, 0}},
    {3011, "Footman Training", "footmen_training", 50, 6013, 0, {1, 10, 0, 0, 0}},
    {3012, "Longbows", "longbows", 25, 6011, 0, {750, 5, 0, 0, 0}},
    {3013, "Hero Health I", "health1", 40, -1, 5, {50, 0, 0, 0, 0}},
    {3014, "Hero Damage I", "damage1", 40, -1, 5, {5, 0, 0, 0, 0}},
    {3015, "Infinity Spears", "infinity_spears", 50, 6027, 0, {1, 0, 0, 0, 0}},
    {3016, "Fast Shot", "fast_shot", 40, 6016, 0, {0.25f, 0, 0, 0, 0}},
    {3017, "Dwarven Veterancy", "veterancy", 40, 6014, 0, {0.25f, 0.5f, 1, 1, 0}},
    {3018, "The Elite", "the_elite", 50, 6017, 0, {1, 1, 0, 0, 0}},
    {3019, "Hero Health II", "health2", 80, -1, 9, {125, 0, 0, 0, 0}},
    {3020, "Hero Damage II", "damage2", 70, -1, 9, {10, 0, 0, 0, 0}},
    {3021, "Warrior Path", "warrior_path", 100, 6023, 0, {0.5f, 0.5f, 0, 0, 0}},
    {3022, "Mankind's Resolve", "mankinds_resolve", 100, 6028, 0, {0.5f, 0.5f, 0, 0, 0}},
    {3023, "Dwarven Runes", "dwarven_rune", 100, 6030, 0, {0.5f, 0.5f, 0, 0, 0}},
    {3024, "Mage's Fortune", "mages_fortune", 60, 6021, 0, {0.5f, 0.5f, 0.1f, 0, 0}},
};

// A description is literal text with numbers between: each piece is the text
// before a number, the number's source, its factor and whether it is signed.
enum Source : int8_t { kEnd = 0, kValue1, kValue2, kValue3, kValue4, kValue5, kBlastDamage, kBlastStun };
struct Piece {
    const char* text;
    Source source;
    float factor;
    bool sign;
};
struct Description {
    int32_t ids[2];
    Piece pieces[6];
};

constexpr const char* kHealthAndDamage = "% health and ";

constexpr Description kDescriptions[] = {
    {{3000, 3006},
     {{"Increase health of walls by ", kValue1, 100, true},
      {"% and instantly repair all standing walls to full health.", kEnd, 0, false}}},
    {{3001, 0},
     {{"Walls explode when they are destroyed, dealing ", kBlastDamage, 1, false},
      {" damage to nearby enemies and stunning them for ", kBlastStun, 1, false},
      {" seconds.", kEnd, 0, false}}},
    {{3002, 0},
     {{"Makes your hero immune to knockback and knockdown. In addition, while standing still, your hero gets ",
       kValue2, 1, true},
      {" Defense.", kEnd, 0, false}}},
    {{3003, 0}, {{"Heroes' attacks deal magic damage, ignoring enemy Defense.", kEnd, 0, false}}},
    {{3004, 0},
     {{"Heroes' attacks have a ", kValue1, 100, true},
      {"% chance to stun enemies for ", kValue2, 1, true},
      {"s.", kEnd, 0, false}}},
    {{3005, 0}, {{"Heroes heal ", kValue1, 1, false}, {" HP every ", kValue2, 1, false}, {"s.", kEnd, 0, false}}},
    {{3007, 0}, {{"Instantly receive ", kValue1, 1, true}, {" Command Points.", kEnd, 0, false}}},
    {{3008, 0}, {{"Instantly summon 5 Archers.", kEnd, 0, false}}},
    {{3009, 0},
     {{"Heroes deal ", kValue2, 1, true},
      {" bonus damage to enemy walls with ", kValue3, 1, true},
      {" armor piercing and take ", kValue1, 100, false},
      {"% less damage from enemy wall units.", kEnd, 0, false}}},
    {{3011, 0},
     {{"Footmen cost ", kValue2, 1, false},
      {" more Command Points, but deal ", kValue1, 100, true},
      {"% damage and randomly block with their shields.", kEnd, 0, false}}},
    {{3012, 0},
     {{"Human Archers cost ", kValue2, 1, false},
      {" more Command Points, but get ", kValue1, 1, true},
      {" range.", kEnd, 0, false}}},
    {{3013, 3019}, {{"Increase health of heroes by ", kValue1, 1, true}, {".", kEnd, 0, false}}},
    {{3014, 3020}, {{"Increase damage of team heroes by ", kValue1, 1, true}, {".", kEnd, 0, false}}},
    {{3015, 0}, {{"Pikemen get ", kValue1, 100, true}, {"% damage.", kEnd, 0, false}}},
    {{3016, 0},
     {{"Ranged elves get a ", kValue1, 100, true},
      {"% chance to instantly reload after each shot.", kEnd, 0, false}}},
    {{3017, 0},
     {{"Every dwarf has a ", kValue1, 100, false},
      {"% chance to spawn as a graybearded veteran, giving ", kValue2, 100, true},
      {"% health, ", kValue3, 100, true},
      {"% damage, and ", kValue4, 100, true},
      {"% defense.", kEnd, 0, false}}},
    {{3018, 0},
     {{"Captains, Gray Beards, and Paladins get ", kValue1, 100, true},
      {kHealthAndDamage, kValue2, 100, true},
      {"% damage.", kEnd, 0, false}}},
    {{3021, 0},
     {{"Elven units get ", kValue1, 100, true},
      {kHealthAndDamage, kValue2, 100, true},
      {"% damage. In addition, all close combat elves will run into battle.", kEnd, 0, false}}},
    {{3022, 0},
     {{"Human units get ", kValue1, 100, true}, {kHealthAndDamage, kValue2, 100, true}, {"% damage.", kEnd, 0, false}}},
    {{3023, 0},
     {{"Dwarven units get ", kValue1, 100, true},
      {kHealthAndDamage, kValue2, 100, true},
      {"% damage.", kEnd, 0, false}}},
    {{3024, 0},
     {{"Fire and Ice Mages get ", kValue1, 100, true},
      {kHealthAndDamage, kValue2, 100, true},
      {"% damage. They will also randomly cast Firestorm and Ice Rain, respectively.", kEnd, 0, false}}},
};

// TNT's blast.
constexpr float kBlastMinDamage = 190.0f;
constexpr float kBlastMaxDamage = 210.0f;
constexpr float kBlastForce = 300.0f;
constexpr float kBlastAoe = 200.0f;
constexpr float kBlastStunChance = 1.0f;
constexpr float kBlastStunTime = 15.0f;

// Model sub-types and races the techs pick by.
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kHuman = 0;
constexpr int32_t kDwarf = 1;
constexpr int32_t kElf = 2;

// Unit kinds.
constexpr int32_t kFootman = 1055;
constexpr int32_t kArcher = 1057;
constexpr int32_t kPikeman = 1059;
constexpr int32_t kCaptain = 1060;
constexpr int32_t kPaladin = 1064;
constexpr int32_t kFireMage = 1068;
constexpr int32_t kIceMage = 1069;
constexpr int32_t kGrayBeard = 1076;

// Bolstered Defense's archers are spawned free.
constexpr int32_t kFreeBuild = 1;
// Longbows: range to shot time.
constexpr float kFlightTimePerRange = 0.04f;
constexpr int32_t kVeteranTextureSet = 3;

// The UnitAI types the techs give and take, with their parameters.
constexpr int32_t kGuardAI = 2;
constexpr float kGuardAIParams[5] = {300, 4, 8, 2, 3};
constexpr int32_t kChargeAI = 0;
constexpr float kChargeAIParams[5] = {300, 0, 0, 0, 0};
constexpr int32_t kRangedAIs[2] = {1, 19};

// Mage's Fortune's abilities: Firestorm for the fire mage, Ice Rain for the
// ice mage.
struct MageAbility {
    int32_t unitKind;
    int32_t abilityId;
    float minDamage;
    float maxDamage;
    bool stuns;
};
constexpr MageAbility kMageAbilities[] = {
    {kFireMage, 100, 80, 120, false},
    {kIceMage, 101, 40, 60, true},
};
constexpr float kMageAbilityAoe = 80.0f;
constexpr float kMageAbilityParam1 = 6.0f;
constexpr float kMageAbilityParam2 = 200.0f;
constexpr float kMageAbilityCoolDown = 30.0f;
constexpr float kMageAbilityFactor = 0.66f;
constexpr float kMageAbilityStunTime = 5.0f;

const Description* descriptionOf(int32_t id) {
    for (const Description& d : kDescriptions) {
        if (d.ids[0] == id || d.ids[1] == id) return &d;
    }
    return nullptr;
}

}  // namespace battletech

BattleTech::BattleTech(int32_t id) : SVData(id) {
    className_ = "BattleTech";
    type = id;
    recordKind = RecordKind::kBattleTech;
    modificationName_ = "bt" + std::to_string(id);
    // "level" is bound (saved) by the base.
    BattleTech::reset();
}

BattleTech::~BattleTech() { clearExplosionWeapon(); }

const BattleTechRow* BattleTech::row(int32_t id) {
    for (const BattleTechRow& r : battletech::kRows) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

void BattleTech::reset() {
    resetProperties();
    tier = 1;
    level = 1;
    maxLevel = 1;
    unlocked = UnlockState::kLocked;
    buildTime = kDefaultResearchSeconds;
    params[5] = params[6] = 0.0f;
    value1 = value2 = value3 = value4 = value5 = 0.0f;
    color = kColor;
    researchIndex = -1;
    researchPlayer = -1;
    cost.clear();
    cost.setAmount("gold", 0);
    clearExplosionWeapon();
    setUpData();
}

void BattleTech::setUpData() {
    clearExplosionWeapon();
    if (const BattleTechRow* r = row(type)) {
        name = r->name;
        icon = r->icon;
        if (r->researchSeconds > 0.0f) buildTime = r->researchSeconds;
        if (r->crystalLevel > 0) {
            requiredBuildingId = float(kCastleCrystalId);
            requiredBuildingLevel = float(r->crystalLevel);
        } else {
            requiredLandId = r->landId;
        }
        value1 = r->values[0];
        value2 = r->values[1];
        value3 = r->values[2];
        value4 = r->values[3];
        value5 = r->values[4];
        if (type == kTnt) makeExplosionWeapon();
        description = describe();
    }
    tier = 1;
    category = 1;
    if (buildTime > 0.0f) {
        cost.clear();
        cost.setAmount("gold", 0);
    }
}

void BattleTech::upgrade() {
    if (unlocked == UnlockState::kLocked) {
        unlocked = UnlockState::kUnlocked;
    } else {
        ++level;
    }
    setUpData();
}

float BattleTech::techDiscount(int32_t team, int32_t player) {
    GameTeam* side = gameState().getTeam(team);
    if (!side) return 0.0f;
    Game3DModel* hero = side->hero.as<Game3DModel>();
    if (player >= 1) {
        if (GameTeam::Player* record = side->getPlayer(player)) hero = record->hero.as<Game3DModel>();
    }
    if (!hero) return 0.0f;
    const float discount = hero->getStat("techDiscount");
    // Above 1 would make the time and the price negative.
    return std::isfinite(discount) ? std::clamp(discount, 0.0f, 1.0f) : 0.0f;
}

float BattleTech::getBuildTime(int32_t team, int32_t player) {
    const float discount = techDiscount(team, player);
    return discount > 0.0f ? buildTime * (1.0f - discount) : buildTime;
}

GameCurrencyAmount BattleTech::getCost(int32_t team, int32_t player) {
    GameCurrencyAmount price(cost);
    const float discount = techDiscount(team, player);
    if (discount > 0.0f) price.applyDiscount(discount);
    return price;
}

bool BattleTech::canBuild(int32_t team, int32_t) {
    GameTeam* side = gameState().getTeam(team);
    if (side && side->blockedTechs.count(type) != 0) {
        refusalCode = kBlockedRefusal;
        refusalMessage = kBlockedMessage;
        return false;
    }
    return true;
}

void BattleTech::completeResearch(GameTeam& team) {
    upgrade();
    applyToTeam(team);
}

void BattleTech::applyToTeam(GameTeam& team) {
    using namespace battletech;
    auto applyToSubType = [&](int32_t subType) {
        if (!Game3DModel::models) return;
        DataCollection* side = Game3DModel::models->filterByInt("team", team.teamNumber);
        if (!side) return;
        // A copy: a tech may change what the collection holds.
        for (Object* member : side->members()) {
            auto* model = dynamic_cast<SVModel*>(member);
            if (model && model->modelSubType() == subType) applyToModel(*model);
        }
    };
    switch (type) {
        case kReinforcedWalls1:
        case kReinforcedWalls2:
            applyToSubType(kWallSubType);
            break;
        case kLeadFoot:
        case kMagicImbuement:
        case kRegeneration:
        case kHeroHealth1:
        case kHeroDamage1:
        case kHeroHealth2:
        case kHeroDamage2:
            for (ITeamModel* hero : team.getRazure()) {
                if (auto* model = dynamic_cast<SVModel*>(hero)) applyToModel(*model);
            }
            break;
        case kGeneralsRally: {
            const auto amount = int32_t(value1);
            team.addGold(amount, -1);
            for (auto& [number, player] : team.players) team.addGold(amount, number);
            break;
        }
        case kBolsteredDefense: {
            const int32_t count = value1 > 0.0f ? int32_t(std::min(std::ceil(value1), 1000.0f)) : 0;
            for (int32_t i = 0; i < count; ++i) teamGame().buildUnit(team.teamNumber, kArcher, -1, kFreeBuild);
            break;
        }
        case kFootmanTraining:
        case kLongbows:
        case kInfinitySpears:
        case kFastShot:
        case kTheElite:
        case kWarriorPath:
        case kMankindsResolve:
        case kDwarvenRunes:
        case kMagesFortune:
            applyToSubType(kUnitSubType);
            // Their prices changed.
            if (team.teamNumber == gameState().localTeam()) {
                if (type == kFootmanTraining) battleHud().refreshQuickBuildUnit(kFootman);
                if (type == kLongbows) battleHud().refreshQuickBuildUnit(kArcher);
            }
            break;
        default:
            break;
    }
}

namespace battletech {

// The modifications one tech wants on a model: a multiplier (the factor) or
// an amount added.
struct Wanted {
    const char* stat;
    bool times;
    float value;
};
struct WantedSet {
    Wanted items[3];
    int32_t count = 0;
    void times(const char* stat, float fraction) { items[count++] = {stat, true, 1.0f + fraction}; }
    void plus(const char* stat, float amount) { items[count++] = {stat, false, amount}; }
};

// Whether the model holds exactly these modifications of the source, in order.
bool holdsExactly(const SVModel& model, const std::string& source, const WantedSet& wanted) {
    int32_t i = 0;
    for (const StatModification* m : model.statModifications) {
        if (m->source != source) continue;
        if (i == wanted.count) return false;
        const Wanted& w = wanted.items[i++];
        const float value = w.times ? w.value - 1.0f : w.value;
        if (m->statName != w.stat || m->isPercent != w.times || m->value != value || m->linkedObject.get()) {
            return false;
        }
    }
    return i == wanted.count;
}

}  // namespace battletech

void BattleTech::applyToModel(SVModel& model) {
    using namespace battletech;
    if (!isResearched()) return;
    const std::string& source = modificationName_;
    const int32_t subType = model.modelSubType();
    const int32_t race = model.raceType();
    const int32_t kind = model.unitKind();
    WantedSet wanted;
    // Whether the tech picks this model at all: one it does not pick keeps
    // whatever it has.
    bool picked = true;
    switch (type) {
        case kReinforcedWalls1:
        case kReinforcedWalls2:
            if ((picked = subType == kWallSubType)) wanted.times("hpStat", value1);
            break;
        case kLeadFoot:
            if ((picked = subType == kHeroSubType)) wanted.plus("weightStat", value1);
            break;
        case kMagicImbuement:
            if (subType == kHeroSubType) model.addMagicDamageGrant();
            return;
        case kRegeneration:
            if ((picked = subType == kHeroSubType && value2 != 0.0f)) wanted.plus("hpRegen", value1 / value2);
            break;
        case kFootmanTraining:
            if ((picked = kind == kFootman)) wanted.times("damageStat", value1);
            break;
        case kLongbows:
            if ((picked = kind == kArcher)) wanted.plus("rangeStat", value1);
            break;
        case kHeroHealth1:
        case kHeroHealth2:
            if ((picked = subType == kHeroSubType)) wanted.plus("hpStat", value1);
            break;
        case kHeroDamage1:
        case kHeroDamage2:
            if ((picked = subType == kHeroSubType)) wanted.plus("damageStat", value1);
            break;
        case kInfinitySpears:
            if ((picked = kind == kPikeman)) wanted.times("damageStat", value1);
            break;
        case kFastShot:
            if ((picked = subType == kUnitSubType && race == kElf && model.hasRangedWeapon())) {
                wanted.plus("instantReloadChance", value1);
            }
            break;
        case kDwarvenVeterancy:
            // The only draw of the techs: one for each dwarf, once.
            if (!(picked = race == kDwarf && kind != kGrayBeard)) break;
            if (model.veteranRoll < 0) model.veteranRoll = randomChance(value1) ? 1 : 0;
            if (model.veteranRoll == 1) {
                model.setMaterialFrame(kVeteranTextureSet);
                wanted.times("hpStat", value2);
                wanted.times("damageStat", value3);
                wanted.times("defenseStat", value4);
            }
            break;
        case kTheElite:
            picked = kind == kCaptain || kind == kPaladin || kind == kGrayBeard;
            break;
        case kWarriorPath:
            picked = subType == kUnitSubType && race == kElf;
            break;
        case kMankindsResolve:
            picked = subType == kUnitSubType && race == kHuman;
            break;
        case kDwarvenRunes:
            picked = subType == kUnitSubType && race == kDwarf;
            break;
        case kMagesFortune:
            picked = kind == kFireMage || kind == kIceMage;
            break;
        default:
            return;
    }
    if (!picked) return;
    switch (type) {
        case kTheElite:
        case kWarriorPath:
        case kMankindsResolve:
        case kDwarvenRunes:
        case kMagesFortune:
            wanted.times("hpStat", value1);
            wanted.times("damageStat", value2);
            break;
        default:
            break;
    }
    const bool held = type == kLongbows && model.hasStatModificationFrom(source);
    // Applying again replaces; a model that holds exactly what the tech
    // wants is left as it is (each change re-links its weapons' stats).
    if (!holdsExactly(model, source, wanted)) {
        model.removeStatModificationsFrom(source);
        for (int32_t i = 0; i < wanted.count; ++i) {
            const Wanted& w = wanted.items[i];
            model.addStatModification(source, w.stat, w.times, -1, w.value, -1.0f);
        }
    }

    switch (type) {
        case kReinforcedWalls1:
        case kReinforcedWalls2:
            // The new maximum first, so the heal fills it.
            model.syncStatProperties();
            model.heal(model.maxHp);
            break;
        case kFootmanTraining:
            if (!model.hasAI(kGuardAI)) {
                const float* p = kGuardAIParams;
                model.addAI(kGuardAI, p[0], p[1], p[2], p[3], p[4]);
            }
            break;
        case kLongbows:
            // Once, with the range it goes with.
            if (!held) model.addProjectileFlightTime(value1 * kFlightTimePerRange);
            break;
        case kWarriorPath:
            if (model.hasMeleeWeapon() && !model.hasAI(kChargeAI)) {
                const float* p = kChargeAIParams;
                model.addAI(kChargeAI, p[0], p[1], p[2], p[3], p[4]);
                for (int32_t ai : kRangedAIs) model.removeAI(ai);
            }
            break;
        case kMagesFortune:
            for (const MageAbility& mage : kMageAbilities) {
                if (kind != mage.unitKind) continue;
                // Held already: applying again only replaced the modifications.
                const auto it = model.abilityTable.find(mage.abilityId);
                if (it != model.abilityTable.end() && it->second.get()) break;
                auto* ability = new SVAbility(mage.abilityId, 1);
                ability->attackAnimation = "heavyattack";
                ability->setDamage(mage.minDamage, mage.maxDamage);
                ability->setStat("force", 0.0f);
                ability->setStat("aoe", kMageAbilityAoe);
                ability->setStat("range", model.getStat("rangeStat"));
                ability->setStat("tempEffect", 0.0f);
                ability->setStat("param1", kMageAbilityParam1);
                ability->setStat("param2", kMageAbilityParam2);
                // The chain chance slot, the cooldown and the two settings
                // the mages' casts carry.
                ability->setStat("chance", value3);
                ability->setStat("coolDownDuration", kMageAbilityCoolDown);
                ability->extraFloat3 = kMageAbilityFactor;
                ability->flashOnCritical = true;
                if (mage.stuns) {
                    ability->setStat("stunChance", 1.0f);
                    ability->setStat("stunTime", kMageAbilityStunTime);
                }
                model.addAbility(ability);
            }
            break;
        default:
            break;
    }
}


void BattleTech::makeExplosionWeapon() {
    using namespace battletech;
    auto* w = new SVWeapon(nullptr);
    w->setDamage(kBlastMinDamage, kBlastMaxDamage);
    w->setStat("force", kBlastForce);
    w->setStat("aoe", kBlastAoe);
    w->setStat("stunChance", kBlastStunChance);
    w->setStat("stunTime", kBlastStunTime);
    explosionWeapon = w;
}

void BattleTech::clearExplosionWeapon() {
    if (!explosionWeapon) return;
    explosionWeapon->destroy();
    explosionWeapon = nullptr;
}

std::string BattleTech::describe() const {
    using namespace battletech;
    const Description* d = descriptionOf(type);
    if (!d) return {};
    const float values[] = {value1, value2, value3, value4, value5};
    std::string out;
    for (const Piece& piece : d->pieces) {
        if (!piece.text) break;
        out += piece.text;
        float number = 0.0f;
        if (piece.source >= kValue1 && piece.source <= kValue5) {
            number = values[piece.source - kValue1];
        } else if (piece.source == kBlastDamage) {
            number = explosionWeapon ? (explosionWeapon->minDamage + explosionWeapon->maxDamage) * 0.5f : 0.0f;
        } else if (piece.source == kBlastStun) {
            number = explosionWeapon ? explosionWeapon->stunTime : 0.0f;
        } else {
            break;
        }
        number *= piece.factor;
        out += piece.sign ? formatSignedFloat("%.0f", number) : formatFloat("%.0f", number);
    }
    return out;
}

}  // namespace keld
