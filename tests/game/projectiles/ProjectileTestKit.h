#pragma once
// The game's projectiles in the combat kit (60 frames a second): the
// fighters fire Projectiles (installProjectiles), the projectiles' sounds go
// to a recorder, the fly-by sounds are in the bundle, world objects are
// recorded instead of made, and the level can get a navigation mesh of
// 40-unit squares whose zones a test blocks.
//
//   test::ProjectileKit kit;
//   auto* archer = kit.archer(1, 0, 0);
//   Projectile* p = kit.shoot(archer, 1, {0, 20, 0}, {1, 0, 0});
//   kit.h.step(5);

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/DataCollection.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/levels/LevelNavigation.h"
#include "framework/projectiles/ProjectileSounds.h"
#include "game/projectiles/Projectile.h"
#include "game/services/IBattleServices.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatShotKit.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld::test {

// Positional sounds of projectiles, by name, with the local draws they took.
class ProjectileSoundLog : public IProjectileSounds {
public:
    ProjectileSoundLog() { setProjectileSounds(this); }
    ~ProjectileSoundLog() override { setProjectileSounds(nullptr); }
    ProjectileSoundLog(const ProjectileSoundLog&) = delete;
    ProjectileSoundLog& operator=(const ProjectileSoundLog&) = delete;
    Sound* playAt(const std::string& name, float, float, float) override {
        if (!name.empty()) played.push_back(name);
        return nullptr;
    }
    Sound* playAtWithLoop(const std::string&, bool, float, float, float) override { return nullptr; }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& s : played) n += s == name;
        return n;
    }
    std::vector<std::string> played;
};

// The kit's battle services with world objects recorded; the kit's own come
// back when it goes.
class WorldObjectRecorder : public CombatServices {
public:
    explicit WorldObjectRecorder(IBattleServices* restore) : restore_(restore) { setBattleServices(this); }
    ~WorldObjectRecorder() override { setBattleServices(restore_); }
    struct Made {
        int32_t kind;
        GameWeapon* weapon;
        float x, y, z;
    };
    void createWorldObject(int32_t kind, GameWeapon* weapon, float x, float y, float z) override {
        made.push_back({kind, weapon, x, y, z});
    }
    std::vector<Made> made;

private:
    IBattleServices* restore_;
};

// The level's navigation mesh while it lives: 10 x 10 zones of 40 from
// (-200, -200), zone (column c, row r) at index r * 10 + c.
class LevelMeshScope {
public:
    LevelMeshScope() {
        auto mesh = std::make_unique<NavMesh>();
        const std::string bytes = navtools::writeNavMeshBytes(
            navtools::squareGridPolygons(10, 10, 40.0f, -200.0f, -200.0f, [](int32_t, int32_t) { return 1u; }), true,
            1);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        mesh->read(stream);
        levelNavigation().mesh = std::move(mesh);
    }
    ~LevelMeshScope() { levelNavigation().mesh.reset(); }
    LevelMeshScope(const LevelMeshScope&) = delete;
    LevelMeshScope& operator=(const LevelMeshScope&) = delete;
    NavMesh& mesh() { return *levelNavigation().mesh; }
    // The zone holding the ground point.
    NavMeshZone* zoneAt(float x, float z) { return mesh().findZone(Vector3{x, 0.0f, z}); }
};

inline const std::vector<std::string>& flyBySoundNames() {
    static const std::vector<std::string> names = {"arrow-flyby1.wav", "bulletwhiz1.wav", "bulletwhiz2.wav",
                                                   "bulletwhiz3.wav"};
    return names;
}

class ProjectileKit {
public:
    explicit ProjectileKit(int32_t seed = 7) : h(seed, 60.0f) {
        writeShotBundle();
        const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x10'));
        const std::filesystem::path root = File::resourceRoot();
        for (const std::string& name : flyBySoundNames()) {
            std::ofstream out(root / name, std::ios::binary);
            out.write(tone.data(), std::streamsize(tone.size()));
        }
        File::scanResourceRoot();
        installProjectiles();
        h.state.profile["effectsSetting"] = 1;
    }
    ~ProjectileKit() { destroyLiveProjectiles(); }
    ProjectileKit(const ProjectileKit&) = delete;
    ProjectileKit& operator=(const ProjectileKit&) = delete;

    CombatHarness h;
    ProjectileSoundLog sounds;

    // A combatant of the team at (x, ground, z), its spawn stun over.
    ShotCombatant* archer(int32_t team, float x, float z) {
        auto* a = h.place(new ShotCombatant(StandIn::Bow), team, x, z);
        a->endStun();
        return a;
    }
    ShotCombatant* dummy(int32_t team, float x, float z) {
        auto* d = h.place(new ShotCombatant(StandIn::Melee), team, x, z);
        d->endStun();
        return d;
    }
    // A projectile of the kind from the archer's weapon, in the world at
    // the point, flying straight along the direction at the speed.
    Projectile* shoot(ShotCombatant* from, int32_t kind, const Vector3& at, const Vector3& along,
                      float speed = 10.0f) {
        from->weapon->projectileRef = kind;
        auto* p = new Projectile(from->weapon);
        p->setPosition(at.x, at.y, at.z);
        h.world().addChild(p);
        p->fireInDirection(along.x, along.y, along.z, speed);
        return p;
    }
    // A projectile of the weapon alone (no world, no flight), for its look.
    static Projectile* make(GameWeapon* weapon) { return new Projectile(weapon); }

    // Effects of the class in the battle's 3D layer.
    template <class E>
    int effects() {
        int n = 0;
        for (int32_t i = 0; i < h.world().getNumChildren(); ++i) {
            n += dynamic_cast<E*>(h.world().getChildAt(i)) != nullptr;
        }
        return n;
    }
    template <class E>
    E* lastEffect() {
        for (int32_t i = h.world().getNumChildren() - 1; i >= 0; --i) {
            if (auto* e = dynamic_cast<E*>(h.world().getChildAt(i))) return e;
        }
        return nullptr;
    }
};

}  // namespace keld::test
