// The effect rows of the Ranger, Grandmaster and Druid disciplines.
#include "game/skills/SkillEffects.h"

namespace keld::skill_effects {

// clang-format off
constexpr Entry kRangerGrandmasterDruidEntries[] = {
    // 695 Camouflage
    {695, {fracLvl(0.1)}, {},
     {plusPct(1), t("% chance to dodge ranged attacks.")},
     "[param1]% Chance"},
    // 696 Sniper
    {696, {lvl(2)}, {},
     {t("Bows deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 697 Quickness
    {697, {fracLvl(0.1)}, {},
     {t("Dashing has a "), pct(1), t("% chance to use 0 stamina.")},
     "[param1]% Chance"},
    // 698 Precision Aim
    {698, {fracLvl(0.5), num(2000)}, {},
     {t("Bows will deal more damage the further away the target is (max of "), plusPct(1), t("% damage).")},
     "Max of +[param1]% damage"},
    // 699 No Mercy
    {699, {lvl(6)}, {},
     {t("Deal "), plus(1), t(" bonus damage to stunned enemies.")},
     "+[param1] Damage"},
    // 700 Poison Tip
    {700, {fracLvl(0.15), lvl(1, 1), num(15)}, {},
     {pct(1), t("% chance to poison hit enemies, dealing "), val(2), t(" damage/sec for "), val(3), t("s.")},
     "[param1]% Chance, [param2] damage/sec"},
    // 701 Sharpened Arrows
    {701, {fracNum(0.15), lvl(4)}, {},
     {t("Bows have a "), pct(1), t("% chance to cause enemies to bleed for "), val(2), t("s. Bleeding reduces damage and speed.")},
     "[param1]% Chance, bleeding for [param2]s"},
    // 703 Conditioning
    {703, {fracLvl(0.15)}, {},
     {t("While standing still, stamina recovers "), pct(1), t("% faster.")},
     "[param1]% Faster"},
    // 704 Evasive Arrow
    {704, {num(750), num(200)}, {},
     {t("Bows will hit with "), plus(1), t(" force when hitting close enemies.")},
     "+[param1] Force"},
    // 705 Nature's Touch
    {705, {fracNum(0.15), lvl(5), lvl(30, 20), lvl(10, 10)}, {},
     {t("Enemies hit have a "), pct(1), t("% chance to be marked for "), val(2), t("s. If killed while the mark is active, they will explode and turn into a snare trap, which will then activate and hurt/stun nearby enemies (explosion deals "), val(3), t(" damage, snare trap deals "), val(4), t(" damage).")},
     "[param1]% Chance to mark for [param2]s, explosion deals [param3] damage, snare trap deals [param4] damage"},
    // 706 Brambles
    {706, {fracLvl(0.1), fracLvl(0.25), num(5), fracLvl(0.1), fracLvl(1.5)}, {},
     {pct(1), t("% chance to slow a hit enemy by "), pct(2), t("% for "), val(3), t("s, "), pct(4), t("% chance to stun a hit enemy for "), val1(5), t("s.")},
     "[param1]% Chance to slow by [param2]%, [param4]% chance to stun for [param5]s"},
    // 707 Triple Shot
    {707, {fracLvl(0.05)}, {},
     {t("Bows have a "), pct(1), t("% chance to shoot three arrows instead of one.")},
     "[param1]% Chance"},
    // 708 Nimble
    {708, {num(2), fracNum(0.8), lvl(4), fracTimes(0.01, 3)}, {"dodgeStat", 3},
     {plus(3), t("% chance to dodge enemy attacks. When dodging, time slows down for everyone but heroes for a short period of time.")},
     "+[param4]% Chance"},
    // 709 Forest Magic
    {709, {num(3), lvl(60, 60)}, {},
     {t("Stand still for "), val(1), t(" consecutive seconds with a bow to charge up your next arrow, which will explode on impact in a "), val(2), t(" radius.")},
     "[param2] Radius"},
    // 711 Quickstrike
    {711, {fracLvl(0.25), lvl(5)}, {},
     {pct(1), t("% chance to cut through blocking enemies and deal "), plus(2), t(" damage. Additionally, you will no longer get knocked back when hitting blocking enemies.")},
     "[param1]% Chance, +[param2] damage"},
    // 712 Offensive Stance
    {712, {fracLvl(0.07), lvl(5), num(10)}, {},
     {t("After the block bar is full for "), val(3), t("s, get "), plusPct(1), t("% damage and "), plus(2), t(" armor piercing.")},
     "+[param1]% Damage, +[param2] armor piercing"},
    // 713 Cleave
    {713, {fracLvl(0.1)}, {},
     {pct(1), t("% chance to cut through armor and defense of an enemy.")},
     "[param1]% Chance"},
    // 714 Battlefield Awareness
    {714, {fracLvl(0.15)}, {},
     {pct(1), t("% chance to automatically block melee attacks from the back.")},
     "[param1]% Chance"},
    // 715 Counter Blow
    {715, {num(2), frac(0.25, 0.25), lvl(100)}, {},
     {t("The next attack after a block (within "), val1(1), t("s) does "), plusPct(2), t("% damage and "), plus(3), t(" force.")},
     "+[param2]% Damage, +[param3] force"},
    // 716 Weakspot
    {716, {fracNum(0.5)}, {},
     {t("For each armor point an enemy has, deal "), plus1(1), t(" bonus damage.")},
     "+[param1] Bonus damage"},
    // 717 Greater Weapon Skill
    {717, {fracLvl(0.05)}, {},
     {t("Gives an extra "), pct(1), t("% chance to block melee attacks.")},
     "[param1]% Chance"},
    // 718 Charge Attack
    {718, {num(2), fracLvl(0.2), lvl(50)}, {},
     {t("The next attack after running for "), val(1), t("s (within "), val1(1), t("s of ending the run) does "), plusPct(2), t("% damage and "), plus(3), t(" force.")},
     "+[param2]% Damage, +[param3] force"},
    // 719 Backstab
    {719, {lvl(5)}, {},
     {t("When attacking an enemy's back with a melee weapon, deal "), plus(1), t(" damage.")},
     "+[param1] Damage"},
    // 720 Mana Channel
    {720, {fracNum(0.15), lvl(5)}, {},
     {pct(1), t("% chance to recover "), val(2), t(" mana per kill.")},
     "[param1]% Chance, [param2] mana"},
    // 721 Master Parry
    {721, {num(3), fracNum(0.8), frac(0.2, 0.1)}, {},
     {t("When successfully blocking an attack without a shield, there's a "), pct(3), t("% chance that time slows down for everyone but heroes for "), val(1), t("s.")},
     "[param3]% Chance"},
    // 722 Elven Magic
    {722, {num(3), lvl(40)}, {},
     {t("Stand still for "), val(1), t(" consecutive seconds to charge a ranged blast that will be unleashed on your next attack that does "), val(2), t(" damage.")},
     "[param2] Damage"},
    // 723 Warlock Blast
    {723, {fracLvl(0.05)}, {},
     {t("Each hit on an enemy has a "), pct(1), t("% chance to chain damaging magic to nearby enemies.")},
     "[param1]% Chance"},
    // 724 Disarm
    {724, {fracNum(0.15), lvl(3, 2)}, {},
     {pct(1), t("% Chance that enemies hit can't attack for "), val(2), t("s.")},
     "[param1]% Chance, can't attack for [param2]s"},
    // 725 Rending Blow
    {725, {fracLvl(0.05), num(1), lvl(100, 200)}, {},
     {t("Each hit has a "), pct(1), t("% chance to instantly kill an enemy that has less than "), val(3), t(" max health.")},
     "[param1]% Chance, enemy must have less than [param3] max health"},
    // 728 Staff Prowess
    {728, {lvl(2)}, {},
     {t("Staffs deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 727 Strangle Vines
    {727, {fracLvl(0.1), fracNum(0.02), fracNum(0.75)}, {},
     {t("When hitting an enemy, there is a "), pct(1), t("% chance that vines will grow on them, lowering their move speed by "), pct(2), t("% every second (max of -"), pct(3), t("% move speed).")},
     "[param1]% Chance, -[param2]% move speed every second"},
    // 729 Root
    {729, {lvl(1)}, {},
     {t("While standing still, heal "), plus(1), t(" health per second.")},
     "Heal [param1] health per second"},
    // 730 Medicinal Herbs
    {730, {lvl(1, 1), num(400)}, {},
     {t("Heals nearby allies "), val(1), t(" HP/sec.")},
     "[param1] HP/sec"},
    // 731 Wild Growth
    {731, {frac(0.05, 0.05)}, {},
     {t("Enemies killed by the hero have a "), pct(1), t("% chance to explode in a tangle of vines that stun and slow other nearby enemies.")},
     "[param1]% Chance"},
    // 732 Forest Might
    {732, {fracLvl(0.1)}, {},
     {t("When blocking an attack with a shield, there is a "), pct(1), t("% chance to emit a powerful knocking blast of magic.")},
     "[param1]% Chance"},
    // 733 Wind Spirit
    {733, {fracLvl(0.34).atMost(1), lvl(15)}, {},
     {t("Spawning allies have a "), pct(1), t("% chance to run for "), val(2), t("s.")},
     "[param1]% Chance to run for [param2]s"},
    // 734 Wisp Ally
    {734, {lvl(-10, 70), lvl(25, 25), lvl(4, 8)}, {},
     {t("Start each battle with an allied Wisp that will attack nearby enemies. Wisp spawns with "), val(2), t(" health and deals "), val(3), t(" damage. After dying, respawns after "), val(1), t("s.")},
     "[param2] Health, deals [param3] damage, respawns after [param1]s"},
    // 735 Sapling
    {735, {fracNum(0.05), num(999999), lvl(5)}, {},
     {t("Allies killed have a "), pct(1), t("% chance to be resurrected as a Sapling. A sapling slowly grows over time, increasingly buffing all units' damage the bigger it gets (max of "), plus(3), t(" damage).")},
     "Max of +[param3] damage"},
    // 736 Nature Shield
    {736, {fracLvl(0.15), num(400)}, {},
     {t("A shield protects the weakest nearby ally, reducing damage taken by "), pct(1), t("%.")},
     "-[param1]% Damage taken"},
    // 737 Regrowth
    {737, {fracLvl(0.1)}, {},
     {t("Enemies killed by the hero have a "), pct(1), t("% chance to be resurrected as a Dryad.")},
     "[param1]% Chance"},
    // 738 Nature's Wrath
    {738, {fracNum(0.1), lvl(100, 300), lvl(50)}, {},
     {t("Killed allies nearby have a "), pct(1), t("% chance to deal a burst of "), val(3), t(" magic damage to nearby enemies.")},
     "[param1]% Chance, [param3] damage"},
    // 739 Spirit of the Bear
    {739, {fracNum(0.15), lvl(15), lvl(50)}, {},
     {t("Attacks have a "), pct(1), t("% chance to harness the power of a bear, dealing "), plus(2), t(" damage and "), plus(3), t(" force.")},
     "[param1]% Chance, +[param2] damage, +[param3] force"},
    // 740 Elemental Power
    {740, {fracLvl(0.1), lvl(3), lvl(5), lvl(3), num(10), lvl(25)}, {},
     {t("When using a staff, random elemental effects have a "), pct(1), t("% chance to occur:\n (Ice) Stun for "), val(2), t("s, (Fire) "), plus(3), t(" Damage, (Earth) "), val(4), t(" Poison damage per second for "), val(5), t("s, (Lightning) Random lightning strike that deals "), val(6), t(" damage")},
     "Stun for [param2]s, +[param3] damage, [param4] poison damage per second for [param5]s, lightning deals [param6] damage"},
};
// clang-format on

std::span<const Entry> rangerGrandmasterDruidEntries() { return kRangerGrandmasterDruidEntries; }

}  // namespace keld::skill_effects
