#include "game/spawning/SkirmishBattle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <sstream>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/teams/GameTeam.h"
#include "game/actions/ActionController.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/heromodels/Hero.h"
#include "game/spawning/SpawnPoint.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

using SL = SkirmishLayout;

}  // namespace

const SkirmishKind* skirmishKind(int32_t type) {
    for (const SkirmishKind& k : kSkirmishKinds) {
        if (k.type == type) return &k;
    }
    return nullptr;
}

Vector3 skirmishGatePosition(int32_t team, float distance, int32_t offset) {
    const float side = offset == -1 ? randomFloat(-400.0f, 400.0f) : float(offset);
    if (team != 1) return {0.0f, 0.0f, -170.0f};
    return {std::clamp(SL::kGate[0] + side * 0.1f, -90.0f, 90.0f), 0.0f, SL::kGate[1] - distance * 0.25f};
}

int32_t skirmishBehindWallTeam(float x, float z, float margin, int32_t widerTeam) {
    const float m = margin + (widerTeam == 1 ? 90.0f : 0.0f);
    const float dx = x - SL::kGate[0];
    const float dz = z - (SL::kGate[1] - m);
    const float length = std::sqrt(dx * dx + dz * dz);
    return length == 0.0f || -dz / length < 0.0f ? 1 : 0;
}

SVWeapon* makeSkirmishUnitWeapon(bool bow) {
    auto* w = new SVWeapon;
    w->setDamage(2.0f, 4.0f);
    if (bow) {
        w->isBow = true;
        w->range = 600.0f;
        w->projectileRef = 1;
        w->projectileType = 801;
        w->projectileSpeed = 10.0f;
    } else {
        w->range = 40.0f;
    }
    return w;
}

std::string makeSkirmishScript(int32_t seed, int turns, const std::vector<int32_t>& heroUnits) {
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
                p[1] = float(kSkirmishKinds[pick(0, 9)].type);
                break;
            case 6:
                id = pick(0, 2) ? ActionController::kResearchTech : ActionController::kCancelTech;
                p[0] = float(player);
                p[1] = float(GameTeam::kFirstTechId + pick(0, 4));
                break;
            default:
                // The camera a little behind and above the hero, looking
                // toward the other side.
                id = Game3DActionController::kReplayAimedAttack;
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

void SkirmishBattle::RecordDrop::operator()(SVData* r) const { r->destroy(); }

SkirmishBattle::SkirmishBattle() = default;

SkirmishBattle::~SkirmishBattle() { end(); }

void SkirmishBattle::begin(Layer* world, NavMesh* navMesh, const Options& options) {
    end();
    // The last battle's buildings went with its world.
    records_.clear();
    world_ = world;
    navMesh_ = navMesh;
    options_ = options;
    buildCastle();
    for (int32_t team = 1; team <= 2; ++team) addPlayerHero(team);
    addAiHero();
    for (int32_t team = 1; team <= 2; ++team) {
        auto* point = new SpawnPoint(-1, team == 1 ? SL::kSpawn1[0] : SL::kSpawn2[0], 0.0f,
                                     team == 1 ? SL::kSpawn1[1] : SL::kSpawn2[1]);
        point->team = team;
        GameSpawnPoint::registerPoint(point, SL::kSpawnRadius);
        points_[team - 1] = point->id;
    }
}

void SkirmishBattle::end() {
    if (world_) GameSpawnPoint::destroyAll();
    points_[0] = points_[1] = -1;
    made.clear();
    world_ = nullptr;
    navMesh_ = nullptr;
}

void SkirmishBattle::dressUnit(Game3DModel* unit, int32_t type, int32_t team, int32_t playerOwner,
                               Layer* world) const {
    unit->typeId = type;
    unit->setTeam(team);
    unit->setPlayerOwner(playerOwner);
    if (world) world->addChild(unit);
    if (unit->movement) unit->movement->setNavMesh(navMesh_);
    unit->radius = SL::kUnitRadius;
    unit->showDamageNumbers = 0;
    if (auto* model = dynamic_cast<SVModel*>(unit)) {
        if (const SkirmishKind* kind = skirmishKind(type)) {
            model->addAI(kind->ai, kind->p[0], kind->p[1], kind->p[2], kind->p[3], kind->p[4]);
        }
    }
}

void SkirmishBattle::spawnFirstWaves(int perTeam) {
    for (int32_t team = 1; team <= 2; ++team) {
        for (int i = 0; i < perTeam; ++i) spawnWave(team, kindType(team, i), 1);
    }
}

int SkirmishBattle::spawnWave(int32_t team, int32_t type, int count, GameSpawnPoint* at) {
    GameSpawnPoint* point = at ? at : spawnPoint(team);
    if (!point) return 0;
    GameSpawnData wave(count, type, count, false, point->id, 0.0f, 0.0f);
    wave.team = team;
    made.clear();
    point->spawn(&wave, false);
    int started = 0;
    for (TypedReference<Game3DModel>& m : made) {
        if (Game3DModel* unit = m.get()) {
            // No floating numbers: a text field each, and a font to find.
            unit->showDamageNumbers = 0;
            setLife(unit, float(SL::kUnitHp + (unit->unitNumber % 5) * 10));
            giveOrder(unit);
            ++started;
        }
    }
    made.clear();
    return started;
}

bool SkirmishBattle::buildAt(int32_t team, int32_t type) {
    if (!skirmishKind(type) || (team != 1 && team != 2)) return false;
    GameSpawnPoint* point = pickSpawnPointForUnit(team, type);
    return point && spawnWave(team, type, 1, point) > 0;
}

void SkirmishBattle::onTurn(int turn) {
    dropShotsOffTheField();
    if (options_.waves && turn % SL::kWaveEvery == 0) {
        for (int32_t team = 1; team <= 2; ++team) spawnWave(team, kindType(team, turn / SL::kWaveEvery), SL::kWaveUnits);
    }
}

bool SkirmishBattle::decided() const {
    for (const TypedReference<Building>& h : hearts_) {
        if (!h.get() || h->dead) return true;
    }
    return false;
}

int32_t SkirmishBattle::winner() const {
    const bool one = hearts_[0].get() && !hearts_[0]->dead, two = hearts_[1].get() && !hearts_[1]->dead;
    return one == two ? 0 : one ? 1 : 2;
}

Hero* SkirmishBattle::playerHero(int32_t player) const {
    return player == 1 || player == 2 ? heroes_[player - 1].get() : nullptr;
}
Building* SkirmishBattle::heart(int32_t team) const {
    return team == 1 || team == 2 ? hearts_[team - 1].get() : nullptr;
}
GameSpawnPoint* SkirmishBattle::spawnPoint(int32_t team) const {
    return team == 1 || team == 2 ? GameSpawnPoint::findPoint(points_[team - 1]) : nullptr;
}

std::vector<int32_t> SkirmishBattle::heroUnits() const {
    std::vector<int32_t> out;
    for (const TypedReference<Hero>& h : heroes_) out.push_back(h.get() ? h->unitNumber : 0);
    return out;
}

int32_t SkirmishBattle::kindType(int32_t team, int i) const {
    const int shift = team == 2 ? 5 : 0;
    if (!options_.kinds.empty()) return options_.kinds[size_t(i + shift) % options_.kinds.size()];
    const int n = int(std::size(kSkirmishKinds));
    return kSkirmishKinds[size_t((i + shift) % n)].type;
}

void SkirmishBattle::setLife(Game3DModel* f, float hp) {
    f->setStat("hpStat", hp);
    f->maxHp = hp;
    f->hp = hp;
}

// Team 2 marches on the castle's heart through the gate, fighting what it
// meets; team 1 hunts across the field (the other heart within reach).
void SkirmishBattle::giveOrder(Game3DModel* unit) {
    if (unit->team == 2) {
        unit->moveTo({Vector3{SL::kGate[0], 0.0f, SL::kGate[1] - 30.0f}, Vector3{SL::kHeart1[0], 0.0f, SL::kHeart1[1]}},
                     150.0f, 250.0f, 0.0f);
    } else {
        unit->attackMove(450.0f, 600.0f, 40.0f);
    }
}

// A shot that missed flies on past the ground; every device drops it once
// it has left the field, in collection order.
void SkirmishBattle::dropShotsOffTheField() {
    if (!GameProjectile::projectiles) return;
    for (Object* o : *GameProjectile::projectiles) {
        auto* p = static_cast<GameProjectile*>(o);
        if (!p->isReleased() && (std::fabs(p->x) > SL::kField || std::fabs(p->z) > SL::kField || p->y < -50.0f)) {
            p->destroy(true);
        }
    }
}

SVData* SkirmishBattle::buildingRecord(int32_t kind, int32_t index) {
    auto* r = new SVData(kind);
    r->recordKind = SVData::RecordKind::kBuilding;
    r->level = 1;
    r->addIntProperty("buildingIndex", index);
    r->addIntProperty("modelSubType", kind == Building::kWall ? 3 : kind == Building::kHeart ? 4 : 5);
    for (int i = 1; i <= 4; ++i) r->addFloatProperty("param" + std::to_string(i), 0.0f);
    records_.emplace_back(r);
    return r;
}

Building* SkirmishBattle::addBuilding(int32_t kind, int32_t team, float px, float pz, int32_t index) {
    auto* b = new Building(buildingRecord(kind, index), team);
    if (kind == Building::kHeart) {
        b->unitScale = SL::kHeartScale;
        b->radius *= SL::kHeartScale;
    }
    world_->addChild(b);
    b->setPosition(px, 0.0f, pz);
    if (b->movement) b->movement->setNavMesh(navMesh_);
    b->setTeam(team);
    b->onSpawn();
    b->showDamageNumbers = 0;
    setLife(b, kind == Building::kHeart ? SL::kHeartHp : kind == Building::kWall ? SL::kWallHp : SL::kTowerHp);
    return b;
}

// Team 1's castle: the heart, the south wall (a gate and two sections), a
// cannon and a crystal tower; team 2's heart in the field.
void SkirmishBattle::buildCastle() {
    hearts_[0].reset(addBuilding(Building::kHeart, 1, SL::kHeart1[0], SL::kHeart1[1], 0));
    hearts_[1].reset(addBuilding(Building::kHeart, 2, SL::kHeart2[0], SL::kHeart2[1], 0));
    addBuilding(Building::kWall, 1, SL::kGate[0], SL::kGate[1], 0);
    addBuilding(Building::kWall, 1, -60.0f, -90.0f, 1);
    addBuilding(Building::kWall, 1, 50.0f, -90.0f, 2);
    if (options_.swordsOnly) return;
    addBuilding(Building::kCannonTower, 1, -70.0f, -60.0f, 0);
    addBuilding(Building::kCrystalTower, 1, 60.0f, -60.0f, 0);
}

void SkirmishBattle::place(Game3DModel* f, int32_t team, float px, float pz) {
    world_->addChild(f);
    f->setPosition(px, 0.0f, pz);
    if (f->movement) f->movement->setNavMesh(navMesh_);
    f->setTeam(team);
    f->onSpawn();
    f->showDamageNumbers = 0;
}

// Player p's hero on team p: a human inside the castle before its heart,
// an elf in the field.
void SkirmishBattle::addPlayerHero(int32_t team) {
    auto* hero = new Hero(team == 1 ? 0 : 2);
    hero->makePlayerHero();
    hero->playerNumber = team;
    auto* sword = new SVWeapon;
    sword->range = 40.0f;
    sword->setDamage(8.0f, 14.0f);
    sword->setConeStrike(90.0f, 1.0f);
    hero->addWeapon(sword, true);
    place(hero, team, team == 1 ? SL::kHero1[0] : 20.0f, team == 1 ? SL::kHero1[1] : -140.0f);
    // Each faces the other side: team 1's hero looks out of its gate.
    hero->setDirection(0.0f, 0.0f, team == 1 ? -1.0f : 1.0f);
    setLife(hero, SL::kHeroHp);
    heroes_[team - 1].reset(hero);
}

// Team 2's AI hero: a goblin with a bow (a sword when swords only).
void SkirmishBattle::addAiHero() {
    auto* hero = new Hero(101);
    auto* weapon = new SVWeapon;
    weapon->setDamage(4.0f, 8.0f);
    if (options_.swordsOnly) {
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
    setLife(hero, SL::kAiHeroHp);
    hero->attackMove(250.0f, 300.0f, 40.0f);
}

}  // namespace keld
