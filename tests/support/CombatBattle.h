#pragma once
// A scripted battle of the game's combatants without a graphics back end,
// built like HeadlessBattle: the application in the battle state, a
// Game3DEnvironment as its world, the game's ActionController in the
// controller slot and every game seam's double (the battle's services make
// the units). The battle itself is the skirmish (game/spawning's
// SkirmishBattle, which the launch scene draws): two sides on the castle
// mesh (castlePolygons()), heroes, an AI hero, spawn points whose waves
// bring stand-in melee and bow units, each kind with its unit AI (types 0,
// 2, 5, 9, 11, 14, 15, 17, 18, 21). Builds reach the spawn points through
// the team game's buildUnit. The skirmish's seeded script of the game's
// actions 200 to 209 and the aimed attack 115 drives the players; a chat
// line goes out every 97 turns.
//
//   test::CombatBattle b(seed);                // alone: both players here
//   b.begin({10, 600});
//   b.step(600);
//   b.checksums(); b.lines(); b.snapshots; b.chatShown(); b.decided()
//
// In a match the network and the lockstep come from the caller and each
// side queues only its own player's lines and chat.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepScript.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer3D.h"
#include "engine/files/File.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "framework/app/GameApplication.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/battle/PauseWindowHost.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamCounters.h"
#include "game/actions/ActionController.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/heromodels/Hero.h"
#include "game/spawning/SkirmishBattle.h"
#include "game/spawning/SpawnPoint.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/game/buildings/BuildingKit.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/HeadlessBattle.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/TeamDoubles.h"
#include "tests/support/TestFolder.h"
#include "tools/combat_models/BuildingModels.h"
#include "tools/combat_models/HeroModels.h"
#include "tools/item_models/ItemModels.h"
#include "tools/navigation/NavMeshWriter.h"
#include "tools/stand_in_models/StandInFighter.h"

namespace keld::test {

// The HUD slot: builds need a 2D layer that hosts the pause window.
class CombatBattleHud : public LayerSlot, public PauseWindowHost {
public:
    void openPauseWindow(int32_t) override {}
    void closePauseWindow(int32_t) override {}
};

// A side whose research answers yes and is counted.
class CombatBattleSide : public GameTeam {
public:
    CombatBattleSide(int32_t number, int32_t player) : GameTeam(number, false) {
        players[player].playerNumber = player;
    }
    int32_t researched = 0;
    int32_t cancelled = 0;
    bool startResearch(int32_t, int32_t) override { return ++researched > 0; }
    bool cancelResearch(int32_t, int32_t) override { return ++cancelled > 0; }
};

using CombatBattleKind = SkirmishKind;
inline const CombatBattleKind* combatBattleKind(int32_t type) { return skirmishKind(type); }

// The battle's services: stand-in units of the kind, on the battle's mesh,
// with the AI of their kind, kept (weakly) until the spawn that asked for
// them starts them.
class CombatBattleServices : public CombatServices {
public:
    SkirmishBattle* skirmish = nullptr;
    bool swordsOnly = false;
    Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) override {
        unitTypes.push_back(type);
        const CombatBattleKind* kind = combatBattleKind(type);
        auto* unit = new StandInCombatant(kind && kind->bow && !swordsOnly ? StandIn::Bow : StandIn::Melee);
        skirmish->dressUnit(unit, type, team, playerOwner, battleLayer());
        skirmish->made.emplace_back(unit);
        return unit;
    }
};

// Builds go through the team game: a unit of the type at the team's point.
class CombatBattleTeamGame : public TeamGameDouble {
public:
    std::function<bool(int32_t team, int32_t unit)> build;
    int32_t builds = 0;
    bool buildUnit(int32_t team, int32_t unit, int32_t, int32_t) override {
        ++builds;
        return build && build(team, unit);
    }
    // The gate of the team's castle, moved out along its front by the
    // distance; offset -1 draws a side offset (synchronised).
    Vector3 getTeamGatePosition(int32_t team, float distance, int32_t offset) override {
        return skirmishGatePosition(team, distance, offset);
    }
};

class CombatBattle {
public:
    static constexpr int32_t kSeed = SkirmishLayout::kSeed;
    static constexpr int kChatEvery = 97;
    // Game actions the script uses beside the builds (200, 209) and the
    // research (206, 208).
    static constexpr int kAimedAttack = Game3DActionController::kReplayAimedAttack;
    static constexpr int kWaveEvery = SkirmishLayout::kWaveEvery;
    // The ground's half width.
    static constexpr float kField = SkirmishLayout::kField;

    struct Setup {
        // Units per side at the start (the heroes besides).
        int perTeam = 10;
        int turns = 600;
        // Whose script lines and chat this device queues: 1 or 2 in a
        // match, 0 both (alone).
        int localPlayer = 0;
        // One extra synchronised draw at the end of this turn's update (-1 none).
        int extraDrawTurn = -1;
        int32_t seed = kSeed;
        // Off: no script lines and no chat.
        bool scripted = true;
        // Off: the game's effects seam is left silent (none installed).
        bool recordEffects = true;
        // Waves every kWaveEvery turns (off: only the first).
        bool waves = true;
        // This turn three preview heroes are made (-1 never).
        int previewTurn = -1;
        // Set: every unit and the AI hero fight with swords and the castle
        // has no towers, so that no shot is made.
        bool swordsOnly = false;
        // The unit types the waves deal out in turn (empty: every kind's).
        std::vector<int32_t> kinds;
    };

    explicit CombatBattle(int32_t seed = kSeed, float fps = 30.0f) : CombatBattle(seed, fps, nullptr, nullptr) {}
    CombatBattle(int32_t seed, float fps, IGameNetwork* network, ILockstep* turns)
        : bundle_(keld::testing::freshTestFolder("combat_battle")), active_(turns ? turns : &turns_),
          teams_(&teamGame) {
        resetGameAppState();
        if (network) IGameNetwork::setInstance(network);
        FighterHarness::resetFighterWorld(seed);
        setFrameRate(fps);
        writeBundle();
        File::setResourceRoot("");
        File::setResourceRoot(bundle_.string());
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        navMesh_ = std::make_unique<NavMesh>();
        const std::string navBytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
        ReadStream stream(navBytes.data(), int32_t(navBytes.size()));
        navMesh_->read(stream);
        services.skirmish = &skirmish;
        installGame3DProjectiles();
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{22050, ALC_MONO_SOFT, ALC_SHORT_SOFT}); });
        engine_ = new SoundEngineOpenAL();
        setSoundEngine(engine_);
        engine_->start();

        setLockstep(active_);
        app_ = new HeadlessGameApplication();
        app_->setState(GameApplication::BATTLE_STATE);
        setTopLayerInterface(&shown_);
        controller_ = std::make_unique<ActionController>();
        active_->setLockstepApplication(controller_.get());
        state.teams[1] = &side1_;
        state.teams[2] = &side2_;
        state.inBattle = true;
        teamGame.build = [this](int32_t team, int32_t unit) { return buildAt(team, unit); };
        seedRandom(seed);
        seedLocalRandom(seed);
    }

    ~CombatBattle() {
        endWorld();
        setTopLayerInterface(nullptr);
        delete app_;
        navMesh_.reset();
        setFighterProjectileFactory({});
        active_->setLockstepApplication(nullptr);
        controller_.reset();
        setLockstep(nullptr);
        SoundManager::stopAll(-1, true, true);
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::pausedSounds.clear();
        SoundManager::releaseQueue.clear();
        SoundManager::throttleTable.clear();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(bundle_, ignored);
        state.teams.clear();
        resetGameAppState();
        FighterHarness::resetFighterWorld(0);
        resetFrameClock();
    }
    CombatBattle(const CombatBattle&) = delete;
    CombatBattle& operator=(const CombatBattle&) = delete;

    // A fresh battle: the old world, its combatants and spawn points gone,
    // the streams seeded, the kept lists emptied; the castle, both sides'
    // heroes and first waves, and the script for `setup.turns` turns.
    void begin(const Setup& setup) {
        endWorld();
        setup_ = setup;
        FighterHarness::resetFighterWorld(setup.seed);
        GameProjectile::resetProjectileNumbers();
        clearTeamCounters();
        if (active_ == &turns_) turns_.resetLockstep();
        turns_.clearKept(setup.turns);
        turn = 0;
        snapshots.clear();
        chatSent.clear();
        shown_.calls.clear();
        pending_.clear();
        chats_.clear();
        stepSeconds_.clear();
        previews = 0;
        queued = 0;
        effects.calls.clear();
        setGameEffects(setup.recordEffects ? &effects : nullptr);
        services.swordsOnly = setup.swordsOnly;

        IGameNetwork* network = IGameNetwork::instance();
        local_ = network && network->isInMatch() ? network->localPlayerNumber() : 1;
        // Each device's own stream: looks differ between devices, and a
        // simulation draw taken from it splits the turns.
        seedLocalRandom(setup.seed + 7919 * local_);
        state.local = local_;
        teamGame.localTeam = local_;
        teamGame.localPlayer = local_;
        battle.castles.clear();
        battle.castles[1] = RecordingBattleState::WallLine{SkirmishLayout::kGate[0], SkirmishLayout::kGate[1], 0.0f, -1.0f};

        world_ = new HeadlessBattleWorld();
        world_->worldModel = new Model("ground.rkm2");
        world_->addChild(world_->worldModel);
        services.environment = world_;
        // Where the spawn points put what they make.
        setCurrentWorldLayer(world_);
        app_->setScene(&hudSlot_, world_);
        SkirmishBattle::Options options;
        options.swordsOnly = setup.swordsOnly;
        options.waves = setup.waves;
        options.kinds = setup.kinds;
        skirmish.begin(world_, navMesh_.get(), options);
        for (int32_t team = 1; team <= 2; ++team) {
            Hero* hero = skirmish.playerHero(team);
            world_->addPlayerCharacter(hero, team);
            battle.heroes[team].reset(hero);
            state.playerHeroes[{team, team}] = hero;
        }
        world_->setControlledCharacter(skirmish.playerHero(local_));
        skirmish.spawnFirstWaves(setup.perTeam);
        if (setup.scripted) script(makeScript(setup.seed, setup.turns, heroUnits()));
        for (int t = kChatEvery; setup.scripted && t <= setup.turns; t += kChatEvery) {
            const int player = (t / kChatEvery) % 2 + 1;
            chats_.insert({t, {player, "line " + std::to_string(t / kChatEvery) + " of player " +
                                           std::to_string(player)}});
        }
        world_->afterUpdate = [this] { onTurn(); };
    }

    // n frames through the application's runFrame; alone, a turn each.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            app_->runFrame();
            stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // Frames until a heart died or `limit` turns ran; the turns run.
    int runToEnd(int limit) {
        const int first = turn;
        while (!decided() && turn - first < limit) app_->runFrame();
        return turn - first;
    }

    // "turn player id int p0 ... p4" lines into the pending script; false at
    // a line that does not read.
    bool script(const std::string& text) { return readLockstepScript(text, pending_); }

    // The skirmish's script (see makeSkirmishScript).
    static std::string makeScript(int32_t seed, int turns, const std::vector<int32_t>& heroUnits) {
        return makeSkirmishScript(seed, turns, heroUnits);
    }

    static std::string snapshotBytes() { return FighterHarness::snapshotBytes(); }

    // The chat lines shown here, in order (kind 108 for 5 seconds).
    std::vector<std::string> chatShown() const { return shownMessages(shown_.calls, " 108 5.0"); }

    // A heart has died: the battle is won or lost.
    bool decided() const { return skirmish.decided(); }
    // The side whose heart still stands once decided (0 undecided or both gone).
    int32_t winner() const { return skirmish.winner(); }
    int turn = 0;
    // The records at turns T/4, T/2 and T.
    std::vector<std::string> snapshots;
    std::vector<std::string> chatSent;
    int queued = 0;
    int previews = 0;

    // Doubles of the game's seams; the teams outlive the combatants.
    TestGameState state;
    TestCampaign campaign;
    CombatBattleTeamGame teamGame;
    RecordingGameEffects effects;
    CombatBattleServices services;
    SkirmishBattle skirmish;
    RecordingBattleState battle;
    RecordingBattleHud hud;

    HeadlessBattleWorld& world() { return *world_; }
    RecordingTopLayer& shown() { return shown_; }
    GameApplication& app() { return *app_; }
    ILockstepController& controller() { return *controller_; }
    HeadlessBattleLockstep& turns() { return turns_; }
    NavMesh& navMesh() { return *navMesh_; }
    const std::vector<std::string>& lines() const { return turns_.lines(); }
    const std::vector<int32_t>& checksums() const { return turns_.checksums(); }
    const std::vector<double>& stepSeconds() const { return stepSeconds_; }
    const Setup& setup() const { return setup_; }
    // The players' heroes' unit numbers, team 1's first.
    std::vector<int32_t> heroUnits() const { return skirmish.heroUnits(); }
    Hero* playerHero(int player) const { return skirmish.playerHero(player); }
    Building* heart(int32_t team) const { return skirmish.heart(team); }
    GameSpawnPoint* spawnPoint(int32_t team) const { return skirmish.spawnPoint(team); }

    // A wave of `count` units of the type at the point (the team's when
    // null); the units made, given their life and orders.
    int spawnWave(int32_t team, int32_t type, int count, GameSpawnPoint* at = nullptr) {
        return skirmish.spawnWave(team, type, count, at);
    }

private:
    bool buildAt(int32_t team, int32_t unit) { return skirmish.buildAt(team, unit); }

    void endWorld() {
        if (!world_) return;
        // What the old world's end asks of the effects is no run's.
        setGameEffects(nullptr);
        world_->afterUpdate = nullptr;
        skirmish.end();
        setCurrentWorldLayer(nullptr);
        app_->set3DLayer(nullptr);
        world_->destroyAllChildren();
        world_->destroy();
        world_ = nullptr;
        services.environment = nullptr;
        for (TypedReference<Hero>& p : previews_) {
            if (Hero* hero = p.get()) hero->destroy();
        }
        previews_.clear();
        deleteDeferredObjects();
        battle.heroes.clear();
        state.playerHeroes.clear();
    }

    // After each world update: waves, this turn's script lines and chat of
    // the local player(s), the previews, records at T/4, T/2, T.
    void onTurn() {
        ++turn;
        if (turn == setup_.extraDrawTurn) randomInt(0, 9);
        skirmish.onTurn(turn);
        const auto [first, last] = pending_.equal_range(turn);
        for (auto it = first; it != last; ++it) {
            const LockstepAction& a = it->second;
            if (setup_.localPlayer != 0 && setup_.localPlayer != a.playerNumber) continue;
            if (active_ == &turns_) {
                turns_.insert(a);
                ++queued;
            } else if (active_->queueActionWithTarget(a.actionId, ILockstep::QUEUE_FORCE, a.intParam, a.params[0],
                                                      a.params[1], a.params[2], a.params[3], a.params[4])) {
                ++queued;
            }
        }
        const auto chat = chats_.find(turn);
        if (chat != chats_.end() && (setup_.localPlayer == 0 || setup_.localPlayer == chat->second.first)) {
            chatSent.push_back(chat->second.second);
            controller_->sendChatMessage(chat->second.second, true);
        }
        if (turn == setup_.previewTurn) {
            for (int32_t race : {0, 1, 2}) {
                if (Hero* preview = keld::createPreviewHero(race)) {
                    ++previews;
                    previews_.emplace_back(preview);
                }
            }
        }
        const int t = setup_.turns;
        if (turn == t / 4 || turn == t / 2 || turn == t) snapshots.push_back(snapshotBytes());
    }

    // The structures' voice lines and hits, the weapons' swings and hits and
    // the heroes' shouts.
    static std::vector<std::string> combatSounds() {
        std::vector<std::string> names = buildingSounds();
        const std::pair<const char*, int> numbered[] = {
            {"heavy-sword-whoosh", 4}, {"h_whoosh", 4}, {"sword-slash", 6}, {"hammer", 4}};
        for (const auto& [stem, count] : numbered) {
            for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i) + ".wav");
        }
        for (int32_t race : {0, 2, 101}) {
            for (const std::string& n : Hero::attackVoicesOf(race)) names.push_back(n);
            for (const std::string& n : Hero::heavyAttackVoicesOf(race)) names.push_back(n);
        }
        return names;
    }

    void writeBundle() const {
        std::vector<std::pair<std::string, std::string>> files = standin::fighterFiles();
        for (auto& f : itemmodels::itemModelFiles()) files.push_back(std::move(f));
        for (auto& f : combatmodels::heroModelFiles()) files.push_back(std::move(f));
        for (auto& f : combatmodels::buildingModelFiles()) files.push_back(std::move(f));
        // The structures' sounds, a short tone each: found once, then played.
        const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x10'));
        for (const std::string& name : combatSounds()) files.emplace_back(name, tone);
        for (const auto& [name, bytes] : files) {
            std::ofstream out(bundle_ / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }

    std::filesystem::path bundle_;
    HeadlessBattleLockstep turns_;
    ILockstep* active_ = nullptr;
    TeamGameScope teams_;
    CombatBattleSide side1_{1, 1};
    CombatBattleSide side2_{2, 2};
    std::unique_ptr<ILockstepController> controller_;
    std::unique_ptr<NavMesh> navMesh_;
    HeadlessBattleWorld* world_ = nullptr;
    GameApplication* app_ = nullptr;
    SoundEngineOpenAL* engine_ = nullptr;
    RecordingTopLayer shown_;
    CombatBattleHud hudSlot_;
    Setup setup_;
    int32_t local_ = 1;
    std::vector<TypedReference<Hero>> previews_;
    std::multimap<int, LockstepAction> pending_;
    std::map<int, std::pair<int, std::string>> chats_;
    std::vector<double> stepSeconds_;
};

}  // namespace keld::test
