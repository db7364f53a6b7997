// What the human and dwarf kinds' tests read of a built unit: its listed
// attachments by file, a sub-mesh's visibility, an AI behaviour's values.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/model/Model.h"
#include "game/combat/UnitAI.h"
#include "game/units/unit/Unit.h"
#include "game/weapons/SVWeapon.h"

namespace keld::test::humankinds {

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
