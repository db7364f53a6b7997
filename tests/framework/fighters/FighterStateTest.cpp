// The fighter's lockstep state: the 76-byte record (its bytes, what reading
// refuses), taking a record now or for a later turn, and the state line with
// its checksum values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Records each death the record asks for; one released at its death goes
// at once.
struct DyingFighter : Game3DModel {
    explicit DyingFighter(int* deathCount = nullptr, bool releaseAtDeath = false)
        : Game3DModel("fighter_frames.rkm2", 0), deathCount_(deathCount), releaseAtDeath_(releaseAtDeath) {}
    void die() override {
        ++deaths;
        if (deathCount_) ++*deathCount_;
        Game3DModel::die();
        if (releaseAtDeath_) destroy(false);
    }
    int deaths = 0;

private:
    int* deathCount_;
    bool releaseAtDeath_;
};

StateSnapshot sampleRecord() {
    StateSnapshot r;
    r.unitNumber = 0x01020304;
    r.targetUnit = -1;
    r.position[0] = 1.5f;
    r.position[1] = -2.0f;
    r.position[2] = 3.25f;
    r.rotation[0] = 0.0f;
    r.rotation[1] = 90.0f;
    r.rotation[2] = -45.0f;
    r.hp = 7.0f;
    r.frame = 12.0f;
    r.speed = -0.5f;
    r.setName("walk");
    return r;
}

std::vector<uint8_t> bytesOf(const StateSnapshot& r) {
    std::vector<uint8_t> bytes(StateSnapshot::kBytes);
    r.write(bytes.data());
    return bytes;
}

void putFloatAt(std::vector<uint8_t>& bytes, size_t offset, float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(word >> (8 * i));
}

TEST(StateSnapshotRecord, WritesLittleEndianFieldsAtTheirOffsets) {
    const std::vector<uint8_t> bytes = bytesOf(sampleRecord());
    ASSERT_EQ(bytes.size(), 76u);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 8);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 1.5f = 0x3FC00000 at 8; 90 = 0x42B40000 at 24; -0.5 = 0xBF000000 at 40.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<uint8_t>{0, 0, 0xC0, 0x3F}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28), (std::vector<uint8_t>{0, 0, 0xB4, 0x42}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 44), (std::vector<uint8_t>{0, 0, 0, 0xBF}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 44)), "walk");
    for (size_t i = 48; i < 76; ++i) EXPECT_EQ(bytes[i], 0) << i;

    StateSnapshot back;
    ASSERT_TRUE(back.read(bytes.data(), StateSnapshot::kBytes));
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back.unitNumber, 0x01020304);
    EXPECT_EQ(back.rotation[2], -45.0f);
    EXPECT_EQ(back.nameText(), "walk");
}

TEST(StateSnapshotRecord, RefusesWrongLengthsAndFloatsThatAreNotFinite) {
    const std::vector<uint8_t> good = bytesOf(sampleRecord());
    StateSnapshot kept;
    kept.unitNumber = 55;
    for (int32_t length : {0, 75, 77, -76}) {
        std::vector<uint8_t> bytes = good;
        bytes.resize(80);
        EXPECT_FALSE(kept.read(bytes.data(), length)) << length;
    }
    EXPECT_FALSE(kept.read(nullptr, 76));
    // Every float field: position, rotation, hp, frame, speed.
    for (size_t offset = 8; offset <= 40; offset += 4) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
            std::vector<uint8_t> bytes = good;
            putFloatAt(bytes, offset, bad);
            EXPECT_FALSE(kept.read(bytes.data(), StateSnapshot::kBytes)) << offset << " " << bad;
        }
    }
    EXPECT_EQ(kept.unitNumber, 55) << "a refused record leaves the old one";
}

TEST(StateSnapshotRecord, NamesAreCutAt31CharactersAndEndInZeros) {
    const std::string forty(40, 'a');
    struct Case {
        std::vector<uint8_t> field;  // the 32 name bytes as sent
        std::string name;
    };
    std::vector<uint8_t> full(32, 'b');                 // no NUL at all
    std::vector<uint8_t> tail = {'r', 'u', 'n', 0, 'x', 'y'};  // bytes after the NUL
    tail.resize(32, 'z');
    const Case cases[] = {{full, std::string(31, 'b')}, {tail, "run"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = bytesOf(sampleRecord());
        std::copy(c.field.begin(), c.field.end(), bytes.begin() + 44);
        StateSnapshot r;
        ASSERT_TRUE(r.read(bytes.data(), StateSnapshot::kBytes));
        EXPECT_EQ(r.nameText(), c.name);
        const std::vector<uint8_t> out = bytesOf(r);
        for (size_t i = 44 + c.name.size(); i < 76; ++i) EXPECT_EQ(out[i], 0) << i;
    }

    StateSnapshot r;
    r.setName(forty);
    EXPECT_EQ(r.nameText(), std::string(31, 'a'));
    EXPECT_EQ(r.name[31], '\0');
    // A caller that filled every byte still writes a terminated name.
    std::memset(r.name, 'q', sizeof r.name);
    EXPECT_EQ(bytesOf(r)[75], 0);
}

class FighterStateTest : public ::testing::Test {
protected:
    FighterStateTest() : h(77) {}

    // Frames until the turn to execute next is `turn`.
    void stepToTurn(int turn) {
        while (lockstep().pendingTurn() < turn) h.step(1);
        ASSERT_EQ(lockstep().pendingTurn(), turn);
    }
    // A record of the fighter's own state, to be changed by the test.
    static StateSnapshot recordOf(Game3DModel* f) { return f->getStateSnapshot(); }

    FighterHarness h;
};

TEST_F(FighterStateTest, TheRecordShowsTheFightersState) {
    Game3DModel* a = h.spawn(1, 10.0f, -20.0f, "fighter_frames.rkm2");
    Game3DModel* b = h.spawn(2, 30.0f, 5.0f);
    a->endStun();
    b->endStun();
    a->setRotation(1.0f, 2.0f, 3.0f);
    a->setTarget(b);
    ASSERT_TRUE(a->playOneShot("hit", false, 0.5f));
    a->setFrame(a->frameTime + 2.0f);
    ASSERT_TRUE(b->playOneShot("hit", false, 0.0f));

    const std::vector<StateSnapshot> all = h.snapshots();
    ASSERT_EQ(all.size(), 2u);
    const StateSnapshot& ra = all[0];
    EXPECT_EQ(ra.unitNumber, a->unitNumber);
    EXPECT_EQ(ra.targetUnit, b->unitNumber);
    EXPECT_EQ(ra.position[0], a->x);
    EXPECT_EQ(ra.position[1], a->y);
    EXPECT_EQ(ra.position[2], -20.0f);
    EXPECT_EQ(ra.rotation[1], 2.0f);
    EXPECT_EQ(ra.rotation[2], 3.0f);
    EXPECT_EQ(ra.hp, a->hp);
    EXPECT_EQ(ra.frame, a->frameTime);
    EXPECT_EQ(ra.speed, a->playbackSpeed);
    EXPECT_EQ(ra.nameText(), "hit");
    // Skeletal playback has no frame number: -1, and the leaf track's clip.
    const StateSnapshot& rb = all[1];
    EXPECT_EQ(rb.unitNumber, b->unitNumber);
    EXPECT_EQ(rb.targetUnit, -1);
    EXPECT_EQ(rb.frame, -1.0f);
    EXPECT_EQ(rb.nameText(), "hit");
}

TEST_F(FighterStateTest, ARecordForTheExecutedTurnSetsPlaceAndHealth) {
    auto* f = h.place(new DyingFighter(), 1, 0.0f, 0.0f);
    f->endStun();
    StateSnapshot r = recordOf(f);
    r.position[0] = 40.0f;
    r.position[2] = -15.0f;
    r.rotation[1] = 123.0f;
    r.hp = 4.0f;
    const int turn = lockstep().pendingTurn();
    f->applyStateSnapshot(r, turn);
    EXPECT_EQ(f->x, 40.0f);
    EXPECT_EQ(f->z, -15.0f);
    EXPECT_EQ(f->rotationY, 123.0f);
    EXPECT_EQ(f->hp, 4.0f);
    EXPECT_TRUE(f->queuedSnapshots.empty());

    // Another fighter's record, or one that is not finite, changes nothing.
    StateSnapshot other = r;
    other.unitNumber = f->unitNumber + 1;
    other.position[0] = 99.0f;
    f->applyStateSnapshot(other, turn);
    StateSnapshot poisoned = r;
    poisoned.position[0] = 77.0f;
    poisoned.hp = std::numeric_limits<float>::quiet_NaN();
    f->applyStateSnapshot(poisoned, turn);
    EXPECT_EQ(f->x, 40.0f);
    EXPECT_EQ(f->hp, 4.0f);

    // hp at the minimum kills through the fighter's own death; above it on a
    // dead fighter brings it back.
    r.hp = 0.0f;
    f->applyStateSnapshot(r, turn);
    EXPECT_EQ(f->deaths, 1);
    EXPECT_EQ(f->dead, 1);
    r.hp = 5.0f;
    f->applyStateSnapshot(r, turn);
    EXPECT_EQ(f->dead, 0);
    EXPECT_EQ(f->hp, 5.0f);
    EXPECT_EQ(f->deaths, 1);
}

TEST_F(FighterStateTest, AFighterReleasedByItsDeathIsLeftAlone) {
    int deaths = 0;
    auto* f = h.place(new DyingFighter(&deaths, true), 1, 0.0f, 0.0f);
    f->endStun();
    StateSnapshot r = recordOf(f);
    r.hp = 0.0f;
    r.setName("death");
    r.speed = 3.0f;
    TypedReference<Game3DModel> alive(f);
    f->applyStateSnapshot(r, lockstep().pendingTurn());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(FighterStateTest, TheRecordsTargetIsTakenDroppedOrLeft) {
    Game3DModel* self = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* first = h.spawn(2, 30.0f, 0.0f);
    Game3DModel* second = h.spawn(2, 0.0f, 40.0f);
    self->movement->guarding = 1;
    self->movement->chaseRange = 200.0f;
    const int turn = lockstep().pendingTurn();

    struct Case {
        Game3DModel* before;
        int32_t recordTarget;
        Game3DModel* after;
    } cases[] = {
        {nullptr, first->unitNumber, first},  // taken
        {first, -1, nullptr},                 // dropped
        {first, 999, first},                  // no such fighter: left
        {first, first->unitNumber, first},    // the same
        {nullptr, -1, nullptr},
    };
    for (const Case& c : cases) {
        self->setTarget(c.before);
        StateSnapshot r = recordOf(self);
        r.targetUnit = c.recordTarget;
        self->applyStateSnapshot(r, turn);
        EXPECT_EQ(self->target, c.after) << c.recordTarget;
    }
    (void)second;
}

TEST_F(FighterStateTest, AnimationIsTakenOnlyWhereItDiffers) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "fighter_frames.rkm2");
    f->endStun();
    const int turn = lockstep().pendingTurn();
    ASSERT_TRUE(f->playOneShot("hit", false, 1.0f));
    const float startFrame = f->frameTime;

    // Name and speed as they are: neither frame nor speed changes.
    StateSnapshot same = recordOf(f);
    same.frame = startFrame + 3.0f;
    f->applyStateSnapshot(same, turn);
    EXPECT_EQ(f->frameTime, startFrame);
    EXPECT_EQ(f->playbackSpeed, 1.0f);

    // The speed differs: speed, then frame.
    StateSnapshot faster = same;
    faster.speed = 2.0f;
    f->applyStateSnapshot(faster, turn);
    EXPECT_EQ(f->playbackSpeed, 2.0f);
    EXPECT_EQ(f->frameTime, startFrame + 3.0f);

    // Another clip: played from the record's frame; the speed differed.
    ASSERT_TRUE(f->hasAnimationNamed("death"));
    StateSnapshot death = recordOf(f);
    death.setName("death");
    death.speed = 0.75f;
    const uint32_t range = f->getAnimationFrameRange("death");
    death.frame = float(range & 0xFFFF) + 2.0f;
    f->applyStateSnapshot(death, turn);
    EXPECT_EQ(f->currentAnimationName(), "death");
    EXPECT_EQ(f->frameTime, death.frame);
    EXPECT_EQ(f->playbackSpeed, 0.75f);
}

TEST_F(FighterStateTest, ALaterTurnIsKeptUntilItsTurnAndNeverAppliedLate) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    f->endStun();
    stepToTurn(5);
    const ILockstep& turns = lockstep();
    const int ahead = turns.currentTurn() + 2 * turns.maxTurnsAhead();

    StateSnapshot r = recordOf(f);
    r.position[0] = 60.0f;
    f->applyStateSnapshot(r, 7);
    EXPECT_NE(f->x, 60.0f);
    ASSERT_EQ(f->queuedSnapshots.count(7), 1u);
    r.position[0] = 61.0f;
    f->applyStateSnapshot(r, 7);  // replaces
    EXPECT_EQ(f->queuedSnapshots.at(7).position[0], 61.0f);

    // The bound: twice the lead past the open turn, not one more.
    f->applyStateSnapshot(r, ahead);
    f->applyStateSnapshot(r, ahead + 1);
    f->applyStateSnapshot(r, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(f->queuedSnapshots.count(ahead), 1u);
    EXPECT_EQ(f->queuedSnapshots.size(), 2u);

    // The update of turn 7 applies it (the record for the executed turn) and forgets it.
    stepToTurn(8);
    EXPECT_EQ(f->x, 61.0f);
    EXPECT_EQ(f->queuedSnapshots.count(7), 0u);

    // A record whose turn goes by while the update skips it (stunned) is
    // dropped, not applied later.
    r.position[0] = 62.0f;
    f->applyStateSnapshot(r, 10);
    f->stun(100.0f, false);
    stepToTurn(11);
    h.step(1);  // the first update that sees turn 10 executed
    EXPECT_EQ(f->queuedSnapshots.count(10), 0u);
    f->endStun();
    h.step(1);
    EXPECT_EQ(f->x, 61.0f);
    // Every record that comes in drops the stale ones too.
    f->queuedSnapshots[8] = r;
    const int later = lockstep().pendingTurn() + 1;
    f->applyStateSnapshot(r, later);
    EXPECT_EQ(f->queuedSnapshots.count(8), 0u);
    EXPECT_EQ(f->queuedSnapshots.count(later), 1u);
}

TEST_F(FighterStateTest, TheStateLineAndItsChecksumValuesFromTurn31) {
    Game3DModel* f = h.spawn(1, 12.5f, -3.25f);
    f->endStun();
    f->setName("archer");
    f->setPlayerNumber(2);
    auto apply = [f] {
        f->setPosition(12.5f, f->y, -3.25f);
        f->setRotation(0.0f, -90.0f, 0.0f);  // 270 in 0 ... 359.999
        f->weight = 2.0f;
        f->radius = 1.5f;
        f->hp = 10.0f;
        f->movement->moveSpeed = 3.0f;
        f->movement->destination[0] = 4.0f;
        f->movement->destination[2] = 5.0f;
    };
    ILockstep& turns = lockstep();

    stepToTurn(30);
    apply();
    const size_t linesBefore = h.lines().size();
    const int32_t sumBefore = turns.checksum();
    f->logState();
    EXPECT_EQ(h.lines().size(), linesBefore);
    EXPECT_EQ(turns.checksum(), sumBefore);

    stepToTurn(31);
    apply();
    const int32_t before = turns.checksum();
    const int32_t draws = syncRandomDrawCount();
    f->logState();
    // C = |10 + 12.5 - 3.25 + 270 + 3 + 4 + 5 + 2 + 1.5| = 304.75 -> 304.
    char expected[400];
    std::snprintf(expected, sizeof expected,
                  ">> 31: %d (304) ----> %d, 2 (archer): hp = 10.000000, speed = 3.000000, weight = 2.000000, "
                  "boundingRadius = 1.500000, rotation = 270.000000, target = -1, at 12.500000, -3.250000 --> "
                  "4.000000, 5.000000",
                  draws, f->unitNumber);
    ASSERT_FALSE(h.lines().empty());
    EXPECT_EQ(h.lines().back(), expected);
    // 304 + 100000 + 125000 - 32500.
    EXPECT_EQ(uint32_t(turns.checksum()) - uint32_t(before), 192804u);

    // The target's unit number; a negative sum counts by its size.
    Game3DModel* other = h.spawn(2, 50.0f, 50.0f);
    f->setTarget(other);
    f->setPosition(-500.0f, f->y, 0.0f);
    const int32_t before2 = turns.checksum();
    f->logState();
    EXPECT_NE(h.lines().back().find("target = " + std::to_string(other->unitNumber) + ", at -500.000000"),
              std::string::npos)
        << h.lines().back();
    // |10 - 500 + 0 + 270 + 3 + 4 + 5 + 2 + 1.5| = 204.5; 100000 - 5000000 + 0.
    EXPECT_EQ(int64_t(int32_t(uint32_t(turns.checksum()) - uint32_t(before2))), 204 + 100000 - 5000000);
}

}  // namespace
}  // namespace keld
