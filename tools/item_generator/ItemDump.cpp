#include "tools/item_generator/ItemDump.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/equipment/Equipment.h"
#include "game/services/IPerk.h"
#include "game/weapons/SVWeapon.h"

namespace keld::itemtools {

namespace {

class StandInPerk : public IPerk {
public:
    StandInPerk(int32_t id, int32_t level) : id_(id), level_(level) {}
    int32_t perkId() const override { return id_; }
    int32_t perkLevel() const override { return level_; }
    std::string text() const override { return "perk " + std::to_string(id_) + " level " + std::to_string(level_); }

private:
    int32_t id_;
    int32_t level_;
};

std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string hex(int32_t colour) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(colour));
    return buffer;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string keys(const std::map<std::string, std::string, std::less<>>& table) {
    std::string out = "[";
    for (const auto& [key, unused] : table) out += (out.size() > 1 ? ", " : "") + quoted(key);
    return out + "]";
}

void look(std::string& out, const Equipment& e) {
    out += "model " + quoted(e.modelName) + " bone " + quoted(e.extraText2) + " variant " + std::to_string(e.extraInt) +
           " tint " + hex(e.extraColor) + " scale " + number(e.extraScale) + " offset " + number(e.offsetX) + " " +
           number(e.offsetY) + " " + number(e.offsetZ) + " mirrored " + std::to_string(e.mirrored) + " shown " +
           keys(e.extraTables[0]) + " hidden " + keys(e.extraTables[1]) + "\n";
}

void weaponLines(std::string& out, const char* label, const SVWeapon* w) {
    out += label;
    if (!w) {
        out += " none\n";
        return;
    }
    out += " minDamage " + number(w->minDamage) + " maxDamage " + number(w->maxDamage) + " armorPiercing " +
           number(w->armorPiercing) + " criticalChance " + number(w->criticalChance) + " staminaCost " +
           number(w->staminaCost) + " cooldownMultiplier " + number(w->cooldownMultiplier) + " range " +
           number(w->range) + " force " + number(w->force) + " stunChance " + number(w->stunChance) + " stunTime " +
           number(w->stunTime) + " shootThrough " + number(w->shootThrough) + " damageType " +
           std::to_string(w->getDamageType()) + " projectile " + std::to_string(w->projectileRef) + " minRange " +
           number(w->minRange) + " maxRange " + number(w->maxRange) + " effectArc " + number(w->effectArc) +
           " critical " + number(w->minCritical) + " " + number(w->maxCritical) + " manaCost " + number(w->manaCost) +
           " attackSpeed " + number(w->attackSpeed) + " flight " + std::to_string(w->projectileType) + " speed " +
           number(w->projectileSpeed) + " shake " + number(w->shakeStrength) + " group " +
           std::to_string(w->getGroupSize()) + " reload " + number(w->reloadDuration) + " cone " +
           std::to_string(w->coneStrike) + " bow " + std::to_string(w->isBow) + " gun " + std::to_string(w->isGun) +
           " ranged " + std::to_string(w->countsAsRanged) + " animation " + quoted(w->attackAnimation) + "\n";
}

// The weapons as the family branch left them, before the bonus step.
void branchWeapons(Equipment& item, void* context) {
    auto& out = *static_cast<std::string*>(context);
    weaponLines(out, "branch weapon", item.weapon.get());
    weaponLines(out, "branch heavyWeapon", item.heavyWeapon.get());
}

bool parseInt(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool parseList(const std::string& text, std::vector<int32_t>& values) {
    values.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        int32_t value = 0;
        if (!parseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
            return false;
        values.push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

StandInCampaign::StandInCampaign() { setCampaign(this); }
StandInCampaign::~StandInCampaign() { setCampaign(nullptr); }

IPerk* StandInCampaign::createPerk(int32_t id, int32_t level, float value) { return new StandInPerk(id, level); }

int32_t StandInCampaign::pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) {
    std::vector<int32_t> pool;
    for (int32_t id = 0; id <= 25; ++id) {
        if (id != excluded) pool.push_back(id);
    }
    return pool[static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(pool.size()) - 1))];
}

std::string dumpEquipment(const Equipment& e) {
    std::string out;
    out += "name " + quoted(e.getName()) + "\n";
    out += "baseName " + quoted(e.baseName) + "\n";
    out += "icon " + quoted(e.iconName) + "\n";
    out += "level " + std::to_string(e.level) + " generated " + std::to_string(e.generatedLevel) + "\n";
    out += "location " + std::to_string(e.baseType) + " slot " + quoted(e.slotName) + "\n";
    out += "seed " + std::to_string(e.randSeed) + " version " + std::to_string(e.version) + "\n";
    out += "race " + std::to_string(e.raceType) + " family " + std::to_string(e.family) + " type " +
           std::to_string(e.equipmentType) + " evil " + std::to_string(e.evil) + " starter " +
           std::to_string(e.starterEquipmentForRace) + "\n";
    const std::pair<const char*, uint8_t> flags[] = {
        {"mirrored", e.mirrored},       {"twoHanded", e.twoHanded},   {"leftHanded", e.leftHanded},
        {"hidesQuiver", e.hidesQuiver}, {"usesArrows", e.usesArrows}, {"imbuedCape", e.imbuedCape},
        {"natureSpirit", e.natureSpirit}, {"hasHorns", e.hasHorns},   {"runeAnvil", e.runeAnvil},
        {"usesLeftHand", e.usesLeftHand}, {"hidesHair", e.hidesHair}, {"hidesEars", e.hidesEars},
        {"rangedStance", e.rangedStance}};
    out += "flags";
    for (const auto& [flag, value] : flags) out += std::string(" ") + flag + " " + std::to_string(value);
    out += "\n";
    out += "item ";
    look(out, e);
    out += "pieces " + std::to_string(e.pieces.size()) + "\n";
    for (size_t i = 0; i < e.pieces.size(); ++i) {
        out += "piece " + std::to_string(i) + " ";
        look(out, *e.pieces[i]);
    }
    weaponLines(out, "weapon", e.weapon.get());
    weaponLines(out, "heavyWeapon", e.heavyWeapon.get());
    for (const auto& [stat, amount] : e.statBonuses) out += "bonus " + stat + " " + number(amount) + "\n";
    for (const auto& [stat, factor] : e.statMultipliers) out += "multiplier " + stat + " " + number(factor) + "\n";
    for (const IPerk* perk : e.perks) {
        out += "perk " + std::to_string(perk->perkId()) + " level " + std::to_string(perk->perkLevel()) + "\n";
    }
    out += "draws " + std::to_string(e.generationDraws) + "\n";
    return out;
}

bool parseDumpArguments(const std::vector<std::string>& arguments, DumpRequest& request, std::string& error) {
    bool haveLocation = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--evil") {
            request.evil = true;
            continue;
        }
        const bool known = a == "--seed" || a == "--level" || a == "--location" || a == "--race" || a == "--family" ||
                           a == "--starter";
        if (!known) {
            error = "unknown argument " + quoted(a);
            return false;
        }
        if (i + 1 == arguments.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& v = arguments[++i];
        bool ok = true;
        if (a == "--seed") {
            ok = parseList(v, request.seeds);
        } else if (a == "--level") {
            ok = parseList(v, request.levels);
        } else if (a == "--location") {
            ok = parseInt(v, request.location);
            haveLocation = ok;
        } else if (a == "--race") {
            ok = parseInt(v, request.race);
        } else if (a == "--family") {
            ok = parseInt(v, request.family);
        } else {
            ok = parseInt(v, request.starter);
        }
        if (!ok) {
            error = a + ": not a whole number: " + quoted(v);
            return false;
        }
    }
    if (request.seeds.empty() || request.levels.empty() || !haveLocation) {
        error = "--seed, --level and --location are needed";
        return false;
    }
    return true;
}

std::string runDump(const DumpRequest& request) {
    std::string out;
    for (int32_t seed : request.seeds) {
        for (int32_t level : request.levels) {
            if (!out.empty()) out += "\n";
            auto* item = new Equipment();
            item->randSeed = seed;
            item->raceType = request.race;
            item->evil = request.evil ? 1 : 0;
            item->equipmentType = request.family;
            item->starterEquipmentForRace = request.starter;
            std::string branch;
            item->weaponBranchHook = branchWeapons;
            item->weaponBranchContext = &branch;
            item->generate(level, request.location);
            out += dumpEquipment(*item);
            out += branch;
            item->destroy();
        }
    }
    deleteDeferredObjects();
    return out;
}

}  // namespace keld::itemtools
