// The phases of one use of the game's weapon: the one-effect modifications,
// the flash, the voices and hit sounds, the wide swing, the shout muted for
// shots, the hero's camera zoom and the swing sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/files/FileTestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundTestSupport.h"
#include "engine/sound/WavBuilder.h"
#include "framework/fighters/BattleWorld.h"
#include "game/services/IGameEffects.h"
#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

using test::FakeCombatant;

// A battle world with a camera and a controlled character.
class CameraWorld : public test::HeroOnlyWorld {
public:
    Camera* camera() override { return &view; }
    Camera view{nullptr};
};

class PhaseItem : public IWeaponItem {
public:
    explicit PhaseItem(int32_t f, bool twoHanded = false) : family(f), twoHanded(twoHanded) {}
    int32_t weaponFamily() const override { return family; }
    bool isTwoHanded() const override { return twoHanded; }
    int32_t family;
    bool twoHanded;
};

class CountingEffects : public IGameEffects {
public:
    CountingEffects() { setGameEffects(this); }
    ~CountingEffects() override { setGameEffects(nullptr); }
    void spawnSlashTrail(GameWeapon*) override { ++wideSwings; }
    int wideSwings = 0;
};

// The silent sound device with a bundle holding the given names.
class SoundBundle {
public:
    explicit SoundBundle(const std::vector<std::string>& names) {
        test::clearFileState();
        for (const std::string& name : names) {
            folder_.write(name, test::wavFile(1, test::kRenderRate, 16, std::string(8820, '\x10')));
        }
        File::setResourceRoot(folder_.dir());
        engine_ = std::make_unique<test::InstalledEngine>();
    }
    ~SoundBundle() {
        engine_.reset();
        test::clearFileState();
    }
    // The names playing now, sorted; then everything stops.
    std::vector<std::string> takePlaying() const {
        std::vector<std::string> playing;
        for (auto& [name, data] : engine_->engine->sounds) {
            for (Sound* instance : data->instances) {
                if (instance->isPlaying()) playing.push_back(name);
            }
        }
        SoundManager::stopAll(-1, true, true);
        engine_->housekeeping();
        std::sort(playing.begin(), playing.end());
        return playing;
    }

private:
    test::TempFolder folder_;
    std::unique_ptr<test::InstalledEngine> engine_;
};

std::vector<std::string> names(const char* stem, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(stem + std::to_string(i) + ".wav");
    return out;
}

class SVWeaponPhaseTest : public ::testing::Test {
protected:
    test::SimStepper sim;
    test::TestGameState state;
    CameraWorld world;
};

TEST_F(SVWeaponPhaseTest, TheEffectScalesTheBlowOnceAndSmitesWithTheItem) {
    struct Row {
        const char* what;
        float power;
        bool finisher;
        float powerSwipe;
        bool oneHand;
        bool item;
        float damage;  // the factor on 10 / 20
        float range;
        float force;
    };
    const Row rows[] = {
        {"plain", 1.0f, false, 1.0f, false, false, 1.0f, 100.0f, 40.0f},
        {"tired", 0.25f, false, 1.0f, false, false, 0.25f, 100.0f, 40.0f},
        {"finisher", 1.0f, true, 1.0f, false, false, 1.15f, 150.0f, 90.0f},
        {"finisher, Power Swipe 2, item", 1.0f, true, 2.0f, false, true, 2.3f, 150.0f, 140.0f},
        {"one hand", 1.0f, false, 1.0f, true, false, 0.35f, 100.0f, 40.0f},
        {"tired finisher, one hand", 0.25f, true, 1.0f, true, false, 0.25f * 1.15f * 0.35f, 150.0f, 90.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PhaseItem sword(3);
        SVWeapon w;
        FakeCombatant owner;
        owner.powerSwipe = r.powerSwipe;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        w.setDamage(10.0f, 20.0f);
        w.setStat("range", 100.0f);
        w.setStat("maxRange", 100.0f);
        w.setStat("force", 40.0f);
        w.attackPower = r.power;
        w.comboFinisher = r.finisher;
        w.oneHandPenalty = r.oneHand;
        if (r.item) w.item = &sword;
        // A linked extra hit runs the effect again: nothing is added twice.
        for (int hit = 0; hit < 2; ++hit) {
            w.effect();
            EXPECT_FLOAT_EQ(w.minDamage, 10.0f * r.damage);
            EXPECT_FLOAT_EQ(w.maxDamage, 20.0f * r.damage);
            EXPECT_FLOAT_EQ(w.range, r.range);
            EXPECT_FLOAT_EQ(w.maxRange, r.range);
            EXPECT_FLOAT_EQ(w.force, r.force);
        }
        const auto smites = std::count(owner.calls.begin(), owner.calls.end(), "applySkill 631 3");
        EXPECT_EQ(smites, r.finisher && r.item ? 1 : 0);
        // The next start clears them.
        w.onStart();
        EXPECT_FLOAT_EQ(w.minDamage, 10.0f);
        EXPECT_FLOAT_EQ(w.force, 40.0f);
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponPhaseTest, OnlyTheHerosLowCriticalBlowFlashes) {
    struct Row {
        bool hero;
        float critical;
        bool flash;
    };
    for (const Row& r : {Row{true, 0.3f, true}, Row{true, 0.4f, false}, Row{false, 0.1f, false}}) {
        SCOPED_TRACE(::testing::Message() << r.hero << " " << r.critical);
        SVWeapon w;
        FakeCombatant owner;
        world.hero = r.hero ? &owner : nullptr;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        w.setStat("criticalChance", r.critical);
        w.effect();
        EXPECT_EQ(w.flashOnCritical, r.flash);
        w.setOwner(nullptr);
        world.hero = nullptr;
    }
}

TEST_F(SVWeaponPhaseTest, ALandedBlowSoundsByItsKindAndShowsTheWideSwing) {
    struct Row {
        const char* what;
        bool heavy;
        bool magic;
        int32_t damageType;
        bool cone;
        bool wideRolled;
        bool lands;
        std::vector<std::string> sounds;  // magic_attack1/2 read as magic_attack
        int wideSwings;
    };
    const Row rows[] = {
        {"heavy", true, false, 0, false, false, true, {"heavy_attack_hit.wav"}, 0},
        {"heavy miss", true, false, 0, true, true, false, {}, 0},
        {"magic hit", false, true, 0, false, false, true, {"magic_attack"}, 0},
        {"magic damage", false, false, 11, false, false, true, {"magic_attack"}, 0},
        {"heavy magic", true, true, 0, false, false, true, {"heavy_attack_hit.wav", "magic_attack"}, 0},
        {"wide", false, false, 0, true, true, true, {}, 1},
        {"wide not rolled", false, false, 0, true, false, true, {}, 0},
        {"rolled without cone", false, false, 0, false, true, true, {}, 0},
    };
    SoundBundle bundle({"heavy_attack_hit.wav", "magic_attack1.wav", "magic_attack2.wav"});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CountingEffects effects;
        SVWeapon w;
        FakeCombatant owner;
        owner.lastAttackHit = r.lands ? 1 : 0;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        w.heavyHit = r.heavy;
        w.magicHit = r.magic;
        w.setDamageType(r.damageType);
        w.coneStrike = r.cone;
        w.wideAngleRolled = r.wideRolled;
        w.skillHitEffect = 4;
        w.swingSoundId = 77;
        w.effect();
        std::vector<std::string> played = bundle.takePlaying();
        for (std::string& name : played) {
            if (name.rfind("magic_attack", 0) == 0) name = "magic_attack";
        }
        EXPECT_EQ(played, r.sounds);
        EXPECT_EQ(effects.wideSwings, r.wideSwings);
        EXPECT_FALSE(w.magicHit);
        EXPECT_EQ(w.skillHitEffect, -1);
        EXPECT_EQ(w.swingSoundId, -1);
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponPhaseTest, ABowShotSpeaksTheHeavyLineFirstThenThePlainOne) {
    struct Row {
        const char* what;
        int32_t family;
        bool heavy;
        float heavyChance;
        float attackChance;
        std::vector<std::string> sounds;
    };
    const Row rows[] = {
        {"short bow, heavy", 5, true, 1.0f, 1.0f, {"heavy.wav"}},
        {"long bow, heavy line missed", 6, true, 0.0f, 1.0f, {"shout.wav"}},
        {"short bow, plain", 5, false, 1.0f, 1.0f, {"shout.wav"}},
        {"short bow, both missed", 5, true, 0.0f, 0.0f, {}},
        {"crossbow", 7, true, 1.0f, 1.0f, {}},
        {"sword", 3, true, 1.0f, 1.0f, {}},
    };
    SoundBundle bundle({"heavy.wav", "shout.wav"});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PhaseItem bow(r.family);
        SVWeapon w;
        FakeCombatant owner;
        owner.heavyVoices = {"heavy.wav"};
        owner.heavyVoiceChance = r.heavyChance;
        owner.voices = {"shout.wav"};
        owner.voiceChance = r.attackChance;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        w.item = &bow;
        w.heavyHit = r.heavy;
        const int32_t draws = syncRandomDrawCount();
        w.effect();
        EXPECT_EQ(bundle.takePlaying(), r.sounds);
        // Voices come from the local stream; the effect's critical roll is
        // made by the use, not here.
        EXPECT_EQ(syncRandomDrawCount(), draws);
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponPhaseTest, AShotStartsWithoutAShoutAndTheChancesComeBack) {
    for (int32_t family : {-1, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(family);
        PhaseItem item(family);
        SVWeapon w;
        FakeCombatant owner;
        owner.voiceChance = 0.7f;
        owner.heavyVoiceChance = 0.4f;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        if (family >= 0) w.item = &item;
        w.onStart();
        const bool shot = family >= 5 && family <= 8;
        const std::vector<float> seen = shot ? std::vector<float>{0.0f, 0.0f} : std::vector<float>{0.7f, 0.4f};
        EXPECT_EQ(owner.startVoiceChances, seen);
        EXPECT_FLOAT_EQ(owner.voiceChance, 0.7f);
        EXPECT_FLOAT_EQ(owner.heavyVoiceChance, 0.4f);
        w.cancel();
        w.setOwner(nullptr);
    }
}

// The hero's heavy blow with the blow 0.5 s into the attack: the camera leans
// in over 0.41-0.56 s and back over 0.95-1.28 s.
TEST_F(SVWeaponPhaseTest, TheHerosHeavyBlowLeansTheCameraInAndTheEndStopsIt) {
    struct Sample {
        float at;  // seconds since the use
        float zoom;
    };
    const Sample full[] = {{0.37f, 1.0f}, {0.6f, 1.15f}, {0.93f, 1.15f}, {1.33f, 1.0f}};
    const Sample stopped[] = {{0.6f, 1.0f}, {1.33f, 1.0f}};
    struct Row {
        const char* what;
        bool hero;
        bool heavy;
        float stopAt;  // below 0: not stopped
        const Sample* samples;
        size_t count;
    };
    const Sample flat[] = {{0.6f, 1.0f}, {1.33f, 1.0f}};
    const Row rows[] = {
        {"hero, heavy", true, true, -1.0f, full, std::size(full)},
        {"ended at 0.2 s", true, true, 0.2f, stopped, std::size(stopped)},
        {"not the hero", false, true, -1.0f, flat, std::size(flat)},
        {"not heavy", true, false, -1.0f, flat, std::size(flat)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SVWeapon w;
        FakeCombatant owner;
        world.hero = r.hero ? &owner : nullptr;
        world.view.setZoom(1.0f);
        w.setOwner(&owner);
        w.fixedAttack = true;
        w.heavyHit = r.heavy;
        w.setEffectDelay(0.5f);
        w.finishDelay = 1.5f;
        // The use lasts until a frame after its cooldown.
        w.coolDownDuration = 2.0f;
        ASSERT_TRUE(w.use());
        float now = 0.0f;
        bool ended = false;
        for (size_t i = 0; i < r.count; ++i) {
            const Sample& s = r.samples[i];
            if (r.stopAt >= 0.0f && !ended) {
                sim.seconds(r.stopAt - now);
                now = r.stopAt;
                w.stopUse();
                ended = true;
            }
            sim.seconds(s.at - now);
            now = s.at;
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(world.view.zoom(), s.zoom, 1e-4f);
        }
        w.cancel();
        w.setOwner(nullptr);
        world.hero = nullptr;
        globalAnimator().stopAnimationsOf(&world.view);
    }
}

TEST_F(SVWeaponPhaseTest, TheHerosOtherBlowsEaseALeanedCameraBack) {
    for (bool hero : {true, false}) {
        SCOPED_TRACE(hero);
        SVWeapon w;
        FakeCombatant owner;
        world.hero = hero ? &owner : nullptr;
        world.view.setZoom(1.3f);
        w.setOwner(&owner);
        w.fixedAttack = true;
        w.setEffectDelay(0.5f);
        ASSERT_TRUE(w.use());
        sim.seconds(0.2f);
        const float midway = world.view.zoom();
        sim.seconds(0.2f);
        EXPECT_NEAR(world.view.zoom(), hero ? 1.0f : 1.3f, 1e-4f);
        if (hero) EXPECT_TRUE(midway > 1.0f && midway < 1.3f);
        w.cancel();
        w.setOwner(nullptr);
        world.hero = nullptr;
    }
}

TEST_F(SVWeaponPhaseTest, TheSwingSoundsFollowTheWeaponsKind) {
    struct Row {
        const char* what;
        int32_t family;  // -1 none
        int32_t projectileRef;
        bool cone;
        bool blunt;
        float force;
        bool bladeWithForce;
        std::vector<std::string> swings;  // given before
        std::vector<std::string> hits;    // given before
        std::vector<std::string> swingsAfter;
        std::vector<std::string> hitsAfter;
        int32_t impact;
    };
    const auto blade = names("heavy-sword-whoosh", 4);
    const auto slash = names("sword-slash", 6);
    const auto whoosh = names("h_whoosh", 4);
    const auto hammer = names("hammer", 4);
    const std::vector<std::string> none;
    const std::vector<std::string> own = {"own.wav"};
    const Row rows[] = {
        {"sword", 3, -1, true, false, 0, false, none, none, blade, slash, 1},
        {"axe, own swing kept", 0, -1, true, false, 0, false, own, none, own, slash, 1},
        {"hammer", 1, -1, true, false, 0, false, none, none, whoosh, hammer, 2},
        {"spear, both given", 12, -1, true, false, 0, false, own, own, own, own, 0},
        {"no item", -1, -1, true, false, 0, false, none, none, blade, slash, 1},
        {"no item, blunt", -1, -1, true, true, 0, false, none, none, whoosh, hammer, 2},
        {"no item, force", -1, -1, true, false, 30, false, none, none, whoosh, hammer, 2},
        {"no item, force, blade anyway", -1, -1, true, false, 30, true, none, none, blade, slash, 1},
        {"casting staff", 13, 4, false, false, 0, false, none, none, whoosh, none, 0},
        {"staff in melee, no cone", 13, -1, false, false, 0, false, none, none, none, none, 0},
        {"sword without cone", 3, -1, false, false, 0, false, none, none, none, none, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PhaseItem item(r.family);
        SVWeapon w;
        FakeCombatant owner;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        if (r.family >= 0) w.item = &item;
        w.projectileRef = r.projectileRef;
        w.coneStrike = r.cone;
        w.bluntSounds = r.blunt;
        w.setStat("force", r.force);
        w.bladeSoundsWithForce = r.bladeWithForce;
        w.swingSounds = r.swings;
        w.hitSounds = r.hits;
        w.setEffectDelay(0.5f);
        w.onStart();
        EXPECT_EQ(w.swingSounds, r.swingsAfter);
        EXPECT_EQ(w.hitSounds, r.hitsAfter);
        EXPECT_EQ(w.impactSoundKind, r.impact);
        EXPECT_EQ(w.swingSoundId > 0, !r.swingsAfter.empty());
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponPhaseTest, TheSwingSoundsBeforeTheBlowUnlessTheUseEnds) {
    SoundBundle bundle(names("heavy-sword-whoosh", 4));
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended);
        PhaseItem sword(3);
        SVWeapon w;
        FakeCombatant owner;
        w.setOwner(&owner);
        w.item = &sword;
        w.coneStrike = true;
        w.fixedAttack = true;
        w.setEffectDelay(0.5f);
        w.finishDelay = 1.0f;
        w.coolDownDuration = 2.0f;
        ASSERT_TRUE(w.use());
        const int32_t id = w.swingSoundId;
        EXPECT_GT(id, 0);
        sim.seconds(0.2f);
        if (ended) {
            w.stopUse();
            EXPECT_EQ(w.swingSoundId, -1);
        }
        sim.seconds(0.1f);
        EXPECT_TRUE(bundle.takePlaying().empty());
        sim.seconds(0.1f);
        const std::vector<std::string> played = bundle.takePlaying();
        if (ended) {
            EXPECT_TRUE(played.empty());
        } else {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].rfind("heavy-sword-whoosh", 0), 0u);
        }
        w.cancel();
        w.setOwner(nullptr);
    }
}


// What a peer must agree on after each use.
struct UseRecord {
    int32_t draws;
    std::string animation;
    float charge, finish, cooldown, minDamage, maxDamage, force, range, shootThrough, power;
    bool heavy;
    float stamina;
    int32_t comboStep;
    bool operator==(const UseRecord& o) const {
        return draws == o.draws && animation == o.animation && charge == o.charge && finish == o.finish &&
               cooldown == o.cooldown && minDamage == o.minDamage && maxDamage == o.maxDamage && force == o.force &&
               range == o.range && shootThrough == o.shootThrough && power == o.power && heavy == o.heavy &&
               stamina == o.stamina && comboStep == o.comboStep;
    }
};

std::ostream& operator<<(std::ostream& out, const UseRecord& r) {
    return out << r.draws << " " << r.animation << " " << r.charge << " " << r.minDamage << " " << r.force << " "
               << r.heavy << " " << r.stamina << " " << r.comboStep;
}

// The same scripted uses: a combo sword swung wide, a bow, and a heavy club
// its owner cannot afford, with everything local (sounds, voices, the
// swing pick, the hero's camera and messages) on or off.
std::vector<UseRecord> scriptedUses(CameraWorld& world, test::SimStepper& sim, bool sounds, bool hero,
                                    bool messages) {
    test::RecordingTopLayer layer;
    std::unique_ptr<test::TopLayerScope> layerScope;
    if (messages) layerScope = std::make_unique<test::TopLayerScope>(&layer);
    SoundManager::soundEnabled = sounds;
    // The local stream differs between the runs on purpose.
    seedLocalRandom(sounds ? 5 : 6);
    test::SyncDraws draws(4321);
    PhaseItem sword(3);
    PhaseItem bow(5);
    SVWeapon blade;
    SVWeapon shooter;
    SVWeapon club;
    FakeCombatant owner;
    owner.race = 0;
    owner.forcefulChance = 0.5f;
    owner.wideAngleChance = 0.5f;
    owner.voices = {"shout.wav"};
    owner.voiceChance = 0.5f;
    owner.heavyVoices = {"heavy.wav"};
    owner.heavyVoiceChance = 0.5f;
    for (const char* n : {"combo_attack1", "combo_attack2", "combo_attack3", "combo_attack4", "heavyattack1",
                          "heavyattack2", "attack1", "attack2"}) {
        owner.durations[n] = 0.8f;
    }
    world.hero = hero ? &owner : nullptr;
    blade.item = &sword;
    blade.coneStrike = true;
    blade.comboAttack = true;
    blade.heavyHitChance = 0.5f;
    blade.staminaCost = 10.0f;
    blade.setDamage(10.0f, 20.0f);
    blade.coolDownDuration = 0.2f;
    shooter.item = &bow;
    shooter.attackAnimation = "attack";
    shooter.animationVariants = true;
    shooter.setDamage(5.0f, 8.0f);
    shooter.coolDownDuration = 0.2f;
    club.heavyHit = true;
    club.staminaCost = 500.0f;
    for (SVWeapon* w : {&blade, &shooter, &club}) w->setOwner(&owner);
    std::vector<UseRecord> records;
    for (SVWeapon* w : {&blade, &blade, &club, &shooter, &blade, &blade, &shooter, &blade, &club, &blade}) {
        if (w->canUse()) w->use();
        // Through the blow: the one-effect modifications stand.
        sim.seconds(0.7f);
        records.push_back({draws.count(), w->attackAnimation, w->getEffectDelay(), w->finishDelay,
                           w->coolDownDuration, w->minDamage, w->maxDamage, w->force, w->range, w->shootThrough,
                           w->attackPower, w->heavyHit, owner.staminaValue, owner.combo});
        sim.seconds(1.0f);
    }
    for (SVWeapon* w : {&blade, &shooter, &club}) {
        w->cancel();
        w->setOwner(nullptr);
    }
    world.hero = nullptr;
    globalAnimator().stopAnimationsOf(&world.view);
    SoundManager::soundEnabled = true;
    return records;
}

TEST_F(SVWeaponPhaseTest, LocalSoundsCameraAndMessagesLeaveTheSynchronisedUseAlone) {
    SoundBundle bundle({"shout.wav", "heavy.wav", "heavy_attack_hit.wav", "heavy-sword-whoosh1.wav",
                        "heavy-sword-whoosh2.wav", "heavy-sword-whoosh3.wav", "heavy-sword-whoosh4.wav",
                        "sword-slash1.wav", "sword-slash2.wav"});
    const std::vector<UseRecord> reference = scriptedUses(world, sim, true, true, true);
    // The script reaches what it is for: rolls made, a refusal, a finisher.
    ASSERT_EQ(reference.size(), 10u);
    EXPECT_GT(reference.back().draws, 10);
    EXPECT_EQ(reference[2].draws, reference[1].draws);
    for (bool sounds : {true, false}) {
        for (bool hero : {true, false}) {
            for (bool messages : {true, false}) {
                SCOPED_TRACE(::testing::Message() << sounds << hero << messages);
                EXPECT_EQ(scriptedUses(world, sim, sounds, hero, messages), reference);
            }
        }
    }
}

}  // namespace
}  // namespace keld
