// The right-hand branch of the generator: the weapon family, its look and
// pieces, the item's two attack weapons, and the weapon bonuses. Every draw
// is a local one, in the order the families list them, so a seed rebuilds
// the same weapon.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr int32_t kFamilyCount = 16;
constexpr int32_t kSword = 3;
constexpr int32_t kSpecialBlade = 14;
constexpr int32_t kDoubleSword = 15;
constexpr int32_t kGun = 8;

using Weights = std::initializer_list<std::pair<const char*, float>>;

const Weights kAxeHandles = {{"axe_handle.rkm2", 0.16f},          {"hammer_handle01.rkm2", 0.12f},
                             {"hammer_handle02.rkm2", 0.12f},     {"hammer_handle03.rkm2", 0.12f},
                             {"hammer_handle04.rkm2", 0.12f},     {"hammer_handle05.rkm2", 0.12f},
                             {"hammer_handle06.rkm2", 0.12f},     {"hammer_handle07.rkm2", 0.12f}};
const Weights kHammerHandles = {{"mace_handle.rkm2", 0.09f},      {"hammer_handle01.rkm2", 0.13f},
                                {"hammer_handle02.rkm2", 0.13f},  {"hammer_handle03.rkm2", 0.13f},
                                {"hammer_handle04.rkm2", 0.13f},  {"hammer_handle05.rkm2", 0.13f},
                                {"hammer_handle06.rkm2", 0.13f},  {"hammer_handle07.rkm2", 0.13f}};
const Weights kMaceHandles = {{"mace_handle.rkm2", 0.16f},        {"hammer_handle01.rkm2", 0.12f},
                              {"hammer_handle02.rkm2", 0.12f},    {"hammer_handle03.rkm2", 0.12f},
                              {"hammer_handle04.rkm2", 0.12f},    {"hammer_handle05.rkm2", 0.12f},
                              {"hammer_handle06.rkm2", 0.12f},    {"hammer_handle07.rkm2", 0.12f}};
const Weights kHammerHeads = {{"hammers.rkm2", 0.4f}, {"hammers_large.rkm2", 0.3f}, {"hammers_spiked.rkm2", 0.3f}};
const Weights kLargeHammerHandles = {
    {"hammer_handle05.rkm2", 0.33f}, {"hammer_handle06.rkm2", 0.33f}, {"hammer_handle07.rkm2", 0.34f}};
const Weights kSpearHandles = {{"spear_handle01.rkm2", 0.25f},
                               {"spear_handle02.rkm2", 0.25f},
                               {"spear_handle03.rkm2", 0.25f},
                               {"spear_handle04.rkm2", 0.25f}};
const Weights kStaffHandles = {
    {"staff_handle01.rkm2", 0.33f}, {"staff_handle02.rkm2", 0.33f}, {"staff_handle03.rkm2", 0.34f}};
const Weights kGuns = {{"weapon_dwarf_blunderbuss.rkm2", 0.33f},
                       {"weapon_dwarf_repeaterrifle.rkm2", 0.33f},
                       {"weapon_dwarf_rifle.rkm2", 0.34f}};
const Weights kUndeadBlades = {{"undead_blades_2handed.rkm2", 0.3f},
                               {"undead_blades_med.rkm2", 0.35f},
                               {"undead_blades_small.rkm2", 0.35f}};
constexpr std::array<int32_t, 15> kSpearGuards = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19};

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool longHandle(const std::string& handle) { return has(handle, "05") || has(handle, "06") || has(handle, "07"); }

void show(Equipment& look, const std::string& mesh) { look.extraTables[0].emplace(mesh, std::string()); }

// Builds one right-hand item; holds the two frame weapons until the weapon
// step copies them.
class RightHand {
public:
    explicit RightHand(Equipment& item) : e(item), L(static_cast<float>(item.level)) {}

    void build();

private:
    Equipment& e;
    const float L;
    SVWeapon* basic = nullptr;
    SVWeapon* heavy = nullptr;

    bool starter() const { return e.starterEquipmentForRace != -1; }
    bool chance(float p) { return localRandomChance(p); }
    int32_t between(int32_t lo, int32_t hi) { return localRandomInt(lo, hi); }

    std::string pick(Weights weights) {
        e.clearNameWeights();
        for (const auto& [key, weight] : weights) e.addNameWeight(key, weight);
        return e.pickName();
    }
    void qualityVariant() {
        if (chance(e.qualityFactor)) e.extraInt = 1;
    }
    Equipment* piece(const std::string& bone, const std::string& model, int32_t variant) {
        Equipment* p = e.addPiece(model, bone);
        p->extraInt = variant;
        return p;
    }
    void pommel() {
        const int32_t n = between(1, 7);
        show(*piece("pommel", "hammer_pommels.rkm2", -1), std::to_string(n));
    }
    void look(const char* name, const char* icon) {
        e.setName(name);
        e.iconName = icon;
    }
    // A bone for heads on hammer-style handles: the mace handle has its own.
    const char* headBone() const { return e.modelName == "mace_handle.rkm2" ? "mace" : "hammer"; }

    static void damage(SVWeapon* w, float v) { w->setDamage(v, v); }
    static void stat(SVWeapon* w, const char* name, float v) { w->setStat(name, v); }

    void frameWeapons();
    void reach();
    void axe();
    void hammer();
    void club();
    void swords(bool ordinary);
    void swordStats();
    void doubleSwordStats();
    void emeraldSword();
    void shortBow();
    void longBow();
    void crossbow();
    void gun();
    void mace();
    void pick();
    void scythe();
    void spear();
    void staff();
    void specialBlade();
    void weaponStep();
    void bonusStep();
    void applyBonus(int32_t kind, float share, float m0, float s0, float a0, float c0);
};

void RightHand::build() {
    int32_t family = e.equipmentType;
    if (family == -1) family = drawRightHandFamily(e);
    if (starter()) family = kSword;
    const bool known = family >= 0 && family < kFamilyCount;
    // An unknown type is built as a plain sword.
    e.family = known ? family : kSword;
    // The bows, the crossbow and the gun make their own weapons; frame
    // weapons would only be built to be thrown away.
    const bool ownWeapons = known && family >= 5 && family <= 8;
    if (!ownWeapons) frameWeapons();
    if (!known) {
        swords(true);
    } else {
        switch (family) {
        case 0: axe(); break;
        case 1: hammer(); break;
        case 2: club(); break;
        case 4: emeraldSword(); break;
        case 5: shortBow(); break;
        case 6: longBow(); break;
        case 7: crossbow(); break;
        case 8: gun(); break;
        case 9: mace(); break;
        case 10: pick(); break;
        case 11: scythe(); break;
        case 12: spear(); break;
        case 13: staff(); break;
        case 14: specialBlade(); break;
        default: swords(false); break;
        }
    }
    weaponStep();
    if (e.weaponBranchHook) e.weaponBranchHook(e, e.weaponBranchContext);
    bonusStep();
}

void RightHand::frameWeapons() {
    basic = new SVWeapon();
    heavy = new SVWeapon();
    basic->setConeStrike(80.0f, 0.0f);
    heavy->setConeStrike(100.0f, 1.0f);
    basic->cooldownFromAnimation = heavy->cooldownFromAnimation = true;
    stat(basic, "staminaCost", 5.0f);
    stat(heavy, "staminaCost", 50.0f);
    stat(basic, "range", 0.0f);
    stat(basic, "maxRange", 50.0f);
    stat(heavy, "range", 0.0f);
    stat(heavy, "maxRange", 100.0f);
    stat(basic, "force", 0.0f);
    stat(heavy, "force", 100.0f);
    stat(basic, "cooldownMultiplier", 1.0f);
    stat(heavy, "cooldownMultiplier", 5.0f);
    damage(basic, 5.0f);
    damage(heavy, 0.0f);
    stat(basic, "criticalChance", 0.0f);
    stat(heavy, "criticalChance", 0.0f);
    basic->setCritical(3.0f, 3.0f);
    heavy->setCritical(3.0f, 3.0f);
    basic->shakeStrength = 6.0f;
    heavy->shakeStrength = 10.0f;
    stat(heavy, "stunChance", 0.5f);
    stat(heavy, "stunTime", 5.0f);
    heavy->blockDrain = 1.0f;
    stat(heavy, "armorPiercing", 35.0f);
}

void RightHand::reach() {
    if (has(e.modelName, "handle05")) {
        stat(basic, "range", 60.0f);
        stat(basic, "maxRange", 60.0f);
        stat(heavy, "range", 0.0f);
        stat(heavy, "maxRange", 100.0f);
    } else if (has(e.modelName, "handle06") || has(e.modelName, "handle07")) {
        stat(basic, "range", 60.0f);
        stat(basic, "maxRange", 80.0f);
        stat(heavy, "range", 0.0f);
        stat(heavy, "maxRange", 120.0f);
    }
}

void RightHand::axe() {
    look("Axe", "axe");
    e.modelName = pick(kAxeHandles);
    if (longHandle(e.modelName)) e.twoHanded = 1;
    qualityVariant();
    pommel();
    const int32_t n = between(1, 5);
    show(*piece(e.modelName == "axe_handle.rkm2" ? "blade" : "hammer", "axes.rkm2", -1), std::to_string(n));
    if (e.twoHanded) {
        e.iconName = "axe_2handed";
        damage(basic, 2.0f * L + 13.0f);
        stat(basic, "criticalChance", 0.15f);
        stat(basic, "staminaCost", 15.0f);
        stat(basic, "minRange", 0.0f);
        stat(basic, "maxRange", 80.0f);
        stat(heavy, "staminaCost", 75.0f);
        stat(heavy, "force", 150.0f);
        stat(heavy, "criticalChance", 0.25f);
        damage(heavy, 15.0f);
    } else {
        damage(basic, L + 6.0f);
        stat(basic, "criticalChance", 0.15f);
        stat(basic, "staminaCost", 8.0f);
        stat(heavy, "staminaCost", 65.0f);
        stat(heavy, "force", 100.0f);
        stat(heavy, "criticalChance", 0.2f);
        damage(heavy, 5.0f);
    }
    stat(heavy, "effectArc", 120.0f);
    stat(heavy, "stunChance", 0.25f);
    stat(heavy, "stunTime", 5.0f);
    reach();
}

void RightHand::hammer() {
    look("Hammer", "hammer");
    e.modelName = pick(kHammerHandles);
    if (longHandle(e.modelName)) e.twoHanded = 1;
    qualityVariant();
    pommel();
    const std::string head = pick(kHammerHeads);
    int32_t n = 0;
    if (head == "hammers.rkm2") {
        n = between(1, 4);
    } else if (head == "hammers_large.rkm2") {
        n = between(1, 3);
        e.modelName = pick(kLargeHammerHandles);
        e.twoHanded = 1;
    } else {
        n = between(1, 3);
    }
    show(*piece(headBone(), head, -1), std::to_string(n));
    if (e.twoHanded) {
        e.iconName = "hammer_2handed";
        stat(basic, "staminaCost", 12.0f);
        stat(basic, "force", 450.0f);
        stat(basic, "effectArc", 120.0f);
        stat(basic, "stunChance", 0.2f);
        stat(basic, "stunTime", L + 1.0f);
        damage(basic, 2.0f * L + 13.0f);
        stat(heavy, "force", 750.0f);
        stat(heavy, "effectArc", 180.0f);
        stat(heavy, "staminaCost", 70.0f);
        stat(heavy, "stunChance", 0.75f);
        stat(heavy, "stunTime", L + 4.0f);
        damage(heavy, L + 9.0f);
    } else {
        stat(basic, "staminaCost", 8.0f);
        stat(basic, "force", 250.0f);
        stat(basic, "effectArc", 90.0f);
        stat(basic, "stunChance", 0.15f);
        stat(basic, "stunTime", L + 1.0f);
        damage(basic, L + 4.0f);
        stat(heavy, "force", 500.0f);
        stat(heavy, "effectArc", 180.0f);
        stat(heavy, "stunChance", 0.75f);
        stat(heavy, "stunTime", L + 4.0f);
        damage(heavy, L + 4.0f);
    }
    reach();
}

void RightHand::club() {
    look("Club", "club");
    e.clearNameWeights();
    e.addNameWeight("clubs.rkm2", 0.25f);
    e.addNameWeight("battle_clubs.rkm2", 0.75f);
    if (e.evil) e.addNameWeight("undead_bone_clubs.rkm2", 0.34f);
    e.modelName = e.pickName();
    if (e.modelName == "clubs.rkm2") {
        qualityVariant();
        show(e, "club");
        if (chance(L * 0.05f)) show(*piece("", e.modelName, e.extraInt), "spikes");
    } else if (e.modelName == "battle_clubs.rkm2") {
        qualityVariant();
        show(e, std::to_string(between(1, 3)));
    } else {
        show(e, std::to_string(between(1, 3)));
    }
    stat(basic, "shootThrough", 1.0f);
    stat(basic, "staminaCost", 8.0f);
    stat(basic, "force", 50.0f);
    stat(basic, "effectArc", 90.0f);
    damage(basic, L + 2.0f);
    stat(heavy, "force", 150.0f);
    stat(heavy, "effectArc", 180.0f);
    damage(heavy, L + 4.0f);
}

// Swords and double swords; `ordinary` builds a single sword that keeps the
// frame's stats (an unknown equipment type).
void RightHand::swords(bool ordinary) {
    const bool doubleSword = !ordinary && e.family == kDoubleSword;
    look("Sword", "sword");
    float r = localRandomFloat(0.0f, 0.99f);
    if (starter()) r = 1.0f;
    if (!ordinary && !doubleSword && r < 0.05f) {
        look("Double Sword", "double_sword");
        e.modelName = "2sided_sword.rkm2";
        e.twoHanded = 1;
        qualityVariant();
        doubleSwordStats();
        return;
    }
    if (!ordinary && !doubleSword && e.evil && r < 0.2f) {
        std::string handle = chance(0.5f) ? "sword_handle02.rkm2" : "sword_handle.rkm2";
        const std::string blade = pick(kUndeadBlades);
        if (blade == "undead_blades_2handed.rkm2") {
            handle = "sword_handle.rkm2";
            e.twoHanded = 1;
        }
        e.modelName = handle;
        show(*piece("blade", blade, 0), "1");
        swordStats();
        return;
    }
    const bool p = chance(0.5f);
    std::string handle = doubleSword || p || starter() ? "sword_handle02.rkm2" : "sword_handle.rkm2";
    qualityVariant();
    if (doubleSword) {
        look("Double Sword", "double_sword");
        e.twoHanded = 1;
        const int32_t v = chance(e.qualityFactor) ? 1 : 0;
        show(*piece("blade", "sword_hilts.rkm2", v), "1");
        Equipment* back = piece("pommel", "sword_hilts.rkm2", v);
        show(*back, "1");
        back->extraScale = -1.0f;
        back->mirrored = 1;
    } else {
        int32_t g = between(1, 19);
        if (starter()) g = 1;
        if (g == 15) {
            piece("blade", "sword_hilts_no_pommel.rkm2", -1);
            handle = "sword_handle.rkm2";
        } else {
            show(*piece("blade", "sword_hilts.rkm2", -1), std::to_string(g));
        }
        if (!starter() && chance(L * 0.05f)) piece("blade", "sword_hilt_skull_addon.rkm2", 0);
        if (g != 15) {
            int32_t p2 = between(1, 11);
            if (starter()) p2 = 1;
            show(*piece("pommel", "sword_pommels.rkm2", -1), std::to_string(p2));
        }
    }
    e.clearNameWeights();
    e.addNameWeight("sword_blades.rkm2", 0.4f);
    if (!doubleSword) e.addNameWeight("sword_blades_2handed.rkm2", 0.23f);
    e.addNameWeight("sword_blades_curved.rkm2", 0.21f);
    e.addNameWeight("sword_blades_fencing.rkm2", 0.08f);
    e.addNameWeight("sword_blades_katana.rkm2", 0.08f);
    e.addNameWeight("sword_blades_angel.rkm2", e.level < 4 ? 0.0f : (L - 3.0f) * 0.1f);
    std::string blade = e.pickName();
    if (starter()) blade = "sword_blades.rkm2";
    if (!e.twoHanded && blade == "sword_blades_angel.rkm2") e.iconName = "angel_sword";
    if (!e.twoHanded && blade == "sword_blades_curved.rkm2") e.iconName = "sword_curved";
    int32_t m = 1;
    if (blade == "sword_blades_angel.rkm2") {
        m = between(1, 3);
    } else if (blade == "sword_blades.rkm2") {
        m = between(1, 11);
        if (starter()) m = 1;
    } else if (blade == "sword_blades_2handed.rkm2") {
        m = between(1, 5);
        handle = "sword_handle.rkm2";
        e.twoHanded = 1;
    } else if (blade == "sword_blades_curved.rkm2") {
        m = between(1, 4);
    } else {
        m = between(1, 2);
    }
    const int32_t q = chance(e.qualityFactor) ? 1 : 0;
    show(*piece("blade", blade, q), std::to_string(m));
    if (doubleSword) {
        Equipment* back = piece("pommel", blade, q);
        show(*back, std::to_string(m));
        back->extraScale = -1.0f;
        back->mirrored = 1;
    }
    e.modelName = handle;
    if (ordinary) return;
    if (doubleSword) {
        doubleSwordStats();
    } else {
        swordStats();
    }
    if (starter()) {
        damage(basic, 0.0f);
        damage(heavy, 0.0f);
    }
}

void RightHand::swordStats() {
    if (e.twoHanded) {
        e.iconName = "sword_2handed";
        damage(basic, 2.0f * L + 28.0f);
        stat(basic, "staminaCost", 15.0f);
        stat(basic, "minRange", 0.0f);
        stat(basic, "maxRange", 80.0f);
        stat(heavy, "staminaCost", 75.0f);
        stat(heavy, "force", 75.0f);
        stat(heavy, "effectArc", 80.0f);
        damage(heavy, 5.0f * L + 40.0f);
    } else {
        damage(basic, L + 9.0f);
        stat(heavy, "force", 50.0f);
        stat(heavy, "effectArc", 80.0f);
        damage(heavy, 2.0f * L + 13.0f);
    }
    stat(heavy, "stunChance", 0.25f);
    stat(heavy, "stunTime", 5.0f);
}

void RightHand::doubleSwordStats() {
    damage(basic, 2.0f * L + 23.0f);
    stat(basic, "staminaCost", 8.0f);
    stat(heavy, "staminaCost", 65.0f);
    stat(heavy, "effectArc", 90.0f);
    damage(heavy, 5.0f * L + 40.0f);
    stat(heavy, "force", 75.0f);
    stat(heavy, "stunChance", 0.25f);
    stat(heavy, "stunTime", 5.0f);
}

void RightHand::emeraldSword() {
    look("Emerald Sword", "greenblade");
    e.modelName = "green_sword_handle.rkm2";
    qualityVariant();
    show(*piece("pommel", "green_sword_pommel.rkm2", -1), "1");
    const int32_t n = between(1, 3);
    show(*piece("blade", "green_sword_blades.rkm2", -1), std::to_string(n));
    stat(basic, "staminaCost", 2.0f);
    stat(basic, "cooldownMultiplier", 0.8f);
    stat(basic, "range", 30.0f);
    stat(basic, "maxRange", 40.0f);
    damage(basic, L + 4.0f);
    stat(heavy, "effectArc", 90.0f);
    stat(heavy, "staminaCost", 50.0f);
    damage(heavy, L + 9.0f);
    stat(heavy, "force", 50.0f);
    stat(heavy, "stunChance", 0.25f);
    stat(heavy, "stunTime", 5.0f);
    stat(heavy, "cooldownMultiplier", 0.8f);
    stat(heavy, "range", 80.0f);
    stat(heavy, "maxRange", 90.0f);
}

// The bow's shot: the values both bows and both their attacks share.
void bowShot(SVWeapon* w, float stamina, float range, float force, float shake, int32_t flight, float speed) {
    w->isBow = true;
    w->flashOnCritical = false;
    w->attackAnimation = "bow_shoot";
    w->animationVariants = true;
    w->setStat("staminaCost", stamina);
    w->setStat("attackSpeed", 1.0f);
    w->setStat("range", range);
    w->setStat("force", force);
    w->shakeStrength = shake;
    w->projectileRef = 1;
    w->projectileType = flight;
    w->projectileSpeed = speed;
}

void RightHand::shortBow() {
    look("Shortbow", "bow");
    e.baseName = "Bow";
    e.usesArrows = 1;
    e.leftHanded = 1;
    e.modelName = "bows.rkm2";
    show(e, "1");
    qualityVariant();
    auto* w = new SVWeapon();
    bowShot(w, 1.0f, 800.0f, 0.0f, 6.0f, 805, 40.0f);
    w->countsAsRanged = true;
    w->setStat("maxRange", 9000.0f);
    damage(w, L + 9.0f);
    w->setCritical(3.0f, 3.0f);
    e.weapon.reset(w);
}

void RightHand::longBow() {
    look("Longbow", "bow");
    e.baseName = "Bow";
    e.twoHanded = e.usesArrows = e.usesLeftHand = e.rangedStance = 1;
    const int32_t n = between(2, 4);
    e.modelName = "bows.rkm2";
    show(e, std::to_string(n));
    qualityVariant();
    if (n == 4) e.extraColor = e.randomTint(12);
    if (chance(L * 0.05f)) piece("", "bow_extra_handle.rkm2", -1);
    if (chance(L * 0.05f)) piece("", "bow_extra_skulls.rkm2", 0);
    auto* w = new SVWeapon();
    bowShot(w, 5.0f, 800.0f, 0.0f, 6.0f, 805, 50.0f);
    w->setStat("maxRange", 9000.0f);
    damage(w, 2.0f * L + 23.0f);
    w->setCritical(3.0f, 3.0f);
    w->setStat("armorPiercing", 15.0f);
    auto* h = new SVWeapon();
    bowShot(h, 70.0f, 2000.0f, 500.0f, 10.0f, 801, 60.0f);
    h->setStat("shootThrough", 1.0f);
    damage(h, 2.0f * L + 23.0f);
    h->setCritical(3.0f, 3.0f);
    h->setStat("cooldownMultiplier", 7.0f);
    h->setStat("armorPiercing", 50.0f);
    if (n == 4) {
        e.setName("Magic Bow");
        for (SVWeapon* x : {w, h}) {
            x->setDamageType(SVWeapon::kMagicDamage);
            x->projectileRef = 4;
        }
    }
    e.weapon.reset(w);
    e.heavyWeapon.reset(h);
}

void RightHand::crossbow() {
    look("Crossbow", "crossbow");
    e.twoHanded = e.usesArrows = e.usesLeftHand = e.rangedStance = 1;
    e.modelName = "crossbow.rkm2";
    show(e, "crossbow");
    qualityVariant();
    if (chance(L * 0.1f)) {
        const float r = localRandomFloat(0.0f, 0.99f);
        show(*piece("", e.modelName, e.extraInt), r < 0.5f ? "scope" : "repeater magazine");
    }
    auto* w = new SVWeapon();
    auto* h = new SVWeapon();
    for (SVWeapon* x : {w, h}) {
        x->hitSounds = {"crossbow-release1.wav", "crossbow-release2.wav"};
        x->flashOnCritical = false;
        x->attackAnimation = "attack";
        x->animationVariants = true;
        stat(x, "staminaCost", 0.0f);
        stat(x, "attackSpeed", 1.0f);
        stat(x, "force", 0.0f);
        x->shakeStrength = 6.0f;
        x->projectileRef = 1;
        x->projectileSpeed = 70.0f;
        damage(x, L + 9.0f);
        x->setCritical(3.0f, 3.0f);
    }
    stat(w, "range", 800.0f);
    stat(w, "maxRange", 9000.0f);
    w->projectileType = 805;
    stat(w, "armorPiercing", 35.0f);
    stat(w, "cooldownMultiplier", 3.0f);
    stat(h, "range", 2000.0f);
    h->projectileType = 801;
    stat(h, "shootThrough", 1.0f);
    stat(h, "armorPiercing", 70.0f);
    stat(h, "cooldownMultiplier", 10.0f);
    stat(h, "force", 500.0f);
    e.weapon.reset(w);
    e.heavyWeapon.reset(h);
}

void RightHand::gun() {
    e.baseName = "Gun";
    e.twoHanded = e.usesLeftHand = e.rangedStance = 1;
    e.modelName = pick(kGuns);
    qualityVariant();
    auto addOns = [this](std::initializer_list<const char*> names) {
        for (const char* addOn : names) {
            if (chance(L * 0.1f)) show(*piece("", e.modelName, e.extraInt), addOn);
        }
    };
    auto* w = new SVWeapon();
    auto* h = new SVWeapon();
    for (SVWeapon* x : {w, h}) {
        x->attackAnimation = "attack";
        x->animationVariants = true;
        stat(x, "staminaCost", 0.0f);
        x->projectileRef = 0;
        x->projectileType = 810;
        x->shakeStrength = 10.0f;
        x->setCritical(3.0f, 3.0f);
        x->isGun = true;
    }
    if (e.modelName == "weapon_dwarf_blunderbuss.rkm2") {
        look("Blunderbuss", "blunderbuss");
        show(e, "blunderbuss");
        addOns({"addon_gears", "addon_barrel", "addon_scope", "addon_barrel2"});
        for (SVWeapon* x : {w, h}) {
            stat(x, "attackSpeed", 1.0f);
            stat(x, "range", 50.0f * L + 450.0f);
            stat(x, "shootThrough", 1.0f);
            stat(x, "effectArc", 120.0f);
        }
        stat(w, "force", 400.0f);
        damage(w, L + 5.0f);
        stat(w, "cooldownMultiplier", 2.0f);
        stat(h, "force", 750.0f);
        damage(h, 2.0f * L + 18.0f);
        stat(h, "cooldownMultiplier", 10.0f);
        stat(h, "armorPiercing", 35.0f);
    } else if (e.modelName == "weapon_dwarf_repeaterrifle.rkm2") {
        look("Repeater Rifle", "repeater_rifle");
        show(e, "repeater_rifle");
        addOns({"addon_barrel", "addon_scope"});
        for (SVWeapon* x : {w, h}) {
            stat(x, "attackSpeed", 2.0f);
            stat(x, "range", 100.0f * L + 1100.0f);
        }
        stat(w, "force", 0.0f);
        w->setGroup(5, 5.0f, 0.0f);
        damage(w, L + 5.0f);
        stat(h, "force", 350.0f);
        damage(h, 2.0f * L + 28.0f);
        stat(h, "cooldownMultiplier", 10.0f);
        stat(h, "armorPiercing", 35.0f);
    } else {
        look("Rifle", "rifle");
        show(e, "rifle");
        addOns({"addon_barrel"});
        for (SVWeapon* x : {w, h}) {
            stat(x, "attackSpeed", 1.0f);
            stat(x, "range", 250.0f * L + 1250.0f);
        }
        stat(w, "force", 0.0f);
        damage(w, 2.0f * L + 23.0f);
        stat(w, "armorPiercing", 20.0f);
        stat(w, "cooldownMultiplier", 4.0f);
        stat(h, "force", 350.0f);
        damage(h, 2.0f * L + 33.0f);
        stat(h, "armorPiercing", 60.0f);
        stat(h, "cooldownMultiplier", 10.0f);
    }
    e.weapon.reset(w);
    e.heavyWeapon.reset(h);
}

void RightHand::mace() {
    look("Mace", "mace");
    e.modelName = pick(kMaceHandles);
    if (longHandle(e.modelName)) e.twoHanded = 1;
    qualityVariant();
    pommel();
    const int32_t n = between(1, 5);
    show(*piece(headBone(), "maces.rkm2", -1), std::to_string(n));
    stat(basic, "shootThrough", 1.0f);
    if (e.twoHanded) {
        e.iconName = "mace_2handed";
        stat(basic, "staminaCost", 15.0f);
        stat(basic, "force", 75.0f);
        stat(basic, "effectArc", 120.0f);
        damage(basic, L + 9.0f);
        stat(heavy, "staminaCost", 70.0f);
        stat(heavy, "force", 225.0f);
        stat(heavy, "effectArc", 180.0f);
        damage(heavy, L + 9.0f);
    } else {
        stat(basic, "staminaCost", 8.0f);
        stat(basic, "force", 50.0f);
        stat(basic, "effectArc", 90.0f);
        damage(basic, L + 3.0f);
        stat(heavy, "force", 150.0f);
        stat(heavy, "effectArc", 180.0f);
        damage(heavy, L + 4.0f);
    }
    reach();
}

void RightHand::pick() {
    look("Pick", "pick");
    e.modelName = pick(kHammerHandles);
    if (longHandle(e.modelName)) e.twoHanded = 1;
    qualityVariant();
    pommel();
    const float scale = localRandomFloat(1.0f, 1.35f);
    Equipment* head = piece(headBone(), "picks.rkm2", -1);
    head->extraScale = scale;
    show(*head, "1");
    if (e.twoHanded) {
        e.iconName = "pick_2handed";
        stat(basic, "force", 25.0f);
        stat(basic, "armorPiercing", 20.0f);
        damage(basic, 2.0f * L + 18.0f);
        stat(basic, "staminaCost", 10.0f);
        stat(heavy, "force", 150.0f);
        damage(heavy, L + 9.0f);
        stat(heavy, "staminaCost", 70.0f);
        stat(heavy, "armorPiercing", 50.0f);
    } else {
        stat(basic, "force", 25.0f);
        stat(basic, "armorPiercing", 15.0f);
        damage(basic, L + 5.0f);
        stat(heavy, "force", 100.0f);
        damage(heavy, L + 4.0f);
    }
    reach();
}

void RightHand::scythe() {
    look("Scythe", "scythe");
    e.modelName = pick(kSpearHandles);
    e.twoHanded = 1;
    qualityVariant();
    pommel();
    const int32_t n = between(1, 3);
    show(*piece("spear", "scythes.rkm2", -1), std::to_string(n));
    damage(basic, 2.0f * L + 13.0f);
    stat(basic, "staminaCost", 25.0f);
    stat(basic, "armorPiercing", 15.0f);
    stat(basic, "criticalChance", 0.25f);
    stat(basic, "range", 0.0f);
    stat(basic, "maxRange", 120.0f);
    stat(heavy, "staminaCost", 75.0f);
    stat(heavy, "effectArc", 120.0f);
    damage(heavy, L + 9.0f);
    stat(heavy, "force", 50.0f);
    stat(heavy, "stunChance", 0.0f);
    stat(heavy, "stunTime", 5.0f);
    stat(heavy, "criticalChance", 0.25f);
    stat(heavy, "armorPiercing", 50.0f);
    stat(heavy, "range", 0.0f);
    stat(heavy, "maxRange", 140.0f);
}

void RightHand::spear() {
    look("Spear", "spear");
    const float r = localRandomFloat(0.0f, 0.99f);
    if (r < 0.05f) {
        e.modelName = "lance.rkm2";
        qualityVariant();
        e.twoHanded = 1;
    } else {
        e.modelName = pick(kSpearHandles);
        e.twoHanded = 1;
        e.clearNameWeights();
        e.addNameWeight("spears.rkm2", 1.0f);
        if (e.evil) e.addNameWeight("undead_spears.rkm2", 0.2f);
        const std::string head = e.pickName();
        if (head == "undead_spears.rkm2") {
            show(*piece("spear", head, 0), "1");
        } else {
            const int32_t n = between(1, 4);
            qualityVariant();
            show(*piece("spear", head, -1), std::to_string(n));
            pommel();
            if (chance(0.3f)) {
                e.clearValueWeights();
                for (int32_t k : kSpearGuards) e.addValueWeight(static_cast<float>(k), 0.0f);
                const int32_t k = static_cast<int32_t>(e.pickValue());
                show(*piece("spear", "sword_hilts.rkm2", -1), std::to_string(k));
            }
            if (chance(L * 0.05f)) piece("spear", "sword_hilt_skull_addon.rkm2", 0);
        }
    }
    stat(basic, "range", 0.0f);
    stat(basic, "maxRange", 120.0f);
    stat(basic, "armorPiercing", 35.0f);
    stat(basic, "staminaCost", 10.0f);
    damage(basic, 2.0f * L + 13.0f);
    stat(heavy, "range", 0.0f);
    stat(heavy, "maxRange", 140.0f);
    stat(heavy, "force", 100.0f);
    damage(heavy, L + 9.0f);
    stat(heavy, "armorPiercing", 70.0f);
}

void RightHand::staff() {
    look("Staff", "staff");
    e.modelName = pick(kStaffHandles);
    e.twoHanded = 1;
    qualityVariant();
    const int32_t n = between(1, 7);
    Equipment* head = piece("staff", "staffs.rkm2", 0);
    show(*head, std::to_string(n));
    if (n >= 5) head->extraColor = e.randomTint(13);
    basic->setDamageType(SVWeapon::kMagicDamage);
    heavy->setDamageType(SVWeapon::kMagicDamage);
    if (chance(0.5f)) {
        e.iconName = "staff2";
        stat(basic, "manaCost", 0.0f);
        for (SVWeapon* x : {basic, heavy}) {
            x->coneStrike = false;
            x->flashOnCritical = false;
            x->projectileRef = 3;
            x->projectileSpeed = 40.0f;
        }
        stat(basic, "range", 1400.0f);
        stat(basic, "maxRange", 1450.0f);
        damage(basic, L + 4.0f);
        stat(heavy, "shootThrough", 1.0f);
        stat(heavy, "range", 2000.0f);
        stat(heavy, "maxRange", 2500.0f);
        damage(heavy, L + 9.0f);
        stat(heavy, "manaCost", 15.0f);
        stat(heavy, "force", 100.0f);
        stat(heavy, "staminaCost", 20.0f);
    } else {
        stat(basic, "range", 0.0f);
        stat(basic, "maxRange", 120.0f);
        damage(basic, 2.0f * L + 18.0f);
        damage(heavy, 2.0f * L + 18.0f);
        stat(heavy, "manaCost", 15.0f);
        stat(heavy, "force", 150.0f);
        stat(heavy, "effectArc", 360.0f);
        stat(heavy, "staminaCost", 15.0f);
        stat(heavy, "minRange", 0.0f);
        stat(heavy, "maxRange", 250.0f);
    }
}

void RightHand::specialBlade() {
    look("Blade", "sword");
    e.modelName = "special_swords.rkm2";
    qualityVariant();
    show(e, std::to_string(between(1, 4)));
    damage(basic, L + 9.0f);
    stat(heavy, "effectArc", 90.0f);
    damage(heavy, 2.0f * L + 13.0f);
    stat(heavy, "force", 50.0f);
    stat(heavy, "stunChance", 0.25f);
    stat(heavy, "stunTime", 5.0f);
}

void RightHand::weaponStep() {
    if (!e.weapon) {
        auto* w = new SVWeapon(basic);
        w->attackAnimation = "combo_attack";
        w->comboAttack = true;
        w->animationVariants = true;
        e.weapon.reset(w);
        auto* h = new SVWeapon(heavy);
        h->attackAnimation = "heavyattack";
        h->animationVariants = true;
        e.heavyWeapon.reset(h);
    }
    SVWeapon* w = e.weapon.get();
    w->basicAttack = true;
    w->cooldownFromAnimation = true;
    w->item = &e;
    if (SVWeapon* h = e.heavyWeapon.get()) {
        h->heavyHit = true;
        h->cooldownFromAnimation = true;
        h->item = &e;
    }
    if (basic) basic->destroy(true);
    if (heavy) heavy->destroy(true);
    basic = heavy = nullptr;
}

void RightHand::applyBonus(int32_t kind, float share, float m0, float s0, float a0, float c0) {
    SVWeapon* w = e.weapon.get();
    SVWeapon* h = e.heavyWeapon.get();
    switch (kind) {
    case 0: {
        const float v = std::max(2.5f, m0 * 0.4f) * share * L;
        for (SVWeapon* x : {w, h}) {
            if (!x) continue;
            x->addToStat("minDamage", v);
            x->addToStat("maxDamage", v);
        }
        break;
    }
    case 1: {
        const float v = std::max(1.0f, s0 * 0.2f) * share * L;
        for (SVWeapon* x : {w, h}) {
            if (x) x->addToStat("staminaCost", -v);
        }
        const float d = w->cooldownMultiplier;
        w->addToStat("cooldownMultiplier", -d * 0.05f * share * L);
        break;
    }
    case 2: w->addToStat("armorPiercing", std::max(10.0f, a0 * 0.35f) * share * L); break;
    default: {
        const float v = std::max(0.05f, c0 * 0.25f) * share * L;
        for (SVWeapon* x : {w, h}) {
            if (x) x->addToStat("criticalChance", v);
        }
        break;
    }
    }
}

void RightHand::bonusStep() {
    SVWeapon* w = e.weapon.get();
    if (!w || starter()) return;
    const float m0 = w->minDamage;
    const float s0 = w->staminaCost;
    const float a0 = w->armorPiercing;
    const float c0 = w->criticalChance;
    const bool gun = e.family == kGun;
    // A gun has no stamina bonus or penalty: its kind 1 is read as kind 0.
    auto read = [gun](int32_t kind) { return gun && kind == 1 ? 0 : kind; };

    e.clearValueWeights();
    std::vector<int32_t> candidates = {0, 1, 2, 3};
    const int32_t count = between(1, 2);
    const float share = 1.0f / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = between(0, static_cast<int32_t>(candidates.size()) - 1);
        const int32_t kind = read(candidates[static_cast<size_t>(at)]);
        applyBonus(kind, share, m0, s0, a0, c0);
        e.addValueWeight(static_cast<float>(kind), 0.0f);
        candidates.erase(std::remove(candidates.begin(), candidates.end(), kind), candidates.end());
    }

    if (chance(0.15f)) {
        const int32_t k = static_cast<int32_t>(e.pickValue());
        switch (k) {
        case 0:
            w->addToStat("minDamage", std::max(1.0f, m0 * 0.2f) * L);
            w->addToStat("maxDamage", std::max(1.0f, m0 * 0.2f) * L);
            break;
        case 1: {
            w->addToStat("staminaCost", -std::max(0.5f, s0 * 0.1f) * L);
            const float d = w->cooldownMultiplier;
            w->addToStat("cooldownMultiplier", -d * 0.025f * share * L);
            break;
        }
        case 2: w->addToStat("armorPiercing", std::max(5.0f, a0 * 0.32f) * L); break;
        default: w->addToStat("criticalChance", std::max(0.025f, c0 * 0.12f) * L); break;
        }
        // Bounded: for a gun kind 1 reads as kind 0, which can be excluded,
        // so the attempts need not find a penalty.
        constexpr int32_t kPenaltyAttempts = 8;
        std::array<bool, 4> excluded{};
        int32_t last = k;
        for (int32_t attempt = 0; attempt < kPenaltyAttempts; ++attempt) {
            e.clearValueWeights();
            for (int32_t kind = 0; kind < 4; ++kind) {
                if (kind != last && !excluded[static_cast<size_t>(kind)]) e.addValueWeight(static_cast<float>(kind), 0.0f);
            }
            const int32_t kind = read(static_cast<int32_t>(e.pickValue()));
            last = kind;
            if (excluded[static_cast<size_t>(kind)]) continue;
            if (kind == 1) {
                w->addToStat("staminaCost", std::max(0.5f, s0 * 0.1f) * L);
                const float d = w->cooldownMultiplier;
                w->addToStat("cooldownMultiplier", d * 0.025f * share * L);
                break;
            }
            const char* name = kind == 0 ? "minDamage" : kind == 2 ? "armorPiercing" : "criticalChance";
            const float p = kind == 0   ? std::max(1.0f, m0 * 0.15f) * L
                            : kind == 2 ? std::max(5.0f, a0 * 0.32f) * L
                                        : std::max(0.025f, c0 * 0.12f);
            if (w->getStat(name) - p < 0.0f) {
                excluded[static_cast<size_t>(kind)] = true;
                continue;
            }
            w->addToStat(name, -p);
            if (kind == 0) w->addToStat("maxDamage", -p);
            break;
        }
    }

    for (SVWeapon* x : {w, e.heavyWeapon.get()}) {
        if (x && x->armorPiercing > 100.0f) x->setStat("armorPiercing", 100.0f);
    }
}

}  // namespace

void Equipment::buildRightHand() { RightHand(*this).build(); }

int32_t drawRightHandFamily(const Equipment& e) {
    std::array<double, kFamilyCount> weights{};
    const double sword = e.version == 0 ? 0.25 : 0.2;
    const double special = e.level < 3 ? 0.0 : (static_cast<double>(e.level) - 2.0) * 0.1;
    const double other = (1.0 - sword - special) / 14.0;
    for (int32_t code = 0; code < kFamilyCount; ++code) {
        weights[static_cast<size_t>(code)] = code == kSword ? sword : code == kSpecialBlade ? special : other;
    }
    const float r = localRandomFloat(0.0f, 0.99f);
    float running = 0.0f;
    for (int32_t code = 0; code < kFamilyCount; ++code) {
        running += static_cast<float>(weights[static_cast<size_t>(code)]);
        if (running > r) return code;
    }
    return kFamilyCount - 1;
}

}  // namespace keld
