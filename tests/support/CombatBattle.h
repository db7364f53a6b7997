#pragma once
// A scripted battle of the game's combatants without a graphics back end,
// built like HeadlessBattle: the application in the battle state, a
// Game3DEnvironment as its world, the game's ActionController in the
// controller slot and every game seam's double (the battle's services make
// the units). Two sides on the castle mesh (castlePolygons()): team 1 holds
// the castle (its heart inside, walls with a gate on the south face, a
// cannon and a crystal tower), team 2 comes from the south field, where its
// own heart stands. Each side has its player's hero and a spawn point whose
// waves bring stand-in melee and bow units, each kind with its unit AI
// (types 0, 2, 5, 9, 11, 14, 15, 17, 18, 21); team 2 also has an AI hero.
// Builds reach the spawn points through the team game's buildUnit.
// A seeded script of the game's actions 200 to 209 and the aimed attack
// 115 drives the players; a chat line goes out every 97 turns.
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

// The unit kinds of the waves: type, a bow (else a sword), its unit AI and
// the AI's parameters.
struct CombatBattleKind {
    int32_t type;
    bool bow;
    int32_t ai;
    float p[5];
};
inline constexpr CombatBattleKind kCombatBattleKinds[] = {
    {1000, false, 0, {120, 0, 0, 0, 0}},     {1001, true, 2, {200, 1, 3, 1, 2}},
    {1002, false, 5, {3, 6, 0, 0, 0}},       {1003, false, 9, {100, 150, 250, 0, 0}},
    {1004, false, 11, {300, 300, 0, 0, 0}},  {1005, true, 14, {200, 40, 0, 0, 0}},
    {1006, true, 15, {0, 0, 0, 0, 0}},       {1007, false, 17, {100, 0, 0, 0, 0}},
    {1008, false, 18, {0, 0, 0, 0, 0}},      {1009, false, 21, {0.5f, 3, 0, 0, 0}},
};
inline const CombatBattleKind* combatBattleKind(int32_t type) {
    for (const CombatBattleKind& k : kCombatBattleKinds) {
        if (k.type == type) return &k;
    }
    return nullptr;
}

// The battle's services: stand-in units of the kind, on the battle's mesh,
// with the AI of their kind, kept (weakly) until the spawn that asked for
// them starts them.
class CombatBattleServices : public CombatServices {
public:
    NavMesh* navMesh = nullptr;
    bool swordsOnly = false;
    std::vector<TypedReference<Game3DModel>> made;
    Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) override {
        unitTypes.push_back(type);
        const CombatBattleKind* kind = combatBattleKind(type);
        auto* unit = new StandInCombatant(kind && kind->bow && !swordsOnly ? StandIn::Bow : StandIn::Melee);
        unit->typeId = type;
        unit->setTeam(team);
        unit->setPlayerOwner(playerOwner);
        if (Layer* layer = battleLayer()) layer->addChild(unit);
        if (unit->movement) unit->movement->setNavMesh(navMesh);
        unit->radius = 8.0f;
        unit->showDamageNumbers = 0;
        if (kind) unit->addAI(kind->ai, kind->p[0], kind->p[1], kind->p[2], kind->p[3], kind->p[4]);
        made.emplace_back(unit);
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
        const float side = offset == -1 ? randomFloat(-400.0f, 400.0f) : float(offset);
        if (team != 1) return {0.0f, 0.0f, -170.0f};
        return {std::clamp(-10.0f + side * 0.1f, -90.0f, 90.0f), 0.0f, -90.0f - distance * 0.25f};
    }
};

class CombatBattle {
public:
    static constexpr int32_t kSeed = 1234;
    static constexpr int kChatEvery = 97;
    // Game actions the script uses beside the builds (200, 209) and the
    // research (206, 208).
    static constexpr int kAimedAttack = Game3DActionController::kReplayAimedAttack;
    // Wave size and period; the first waves come at turn 1.
    static constexpr int kWaveEvery = 150;
    static constexpr int kWaveUnits = 2;
    static constexpr int kUnitHp = 60;
    static constexpr float kHeartHp = 12000.0f;
    static constexpr float kWallHp = 800.0f;
    static constexpr float kTowerHp = 600.0f;
    // Where things stand (x, z); team 1's castle spans -100..100 both ways.
    static constexpr float kHeart1[2] = {0.0f, 40.0f};
    static constexpr float kHeart2[2] = {0.0f, -180.0f};
    static constexpr float kGate[2] = {-10.0f, -90.0f};
    static constexpr float kSpawn1[2] = {40.0f, 60.0f};
    static constexpr float kSpawn2[2] = {0.0f, -160.0f};
    // The ground's half width.
    static constexpr float kField = 200.0f;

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
        services.navMesh = navMesh_.get();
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
        battle.castles[1] = RecordingBattleState::WallLine{kGate[0], kGate[1], 0.0f, -1.0f};

        world_ = new HeadlessBattleWorld();
        world_->worldModel = new Model("ground.rkm2");
        world_->addChild(world_->worldModel);
        services.environment = world_;
        // Where the spawn points put what they make.
        setCurrentWorldLayer(world_);
        app_->setScene(&hudSlot_, world_);
        buildCastle();
        for (int32_t team = 1; team <= 2; ++team) addPlayerHero(team);
        addAiHero();
        world_->setControlledCharacter(heroes_[local_ - 1].get());
        for (int32_t team = 1; team <= 2; ++team) {
            auto* point = new SpawnPoint(-1, team == 1 ? kSpawn1[0] : kSpawn2[0], 0.0f,
                                         team == 1 ? kSpawn1[1] : kSpawn2[1]);
            point->team = team;
            GameSpawnPoint::registerPoint(point, 30.0f);
            points_[team - 1] = point->id;
        }
        for (int32_t team = 1; team <= 2; ++team) {
            for (int i = 0; i < setup.perTeam; ++i) spawnWave(team, kindType(team, i), 1);
        }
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
    bool script(const std::string& text) { return readBattleScript(text, pending_); }

    // Every 3 to 7 turns a player (drawn) acts: its hero runs, blocks,
    // rolls, strikes heavily or toggles its weapon; its side builds a unit
    // (flagged or not), researches or cancels; or its hero's aimed attack
    // is replayed. Its own stream: the synchronised one is the battle's.
    static std::string makeScript(int32_t seed, int turns, const std::vector<int32_t>& heroUnits) {
        std::mt19937 draw(uint32_t(seed) * 2246822519u + 31u);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw); };
        const auto real = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(draw); };
        std::string out;
        char line[200];
        for (int t = pick(3, 7); t <= turns; t += pick(3, 7)) {
            const int player = pick(1, 2);
            int id = 0;
            int32_t param = player;
            float p[5] = {0, 0, 0, 0, 0};
            switch (pick(0, 10)) {
                case 0: id = ActionController::kRun, p[0] = float(pick(0, 1)); break;
                case 1: id = ActionController::kBlock, p[0] = float(pick(0, 1)); break;
                case 2: id = ActionController::kRoll, p[0] = real(-1, 1), p[1] = real(-1, 1); break;
                case 3: id = ActionController::kHeavyAttack; break;
                case 4: id = ActionController::kToggleWeapon; break;
                case 5:
                    id = pick(0, 1) ? ActionController::kBuildUnit : ActionController::kBuildUnitFlagged;
                    p[0] = float(player);
                    p[1] = float(kCombatBattleKinds[pick(0, 9)].type);
                    break;
                case 6:
                    id = pick(0, 2) ? ActionController::kResearchTech : ActionController::kCancelTech;
                    p[0] = float(player);
                    p[1] = float(GameTeam::kFirstTechId + pick(0, 4));
                    break;
                default:
                    // The camera a little behind and above the hero, looking
                    // toward the other side.
                    id = kAimedAttack;
                    param = heroUnits.size() >= size_t(player) ? heroUnits[size_t(player - 1)] : 0;
                    p[0] = real(-60, 60);
                    p[1] = 40.0f;
                    p[2] = player == 1 ? real(0, 60) : real(-200, -140);
                    p[3] = real(-20, -5);
                    p[4] = player == 1 ? 180.0f + real(-20, 20) : real(-20, 20);
                    break;
            }
            std::snprintf(line, sizeof line, "%d %d %d %d %.5f %.5f %.5f %.5f %.5f\n", t, player, id, param,
                          double(p[0]), double(p[1]), double(p[2]), double(p[3]), double(p[4]));
            out += line;
        }
        return out;
    }

    static std::string snapshotBytes() { return FighterHarness::snapshotBytes(); }

    // The chat lines shown here, in order (kind 108 for 5 seconds).
    std::vector<std::string> chatShown() const { return shownMessages(shown_.calls, " 108 5.0"); }

    // A heart has died: the battle is won or lost.
    bool decided() const {
        for (const TypedReference<Building>& h : hearts_) {
            if (!h.get() || h->dead) return true;
        }
        return false;
    }
    // The side whose heart still stands once decided (0 undecided or both gone).
    int32_t winner() const {
        const bool one = hearts_[0].get() && !hearts_[0]->dead, two = hearts_[1].get() && !hearts_[1]->dead;
        return one == two ? 0 : one ? 1 : 2;
    }
    // Living combatants of the team (buildings and heroes included).
    static int64_t standing(int32_t team) {
        int64_t n = 0;
        for (Game3DModel* f : FighterHarness::liveFighters()) n += f->team == team && !f->dead;
        return n;
    }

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
    std::vector<int32_t> heroUnits() const {
        std::vector<int32_t> out;
        for (const TypedReference<Hero>& h : heroes_) out.push_back(h.get() ? h->unitNumber : 0);
        return out;
    }
    Hero* playerHero(int player) const { return heroes_[player - 1].get(); }
    Building* heart(int32_t team) const { return hearts_[team - 1].get(); }
    GameSpawnPoint* spawnPoint(int32_t team) const { return GameSpawnPoint::findPoint(points_[team - 1]); }

    // A wave of `count` units of the type at the point (the team's when
    // null); the units made, given their life and orders.
    int spawnWave(int32_t team, int32_t type, int count, GameSpawnPoint* at = nullptr) {
        GameSpawnPoint* point = at ? at : spawnPoint(team);
        if (!point) return 0;
        GameSpawnData wave(count, type, count, false, point->id, 0.0f, 0.0f);
        wave.team = team;
        services.made.clear();
        point->spawn(&wave, false);
        int started = 0;
        for (TypedReference<Game3DModel>& m : services.made) {
            if (Game3DModel* unit = m.get()) {
                // No floating numbers: a text field each, and a font to find.
                unit->showDamageNumbers = 0;
                setLife(unit, float(kUnitHp + (unit->unitNumber % 5) * 10));
                giveOrder(unit);
                ++started;
            }
        }
        services.made.clear();
        return started;
    }

private:
    int32_t kindType(int32_t team, int i) const {
        const int shift = team == 2 ? 5 : 0;
        if (!setup_.kinds.empty()) return setup_.kinds[size_t(i + shift) % setup_.kinds.size()];
        const int n = int(std::size(kCombatBattleKinds));
        return kCombatBattleKinds[size_t((i + shift) % n)].type;
    }

    // Team 2 marches on the castle's heart through the gate, fighting what
    // it meets; team 1 hunts across the field (the other heart within reach).
    static void giveOrder(Game3DModel* unit) {
        if (unit->team == 2) {
            unit->moveTo({Vector3{kGate[0], 0.0f, kGate[1] - 30.0f}, Vector3{kHeart1[0], 0.0f, kHeart1[1]}}, 150.0f,
                         250.0f, 0.0f);
        } else {
            unit->attackMove(450.0f, 600.0f, 40.0f);
        }
    }

    // Hit points through the stat the combatant's own life follows.
    static void setLife(Game3DModel* f, float hp) {
        f->setStat("hpStat", hp);
        f->maxHp = hp;
        f->hp = hp;
    }

    bool buildAt(int32_t team, int32_t unit) {
        if (!combatBattleKind(unit) || (team != 1 && team != 2)) return false;
        GameSpawnPoint* point = pickSpawnPointForUnit(team, unit);
        return point && spawnWave(team, unit, 1, point) > 0;
    }

    void endWorld() {
        if (!world_) return;
        // What the old world's end asks of the effects is no run's.
        setGameEffects(nullptr);
        world_->afterUpdate = nullptr;
        GameSpawnPoint::destroyAll();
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

    SVData* buildingRecord(int32_t kind, int32_t index) {
        auto* r = new SVData(kind);
        r->recordKind = SVData::RecordKind::kBuilding;
        r->level = 1;
        r->addIntProperty("buildingIndex", index);
        r->addIntProperty("modelSubType", kind == Building::kWall ? 3 : kind == Building::kHeart ? 4 : 5);
        for (int i = 1; i <= 4; ++i) r->addFloatProperty("param" + std::to_string(i), 0.0f);
        records_.emplace_back(r);
        return r;
    }

    Building* addBuilding(int32_t kind, int32_t team, float px, float pz, int32_t index) {
        auto* b = new Building(buildingRecord(kind, index), team);
        world_->addChild(b);
        b->setPosition(px, 0.0f, pz);
        if (b->movement) b->movement->setNavMesh(navMesh_.get());
        b->setTeam(team);
        b->onSpawn();
        b->showDamageNumbers = 0;
        setLife(b, kind == Building::kHeart ? kHeartHp : kind == Building::kWall ? kWallHp : kTowerHp);
        return b;
    }

    // Team 1's castle: the heart, the south wall (a gate and two sections),
    // a cannon and a crystal tower; team 2's heart in the field.
    void buildCastle() {
        hearts_[0].reset(addBuilding(Building::kHeart, 1, kHeart1[0], kHeart1[1], 0));
        hearts_[1].reset(addBuilding(Building::kHeart, 2, kHeart2[0], kHeart2[1], 0));
        addBuilding(Building::kWall, 1, kGate[0], kGate[1], 0);
        addBuilding(Building::kWall, 1, -60.0f, -90.0f, 1);
        addBuilding(Building::kWall, 1, 50.0f, -90.0f, 2);
        if (setup_.swordsOnly) return;
        addBuilding(Building::kCannonTower, 1, -70.0f, -60.0f, 0);
        addBuilding(Building::kCrystalTower, 1, 60.0f, -60.0f, 0);
    }

    void place(Game3DModel* f, int32_t team, float px, float pz) {
        world_->addChild(f);
        f->setPosition(px, 0.0f, pz);
        if (f->movement) f->movement->setNavMesh(navMesh_.get());
        f->setTeam(team);
        f->onSpawn();
        f->showDamageNumbers = 0;
    }

    // Player p's hero on team p: a human inside the castle, an elf in the field.
    void addPlayerHero(int32_t team) {
        auto* hero = new Hero(team == 1 ? 0 : 2);
        hero->makePlayerHero();
        hero->playerNumber = team;
        auto* sword = new SVWeapon;
        sword->range = 40.0f;
        sword->setDamage(8.0f, 14.0f);
        sword->setConeStrike(90.0f, 1.0f);
        hero->addWeapon(sword, true);
        place(hero, team, team == 1 ? -20.0f : 20.0f, team == 1 ? 0.0f : -140.0f);
        setLife(hero, 600.0f);
        world_->addPlayerCharacter(hero, team);
        battle.heroes[team].reset(hero);
        state.playerHeroes[{team, team}] = hero;
        heroes_[team - 1].reset(hero);
    }

    // Team 2's AI hero: a goblin with a bow (a sword when swords only).
    void addAiHero() {
        auto* hero = new Hero(101);
        auto* weapon = new SVWeapon;
        weapon->setDamage(4.0f, 8.0f);
        if (setup_.swordsOnly) {
            weapon->range = 40.0f;
            weapon->setConeStrike(90.0f, 1.0f);
        } else {
            weapon->isBow = true;
            weapon->range = 300.0f;
            weapon->projectileRef = 1;
            weapon->projectileType = 801;
            weapon->projectileSpeed = 10.0f;
        }
        hero->addWeapon(weapon, true);
        place(hero, 2, -40.0f, -150.0f);
        setLife(hero, 300.0f);
        hero->attackMove(250.0f, 300.0f, 40.0f);
    }

    // After each world update: waves, this turn's script lines and chat of
    // the local player(s), the previews, records at T/4, T/2, T.
    void onTurn() {
        ++turn;
        if (turn == setup_.extraDrawTurn) randomInt(0, 9);
        dropShotsOffTheField();
        if (setup_.waves && turn % kWaveEvery == 0) {
            for (int32_t team = 1; team <= 2; ++team) {
                spawnWave(team, kindType(team, turn / kWaveEvery), kWaveUnits);
            }
        }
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

    // A shot that missed flies on past the ground; every device drops it
    // once it has left the field, in collection order.
    static void dropShotsOffTheField() {
        if (!GameProjectile::projectiles) return;
        for (Object* o : *GameProjectile::projectiles) {
            auto* p = static_cast<GameProjectile*>(o);
            if (!p->isReleased() && (std::fabs(p->x) > kField || std::fabs(p->z) > kField || p->y < -50.0f)) {
                p->destroy(true);
            }
        }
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
    int32_t points_[2] = {-1, -1};
    TypedReference<Hero> heroes_[2];
    TypedReference<Building> hearts_[2];
    std::vector<TypedReference<Hero>> previews_;
    struct RecordDrop {
        void operator()(SVData* r) const { r->destroy(); }
    };
    std::vector<std::unique_ptr<SVData, RecordDrop>> records_;
    std::multimap<int, LockstepAction> pending_;
    std::map<int, std::pair<int, std::string>> chats_;
    std::vector<double> stepSeconds_;
};

}  // namespace keld::test
