#pragma once
// Units in a headless battle: the combatant harness at 30 frames a second
// with its game-state double, plus the teams' unit records the harness owns.
//
//   test::UnitHarness h(seed);
//   Unit* u = h.build(1000, 3, 5, true);   // type, team, level, with a record
//   h.digest(u);                          // what construction made, one line
//
// A unit is built as the battle's services build one: in the world, not yet
// placed or spawned. build() with a record makes (or reuses) the team's
// UnitData of the type at that level, as the game state does.
//
// The kinds' stand-in content is written once a process, read-only, and
// linked into each harness's folder: a test that needs other bytes under
// one of its names removes the link first.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "game/units/UnitData.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/units/unit/Unit.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/SharedContent.h"
#include "tests/support/TestFolder.h"
#include "tools/item_models/HumanKindModels.h"
#include "tools/combat_models/CombatModels.h"
#include "tools/combat_models/HordeModels.h"
#include "tools/item_models/SkeletonGoblinModels.h"

namespace keld::test {

// While it lives, the kinds are built with the common settings only (for
// tests of the kinds' work that arm the unit themselves); their recipes are
// put back after.
class KindsWithoutRecipes {
public:
    explicit KindsWithoutRecipes(std::vector<int32_t> types) : types_(std::move(types)) {
        for (int32_t type : types_) kept_.push_back(replaceKindRecipe(type, nullptr));
    }
    ~KindsWithoutRecipes() {
        for (size_t i = 0; i < types_.size(); ++i) replaceKindRecipe(types_[i], kept_[i]);
    }
    KindsWithoutRecipes(const KindsWithoutRecipes&) = delete;
    KindsWithoutRecipes& operator=(const KindsWithoutRecipes&) = delete;

private:
    std::vector<int32_t> types_;
    std::vector<KindRecipe> kept_;
};

class UnitHarness : public CombatHarness {
public:
    explicit UnitHarness(int32_t seed) : CombatHarness(seed, 30.0f) {
        writeKindContent();
        UnitContentLog::reset();
    }
    // In a match (see CombatHarness).
    UnitHarness(int32_t seed, IGameNetwork* network, ILockstep* turns) : CombatHarness(seed, 30.0f, network, turns) {
        writeKindContent();
        UnitContentLog::reset();
    }
    ~UnitHarness() {
        for (auto& [key, record] : records_) state.teamData.erase(key);
        UnitContentLog::reset();
    }

    // The team's record of the type at the level (made on first use).
    UnitData* record(int32_t type, int32_t team, int32_t level) {
        std::unique_ptr<UnitData>& r = records_[{team, type}];
        if (!r) r = std::make_unique<UnitData>(type);
        r->level = level;
        r->setUpData();
        state.teamData[{team, type}] = r.get();
        return r.get();
    }
    void dropRecord(int32_t type, int32_t team) { state.teamData.erase({team, type}); }

    Unit* build(int32_t type, int32_t team, int32_t level, bool withRecord) {
        if (withRecord) {
            record(type, team, level);
        } else {
            dropRecord(type, team);
        }
        return Unit::create(type, team, 0);
    }

    // The bundle's sounds beside the harness's models: each sound file of the
    // test bundle linked into the harness's folder, so that the kinds' voices
    // and weapon sounds are found as in the game.
    static void linkBundleSounds() {
#ifdef KELD_TEST_BUNDLE_DIR
        namespace fs = std::filesystem;
        const fs::path root = File::resourceRoot();
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(KELD_TEST_BUNDLE_DIR, ec)) {
            if (entry.path().extension() != ".wav") continue;
            const fs::path link = root / entry.path().filename();
            if (!fs::exists(link, ec)) fs::create_symlink(entry.path(), link, ec);
        }
        File::scanResourceRoot();
#endif
    }

    // The fighter harness's digest of every live fighter stays reachable.
    using FighterHarness::digest;
    // What construction made of the unit, in one line.
    static std::string digest(const Unit& u) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "type %d level %d race %d mode %d target %d wall %d mirrored %d scale %.6f centre %.4f "
                      "radius %.2f weapons %zu special %zu ais %zu voices %zu criteria %zu prefersWalls %d gun %d "
                      "speed %.4f body %s parts %zu\n",
                      u.typeId, u.level, u.raceTypeId, u.targetingMode, u.targetTypeId, int(u.wallUnitRequested),
                      int(u.mirrored), double(u.unitScale), double(u.centerOffset[1]), double(u.radius),
                      u.weapons.size(), u.extraWeapons.size(), u.ais.size(), u.attackShouts.size(),
                      u.targetPriorities.size(), int(u.prefersWalls), u.hasGunPowderWeapon,
                      double(u.moveAnimSpeedMultiplier), u.modelName.c_str(), u.parts.size());
        return line;
    }

    // The sounds the kinds' weapons name, in the bundle.
    static const std::vector<std::string>& kindWeaponSounds() {
        static const std::vector<std::string> names = {"magic-fireball-shot.wav", "curse_spell1.wav", "spider1.wav",
                                                       "catapult_retract.wav", "catapult_release.wav"};
        return names;
    }

private:
    // The kind groups' stand-in content (the combatants' models, the kinds'
    // bodies, gear and voices, the weapons' sounds); a name two groups make
    // is the first group's. Made and written once a process, into a folder
    // of its own, read-only.
    static const SharedContent& kindContent() {
        static const SharedContent content("unit_kind_content", [](SharedContent& made) {
            const auto add = [&made](const std::vector<std::pair<std::string, std::string>>& more) {
                for (const auto& [name, bytes] : more) made.write(name, bytes);
            };
            add(itemmodels::skeletonGoblinModelFiles());
            add(itemmodels::humanKindModelFiles());
            add(combatmodels::combatModelFiles());
            // A spider body where no other content brings one.
            add(combatmodels::hordeSpiderFiles());
            const std::string tone = wavFile(1, 22050, 16, std::string(2205, '\x10'));
            for (const std::string& name : itemmodels::humanKindSoundNames()) made.write(name, tone);
            for (const std::string& name : kindWeaponSounds()) made.write(name, tone);
        });
        return content;
    }

    static void writeKindContent() {
        kindContent().linkInto(File::resourceRoot(), true);
        File::scanResourceRoot();
    }

    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<UnitData>> records_;
};

}  // namespace keld::test
