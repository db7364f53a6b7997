// What the skeleton, ghoul and goblin kind tests read off a built unit: the
// models at a point, a weapon's values by name, the AI list with its
// parameters, and the record's stats the recipes leave alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/model/Model.h"
#include "game/combat/UnitAI.h"
#include "game/units/UnitData.h"
#include "game/units/unit/Unit.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/UnitHarness.h"

namespace keld::test {

// The model of the file attached at the point of `on`, or null.
inline Model* attachedAt(const Model* on, const std::string& point, const std::string& file) {
    if (!on) return nullptr;
    const auto it = on->attachmentsByPoint.find(point);
    if (it == on->attachmentsByPoint.end()) return nullptr;
    for (Object3D* o : it->second) {
        auto* m = dynamic_cast<Model*>(o);
        if (m && m->modelName == file) return m;
    }
    return nullptr;
}

// The part of the file, or null.
inline Model* partNamed(const Unit& u, const std::string& file) {
    for (Model* p : u.parts) {
        if (p && p->modelName == file) return p;
    }
    return nullptr;
}

// Only this sub-mesh shows.
inline bool onlyMeshShown(Model* m, const std::string& shown) {
    if (!m || m->meshSettings.empty()) return false;
    for (const auto& [name, settings] : m->meshSettings) {
        if ((settings.visible != 0) != (name == shown)) return false;
    }
    return true;
}

inline SVWeapon* mainWeapon(const Unit& u, size_t i = 0) {
    return i < u.weapons.size() ? dynamic_cast<SVWeapon*>(u.weapons[i]) : nullptr;
}
inline SVWeapon* specialWeapon(const Unit& u, size_t i = 0) {
    return i < u.extraWeapons.size() ? dynamic_cast<SVWeapon*>(u.extraWeapons[i]) : nullptr;
}

// A weapon's value by name: its stats as the recipe set them (before the
// wielder's bonuses), and the few it keeps apart.
inline float weaponValue(GameWeapon& w, const std::string& name) {
    if (name == "effectDelay") return w.getEffectDelay();
    if (name == "startDelay") return w.getStartDelay();
    if (name == "projectileSpeed") return w.projectileSpeed;
    if (name == "projectileType") return float(w.projectileType);
    if (name == "projectileRef") return float(w.projectileRef);
    if (name == "damageType") return float(w.getDamageType());
    if (name == "useKind") return float(w.useKind);
    return w.getBaseStat(name);
}

struct WeaponValue {
    const char* name;
    float value;
};

inline void expectWeapon(GameWeapon* w, const std::vector<WeaponValue>& values, const std::string& what) {
    ASSERT_NE(w, nullptr) << what;
    for (const WeaponValue& v : values) EXPECT_FLOAT_EQ(weaponValue(*w, v.name), v.value) << what << " " << v.name;
}

struct AIRow {
    int32_t type;
    float p[5];
};

inline void expectAIs(const Unit& u, const std::vector<AIRow>& rows) {
    ASSERT_EQ(u.ais.size(), rows.size()) << u.typeId;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(u.ais[i]->type, rows[i].type) << u.typeId << " AI " << i;
        for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(u.ais[i]->params[k], rows[i].p[k]) << u.typeId << " AI " << i;
    }
}

// Each type at levels 1 to 6 with its record: every stat is the record's
// (within the unit's limits) but the named ones its recipe writes.
inline void expectRecordStats(UnitHarness& h, const std::vector<int32_t>& types,
                              const std::set<std::pair<int32_t, std::string>>& written) {
    for (int32_t type : types) {
        for (int32_t level = 1; level <= 6; ++level) {
            UnitData* record = h.record(type, 3, level);
            Unit* u = Unit::create(type, 3, 0);
            EXPECT_EQ(u->level, level) << type;
            for (const auto& [name, storage] : record->statStorage) {
                if (!storage || written.count({type, name})) continue;
                const float want = std::clamp(record->getStat(name), u->getStatMin(name), u->getStatMax(name));
                EXPECT_FLOAT_EQ(u->getStat(name), want) << type << " level " << level << " " << name;
            }
            u->destroy();
        }
    }
}

// Every type at levels 1, 3 and 5, with and without its record: no content
// miss, a body and something attached to it.
inline void expectContent(UnitHarness& h, const std::vector<int32_t>& types) {
    UnitContentLog::reset();
    for (int32_t type : types) {
        for (int32_t level : {1, 3, 5}) {
            for (bool withRecord : {false, true}) {
                Unit* u = h.build(type, 3, level, withRecord);
                EXPECT_FALSE(u->modelName.empty()) << type;
                EXPECT_FALSE(u->attachmentsByPoint.empty() && u->parts.empty()) << type;
                u->destroy();
            }
        }
    }
    EXPECT_EQ(UnitContentLog::missCount(), 0);
    for (const std::string& miss : UnitContentLog::misses()) ADD_FAILURE() << miss;
}

// Every type built twice from one seed, local draws between the builds of
// the second pass: the same digests and synchronised draws.
inline void expectSameFromOneSeed(UnitHarness& h, const std::vector<int32_t>& types, int32_t level) {
    const auto pass = [&](bool localDraws) {
        seedRandom(91);
        std::string digest;
        const int32_t before = syncRandomDrawCount();
        for (int32_t type : types) {
            Unit* u = h.build(type, 3, level, true);
            digest += UnitHarness::digest(*u);
            u->destroy();
            if (localDraws) localRandomFloat(0.0f, 1.0f);
        }
        return std::make_pair(digest, syncRandomDrawCount() - before);
    };
    const auto first = pass(false);
    const auto second = pass(true);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

}  // namespace keld::test
