// Variants, the linked weapon and bonus stats of GameWeapon.
//
// A bonus stat ("<stat>Bonus" or "<stat>MultiplierBonus") lives on the
// weapon and follows its sources' properties; each variant (or the weapon
// itself while it has none) carries one modification per bonus stat, named
// linkedBonusKey, that applies it to the base stat: v × m + a. Linked
// weapons carry none: a linked effect adds the bonuses to the copied
// numbers itself.
#include <algorithm>

#include "engine/core/math/Random.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr float kBonusLimit = 999999.0f;

// Walks a chain of links from `start`, stopping at a weapon already met.
template <class Visit>
void walkChain(GameWeapon* start, std::vector<GameWeapon*>& met, Visit&& visit) {
    for (GameWeapon* w = start; w && std::find(met.begin(), met.end(), w) == met.end();
         w = w->linkedWeapon.get()) {
        met.push_back(w);
        visit(w);
    }
}

}  // namespace

// --- Variants ------------------------------------------------------------------------

void GameWeapon::addVariant(GameWeapon* weapon) {
    if (variants.empty()) {
        GameWeapon* base = newWeapon(this);
        variants.push_back(base);
        addBonusLinks(base);
        removeStatModificationsFrom(linkedBonusKey);
    }
    if (!weapon || weapon == this) return;
    variants.push_back(weapon);
    addBonusLinks(weapon);
}

void GameWeapon::setVariants(const std::vector<GameWeapon*>& templates) {
    for (GameWeapon* v : variants) {
        if (!v || v == this) continue;
        v->removeStatModificationsFrom(linkedBonusKey);
        v->destroy(true);
    }
    variants.clear();
    // Its numbers may come from a variant that is going.
    currentVariant = this;
    for (GameWeapon* t : templates) addVariant(newWeapon(t));
    // Without variants the weapon carries its bonus links itself again.
    if (variants.empty()) addBonusLinks(this);
}

void GameWeapon::pickVariant() {
    if (linkedWeapon.get() && variants.empty()) addVariant(nullptr);
    currentVariant = this;
    const float r = randomFloat(0.0f, 0.99f);
    float sum = 0.0f;
    for (GameWeapon* v : variants) {
        sum += v->variantWeight;
        if (r < sum) {
            currentVariant = v;
            return;
        }
    }
}

bool GameWeapon::setLinkedWeapon(GameWeapon* weapon) {
    std::vector<GameWeapon*> met;
    bool loops = weapon == this;
    walkChain(weapon, met, [&](GameWeapon* w) { loops = loops || w == this; });
    if (loops) return false;
    linkedWeapon = weapon;
    if (weapon && std::none_of(ownedLinks_.begin(), ownedLinks_.end(),
                               [&](const TypedReference<GameWeapon>& r) { return r.get() == weapon; })) {
        ownedLinks_.emplace_back(weapon);
    }
    if (variants.empty()) addVariant(nullptr);
    return true;
}

std::vector<GameWeapon*> GameWeapon::collectWeapons() const {
    std::vector<GameWeapon*> list;
    auto take = [&list](GameWeapon* w) {
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        list.push_back(w);
    };
    std::vector<GameWeapon*> met;
    if (variants.empty()) {
        walkChain(linkedWeapon.get(), met, take);
        return list;
    }
    for (GameWeapon* v : variants) {
        met.clear();
        walkChain(v, met, take);
    }
    return list;
}

// --- Bonuses -------------------------------------------------------------------------

std::vector<GameWeapon*> GameWeapon::bonusTargets() {
    std::vector<GameWeapon*> list;
    for (GameWeapon* v : variants) {
        if (v && std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    }
    if (list.empty()) {
        list.push_back(this);
    } else {
        removeStatModificationsFrom(linkedBonusKey);
    }
    return list;
}

float& GameWeapon::bonusSlot(std::map<std::string, float*, std::less<>>& map, std::string_view stat,
                             std::string_view key) {
    if (auto it = map.find(stat); it != map.end()) return *it->second;
    float& slot = bonusValues[std::string(key)];
    slot = 0.0f;
    registerStat(key, &slot, -kBonusLimit, kBonusLimit, 0.0f);
    bonusStatNames.emplace(key);
    map.emplace(std::string(stat), &slot);
    return slot;
}

namespace {

// One link per weapon, stat and kind: a second would add the bonus twice.
bool hasBonusLink(const GameWeapon& w, const std::string& source, std::string_view stat, bool percent) {
    return std::any_of(w.statModifications.begin(), w.statModifications.end(), [&](const StatModification* m) {
        return m->source == source && m->statName == stat && m->isPercent == percent;
    });
}

void linkBonus(GameWeapon& target, GameWeapon& holder, std::string_view stat, std::string_view key, bool percent) {
    if (hasBonusLink(target, holder.linkedBonusKey, stat, percent)) return;
    target.addLinkedStatModification(holder.linkedBonusKey, stat, &holder, key, percent, -1, 1.0f);
}

}  // namespace

void GameWeapon::addBonusLinks(GameWeapon* target) {
    for (const auto& entry : additiveBonuses) linkBonus(*target, *this, entry.first, entry.first + "Bonus", false);
    for (const auto& entry : multiplierBonuses) {
        linkBonus(*target, *this, entry.first, entry.first + "MultiplierBonus", true);
    }
}

void GameWeapon::addStatBonus(std::string_view name, Object* source, std::string_view stat,
                              std::string_view sourceStat, bool multiplier, float factor) {
    const std::string key = std::string(stat) + (multiplier ? "MultiplierBonus" : "Bonus");
    bonusSlot(multiplier ? multiplierBonuses : additiveBonuses, stat, key);
    addLinkedStatModification(name, key, source, sourceStat, false, -1, factor);
    for (GameWeapon* w : bonusTargets()) linkBonus(*w, *this, stat, key, multiplier);
}

void GameWeapon::addDamageBonus(std::string_view name, Object* source, std::string_view sourceStat, float centre,
                                float halfWidth) {
    bonusSlot(additiveBonuses, "minDamage", "minDamageBonus");
    bonusSlot(additiveBonuses, "maxDamage", "maxDamageBonus");
    addLinkedStatModification(name, "minDamageBonus", source, sourceStat, false, -1, centre - halfWidth);
    addLinkedStatModification(name, "maxDamageBonus", source, sourceStat, false, -1, centre + halfWidth);
    for (GameWeapon* w : bonusTargets()) {
        linkBonus(*w, *this, "minDamage", "minDamageBonus", false);
        linkBonus(*w, *this, "maxDamage", "maxDamageBonus", false);
    }
}

void GameWeapon::clearBonuses(std::string_view name) {
    removeStatModificationsFrom(name);
    if (variants.empty()) {
        removeStatModificationsFrom(linkedBonusKey);
    } else {
        for (GameWeapon* v : variants) {
            if (v) v->removeStatModificationsFrom(linkedBonusKey);
        }
    }
    for (const std::string& key : bonusStatNames) unregisterStat(key);
    bonusStatNames.clear();
    additiveBonuses.clear();
    multiplierBonuses.clear();
    bonusValues.clear();
}

void GameWeapon::removeAllStatModifications() {
    std::vector<int32_t> ids;
    for (const StatModification* m : statModifications) {
        if (m->source != linkedBonusKey) ids.push_back(m->id);
    }
    for (int32_t id : ids) removeStatModification(id);
}

}  // namespace keld
