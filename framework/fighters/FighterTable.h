#pragma once
// The battle's fighters packed: per fighter, side by side in arrays, what
// the per-step walks read (position, facing, radius, team, unit number,
// state flags, health) and a pointer back to the fighter. Rows keep the
// order the fighters joined in; a fighter that leaves frees its row and the
// rows after it move up, so the order never depends on addresses.
//
// The fighter's setters and its damage road write their row through
// (Game3DModel::syncFighterRow); refresh() reads every row again, once per
// step, for what moves through the display's own setters (positions,
// facing). The battle world owns one; fighters made outside a battle world
// join the process-wide one, and a table that goes hands its rows to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace keld {

class DataCollection;
class Game3DModel;

class FighterTable {
public:
    enum Flag : uint8_t {
        kAlive = 1,
        kTargetable = 2,
        kInvulnerable = 4,
        kStunned = 8,
        kMoving = 16,
        kAttacking = 32,
        kVisible = 64,
    };

    FighterTable() = default;
    ~FighterTable();
    FighterTable(const FighterTable&) = delete;
    FighterTable& operator=(const FighterTable&) = delete;

    // Never destroyed.
    static FighterTable& processWide();
    // The current battle world's table, else the process-wide one.
    static FighterTable& current();

    // Joins and leaves within the reserve allocate nothing.
    void reserve(size_t rows);
    size_t capacity() const { return fighter.capacity(); }
    size_t size() const { return fighter.size(); }
    bool empty() const { return fighter.empty(); }

    // Appends the fighter's row (a fighter in another table leaves it first).
    void add(Game3DModel* f);
    // Frees the fighter's row; nothing when it has none here.
    void remove(Game3DModel* f);
    // Appends every row of this table to the other, in order.
    void moveAllTo(FighterTable& other);

    // Reads the row again from its fighter.
    void refreshRow(size_t row);
    // Reads every row again.
    void refresh();
    // refresh() unless it already ran in this behaviour pass (or nothing
    // joined or left since): the walks call it before reading positions.
    void refreshForStep();
    // The first row whose fighter's own fields differ from it, or -1.
    int32_t firstStaleRow() const;

    // The row of the live fighter with that unit number, or -1.
    int32_t findUnitNumber(int32_t number) const;

    // Whose pass presents the fighters (Game3DModel::presentFighters): on,
    // their own updates leave their blobs and bars to it.
    void setPresentsFighters(bool on) { presentsFighters_ = on; }
    bool presentsFighters() const { return presentsFighters_; }

    std::vector<float> x, y, z;
    std::vector<float> facing;
    std::vector<float> radius;
    std::vector<int32_t> team;
    std::vector<int32_t> unitNumber;
    std::vector<uint8_t> flags;
    std::vector<float> hp, maxHp;
    std::vector<Game3DModel*> fighter;

    // The fighters of a collection of fighters in its order, as a plain list
    // kept until the collection changes (its revision): the crowd walks read
    // it instead of stepping through the collection's links. A walk that
    // calls out while it reads the list holds it (HeldMembers). Null for a
    // null collection.
    const std::vector<Game3DModel*>* membersOf(DataCollection* collection);

private:
    struct MemberList {
        const DataCollection* collection = nullptr;
        int32_t id = -1;
        uint32_t revision = 0;
        // Walks holding it: it is neither made again nor reused meanwhile.
        int32_t holds = 0;
        std::vector<Game3DModel*> members;
    };
    MemberList* memberListOf(DataCollection* collection);
    // A few collections are walked (a team's views); the oldest free list is
    // reused, with its storage, when a new one is asked for.
    std::vector<std::unique_ptr<MemberList>> memberLists_;
    uint32_t nextMemberList_ = 0;

public:
    // Holds a collection's member list for a walk whose steps may change
    // the collection or walk others: the list stays as it was made.
    class HeldMembers {
    public:
        HeldMembers(FighterTable& table, DataCollection* collection) : list_(table.memberListOf(collection)) {
            if (list_) ++list_->holds;
        }
        ~HeldMembers() {
            if (list_) --list_->holds;
        }
        HeldMembers(const HeldMembers&) = delete;
        HeldMembers& operator=(const HeldMembers&) = delete;
        const std::vector<Game3DModel*>& members() const { return list_ ? list_->members : none(); }

    private:
        static const std::vector<Game3DModel*>& none();
        MemberList* list_;
    };

private:

    struct Row {
        float x, y, z, facing, radius;
        int32_t team, unitNumber;
        uint8_t flags;
        float hp, maxHp;
    };
    static Row rowOf(const Game3DModel& f);
    void write(size_t row, const Row& r);
    void removeRow(size_t row);

    bool presentsFighters_ = false;
    int32_t refreshedPass_ = -1;
    uint32_t refreshedShape_ = 0;
    // Bumped by every join and leave.
    uint32_t shape_ = 1;
};

}  // namespace keld
