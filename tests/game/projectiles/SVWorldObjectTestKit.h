#pragma once
// World objects in the combat kit: a harness (60 frames a second) with the
// traps' and the ground props' models in its bundle, a creator on team 1 at
// the origin, weapons made for it (kept here, destroyed after the test), and
// stand-ins to stand in range.
//
//   SVWorldObjectTest:  SVWeapon* w = weaponFor(creator); w->setStat("aoe", 100);
//                       SVWorldObject* o = make(SVWorldObject::kFireField, w);
//                       h.step(2);  // the object's first update comes a frame late

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "framework/teams/GameTeam.h"
#include "game/projectiles/SVWorldObject.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"
#include "tools/combat_models/TrapModels.h"
#include "tools/stand_in_models/StandInEffectProps.h"

namespace keld::test {

class WorldObjectTest : public ::testing::Test {
protected:
    WorldObjectTest() {
        std::vector<std::pair<std::string, std::string>> files = combatmodels::trapModelFiles();
        for (auto& file : standin::effectPropFiles()) files.push_back(std::move(file));
        const std::filesystem::path root = File::resourceRoot();
        for (const auto& [name, bytes] : files) {
            std::ofstream out(root / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        File::scanResourceRoot();
        creator = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    }
    ~WorldObjectTest() override {
        for (const Reference& w : weapons_) {
            if (auto* weapon = w.as<GameWeapon>()) weapon->destroy(false);
        }
        for (GameTeam* side : sides_) side->destroy();
    }

    // A weapon of the owner, outside its weapon list: a plain one, no damage.
    SVWeapon* weaponFor(Game3DModel* owner) {
        auto* w = new SVWeapon();
        w->setDamage(0.0f, 0.0f);
        if (owner) w->setOwner(owner);
        weapons_.emplace_back(w);
        return w;
    }
    // Through the battle's services, as the game's weapons make them.
    SVWorldObject* make(int32_t kind, GameWeapon* weapon, float x = 0.0f, float z = 0.0f) {
        return SVWorldObject::create(kind, weapon, x, h.groundHeight(x, z), z);
    }
    // A stand-in on the team at (x, z), its spawn stun over, with 100 hp
    // and no blood (whose hit point would draw from the synchronised stream).
    StandInCombatant* standIn(int32_t team, float x, float z) {
        StandInCombatant* c = h.spawn(StandIn::Melee, team, x, z);
        c->endStun();
        c->hpStat = 100.0f;
        c->syncStatProperties();
        c->changeFloat("hp", 100.0f);
        c->bleedAmount = 0.0f;
        return c;
    }
    // The team's record in the game state (computer-controlled or not).
    GameTeam* side(int32_t number, bool computer) {
        sides_.push_back(new GameTeam(number, computer));
        h.state.teams[number] = sides_.back();
        return sides_.back();
    }
    // The live world objects, in unit order.
    static std::vector<SVWorldObject*> liveObjects() {
        std::vector<SVWorldObject*> out;
        for (Game3DModel* f : CombatHarness::liveFighters()) {
            if (auto* o = dynamic_cast<SVWorldObject*>(f)) out.push_back(o);
        }
        return out;
    }

    CombatHarness h{31};
    StandInCombatant* creator = nullptr;

private:
    std::vector<Reference> weapons_;
    std::vector<GameTeam*> sides_;
};

}  // namespace keld::test
