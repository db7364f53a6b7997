// What the kind tests build and read: a kind's recipe alone on a bare unit,
// a unit of a changed record; a built unit's listed attachments by file, a
// sub-mesh's visibility, an AI behaviour's values.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/model/Model.h"
#include "game/combat/UnitAI.h"
#include "game/units/UnitData.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/units/unit/Unit.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/UnitHarness.h"

namespace keld::test::humankinds {

// The kind's recipe alone at `level`, without a record, on a unit of a kind
// without recipe (no finish): what the recipe itself writes.
inline Unit* recipeOnly(UnitHarness& h, int32_t type, int32_t level) {
    Unit* u = h.build(1010, 3, 1, false);
    u->level = level;
    KindBuilder b(*u, *u, nullptr, level);
    runKindRecipe(type, b);
    return u;
}

// A unit of the kind with the team's record of the level, changed first.
template <class Change>
Unit* buildWith(UnitHarness& h, int32_t type, int32_t level, Change change) {
    UnitData* record = h.record(type, 3, level);
    change(*record);
    return Unit::create(type, 3, 0);
}

inline std::vector<std::string> partFiles(const Unit& u) {
    std::vector<std::string> files;
    for (const Model* m : u.parts) files.push_back(m->modelName);
    return files;
}

inline int partCount(const Unit& u, const std::string& file) {
    const std::vector<std::string> files = partFiles(u);
    return int(std::count(files.begin(), files.end(), file));
}

inline const Model* part(const Unit& u, const std::string& file) {
    for (const Model* m : u.parts) {
        if (m->modelName == file) return m;
    }
    return nullptr;
}

// A mesh never touched keeps the file's visibility (shown).
inline bool meshShown(const Model* m, const std::string& mesh) {
    const MeshSettings* s = const_cast<Model*>(m)->findMeshSettings(mesh);
    return !s || s->visible != 0;
}

inline std::vector<float> aiValues(const UnitAI& ai) {
    return {float(ai.type), ai.params[0], ai.params[1], ai.params[2], ai.params[3], ai.params[4]};
}

inline SVWeapon* mainWeapon(const Unit& u) {
    return u.weapons.empty() ? nullptr : dynamic_cast<SVWeapon*>(u.weapons.front());
}
inline SVWeapon* specialWeapon(const Unit& u) {
    return u.extraWeapons.empty() ? nullptr : dynamic_cast<SVWeapon*>(u.extraWeapons.front());
}

}  // namespace keld::test::humankinds
