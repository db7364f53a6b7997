#include "framework/fighters/FighterTable.h"

#include <cstring>

#include "engine/data/DataCollection.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

FighterTable::~FighterTable() {
    if (this != &processWide()) moveAllTo(processWide());
}

FighterTable& FighterTable::processWide() {
    static auto* table = new FighterTable();
    return *table;
}

FighterTable& FighterTable::current() {
    IBattleWorld* world = currentBattleWorld();
    FighterTable* own = world ? world->ownFighterTable() : nullptr;
    return own ? *own : processWide();
}

void FighterTable::reserve(size_t rows) {
    x.reserve(rows);
    y.reserve(rows);
    z.reserve(rows);
    facing.reserve(rows);
    radius.reserve(rows);
    team.reserve(rows);
    unitNumber.reserve(rows);
    flags.reserve(rows);
    hp.reserve(rows);
    maxHp.reserve(rows);
    fighter.reserve(rows);
}

FighterTable::Row FighterTable::rowOf(const Game3DModel& f) {
    uint8_t s = 0;
    if (f.dead == 0) s |= kAlive;
    if (f.targetable != 0) s |= kTargetable;
    if (f.invulnerableCount > 0) s |= kInvulnerable;
    if (f.stunTime > 0.0f) s |= kStunned;
    if (f.moving != 0) s |= kMoving;
    if (f.attackCount > 0) s |= kAttacking;
    if (f.invisibilityCount <= 0) s |= kVisible;
    return {f.x, f.y, f.z, f.headingAngle ? *f.headingAngle : 0.0f, f.radius, f.team, f.unitNumber, s, f.hp, f.maxHp};
}

void FighterTable::write(size_t row, const Row& r) {
    x[row] = r.x;
    y[row] = r.y;
    z[row] = r.z;
    facing[row] = r.facing;
    radius[row] = r.radius;
    team[row] = r.team;
    unitNumber[row] = r.unitNumber;
    flags[row] = r.flags;
    hp[row] = r.hp;
    maxHp[row] = r.maxHp;
}

void FighterTable::add(Game3DModel* f) {
    if (!f || f->fighterTable_ == this) return;
    if (f->fighterTable_) f->fighterTable_->remove(f);
    const size_t row = fighter.size();
    x.push_back(0.0f);
    y.push_back(0.0f);
    z.push_back(0.0f);
    facing.push_back(0.0f);
    radius.push_back(0.0f);
    team.push_back(0);
    unitNumber.push_back(0);
    flags.push_back(0);
    hp.push_back(0.0f);
    maxHp.push_back(0.0f);
    fighter.push_back(f);
    f->fighterTable_ = this;
    f->fighterRow_ = int32_t(row);
    write(row, rowOf(*f));
    ++shape_;
}

void FighterTable::removeRow(size_t row) {
    const auto at = [row](auto& v) { v.erase(v.begin() + std::ptrdiff_t(row)); };
    at(x);
    at(y);
    at(z);
    at(facing);
    at(radius);
    at(team);
    at(unitNumber);
    at(flags);
    at(hp);
    at(maxHp);
    at(fighter);
    // The rows after it moved up by one: their fighters learn their new row.
    for (size_t i = row; i < fighter.size(); ++i) fighter[i]->fighterRow_ = int32_t(i);
    ++shape_;
}

void FighterTable::remove(Game3DModel* f) {
    if (!f || f->fighterTable_ != this) return;
    const auto row = size_t(f->fighterRow_);
    f->fighterTable_ = nullptr;
    f->fighterRow_ = -1;
    if (row < fighter.size() && fighter[row] == f) removeRow(row);
}

void FighterTable::moveAllTo(FighterTable& other) {
    if (&other == this) return;
    // Front to back, so the other table keeps this order.
    std::vector<Game3DModel*> moving;
    moving.swap(fighter);
    for (Game3DModel* f : moving) f->fighterTable_ = nullptr;
    for (auto* v : {&x, &y, &z, &facing, &radius, &hp, &maxHp}) v->clear();
    team.clear();
    unitNumber.clear();
    flags.clear();
    ++shape_;
    for (Game3DModel* f : moving) other.add(f);
}

void FighterTable::refreshRow(size_t row) {
    if (row < fighter.size()) write(row, rowOf(*fighter[row]));
}

void FighterTable::refresh() {
    for (size_t i = 0; i < fighter.size(); ++i) write(i, rowOf(*fighter[i]));
    refreshedPass_ = GameBehaviorRegistry::updateCount();
    refreshedShape_ = shape_;
}

void FighterTable::refreshForStep() {
    if (refreshedPass_ == GameBehaviorRegistry::updateCount() && refreshedShape_ == shape_) return;
    refresh();
}

int32_t FighterTable::firstStaleRow() const {
    // Bit for bit, so a NaN the fighter holds reads equal too.
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
    for (size_t i = 0; i < fighter.size(); ++i) {
        const Row r = rowOf(*fighter[i]);
        const bool equal = same(x[i], r.x) && same(y[i], r.y) && same(z[i], r.z) && same(facing[i], r.facing) &&
                           same(radius[i], r.radius) && team[i] == r.team && unitNumber[i] == r.unitNumber &&
                           flags[i] == r.flags && same(hp[i], r.hp) && same(maxHp[i], r.maxHp);
        if (!equal || fighter[i]->fighterRow_ != int32_t(i) || fighter[i]->fighterTable_ != this) return int32_t(i);
    }
    return -1;
}

const std::vector<Game3DModel*>* FighterTable::membersOf(DataCollection* collection) {
    MemberList* list = memberListOf(collection);
    return list ? &list->members : nullptr;
}

const std::vector<Game3DModel*>& FighterTable::HeldMembers::none() {
    static const std::vector<Game3DModel*> empty;
    return empty;
}

FighterTable::MemberList* FighterTable::memberListOf(DataCollection* collection) {
    if (!collection) return nullptr;
    // Ids are never reused: a new collection at a freed one's address misses.
    const int32_t id = collection->getId();
    const uint32_t revision = collection->revision();
    MemberList* list = nullptr;
    for (const auto& l : memberLists_) {
        if (l->collection != collection || l->id != id) continue;
        if (l->revision == revision) return l.get();
        // A held list stays as it is; another one is made.
        if (l->holds == 0) {
            list = l.get();
            break;
        }
    }
    if (!list) {
        constexpr size_t kLists = 16;
        if (memberLists_.size() >= kLists) {
            for (size_t tried = 0; tried < memberLists_.size() && !list; ++tried) {
                MemberList* l = memberLists_[nextMemberList_++ % memberLists_.size()].get();
                if (l->holds == 0) list = l;
            }
        }
        // Fewer than the usual lists, or all held by nested walks.
        if (!list) {
            memberLists_.push_back(std::make_unique<MemberList>());
            list = memberLists_.back().get();
        }
        list->collection = collection;
        list->id = id;
    }
    list->members.clear();
    list->members.reserve(size_t(collection->size()));
    for (Object* o : *collection) list->members.push_back(static_cast<Game3DModel*>(o));
    list->revision = revision;
    return list;
}

int32_t FighterTable::findUnitNumber(int32_t number) const {
    for (size_t i = 0; i < unitNumber.size(); ++i) {
        if (unitNumber[i] == number && !fighter[i]->isReleased()) return int32_t(i);
    }
    return -1;
}

}  // namespace keld
