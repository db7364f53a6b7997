#pragma once
// Combatants in a headless battle, for every combatant test: the fighter
// harness (at 60 frames a second unless told) with every game seam's double
// installed (the game state, the campaign, the team game, the game's effects,
// the battle's services, the running battle and its HUD), the race bodies and the dig sounds in its bundle,
// and sound on an OpenAL Soft loopback device that is never rendered. No GPU.
//
//   test::CombatHarness h(seed);
//   auto* a = h.spawn(test::StandIn::Melee, 1, 0, 0);   // a sword
//   auto* b = h.spawn(test::StandIn::Bow, 2, 100, 0);    // a bow
//   EXPECT_EQ(h.syncDraws([&] { a->knockbackForce(300); }), 1);
//   h.asDevice(2, b);                     // the same script as the other device
//
// The battle's services make a fighter's shots as the framework's projectiles
// and units as stand-ins; the fighters' own shots go through
// installGame3DProjectiles().

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "framework/teams/TeamCounters.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "tests/engine/sound/WavBuilder.h"
#include "game/combat/SVModel.h"
#include "game/heromodels/Hero.h"
#include "game/spawning/SkirmishBattle.h"
#include "game/projectiles/Projectile.h"
#include "game/projectiles/SVWorldObject.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/TeamDoubles.h"
#include "tests/support/SharedContent.h"
#include "tests/support/TestFolder.h"
#include "tools/item_models/ItemModels.h"

namespace keld::test {

enum class StandIn { Melee, Bow };

// A combatant of a race body with one weapon: a sword (range 40) or a bow
// (range 600, arrows of the straight kind).
class StandInCombatant : public SVModel {
public:
    explicit StandInCombatant(StandIn kind = StandIn::Melee, const std::string& body = "human.rkm2")
        : SVModel(body, 0), kind(kind) {
        weapon = makeSkirmishUnitWeapon(kind == StandIn::Bow);
        addWeapon(weapon, true);
    }
    StandIn kind = StandIn::Melee;
    // Held in the fighter's weapon list.
    SVWeapon* weapon = nullptr;
};

// The battle's services of the kit: shots are the framework's projectiles,
// units stand-ins of the type (bows for odd types), owned by the battle, and
// world objects the game's.
class CombatServices : public TestBattleServices {
public:
    std::vector<int32_t> unitTypes;
    // The battle environment: the harness's world.
    Layer* environment = nullptr;

    Layer* battleLayer() override { return environment; }
    // The world's slow motions asked for ("timeScale SCALE SECONDS"), the
    // world objects made ("worldObject KIND") and the count of them the
    // battle reports.
    std::vector<std::string> calls;
    float timeScale = 1.0f;
    int32_t worldObjects = 0;
    void setWorldTimeScale(float scale, float seconds) override {
        calls.push_back("timeScale " + RecordingGameEffects::num(scale) + " " + RecordingGameEffects::num(seconds));
    }
    float worldTimeScale() override { return timeScale; }
    // Recorded and counted, then made as the battle makes it.
    void createWorldObject(int32_t kind, GameWeapon* weapon, float x, float y, float z) override {
        calls.push_back("worldObject " + std::to_string(kind));
        ++worldObjects;
        SVWorldObject::create(kind, weapon, x, y, z);
    }
    int32_t countWorldObjects(int32_t, int32_t) override { return worldObjects; }
    void rebuildWalls(int32_t team) override { calls.push_back("rebuildWalls " + std::to_string(team)); }

    // A bare hero of the race, made as a preview.
    Model* createPreviewHero(int32_t race) override {
        previewRaces.push_back(race);
        return keld::createPreviewHero(race);
    }
    Object* createProjectile(GameWeapon* weapon) override { return new Projectile(weapon); }
    Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) override {
        unitTypes.push_back(type);
        auto* unit = new StandInCombatant(type % 2 != 0 ? StandIn::Bow : StandIn::Melee);
        unit->typeId = type;
        unit->setTeam(team);
        unit->setPlayerOwner(playerOwner);
        if (Layer* layer = battleLayer()) layer->addChild(unit);
        return unit;
    }
};

class CombatHarness : public FighterHarness {
public:
    explicit CombatHarness(int32_t seed, float fps = 60.0f) : CombatHarness(seed, fps, nullptr, nullptr) {}
    // In a match: the network (owned from now on) and the caller's lockstep,
    // as the fighter harness takes them.
    CombatHarness(int32_t seed, float fps, IGameNetwork* network, ILockstep* turns)
        : FighterHarness(seed, fps, network, turns), teams_(&teamGame) {
        writeBundle();
        installGame3DProjectiles();
        services.environment = &world();
        // A loopback device plays only as far as it is rendered, which the
        // harness never asks: a sound started stays playing until stopped, so
        // what a test sees does not hang on how fast the machine ran it.
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{22050, ALC_MONO_SOFT, ALC_SHORT_SOFT}); });
        engine_ = new SoundEngineOpenAL();
        setSoundEngine(engine_);
        engine_->start();
        state.inBattle = true;
        // A battle's counters start at nothing, whatever ran before.
        clearTeamCounters();
    }
    ~CombatHarness() {
        // Fighters outside the world go while the application that holds
        // their bodies' resources still lives (the fighter harness would
        // release them after it).
        for (Game3DModel* f : liveFighters()) f->destroy(true);
        deleteDeferredObjects();
        SoundManager::stopAll(-1, true, true);
        setFighterProjectileFactory(nullptr);
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::pausedSounds.clear();
        SoundManager::releaseQueue.clear();
        clearTeamCounters();
        SoundManager::throttleTable.clear();
    }

    // The seams' doubles, installed while the harness lives.
    TestGameState state;
    TestCampaign campaign;
    TeamGameDouble teamGame;
    RecordingGameEffects effects;
    CombatServices services;
    RecordingBattleState battle;
    RecordingBattleHud hud;

    // A stand-in of the kind on the team at (x, ground, z), spawned.
    StandInCombatant* spawn(StandIn kind, int32_t team, float x, float z, const std::string& body = "human.rkm2") {
        return place(new StandInCombatant(kind, body), team, x, z);
    }

    // The device that runs the script: its team is the local one and its
    // hero the character the camera follows (null: none).
    void asDevice(int32_t localTeam, Game3DModel* controlledHero) {
        state.local = localTeam;
        teamGame.localTeam = localTeam;
        world().setControlledCharacter(controlledHero);
    }

    // Draws an operation takes from the synchronised and from the local stream.
    static int32_t syncDraws(const std::function<void()>& op) {
        const int32_t before = syncRandomDrawCount();
        op();
        return syncRandomDrawCount() - before;
    }
    static int32_t localDraws(const std::function<void()>& op) {
        const int32_t before = localRandomDrawCount();
        op();
        return localRandomDrawCount() - before;
    }

    // The names of the sounds playing now, in start order of their data.
    std::vector<std::string> playingSounds() const {
        std::vector<std::string> names;
        for (auto& [name, data] : engine_->sounds) {
            for (Sound* instance : data->instances) {
                if (instance->isPlaying()) names.push_back(name);
            }
        }
        return names;
    }

    // The dig sounds' names, in the bundle.
    static const std::vector<std::string>& digSounds() {
        static const std::vector<std::string> names = {"dig1.wav", "dig2.wav", "dig3.wav"};
        return names;
    }

private:
    // The race bodies and the dig sounds, shared by every harness of the process.
    static const SharedContent& sharedBodies() {
        static const SharedContent bodies("combat_bodies", [](SharedContent& made) {
            // A name made twice holds its last bytes, written and linked once.
            std::map<std::string, std::string> files;
            for (auto& [name, bytes] : itemmodels::itemModelFiles()) files[name] = std::move(bytes);
            const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x10'));
            for (const std::string& name : digSounds()) files[name] = tone;
            for (const auto& [name, bytes] : files) made.write(name, bytes);
        });
        return bodies;
    }

public:
    // The names linked into every combat harness's folder.
    static const std::vector<std::string>& sharedBodyNames() { return sharedBodies().names(); }

private:
    // The shared bodies linked into the fresh folder; a name the fighter
    // harness wrote already is a clash that throws.
    static void writeBundle() {
        sharedBodies().linkInto(File::resourceRoot(), false);
        File::scanResourceRoot();
    }

    TeamGameScope teams_;
    SoundEngineOpenAL* engine_ = nullptr;
};

}  // namespace keld::test
