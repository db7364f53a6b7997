#pragma once
// A whole battle without a graphics back end: the fighter harness's bundle,
// navigation mesh and application, with a Game3DEnvironment as the 3D layer
// and the game's action controller running the turns' actions. Two teams of
// N fighters: each team's first is its player's character (player 1 or 2,
// in the world's player-character table; the local one is the controlled
// character), the rest carry one weapon each (a blade, a bow 801, a lob 802
// or a chain 808) and an order (attack-move, protect the team's first,
// hold). A seeded action script, one LockstepAction a line, drives the
// player characters; a chat line goes out every 97 turns.
//
//   test::HeadlessBattle b(seed);                     // alone: both players here
//   b.begin({10, 2000});                              // spawns, makes the script
//   b.step(2000);
//   b.checksums(); b.lines(); b.snapshots; b.chatShown
//   b.begin({10, 2000});                              // a fresh world: the same run again
//
// In a match the network and the lockstep come from the caller and each
// side queues only its own player's lines (and chat); the other side's
// arrive through the lockstep.
//
// Script lines are "turn player id int p0 p1 p2 p3 p4"; the int parameter
// is the acting character's unit number.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/LockstepScript.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/File.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "framework/app/GameApplication.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/Game3DWeapon.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/TestFolder.h"
#include "tools/navigation/NavMeshWriter.h"
#include "tools/stand_in_models/StandInFighter.h"

namespace keld::test {

// The battle's own turns (alone): every trace line (unless logging is off)
// and the checksum after each executed turn; script lines put into the open
// turn in player order.
class HeadlessBattleLockstep : public ILockstep {
public:
    bool isLogging() override { return logging; }
    void log(const std::string& line) override { lines_.push_back(line); }
    bool doActions() override {
        if (!ILockstep::doActions()) return false;
        checksums_.push_back(checksum());
        return true;
    }
    void insert(LockstepAction action) {
        action.turn = currentTurn();
        if (std::vector<LockstepAction>* held = heldTurn(currentTurn())) insertInPlayerOrder(*held, action);
    }
    // Room for `turns` checksums: a turn's own work then allocates nothing.
    void clearKept(int turns) {
        lines_.clear();
        checksums_.clear();
        checksums_.reserve(size_t(std::clamp(turns, 0, 1 << 20)) + 16);
    }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<int32_t>& checksums() const { return checksums_; }
    bool logging = true;

private:
    std::vector<std::string> lines_;
    std::vector<int32_t> checksums_;
};

// The controller the battle runs its actions through (the slot a game's
// own controller would take).
inline std::unique_ptr<ILockstepController> makeHeadlessBattleController() {
    return std::make_unique<Game3DActionController>();
}

// The battle world with a step of the battle's own after each update.
class HeadlessBattleWorld : public Game3DEnvironment {
public:
    HeadlessBattleWorld() { setDestroyWhenReplaced(false); }
    void update() override {
        Game3DEnvironment::update();
        if (afterUpdate) afterUpdate();
    }
    std::function<void()> afterUpdate;
};


// The texts of the notifications among a recording's calls ("message TEXT
// KIND SECONDS") that end with `tail` (" KIND SECONDS"), in order.
inline std::vector<std::string> shownMessages(const std::vector<std::string>& calls, const std::string& tail) {
    static const std::string kHead = "message ";
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        if (c.size() < kHead.size() + tail.size() || c.rfind(kHead, 0) != 0 ||
            c.compare(c.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        out.push_back(c.substr(kHead.size(), c.size() - kHead.size() - tail.size()));
    }
    return out;
}

class HeadlessBattle {
public:
    static constexpr int32_t kSeed = 4321;
    // Action ids of the script.
    static constexpr int kMove = 100;
    static constexpr int kUseWeapon = 105;
    static constexpr int kSelectWeapon = 108;
    static constexpr int kDeselectWeapon = 109;
    static constexpr int kQuickTurn = 110;
    static constexpr int kDash = 111;
    static constexpr int kAbilityAtPoint = 114;
    // Weapon type ids: the blade, then the three trajectory kinds.
    static constexpr int32_t kBlade = 800;
    static constexpr int32_t kBow = 801;
    static constexpr int32_t kLob = 802;
    static constexpr int32_t kChain = 808;
    static constexpr int kChatEvery = 97;

    struct Setup {
        int perTeam = 10;
        int turns = 2000;
        // Whose script lines and chat this device queues: 1 or 2 in a
        // match, 0 both (alone).
        int localPlayer = 0;
        // One extra synchronised draw at the end of this turn's update (-1 none).
        int extraDrawTurn = -1;
        // Seed of the synchronised stream and of the script.
        int32_t seed = kSeed;
        // Off: no script lines and no chat (the caller drives the players).
        bool scripted = true;
        // The 2D scene layer installed with the world (a HUD); none when null.
        LayerSlot* hud = nullptr;
    };

    explicit HeadlessBattle(int32_t seed = kSeed, float fps = 30.0f) : HeadlessBattle(seed, fps, nullptr, nullptr) {}
    // In a match: the network (owned from now on) and the lockstep (the
    // caller's) in place of the battle's own turns.
    HeadlessBattle(int32_t seed, float fps, IGameNetwork* network, ILockstep* turns)
        : bundle_(keld::testing::freshTestFolder("headless_battle")), active_(turns ? turns : &turns_) {
        resetGameAppState();
        if (network) IGameNetwork::setInstance(network);
        FighterHarness::resetFighterWorld(seed);
        setFrameRate(fps);
        for (const auto& [name, bytes] : standInFighterFiles()) writeBundleFile(name, bytes);
        File::setResourceRoot("");
        File::setResourceRoot(bundle_.string());
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        // The 400 x 400 walkable square in cells of 40: every harness reads
        // its mesh (and links its zones), and a hundred zones read in a
        // fraction of the time four hundred take.
        navMesh_ = std::make_unique<NavMesh>();
        const std::string& navBytes = walkableSquareNavBytes();
        ReadStream stream(navBytes.data(), int32_t(navBytes.size()));
        navMesh_->read(stream);
        installGame3DProjectiles();

        setLockstep(active_);
        app_ = new HeadlessGameApplication();
        app_->setState(GameApplication::BATTLE_STATE);
        setTopLayerInterface(&shown_);
        controller_ = makeHeadlessBattleController();
        active_->setLockstepApplication(controller_.get());
        seedRandom(seed);
        seedLocalRandom(seed);
    }

    ~HeadlessBattle() {
        endWorld();
        setTopLayerInterface(nullptr);
        delete app_;
        navMesh_.reset();
        setFighterProjectileFactory({});
        active_->setLockstepApplication(nullptr);
        setLockstep(nullptr);
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(bundle_, ignored);
        resetGameAppState();
        FighterHarness::resetFighterWorld(0);
        resetFrameClock();
    }
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    // A fresh battle: the old world and its fighters gone, the streams
    // seeded, the kept lists emptied; a new world with both teams and the
    // script for `setup.turns` turns.
    void begin(const Setup& setup) {
        endWorld();
        setup_ = setup;
        FighterHarness::resetFighterWorld(setup.seed);
        GameProjectile::resetProjectileNumbers();
        // Alone the turns start again; a match's go on (both sides begin
        // the battle in the same turn).
        if (active_ == &turns_) turns_.resetLockstep();
        turns_.clearKept(setup.turns);
        turn = 0;
        snapshots.clear();
        chatSent.clear();
        shown_.calls.clear();
        pending_.clear();
        chats_.clear();
        stepSeconds_.clear();

        world_ = new HeadlessBattleWorld();
        world_->worldModel = new Model("ground.rkm2");
        world_->addChild(world_->worldModel);
        for (int32_t team = 1; team <= 2; ++team) {
            for (int i = 0; i < setup.perTeam; ++i) spawnFighter(team, i);
        }
        IGameNetwork* network = IGameNetwork::instance();
        const int32_t local = network && network->isInMatch() ? network->localPlayerNumber() : 1;
        Game3DModel* mine = Game3DModel::findByUnitNumber(players_[local - 1]);
        world_->setControlledCharacter(mine);
        for (int32_t team = 1; team <= 2; ++team) {
            world_->addPlayerCharacter(Game3DModel::findByUnitNumber(players_[team - 1]), team);
        }
        for (Game3DModel* f : FighterHarness::liveFighters()) {
            if (f->playerNumber == 0) giveOrder(f);
        }
        if (setup.scripted) script(makeScript(setup.seed, setup.turns, players_));
        for (int t = kChatEvery; setup.scripted && t <= setup.turns; t += kChatEvery) {
            const int player = (t / kChatEvery) % 2 + 1;
            chats_.insert({t, {player, "line " + std::to_string(t / kChatEvery) + " of player " +
                                           std::to_string(player)}});
        }
        world_->afterUpdate = [this] { onTurn(); };
        app_->setScene(setup.hud, world_);
    }

    // n frames through the application's runFrame; alone, a turn each.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            app_->runFrame();
            stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }

    // "turn player id int p0 ... p4" lines into the pending script; false
    // (nothing kept from the bad line on) at a line that does not read.
    bool script(const std::string& text) { return readLockstepScript(text, pending_); }

    // The script of a battle: every 3 to 7 turns a player (drawn) acts with
    // its character: a move (sometimes attacking), a weapon use, a quick
    // turn, a dash, a selection or deselection, or an ability at a point.
    // Its own stream: the synchronised one is the battle's.
    static std::string makeScript(int32_t seed, int turns, const int32_t players[2]) {
        std::mt19937 draw(uint32_t(seed) * 2654435761u + 17u);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw); };
        const auto real = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(draw); };
        const int32_t weaponIds[4] = {kBlade, kBow, kLob, kChain};
        std::string out;
        char line[160];
        for (int t = pick(3, 7); t <= turns; t += pick(3, 7)) {
            const int player = pick(1, 2);
            const int32_t unit = players[player - 1];
            int id = kMove;
            float p[5] = {0, 0, 0, 0, 0};
            switch (pick(0, 9)) {
                case 0:
                case 1:
                case 2:
                    p[0] = real(-1.0f, 1.0f);
                    p[1] = real(-1.0f, 1.0f);
                    p[2] = float(pick(0, 2) == 0);
                    break;
                case 3: id = kMove; break;  // stands still
                case 4:
                case 5:
                    id = kUseWeapon;
                    p[0] = float(weaponIds[pick(0, 3)]);
                    break;
                case 6: id = kQuickTurn; break;
                case 7:
                    id = kDash;
                    p[0] = real(-1.0f, 1.0f);
                    p[1] = real(-1.0f, 1.0f);
                    break;
                case 8:
                    id = pick(0, 3) == 0 ? kDeselectWeapon : kSelectWeapon;
                    p[0] = float(weaponIds[pick(0, 3)]);
                    break;
                default:
                    id = kAbilityAtPoint;
                    p[0] = real(-150.0f, 150.0f);
                    p[2] = real(-150.0f, 150.0f);
                    break;
            }
            std::snprintf(line, sizeof line, "%d %d %d %d %.5f %.5f %.5f %.5f %.5f\n", t, player, id, unit,
                          double(p[0]), double(p[1]), double(p[2]), double(p[3]), double(p[4]));
            out += line;
        }
        return out;
    }

    static std::string snapshotBytes() { return FighterHarness::snapshotBytes(); }

    // The chat lines shown here, in order: the texts of the notifications
    // of kind 65 for 5 seconds.
    std::vector<std::string> chatShown() const { return shownMessages(shown_.calls, " 65 5.0"); }

    // Turns run so far (updates of the world).
    int turn = 0;
    // The records at turns T/4, T/2 and T.
    std::vector<std::string> snapshots;
    // The chat lines this device sent, in order.
    std::vector<std::string> chatSent;
    // Script lines this device queued (and the lockstep took).
    int queued = 0;

    HeadlessBattleWorld& world() { return *world_; }
    GameApplication& app() { return *app_; }
    ILockstepController& controller() { return *controller_; }
    HeadlessBattleLockstep& turns() { return turns_; }
    NavMesh& navMesh() { return *navMesh_; }
    const std::vector<std::string>& lines() const { return turns_.lines(); }
    const std::vector<int32_t>& checksums() const { return turns_.checksums(); }
    const std::vector<double>& stepSeconds() const { return stepSeconds_; }
    // The player characters' unit numbers (team 1's, team 2's).
    int32_t playerUnit(int player) const { return players_[player - 1]; }
    const Setup& setup() const { return setup_; }

private:
    void endWorld() {
        if (!world_) return;
        world_->afterUpdate = nullptr;
        app_->set3DLayer(nullptr);
        world_->destroyAllChildren();
        world_->destroy();
        world_ = nullptr;
        deleteDeferredObjects();
    }

    void spawnFighter(int32_t team, int i) {
        const float side = team == 1 ? -1.0f : 1.0f;
        const float x = side * (60.0f + float(i % 4) * 25.0f);
        const float z = -150.0f + 300.0f * (float(i / 4) + 0.5f) / std::ceil(float(setup_.perTeam) / 4.0f);
        auto* f = new Game3DModel("fighter.rkm2", 0);
        world_->addChild(f);
        f->setPosition(x, groundHeight(x, z), z);
        if (f->movement) f->movement->setNavMesh(navMesh_.get());
        f->setTeam(team);
        f->onSpawn();
        f->endStun();
        f->radius = 8.0f;
        // No floating numbers: a text field each, and a font to find.
        f->showDamageNumbers = 0;
        f->setStat("speed", 0.8f + float(i % 3) * 0.2f);
        if (i == 0) {
            // The player's character: every weapon, the blade current.
            f->maxHp = 400.0f;
            for (int k = 0; k < 4; ++k) f->addWeapon(makeWeapon(k), k == 0);
            players_[team - 1] = f->unitNumber;
        } else {
            f->maxHp = 60.0f + float(i % 5) * 10.0f;
            f->addWeapon(makeWeapon(i % 4), true);
        }
        f->hp = f->maxHp;
        teams_[team - 1].push_back(f->unitNumber);
    }

    // 0 a blade (a cone), 1 a bow, 2 a lob, 3 a chain.
    static GameWeapon* makeWeapon(int kind) {
        static constexpr int32_t kTypes[4] = {kBlade, kBow, kLob, kChain};
        auto* w = new Game3DWeapon();
        w->typeId = kTypes[kind];
        w->minDamage = 3.0f;
        w->maxDamage = 7.0f;
        w->range = kind == 0 ? 30.0f : 160.0f;
        // A use a second or so: a steady fight rather than a hail.
        w->coolDownDuration = kind == 0 ? 1.0f : 1.5f;
        if (kind == 0) {
            w->setName("blade");
            w->setConeStrike(90.0f, 1.0f);
        } else {
            w->setName(kind == 1 ? "bow" : kind == 2 ? "lob" : "chain");
            w->projectileRef = 1;
            w->projectileType = kTypes[kind];
            w->projectileSpeed = 6.0f;
            if (kind == 2) w->aoe = 25.0f;
        }
        return w;
    }

    void giveOrder(Game3DModel* f) {
        const auto& team = teams_[f->team - 1];
        const int i = int(f->unitNumber - team.front());
        if (i % 3 == 0) {
            f->attackMove(team.front() == players_[0] ? 250.0f : -250.0f, 0.0f, 40.0f);
        } else if (i % 3 == 1) {
            f->protect(Game3DModel::findByUnitNumber(team.front()), 150.0f, 250.0f, 30.0f, 80.0f);
        } else {
            f->holdPosition(60.0f);
        }
    }

    // After each world update: this turn's script lines and chat of the
    // local player(s) go into the lockstep; records at T/4, T/2, T.
    void onTurn() {
        ++turn;
        if (turn == setup_.extraDrawTurn) randomInt(0, 9);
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
        const int t = setup_.turns;
        if (turn == t / 4 || turn == t / 2 || turn == t) snapshots.push_back(snapshotBytes());
    }

    float groundHeight(float x, float z) const {
        Model* ground = world_ ? world_->worldModel : nullptr;
        if (!ground) return 0.0f;
        const float start[3] = {x, 1000.0f, z};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        const float distance = ground->raycast(start, down, hit, false, nullptr, -1, true);
        return distance < 0.0f ? 0.0f : hit[1];
    }

    void writeBundleFile(const std::string& name, const std::string& bytes) const {
        std::FILE* file = std::fopen((bundle_ / name).c_str(), "wb");
        if (!file) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::filesystem::path bundle_;
    HeadlessBattleLockstep turns_;
    ILockstep* active_ = nullptr;
    std::unique_ptr<ILockstepController> controller_;
    std::unique_ptr<NavMesh> navMesh_;
    HeadlessBattleWorld* world_ = nullptr;
    GameApplication* app_ = nullptr;
    RecordingTopLayer shown_;
    Setup setup_;
    int32_t players_[2] = {0, 0};
    std::vector<int32_t> teams_[2];
    std::multimap<int, LockstepAction> pending_;
    std::map<int, std::pair<int, std::string>> chats_;
    std::vector<double> stepSeconds_;
};

}  // namespace keld::test
