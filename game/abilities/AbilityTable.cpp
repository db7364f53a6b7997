#include "game/abilities/AbilityTable.h"

#include <algorithm>
#include <string>

#include "engine/core/string/Strings.h"
#include "game/abilities/SVAbility.h"
#include "game/units/UnitData.h"

namespace keld::ability_table {

namespace {

constexpr int32_t kTurretUnit = 1105;

constexpr Setting stat(const char* key, LevelFormula v) { return {Op::Stat, key, v}; }
constexpr Setting damage(LevelFormula v) { return {Op::Damage, nullptr, v}; }
constexpr Setting damage(LevelFormula min, LevelFormula max) { return {Op::Damage, nullptr, min, max}; }
constexpr Setting poison(LevelFormula v) { return {Op::PoisonDamage, nullptr, v}; }
constexpr Setting cone(int64_t arc, int64_t passes) { return {Op::ConeStrike, nullptr, C(arc), C(passes)}; }
constexpr Setting strike(LevelFormula v) { return {Op::StrikeMultiplier, nullptr, v}; }
constexpr Setting kind(int32_t k) { return {Op::DamageType, nullptr, {}, {}, {k, 0, 0}}; }
constexpr Setting use(int32_t k) { return {Op::UseKind, nullptr, {}, {}, {k, 0, 0}}; }
constexpr Setting heavy() { return {Op::HeavyHit, nullptr, {}, {}, {1, 0, 0}}; }
constexpr Setting bow() { return {Op::IsBow, nullptr, {}, {}, {1, 0, 0}}; }
constexpr Setting shake(int64_t v) { return {Op::CameraShake, nullptr, C(v)}; }
constexpr Setting flashOnHit(int32_t on) { return {Op::FlashOnHit, nullptr, {}, {}, {on, 0, 0}}; }
constexpr Setting flash(int32_t r, int32_t g, int32_t b) { return {Op::FlashColor, nullptr, {}, {}, {r, g, b}}; }
constexpr Setting chargeTint(int32_t rgb) { return {Op::ChargeTint, nullptr, {}, {}, {rgb, 0, 0}}; }
constexpr Setting chargeTime(double s) { return {Op::ChargeTime, nullptr, F(0, s)}; }
constexpr Setting projectile(int32_t model, int32_t flight, int64_t speed) {
    return {Op::Projectile, nullptr, C(speed), {}, {model, flight, 0}};
}
constexpr Setting poisonEffect(const char* name) { return {Op::PoisonEffect, name}; }
constexpr Setting color(int32_t rgb) { return {Op::EffectColor, nullptr, {}, {}, {rgb, 0, 0}}; }
constexpr Setting color2(int32_t rgb) { return {Op::EffectColor2, nullptr, {}, {}, {rgb, 0, 0}}; }
constexpr Setting special(Op op) { return {op}; }

constexpr Fragment T(const char* text) { return {FragmentKind::Text, text}; }
constexpr Fragment N(LevelFormula v) { return {FragmentKind::Number, nullptr, v}; }
constexpr Fragment S(LevelFormula v) { return {FragmentKind::Signed, nullptr, v}; }
constexpr Fragment statFragment(const char* key) { return {FragmentKind::Stat, key}; }
constexpr Fragment signedStatFragment(const char* key) { return {FragmentKind::SignedStat, key}; }
constexpr Fragment dryads() { return {FragmentKind::Dryads}; }

constexpr LevelFormula kNone{};
constexpr const char* kPowerUp = "powerup12.wav";
constexpr const char* kSpecialAttack = "specialattack.wav";
constexpr const char* kHealing = "healing_spell.wav";
constexpr const char* kFireballShot = "magic-fireball-shot.wav";

using A = Animation;

// clang-format off
constexpr AbilityEntry kEntries[] = {
    {100, "Firestorm", 0, C(50), C(1), kNone, A::Keep, "", nullptr, nullptr,
     {damage(C(150), C(500)), stat("range", C(1500)), stat("aoe", C(120)), stat("armorPiercing", C(100)), kind(11),
      use(129), stat("param1", C(5)), stat("param2", C(200)), heavy(), flash(255, 153, 0)},
     nullptr, {}},
    {101, "Ice Rain", 0, C(50), C(1), kNone, A::Keep, "", nullptr, nullptr,
     {damage(C(75), C(150)), stat("range", C(1500)), stat("aoe", C(120)), stat("armorPiercing", C(100)), kind(11),
      use(129), stat("stunTime", C(15)), stat("stunChance", C(1)), stat("param1", C(10)), stat("param2", C(500)),
      heavy(), flash(102, 102, 255)},
     nullptr, {}},
    {102, "Sword Strike", 742, C(25), C(1), kNone, A::Named, "heavyattack1", nullptr, kSpecialAttack,
     {strike(F(0.5, 2)), stat("range", C(120)), stat("force", C(200)), stat("armorPiercing", C(100)), cone(180, 1),
      kind(8), heavy(), shake(12)},
     "[damageMultiplier]% Damage",
     {T("Perform an attack that cuts through enemies, piercing through armor and dealing "), N(W(50, 200)),
      T("% damage.")}},
    {103, "Valiant Charge", 743, C(50), C(1), kNone, A::Named, "heavyattack1", nullptr, kSpecialAttack,
     {strike(W(2, 3)), stat("range", C(600)), stat("force", C(200)), stat("armorPiercing", C(100)), cone(0, 1),
      kind(8), use(132), stat("bleedChance", C(1)), stat("bleedTime", C(15)), heavy(), shake(12)},
     "[damageMultiplier]% Damage",
     {T("Charge in a straight line, piercing through armor and dealing "), N(W(200, 300)),
      T("% damage to enemies in the way. Additionally any enemy hit will bleed, reducing damage and speed for 15s.")}},
    {104, "Taunt", 744, C(40), C(1), W(5, 10), A::Empty, "", kPowerUp, nullptr,
     {stat("range", W(150, 400)), stat("param1", F(0.15, 0.35)), color(0xFF9A00), color2(0xFF2200)},
     "-[param1]% Damage",
     {T("The hero takes -"), N(W(15, 35)), T("% damage and nearby enemies will target the hero for "), N(W(5, 10)),
      T("s.")}},
    {105, "Juggernaut", 745, C(50), C(1), kNone, A::Empty, "", kPowerUp, nullptr,
     {stat("aoe", C(300)), stat("param1", C(0)), stat("param2", W(5, 5)), stat("param3", W(5, 5)),
      stat("param4", W(2, 0)), stat("param5", C(500)), color(0xCCCC33), color2(0xCCCC00)},
     "Become invincible for [param2]s",
     {T("The hero will take no damage for "), N(W(5, 5)), T("s, afterwards emitting a large knocking blast.")}},
    {106, "Heal", 741, C(50), C(1), kNone, A::Empty, "", kHealing, nullptr,
     {stat("range", W(50, 300)), stat("effectAmount", W(75, 0)), flash(0, 255, 0)},
     "Heal [effectAmount] health",
     {T("The hero and all nearby allies are healed "), N(W(75, 0)), T(" health.")}},
    {107, "Retribution", 746, C(30), C(1), kNone, A::Named, "ability2", kHealing, kSpecialAttack,
     {strike(F(0.1, 0.5)), stat("range", W(60, 120)), stat("force", W(100, 200)), stat("armorPiercing", C(100)),
      cone(360, 1), kind(11), stat("stunTime", W(3, 5)), stat("stunChance", C(1)), heavy(), chargeTime(0.167),
      shake(12), flash(255, 255, 255)},
     "[damageMultiplier]% Damage, stuns for [stunTime]s",
     {T("Perform an attack that bashes all enemies in a radius, dealing "), N(W(10, 50)),
      T("% damage and stunning for "), N(W(3, 5)), T("s.")}},
    {108, "Holy Shield", 747, C(50), C(1), W(10, 5), A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(400)), flash(255, 255, 255)},
     "Shielded for [duration]s",
     {T("Nearby allies are shielded from damage for "), N(W(10, 5)), T("s.")}},
    {109, "Vengeance Aura", 748, C(20), C(1), W(10, 20), A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(400)), stat("param1", F(0.5, 0)), stat("param2", W(2, 0)), flash(255, 0, 0)},
     "[param1]% More damage, heal [param2] HP/s, lasts for [duration]s",
     {T("Nearby allies deal "), N(W(50, 0)), T("% more damage and heal "), N(W(2, 0)), T(" HP/second for "),
      N(W(10, 20)), T("s.")}},
    {110, "Fire Blast", 749, C(40), C(1), kNone, A::Named, "ability1", nullptr, kFireballShot,
     {stat("range", C(2000)), stat("armorPiercing", C(100)), stat("effectArc", C(120)), kind(2),
      stat("poisonTime", C(10)), poison(W(5, 10)), stat("poisonChance", C(1)), projectile(6, 809, 30), heavy(),
      chargeTime(0.167), shake(12), flashOnHit(0), flash(255, 153, 0), poisonEffect("fireBlast")},
     "[poisonDamage] Damage/second",
     {T("Shoot a fireball that homes in on an enemy in front, burning the enemy with "), N(W(5, 10)),
      T(" damage/second for "), N(C(10)), T("s.")}},
    {111, "Ice Shards", 750, C(60), C(1), kNone, A::Named, "ability2", kPowerUp, "ice-magic-spell3.wav",
     {damage(W(50, 0)), stat("aoe", C(240)), stat("force", C(0)), stat("armorPiercing", C(100)), kind(11),
      stat("stunTime", W(2, 2)), stat("stunChance", C(1)), heavy(), chargeTime(0.167), shake(12),
      flash(102, 102, 255)},
     "[damage] Damage, stuns for [stunTime]s",
     {T("The hero raises ice crystals all around, dealing "), N(W(50, 0)),
      T(" damage to nearby enemies and stunning them for "), N(W(2, 2)), T("s.")}},
    {112, "Lightning Storm", 751, C(50), C(1), kNone, A::Named, "ability2", kPowerUp, nullptr,
     {damage(W(100, 100)), stat("aoe", C(80)), stat("force", C(60)), stat("armorPiercing", C(100)), kind(11),
      stat("param1", W(8, 0)), stat("param2", C(300)), heavy(), chargeTime(0.167), flash(204, 204, 204)},
     "[damage] Damage",
     {T("Lightning bolts randomly strike around the hero, each one dealing "), N(W(100, 100)), T(" damage.")}},
    {113, "Black Hole", 752, C(50), C(1), kNone, A::Empty, "", "ailment_alt.wav", nullptr,
     {stat("range", C(120)), stat("aoe", C(200)), stat("power", W(100, 400)), stat("armorPiercing", C(100)),
      stat("chance", F(0.2, 0)), stat("effectPercent", F(0, 0.05)), stat("effectAmount", C(100)),
      stat("param1", W(30, 0)), heavy(), flash(68, 0, 68)},
     "Lasts for [param1]s",
     {T("Summons a black hole in front of the hero that lasts for "), N(W(30, 0)),
      T("s. Enemies walking through have a "), N(W(20, 0)),
      T("% chance per second to be sent back to their starting location, while weaker enemies also have a chance to "
        "be killed outright.")}},
    {114, "Time Shift", 753, C(30), C(1), W(10, 0), A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(500)), flash(147, 234, 255)},
     "Time slows down for [duration]s",
     {T("Time slows down for nearby enemies for "), N(W(10, 0)), T("s.")}},
    {115, "Heavy Shot", 754, C(30), C(1), kNone, A::Named, "attack1", nullptr, "engineer_shot.wav",
     {strike(W(1, 2)), stat("range", C(2000)), stat("armorPiercing", C(100)), stat("shootThrough", C(1)),
      projectile(18, 810, 60), heavy(), shake(16), flashOnHit(1)},
     "[damageMultiplier]% Damage",
     {T("The equipped gun shoots a heavy shot straight ahead, shooting through enemies and dealing "),
      N(W(100, 200)), T("% damage.")}},
    {116, "Fortify", 755, C(40), C(20), W(10, 5), A::Empty, "", "cinematic-impact3.wav", nullptr,
     {stat("range", C(999999)), stat("param1", C(20)), flash(255, 204, 0)},
     "Invulnverable for [duration]s",
     {T("Walls are invulnerable for "), N(W(10, 5)), T("s.")}},
    {117, "TNT", 756, C(20), C(1), C(10), A::Empty, "", "cinematic-impact5.wav", nullptr,
     {damage(W(100, 0)), stat("range", C(120)), stat("aoe", W(20, 180)), stat("force", C(200)),
      stat("armorPiercing", C(100)), heavy()},
     "[damage] Damage",
     {T("The hero plants dynamite in front of him that explodes after "), N(C(10)), T("s, dealing "), N(W(100, 0)),
      T(" damage to nearby enemies.")}},
    {118, "Auto Turret", 757, C(40), C(1), kNone, A::Empty, "", "cinematic-impact5.wav", nullptr,
     {stat("range", C(120)), stat("param1", W(60, 0)), stat("param2", C(3)), special(Op::TurretDamage)},
     "Each turret does [param3] damage and lasts [param1]s",
     {T("The hero plants a turret in front of him that fires at nearby enemies, dealing "), statFragment("param3"),
      T(" damage per shot. Each turret lasts "), N(W(60, 0)), T("s and only "), N(C(3)),
      T(" turrets can be active at once.")}},
    {119, "Rage", 758, C(10), C(1), W(2, 8), A::Empty, "", kPowerUp, nullptr,
     {stat("param1", F(0.1, 0.4)), stat("param2", F(-0.1, 0.6)), flash(204, 34, 34), color(0xCC2222)},
     "Deals [param1]% more damage and takes [param2]% more damage for [duration]s",
     {T("The hero deals "), N(W(10, 40)), T("% more damage and takes "), N(W(-10, 60)), T("% more damage for "),
      N(W(2, 8)), T("s.")}},
    {120, "Warrior Blow", 759, C(50), C(1), kNone, A::Named, "heavyattack1", nullptr, kSpecialAttack,
     {strike(W(2, 3)), stat("range", C(800)), stat("force", C(200)), stat("armorPiercing", C(100)),
      stat("shootThrough", C(1)), stat("param1", F(0, 0.35)), projectile(10, 801, 20), heavy(), shake(12),
      flashOnHit(0)},
     "[damageMultiplier]% Damage",
     {T("Use "), N(C(35)), T("% of the hero's current health to fire a shockwave straight ahead, going through "
                              "enemies and dealing "),
      N(W(200, 300)), T("% damage.")}},
    {121, "Unstoppable", 760, C(10), C(1), W(15, 5), A::Empty, "", kPowerUp, nullptr,
     {stat("param1", W(25, 35)), stat("param2", W(40, 0)), flash(163, 73, 21), color(0xA34915)},
     "Bonus lasts for [duration]s, max of +[param1] armor, max of +[param2] defense",
     {T("The hero gets bonus armor and defense for "), N(W(15, 5)),
      T("s, the lower the hero's health the more bonus armor and defense is given (max of "), S(W(25, 35)),
      T(" armor, max of "), S(W(40, 0)), T(" defense).")}},
    {122, "Feral Instincts", 761, C(30), C(1), W(5, 10), A::Empty, "", kPowerUp, nullptr,
     {stat("param1", F(0.25, 1)), stat("param2", F(0.5, 0.5)), flash(67, 77, 43), color(0x434D2B)},
     "Reflect damage for [duration]s, heal [param2]% of total damage reflected",
     {T("For "), N(W(5, 10)), T("s when taking damage, "), N(W(25, 100)),
      T("% of that damage is reflected back on the attacker. After the duration is ended, the hero is healed "),
      N(W(50, 50)), T("% of the total reflected damage.")}},
    {123, "Tremor", 762, C(30), C(1), kNone, A::Named, "heavyattack1", nullptr, kSpecialAttack,
     {damage(W(25, 0)), stat("range", C(250)), stat("armorPiercing", C(100)), stat("stunTime", W(3, 5)),
      stat("stunChance", C(1)), stat("param1", C(20)), heavy(), shake(12)},
     "[damage] Damage, stuns for [stunTime]s",
     {T("Nearby enemies are sent flying into the air, taking "), N(W(25, 0)), T(" Damage and getting stunned for "),
      N(W(3, 5)), T("s.")}},
    {124, "Rune Inscription", 763, C(60), C(1), kNone, A::Empty, "", "cinematic-impact3.wav", nullptr,
     {stat("param1", W(1, 0)), stat("param2", W(1, 2)), flash(255, 255, 255)},
     nullptr,
     {T("The hero gets a random Level "), N(W(1, 0)), T("-"), N(W(1, 2)),
      T(" Perk applied to him that lasts the remainder of the battle.")}},
    {125, "Steadfast Defense", 764, C(15), C(1), C(30), A::Empty, "", "cinematic-impact2.wav", nullptr,
     {stat("range", C(1000)), stat("param1", W(30, 0)), stat("param2", W(3, 0)), flash(142, 104, 81)},
     "+[param1] defense, deal [param2]% more damage, lasts for [duration]s",
     {T("Nearby allies get +"), N(W(30, 0)), T(" defense, deal "), N(W(300, 0)),
      T("% damage on their next attack, and cannot move for "), N(C(30)),
      T("s. The units can move again after the duration is over or after attacking.")}},
    {126, "Forge", 765, C(10), C(1), C(40), A::Empty, "", nullptr, nullptr,
     {stat("param1", C(15)), stat("param2", F(0, 0.25)), stat("param3", W(1, 3)), special(Op::ForgeInterval),
      flash(244, 50, 54), color(0xF43236), color2(0xF43236)},
     "Over the next [duration]s, stack the bonus every [param4]s",
     {T("Stack "), S(C(15)), T(" defense and "), S(C(25)), T("% damage every "), statFragment("param4"),
      T("s over the next "), N(C(40)), T("s. After the duration is over, these bonuses end.")}},
    {127, "Cutting Arrows", 766, C(30), C(1), W(10, 0), A::Empty, "", kPowerUp, nullptr,
     {flash(34, 34, 170)},
     "Lasts for [duration]s",
     {T("While using a bow, attacks for the next "), N(W(10, 0)),
      T("s travel straight and go through enemies.")}},
    {128, "Sniper Shot", 767, C(50), C(1), kNone, A::Named, "bow_shoot", nullptr, nullptr,
     {strike(W(5, 5)), stat("range", C(3000)), stat("force", C(200)), stat("armorPiercing", C(100)),
      projectile(19, 801, 60), bow(), heavy(), flashOnHit(0)},
     "[damageMultiplier]% Damage",
     {T("Fires a straight shooting sniper shot with the equipped bow that deals "), N(W(500, 500)),
      T("% damage.")}},
    {129, "Barrage", 768, C(40), C(1), kNone, A::Named, "bow_shoot", nullptr, nullptr,
     {strike(W(1, 1)), stat("armorPiercing", C(50)), stat("param1", W(10, 0)), stat("param2", C(500)), bow(),
      heavy(), flashOnHit(0)},
     "[damageMultiplier]% Damage, [param1] arrows",
     {T("Fires an arrow with the equipped bow that deals "), N(W(100, 100)),
      T("% damage. After landing, a barrage of "), N(W(10, 0)), T(" arrows will land all around the ending point.")}},
    {130, "Elven Arrows", 769, C(30), C(1), C(30), A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(999999)), stat("param1", F(0.1, 0.25)), stat("param2", W(15, 35)), flash(34, 34, 170)},
     "Shoot [param1]% faster, +[param2] armor piercing for [duration]s",
     {T("Allied units that use a bow shoot "), N(W(10, 25)), T("% faster and get "), S(W(15, 35)),
      T(" armor piercing for "), N(C(30)), T("s.")}},
    {131, "Heightened Senses", 770, C(50), C(1), W(3, 2), A::Empty, "", "magic-spell-impact3.wav", nullptr,
     {stat("param1", F(0, 0.8)), flash(168, 178, 196)},
     "Time slows down for [duration]s",
     {T("Time slows down by "), N(C(80)), T("% for everyone but the heroes for "), N(W(3, 2)), T("s.")}},
    {132, "Guillotine", 771, C(50), C(1), kNone, A::Named, "heavyattack1", nullptr, kSpecialAttack,
     {strike(W(2, 1)), stat("range", C(1500)), stat("force", C(100)), stat("armorPiercing", C(100)),
      stat("shootThrough", C(1)), stat("chance", F(0.1, 0)), stat("param1", C(400)), projectile(20, 801, 32),
      heavy(), shake(12), flashOnHit(0), flash(255, 255, 255)},
     "[damageMultiplier]% Damage, [chance]% chance",
     {T("Sends a slash of energy forward, going through enemies and dealing "), N(W(200, 100)),
      T("% damage. Enemies with less than "), N(C(400)), T(" max health have a "), N(W(10, 0)),
      T("% chance to be instantly killed.")}},
    {133, "Incapacitate", 772, C(25), C(1), kNone, A::Named, "heavyattack1", nullptr, nullptr,
     {strike(F(0.5, 1)), stat("range", C(120)), stat("force", C(0)), stat("armorPiercing", C(100)), cone(160, 0),
      kind(8), stat("stunTime", W(3, 5)), stat("stunChance", C(1)), heavy(), chargeTint(0x3333FF), shake(12)},
     "[damageMultiplier]% Damage, stuns for [stunTime]s",
     {T("Perform an attack that deals "), N(W(50, 100)), T("% damage and stuns one enemy for "), N(W(3, 5)),
      T("s.")}},
    {134, "Omega Cut", 773, C(40), C(1), kNone, A::Named, "heavyattack1", nullptr, nullptr,
     {stat("range", C(120)), stat("force", C(0)), stat("armorPiercing", C(100)), cone(160, 0), kind(8),
      stat("param1", F(0.15, 0.35)), heavy(), chargeTint(0xFF3333), shake(12)},
     "Damages an enemy by [param1]% of its current health",
     {T("Perform an attack that damages one enemy by "), N(W(15, 35)), T("% of its current health.")}},
    {135, "Treeman Retinue", 774, C(35), C(1), kNone, A::Empty, "", nullptr, nullptr,
     {stat("param1", W(1, 0)), flash(0, 255, 0)},
     "Summons [param1] Dryads",
     {T("Summons "), dryads(), T(" to protect the hero.")}},
    {136, "Bark Armor", 775, C(20), C(1), W(10, 5), A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(1000)), special(Op::BarkArmor), flash(0, 255, 0)},
     "+[param1] Armor for [duration]s",
     {T("Protects the hero and nearby allies with magical bark armor, giving "), signedStatFragment("param1"),
      T(" armor for "), N(W(10, 5)), T("s.")}},
    {137, "Damage Channel", 776, C(0), C(1), W(5, 5), A::Empty, "", kPowerUp, nullptr,
     {stat("param1", C(1)), flash(0, 0, 255)},
     "Lasts for [duration]s",
     {T("Use all mana to grant a damage buff to the hero for "), N(W(5, 5)), T("s, giving "), S(C(1)),
      T(" damage per mana used.")}},
    {138, "Circle Of Protection", 777, C(40), C(1), kNone, A::Empty, "", kPowerUp, nullptr,
     {stat("range", C(200)), stat("param1", W(1, 0)), stat("param2", W(10, 0)), stat("param3", F(0.1, 0.5)),
      stat("param4", W(20, 0)), flash(255, 255, 255)},
     "+[param2] defense, +[param1] HP/s, enemies slowed by [param3]%, lasts for [param4]s",
     {T("Place a magical seal on the ground for "), N(W(20, 0)),
      T("s, protecting allies and slowing enemies that walk through. Allies get "), S(W(10, 0)),
      T(" defense and heal "), N(W(1, 0)), T(" health per second and enemies are slowed by "), N(W(10, 50)),
      T("%.")}},
    {139, "Mana Blast", 778, C(0), C(1), kNone, A::Named, "heavyattack1", nullptr, kFireballShot,
     {stat("armorPiercing", C(100)), kind(11), stat("param1", W(1, 0)), stat("param2", C(5)), stat("param3", C(20)),
      stat("param4", C(300)), projectile(3, 801, 20), heavy(), shake(12), flashOnHit(0), flash(0, 0, 255)},
     "+[param1] Damage per mana used",
     {T("Use all mana to fire a magical blast forward; the more mana used, the stronger the blast ("), S(W(1, 0)),
      T(" Damage/"), S(C(5)), T(" Force/"), S(C(20)), T(" Range per mana used).")}},
    {140, "Arcane Magic", 779, C(5), C(10), kNone, A::Empty, "", "cinematic-impact4.wav", nullptr,
     {stat("range", C(400)), stat("param1", C(20)), stat("param2", F(0.2, 0)), flash(0, 0, 255)},
     "Recover [param2]% of total damage as mana",
     {T("Nearby allies each take "), N(C(20)), T(" damage. The hero then recovers "), N(W(20, 0)),
      T("% of the total damage as mana.")}},
};
// clang-format on

float statOf(const SVAbility& ability, const char* key) { return ability.getStat(key); }

// The damage of a turret unit of the level, from a unit record made and
// dropped again.
float turretDamage(int32_t level) {
    UnitData turret(kTurretUnit);
    turret.level = level;
    turret.setUpData();
    return turret.getStat("damageStat");
}

void applySetting(const Setting& s, SVAbility& ability, int32_t level) {
    switch (s.op) {
        case Op::None: break;
        case Op::Stat: ability.setStat(s.key, s.a.at(level)); break;
        case Op::Damage:
            ability.setDamage(s.a.at(level), s.b.present ? s.b.at(level) : -1.0f);
            break;
        case Op::PoisonDamage:
            ability.setPoisonDamage(s.a.at(level), s.b.present ? s.b.at(level) : -1.0f);
            break;
        case Op::ConeStrike: ability.setConeStrike(s.a.at(level), s.b.at(level)); break;
        case Op::StrikeMultiplier: ability.strikeMultiplier = s.a.at(level); break;
        case Op::DamageType: ability.setDamageType(s.ints[0]); break;
        case Op::UseKind: ability.useKind = s.ints[0]; break;
        case Op::HeavyHit: ability.heavyHit = s.ints[0] != 0; break;
        case Op::IsBow: ability.isBow = s.ints[0] != 0; break;
        case Op::CameraShake: ability.shakeStrength = s.a.at(level); break;
        case Op::FlashOnHit: ability.showShotEffect = s.ints[0] != 0; break;
        case Op::FlashColor:
            ability.shotEffectColor = {float(s.ints[0]), float(s.ints[1]), float(s.ints[2])};
            break;
        case Op::ChargeTint: ability.chargeTint = s.ints[0]; break;
        case Op::ChargeTime: ability.setEffectDelay(s.a.at(level)); break;
        case Op::Projectile:
            ability.projectileRef = s.ints[0];
            ability.projectileType = s.ints[1];
            ability.projectileSpeed = s.a.at(level);
            break;
        case Op::PoisonEffect: ability.weaponText = s.key; break;
        case Op::EffectColor: ability.effectColor = s.ints[0]; break;
        case Op::EffectColor2: ability.effectColor2 = s.ints[0]; break;
        case Op::BarkArmor:
            ability.setStat("param1", float(std::min<int64_t>(99, int64_t(15) * level + 20)));
            break;
        case Op::ForgeInterval: {
            // Level -3 would give no stacks: no interval rather than a
            // division by zero.
            const double stacks = statOf(ability, "param3");
            ability.setStat("param4", stacks != 0.0 ? float(double(statOf(ability, "duration")) / stacks) : 0.0f);
            break;
        }
        case Op::TurretDamage: ability.setStat("param3", turretDamage(level)); break;
    }
}

std::string describe(const AbilityEntry& entry, const SVAbility& ability, int32_t level) {
    std::string text;
    for (const Fragment& p : entry.description) {
        switch (p.kind) {
            case FragmentKind::None: break;
            case FragmentKind::Text: text += p.text; break;
            case FragmentKind::Number: text += formatFloat("%.0f", p.value.at(level)); break;
            case FragmentKind::Signed: text += formatSignedFloat("%.0f", p.value.at(level)); break;
            case FragmentKind::Stat: text += formatFloat("%.0f", statOf(ability, p.text)); break;
            case FragmentKind::SignedStat: text += formatSignedFloat("%.0f", statOf(ability, p.text)); break;
            case FragmentKind::Dryads:
                text += pluralize("Dryad", int64_t(statOf(ability, "param1")), true, true);
                break;
        }
    }
    return text;
}

}  // namespace

float LevelFormula::at(int32_t level) const {
    if (whole) return float(int64_t(perLevel) * int64_t(level) + int64_t(base));
    return float(perLevel * double(level) + base);
}

std::span<const AbilityEntry> entries() { return kEntries; }

const AbilityEntry* findEntry(int32_t abilityId) {
    const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), abilityId,
                                      [](const AbilityEntry& e, int32_t id) { return e.id < id; });
    return it != std::end(kEntries) && it->id == abilityId ? it : nullptr;
}

int32_t abilityForSkill(int32_t skillId) {
    if (skillId == 741) return 106;
    if (skillId >= 742 && skillId <= 745) return skillId - 640;
    if (skillId >= 746 && skillId <= 779) return skillId - 639;
    return -1;
}

void apply(const AbilityEntry& entry, SVAbility& ability, int32_t level) {
    ability.setName(entry.name);
    if (entry.mana.present) ability.setStat("manaCost", entry.mana.at(level));
    if (entry.cooldown.present) ability.setStat("coolDownDuration", entry.cooldown.at(level));
    if (entry.duration.present) ability.setStat("duration", entry.duration.at(level));
    if (entry.animation == Animation::Empty) ability.attackAnimation.clear();
    if (entry.animation == Animation::Named) ability.attackAnimation = entry.animationName;
    if (entry.startSound) ability.startSounds = {entry.startSound};
    if (entry.attackSound) ability.hitSounds = {entry.attackSound};
    for (const Setting& s : entry.settings) applySetting(s, ability, level);
    ability.effectText = entry.effectText ? entry.effectText : "";
    ability.extraText3 = describe(entry, ability, level);
}

}  // namespace keld::ability_table
