#pragma once
// Fighters in a headless battle, for every fighter test: the stand-in
// fighter bundle (no graphics back end: models keep their CPU data), a
// HeadlessGameApplication in the battle state whose 3D layer is the
// harness's world (a Layer3D that is also the current IBattleWorld; its
// update is the behaviour registry's pass; the ground is "ground.rkm2"), a
// 20 x 20 navigation mesh of 20-unit squares from (-200, -200) that every
// spawned fighter's movement uses, and a lockstep that keeps every trace line
// and the checksum after each turn (the world adds every fighter's state to
// it each turn).
//
//   test::FighterHarness h(seed);          // seed of the synchronised stream
//   Game3DModel* f = h.spawn(1, 0, 0);     // team 1 at (0, 0) on the ground
//   h.actions().script("3 1 1 100 2");     // turn 3: player 1, action 1 ...
//   h.step(30);                            // 30 frames, a turn each
//   h.digest(); h.checksums(); h.lines(); h.snapshots();
//
// A script line is "turn player id int p0 p1 p2 p3 p4" (missing params 0);
// each action is put into its turn when that turn opens and runs through
// FighterActions at the turn's end. FighterActions knows the ids below;
// a test or a later fighter group adds its own with on(id, handler).
//
// Making a harness resets the fighter world (unit numbers, the fighter
// collection, update count, both random streams, delayed calls,
// animations, shared zone blocking); dropping it puts every global back.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/files/ReadStream.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Camera.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "framework/app/GameApplication.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/Usable.h"
#include "tests/support/TestFolder.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tools/navigation/NavMeshWriter.h"
#include "tools/stand_in_models/StandInFighter.h"

namespace keld::test {

// The stand-in fighter's files and the harnesses' walkable square as bytes:
// the same every time, so made once a process rather than once a harness.
inline const std::vector<std::pair<std::string, std::string>>& standInFighterFiles() {
    static const std::vector<std::pair<std::string, std::string>> files = standin::fighterFiles();
    return files;
}
inline const std::string& walkableSquareNavBytes() {
    static const std::string bytes = navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(10, 10, 40.0f, -200.0f, -200.0f, [](int32_t, int32_t) { return 1u; }), true, 1);
    return bytes;
}

// The harness's lockstep: logs (unless turned off) and keeps every line; the checksum
// after each executed turn; scripted actions of any player put into turns.
class FighterLockstep : public ILockstep {
public:
    bool isLogging() override { return logging; }
    void log(const std::string& line) override { lines_.push_back(line); }
    // Off: no trace lines at all (a long fight).
    bool logging = true;
    bool doActions() override {
        if (!ILockstep::doActions()) return false;
        checksums_.push_back(checksum());
        return true;
    }
    // Into the open turn, after the actions of lower and equal players.
    void insert(LockstepAction action) {
        action.turn = currentTurn();
        if (std::vector<LockstepAction>* turn = heldTurn(currentTurn())) insertInPlayerOrder(*turn, action);
    }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<int32_t>& checksums() const { return checksums_; }

private:
    std::vector<std::string> lines_;
    std::vector<int32_t> checksums_;
};

// Runs the actions of the turns: a handler per action id.
class FighterActions : public ILockstepController {
public:
    // Built-in ids; the int parameter names the fighter by unit number.
    static constexpr int kSetTeam = 1;          // p0 team
    static constexpr int kSetTeamDelayed = 2;   // p0 team, p1 seconds
    static constexpr int kStun = 3;             // p0 seconds, p1 shown (0/1)
    static constexpr int kSetInvulnerable = 4;  // p0 on (0/1), p1 hide (0/1), p2 seconds
    static constexpr int kDestroy = 5;          // deferred
    static constexpr int kPlace = 6;            // p0 x, p1 z (height kept)
    static constexpr int kHold = 7;             // p0 seconds
    static constexpr int kTarget = 8;           // p0 unit number of the target (-1 none)
    static constexpr int kSetTargetable = 9;    // p0 value
    static constexpr int kSetOccupySpace = 10;  // p0 value
    // As the game's action controller: p0 … p4 the camera's x, y, z, pitch, yaw.
    static constexpr int kReplayAimedAttack = 115;

    using Handler = std::function<void(const LockstepAction&, Game3DModel* fighter)>;

    FighterActions() {
        on(kSetTeam, [](const LockstepAction& a, Game3DModel* f) { f->setTeam(int32_t(a.params[0])); });
        on(kSetTeamDelayed,
           [](const LockstepAction& a, Game3DModel* f) { f->setTeamDelayed(int32_t(a.params[0]), a.params[1]); });
        on(kStun, [](const LockstepAction& a, Game3DModel* f) { f->stun(a.params[0], a.params[1] != 0.0f); });
        on(kSetInvulnerable, [](const LockstepAction& a, Game3DModel* f) {
            f->setInvulnerable(a.params[0] != 0.0f, a.params[1] != 0.0f, a.params[2]);
        });
        on(kDestroy, [](const LockstepAction&, Game3DModel* f) { f->destroy(true); });
        on(kPlace, [](const LockstepAction& a, Game3DModel* f) { f->setPosition(a.params[0], f->y, a.params[1]); });
        on(kHold, [](const LockstepAction& a, Game3DModel* f) { f->holdFor(a.params[0]); });
        on(kTarget, [](const LockstepAction& a, Game3DModel* f) {
            f->setTarget(Game3DModel::findByUnitNumber(int32_t(a.params[0])));
        });
        on(kSetTargetable, [](const LockstepAction& a, Game3DModel* f) { f->setTargetable(int32_t(a.params[0])); });
        on(kSetOccupySpace,
           [](const LockstepAction& a, Game3DModel* f) { f->setOccupySpace(int32_t(a.params[0])); });
        on(kReplayAimedAttack, [](const LockstepAction& a, Game3DModel* f) {
            f->replayAimedAttack(a.params[0], a.params[1], a.params[2], a.params[3], a.params[4]);
        });
    }

    // Replaces the handler of an id.
    void on(int id, Handler handler) { handlers_[id] = std::move(handler); }

    // An action whose fighter is gone, or whose id is unknown, is skipped
    // and counted.
    void executeAction(const LockstepAction& action) override {
        executed.push_back(action);
        const auto handler = handlers_.find(action.actionId);
        Game3DModel* fighter = Game3DModel::findByUnitNumber(action.intParam);
        if (handler == handlers_.end() || !fighter) {
            ++skipped;
            return;
        }
        handler->second(action, fighter);
    }

    // "turn player id int p0 ... p4" lines; false (nothing kept from the
    // bad line on) at a line that does not read.
    bool script(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            std::istringstream in(line);
            int turn = 0, player = 0, id = 0, param = 0;
            if (!(in >> turn >> player >> id >> param)) return false;
            LockstepAction a;
            a.turn = turn;
            a.playerNumber = uint16_t(player);
            a.actionId = uint16_t(id);
            a.intParam = param;
            for (float& p : a.params) {
                if (!(in >> p)) p = 0.0f;
            }
            pending_.insert({turn, a});
        }
        return true;
    }
    // Moves the scripted actions of the open turn into it.
    void feed(FighterLockstep& turns) {
        const auto [first, last] = pending_.equal_range(turns.currentTurn());
        for (auto it = first; it != last; ++it) turns.insert(it->second);
        pending_.erase(first, last);
    }

    std::vector<LockstepAction> executed;
    int skipped = 0;

private:
    std::map<int, Handler> handlers_;
    std::multimap<int, LockstepAction> pending_;
};

// The battle world of the harness: its update is the behaviour pass.
class FighterWorld : public Layer3D, public IBattleWorld {
public:
    FighterWorld() { setDestroyWhenReplaced(false); }
    // The behaviour pass and afterBehaviours, then (unless checksumFighters
    // is off) every live fighter's position, yaw, hp, team, stun and target
    // in unit order into the turn's checksum.
    void update() override {
        GameBehaviorRegistry::updateAll();
        if (afterBehaviours) afterBehaviours();
        if (!checksumFighters || !Game3DModel::models) return;
        for (Object* o : *Game3DModel::models) {
            auto* f = static_cast<Game3DModel*>(o);
            if (f->isReleased()) continue;
            for (float v : {f->x, f->y, f->z, f->rotationY, f->hp, f->stunTime}) {
                addSyncChecksum(countToInt(double(v) * 1000.0));
            }
            addSyncChecksum(f->team);
            addSyncChecksum(f->target ? f->target->unitNumber : -1);
        }
    }

    Model* groundModel() override { return ground; }
    Camera* camera() override { return Layer3D::camera; }
    Game3DModel* controlledCharacter() override { return controlled_; }
    void setControlledCharacter(Game3DModel* fighter) override { watchPointer(&controlled_, fighter); }
    DataCollection* friendlyTargets() override { return friendly; }
    bool isAimedAttack(Game3DModel* f, GameWeapon*) override {
        return aimedAttacks || (aimedByPlayers && f && f->playerNumber > 0);
    }
    // The candidate whose centre passes nearest the ray within its radius
    // (at least 1), the nearest along the ray first; out receives it alone.
    bool pickAlongRay(GameWeapon*, const std::vector<Game3DModel*>& candidates, const Vector3& start,
                      const Vector3& direction, std::vector<Game3DModel*>* out) override {
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (out) out->clear();
        if (length <= 0.0f) return false;
        float best = -1.0f;
        Game3DModel* picked = nullptr;
        for (Game3DModel* c : candidates) {
            if (!c) continue;
            const Vector3 centre = c->getCenterPosition();
            const float dx = centre.x - start.x, dy = centre.y - start.y, dz = centre.z - start.z;
            const float along = (dx * direction.x + dy * direction.y + dz * direction.z) / length;
            if (along < 0.0f) continue;
            const float away = dx * dx + dy * dy + dz * dz - along * along;
            const float r = std::max(c->radius, 1.0f);
            if (away > r * r || (best >= 0.0f && along >= best)) continue;
            best = along;
            picked = c;
        }
        if (out && picked) out->push_back(picked);
        return best >= 0.0f;
    }
    // aimPoint when set, else the fighter's centre.
    Vector3 getAimPoint(Game3DModel* fighter) override {
        if (hasAimPoint) return aimPoint;
        return fighter ? fighter->getCenterPosition() : Vector3{};
    }
    void addPauseProofEffect(DisplayObject* object) override { pauseProofEffects.push_back(object); }
    void showShotEffect(const Vector3& from, const Vector3& to, float size, uint32_t colour) override {
        shotEffects.push_back({from, to, size, colour});
    }
    const std::set<int32_t>& battleTeams() override { return teams; }

    struct ShotEffect {
        Vector3 from, to;
        float size;
        uint32_t colour;
    };
    Model* ground = nullptr;
    DataCollection* friendly = nullptr;
    std::set<int32_t> teams;
    bool aimedAttacks = false;
    // Aimed for fighters of a player (playerNumber above 0) only.
    bool aimedByPlayers = false;
    bool hasAimPoint = false;
    Vector3 aimPoint{};
    bool checksumFighters = true;
    // Runs each turn right after the behaviour pass (a fighter group's
    // per-turn step that the fighter's own update does not call yet).
    std::function<void()> afterBehaviours;
    std::vector<DisplayObject*> pauseProofEffects;
    std::vector<ShotEffect> shotEffects;

private:
    Game3DModel* controlled_ = nullptr;
};

class FighterHarness {
public:
    explicit FighterHarness(int32_t seed, float fps = 30.0f) : FighterHarness(seed, fps, nullptr, nullptr) {}
    // The same in a match: the network (owned from now on) and the lockstep
    // (the caller's) take the place of the harness's own turns; scripted
    // actions then come only through the lockstep's queue.
    FighterHarness(int32_t seed, float fps, IGameNetwork* network, ILockstep* turns)
        : bundle_(keld::testing::freshTestFolder("fighters")), active_(turns ? turns : &turns_) {
        resetGameAppState();
        if (network) IGameNetwork::setInstance(network);
        resetFighterWorld(seed);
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

        setLockstep(active_);
        world_ = new FighterWorld();
        world_->ground = new Model("ground.rkm2");
        world_->addChild(world_->ground);
        setCurrentBattleWorld(world_);
        app_ = new HeadlessGameApplication();
        app_->setState(GameApplication::BATTLE_STATE);
        app_->set3DLayer(world_);
        // The application binds its own controller and seeds both streams
        // from the clock: the harness's come after.
        active_->setLockstepApplication(&actions_);
        seedRandom(seed);
        seedLocalRandom(seed);
    }

    ~FighterHarness() {
        setCurrentBattleWorld(nullptr);
        // The world before the application, whose end releases the models'
        // resources; the fighters before the mesh their movements use.
        world_->destroyAllChildren();
        world_->destroy();
        deleteDeferredObjects();
        delete app_;
        navMesh_.reset();
        active_->setLockstepApplication(nullptr);
        setLockstep(nullptr);
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(bundle_, ignored);
        resetGameAppState();
        resetFighterWorld(0);
        resetFrameClock();
    }
    FighterHarness(const FighterHarness&) = delete;
    FighterHarness& operator=(const FighterHarness&) = delete;

    // A new fighter of the body file (variant 0) in the world on the team
    // at (x, ground height, z), its movement on the harness's mesh, spawned
    // (onSpawn: the short stun and the pop). An empty body loads nothing.
    Game3DModel* spawn(int32_t team, float x, float z, const std::string& body = "fighter.rkm2") {
        return place(new Game3DModel(body, 0), team, x, z);
    }
    // The same for a fighter made by the caller (a subclass).
    template <class F>
    F* place(F* fighter, int32_t team, float x, float z) {
        world_->addChild(fighter);
        fighter->setPosition(x, groundHeight(x, z), z);
        if (fighter->movement) fighter->movement->setNavMesh(navMesh_.get());
        fighter->setTeam(team);
        fighter->onSpawn();
        return fighter;
    }

    // The fighter ready to walk: its spawn stun ended (the stun halts the
    // movement, and nothing counts it down until the fighter has its own
    // update) and one frame run, as a new movement joins the behaviour pass
    // only at the next frame.
    template <class F>
    F* readyToMove(F* fighter) {
        fighter->endStun();
        step(1);
        return fighter;
    }

    // n frames through the application's runFrame: a turn each; the wall
    // time of each is kept.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            if (active_ == &turns_) actions_.feed(turns_);
            const auto start = std::chrono::steady_clock::now();
            app_->runFrame();
            stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }

    // The height of the ground under (x, z): the nearest hit of a ray down
    // from high above; 0 off the ground.
    float groundHeight(float x, float z) const {
        if (!world_->ground) return 0.0f;
        const float start[3] = {x, 1000.0f, z};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        const float distance = world_->ground->raycast(start, down, hit, false, nullptr, -1, true);
        return distance < 0.0f ? 0.0f : hit[1];
    }

    // One line per live fighter in unit-number order: unit, position, yaw,
    // hp, target's unit (-1 none), order, action state.
    std::string digest() const {
        std::vector<Game3DModel*> fighters = liveFighters();
        std::string out;
        char line[256];
        for (Game3DModel* f : fighters) {
            std::snprintf(line, sizeof line, "%d pos %.4f %.4f %.4f yaw %.4f hp %.4f target %d order %d action %d\n",
                          f->unitNumber, double(f->x), double(f->y), double(f->z), double(f->rotationY), double(f->hp),
                          f->target ? f->target->unitNumber : -1, f->order, f->actionState);
            out += line;
        }
        return out;
    }
    // Live fighters (not released) in unit-number order.
    static std::vector<Game3DModel*> liveFighters() {
        std::vector<Game3DModel*> out;
        if (!Game3DModel::models) return out;
        for (Object* o : *Game3DModel::models) {
            auto* f = static_cast<Game3DModel*>(o);
            if (!f->isReleased()) out.push_back(f);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Game3DModel* a, const Game3DModel* b) { return a->unitNumber < b->unitNumber; });
        return out;
    }

    // Live fighters of the team still standing (not dead).
    static int64_t standing(int32_t team) {
        int64_t n = 0;
        for (Game3DModel* f : liveFighters()) {
            if (f->team == team && !f->dead) ++n;
        }
        return n;
    }

    // Every live fighter's state record, in unit-number order.
    static std::vector<StateSnapshot> snapshots() {
        std::vector<StateSnapshot> out;
        for (Game3DModel* f : liveFighters()) out.push_back(f->getStateSnapshot());
        return out;
    }
    // Every live fighter's record, written, one after the other.
    static std::string snapshotBytes() {
        std::string out;
        for (const StateSnapshot& s : snapshots()) {
            uint8_t bytes[StateSnapshot::kBytes];
            s.write(bytes);
            out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        return out;
    }

    FighterActions& actions() { return actions_; }
    FighterLockstep& turns() { return turns_; }
    FighterWorld& world() { return *world_; }
    GameApplication& app() { return *app_; }
    NavMesh& navMesh() { return *navMesh_; }
    const std::vector<std::string>& lines() const { return turns_.lines(); }
    const std::vector<int32_t>& checksums() const { return turns_.checksums(); }
    const std::vector<double>& stepSeconds() const { return stepSeconds_; }

    // The world a fighter test starts from (and the harness leaves).
    static void resetFighterWorld(int32_t seed) {
        if (Game3DModel::models) {
            for (Game3DModel* f : liveFighters()) f->destroy(true);
            deleteDeferredObjects();
        }
        Game3DModel::resetUnitNumbers();
        GameBehaviorRegistry::resumeAll();
        GameBehaviorRegistry::setGlobalTimeScale(1.0f);
        GameBehaviorRegistry::setUpdateCount(0);
        globalDelayObject().cancelAll();
        globalAnimator().endAll(true);
        Game3DMovement::resetSharedZoneBlocking();
        seedRandom(seed);
        seedLocalRandom(seed);
    }

private:
    void writeBundleFile(const std::string& name, const std::string& bytes) const {
        std::FILE* file = std::fopen((bundle_ / name).c_str(), "wb");
        if (!file) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::filesystem::path bundle_;
    FighterLockstep turns_;
    ILockstep* active_ = nullptr;
    FighterActions actions_;
    std::unique_ptr<NavMesh> navMesh_;
    FighterWorld* world_ = nullptr;
    GameApplication* app_ = nullptr;
    std::vector<double> stepSeconds_;
};

}  // namespace keld::test
