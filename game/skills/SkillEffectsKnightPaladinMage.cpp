// The effect rows of the Knight, Paladin and Mage disciplines.
#include "game/skills/SkillEffects.h"

namespace keld::skill_effects {

// clang-format off
constexpr Entry kKnightPaladinMageEntries[] = {
    // 602 Counter Attack
    {602, {num(2), frac(0.25, 0.15), lvl(100)}, {},
     {t("The next attack after a block (within "), val1(1), t("s) does "), plusPct(2), t("% damage and "), plus(3), t(" force.")},
     "+[param2]% Damage, +[param3] force"},
    // 603 First Strike
    {603, {fracLvl(0.1), lvl(1, 1)}, {},
     {t("The first hit on an enemy does "), plusPct(1), t("% damage and stuns for "), val1(2), t("s.")},
     "+[param1]% Damage, [param2]s stun time"},
    // 606 Swordmaster
    {606, {lvl(2)}, {},
     {t("Swords deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 601 Leadership
    {601, {frac(0.05, 0.02)}, {},
     {pct(1), t("% chance for new units to spawn with a Captain.")},
     "[param1]% Chance"},
    // 607 Heavy Armor
    {607, {frac(0.1, 0.05)}, {},
     {t("Sets of armor give "), plusPct(1), t("% extra armor.")},
     "+[param1]% Extra armor"},
    // 608 Shield Prowess
    {608, {fracLvl(0.25)}, {},
     {t("Shields give "), plusPct(1), t("% extra block time.")},
     "+[param1]% Extra block time"},
    // 614 Adrenaline
    {614, {fracNum(0.25), fracNum(0.8), lvl(3, 7), num(30)}, {},
     {t("When dropping below "), pct(1), t("% health, time slows down for everyone but heroes for "), val(3), t(" seconds.")},
     "Time slows for [param3] seconds"},
    // 604 Revenge
    {604, {fracNum(0.1), lvl(15, 25), lvl(50, 250)}, {},
     {pct(1), t("% chance to knock back attacking enemies and damage them by "), val(2), t(".")},
     "[param1]% Chance, damage enemies by [param2]"},
    // 609 Offensive Shield
    {609, {lvl(2)}, {},
     {t("Shields give "), plus(1), t(" damage when equipped.")},
     "+[param1] Damage"},
    // 612 Charge
    {612, {num(2), fracLvl(0.2), num(0)}, {},
     {t("The next attack after running for "), val(1), t("s (within "), val1(1), t("s of ending the run) does "), plusPct(2), t("% damage.")},
     "+[param2]% Damage"},
    // 613 Parry
    {613, {fracLvl(0.05)}, {},
     {t("Gives an extra "), pct(1), t("% chance to block melee attacks.")},
     "+[param1]% Chance"},
    // 605 Valor
    {605, {fracNum(0.25), frac(0.2, 0.15)}, {},
     {t("Take "), pct(2), t("% less damage when under "), pct(1), t("% health.")},
     "Take [param2]% less damage"},
    // 610 Power Swipe
    {610, {fracLvl(0.15)}, {},
     {t("The final hit of a combo does an extra "), plusPct(1), t("% damage.")},
     "+[param1]% Damage"},
    // 611 Into the Fray
    {611, {fracNum(0.5), num(60)}, {},
     {t("While equipped with a shield, when running the hero will blocks enemy attacks from the front.")},
     nullptr},
    // 615 Bolster
    {615, {fracNum(0.1), num(500), lvl(20), num(20)}, {},
     {t("Every unit death nearby buffs all other nearby units with "), plusPct(1), t("% damage for "), val(3), t("s.")},
     "Lasts for [param3]s"},
    // 617 Divine Intervention
    {617, {lvl(1), lvl(50, 400)}, {},
     {t("Heals nearby allies "), val1(1), t(" HP/s.")},
     "[param1] HP/s"},
    // 620 Holy Punishment
    {620, {lvl(1, 1)}, {},
     {t("Maces, hammers, and clubs deal "), plus(1), t(" extra damage.")},
     "+[param1] Extra damage"},
    // 623 Holy Vengeance
    {623, {lvl(1), lvl(5, 5)}, {},
     {t("After killing a Skeleton or Mummy, imbues your attack with magic, ignoring defense and giving "), plus(1), t(" damage for "), val(2), t("s.")},
     "+[param1] Damage for [param2]s"},
    // 621 Imbued Cape
    {621, {frac(0.1, 0.05)}, {},
     {t("Wearing a cape gives you "), plusPct(1), t("% extra health.")},
     "+[param1]% Extra health"},
    // 626 Trauma
    {626, {lvl(75), num(1), lvl(1)}, {},
     {t("Heavy attacks get "), plus(1), t(" force and have a "), pct(2), t("% chance to stun for +"), val(3), t("s.")},
     "+[param1] Force, stun for +[param3]s"},
    // 629 Blessed
    {629, {fracNum(0.2), fracLvl(0.2), lvl(20), num(400)}, {},
     {t("Units have a "), pct(1), t("% chance to be spawned with a blessing, giving them "), plusPct(2), t("% damage. When the unit is killed it will send out a healing blast, healing nearby units "), val(3), t(" health.")},
     "+[param2]% Damage, heal nearby units [param3] health"},
    // 631 Smite
    {631, {}, {},
     {t("The final hit of a combo with a Mace or Hammer projects a heavy shockwave that knocks enemies back.")},
     nullptr},
    // 625 Tremor Smash
    {625, {fracLvl(0.1), num(5)}, {},
     {t("Maces and Hammers have a "), pct(1), t("% chance to deal "), plusPct(2), t("% extra damage to buildings.")},
     "[param1]% Chance"},
    // 627 Prayer
    {627, {num(5), num(15), lvl(2, 3), {}, {}, {}, times(15, 3)}, {},
     {t("Stand still to increase max health for the remainder of the battle ("), plus(2), t(" max health per "), val(1), t("s, max of "), plus(7), t(" max health).")},
     "Max of +[param7] max health"},
    // 628 Rush
    {628, {num(400), num(2)}, {},
     {t("Running into enemies will knock them back.")},
     nullptr},
    // 618 Holy Protection
    {618, {lvl(10), lvl(150, 400)}, {},
     {t("Gives "), plus(1), t(" defense to nearby allies.")},
     "+[param1] Defense"},
    // 622 Inspire
    {622, {fracLvl(0.05), num(5)}, {},
     {t("Gives a "), pct(1), t("% chance to gain "), plus(2), t(" Command Points with each kill.")},
     "[param1]% Chance"},
    // 624 Resolute
    {624, {fracLvl(0.15)}, {},
     {t("The more health the hero has, the more stamina regen he has ("), plusPct(1), t("% stamina regen at full health).")},
     "+[param1]% Stamina regen at full health"},
    // 630 God Rays
    {630, {lvl(20, 30)}, {},
     {t("Each hit on an enemy has a "), pct(kWeaponChance), t("% chance to chain lightning to nearby enemies, dealing "), val(1), t(" damage.")},
     "[param1] Damage"},
    // 633 Staff Prowess
    {633, {lvl(2)}, {},
     {t("Staffs deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 634 Magi-Blood
    {634, {frac(0.05, 0.05), lvl(10)}, {},
     {t("Attacks of the hero have a "), pct(1), t("% chance to be magic based and deal "), val(2), t(" magic damage in an area.")},
     "[param1]% Chance, [param2] damage"},
    // 635 Mana Marker
    {635, {fracLvl(0.03), num(30), fracLvl(0.05)}, {},
     {t("Enemies have a "), pct(1), t("% chance to spawn with a Mana Marker, which lasts for "), val(2), t("s. When they take damage while marked, "), pct(3), t("% of that damage is given to the hero as mana.")},
     "[param1]% Chance, [param3]% of damage healed as mana"},
    // 636 Unstable Magic
    {636, {num(1), lvl(35)}, {},
     {t("Whenever casting a Mage spell, emit a powerful blast that deals "), val(2), t(" magic damage to nearby enemies.")},
     "[param2] Damage"},
    // 637 Uninhibited Magic
    {637, {frac(0.05, 0.1), num(99)}, {},
     {t("The less armor the hero has, the less mana other Mage spells use (-"), pct(1), t("% mana use at zero armor).")},
     "-[param1]% Mana use at zero armor"},
    // 638 Silence
    {638, {fracNum(0.25), lvl(5)}, {},
     {pct(1), t("% chance that enemies hit can’t attack for "), val(2), t("s.")},
     "Can't attack for [param2]s"},
    // 639 Shimmer
    {639, {num(1)}, {},
     {t("Dashing instantly teleports, unleashing a knocking blast of energy at the end of the teleport.")},
     nullptr},
    // 640 Mana Channel
    {640, {fracLvl(0.1)}, {},
     {t("While standing still, regen mana "), pct(1), t("% faster.")},
     "[param1]% Faster"},
    // 641 Magic Blast
    {641, {num(5), fracNum(0.25), lvl(50, 100)}, {},
     {t("Standing still charges up a magic blast that is released on the hero's next attack. The strength of the blast is based on the length of the charge (max of "), val(3), t(" damage).")},
     "Max of [param3] Damage"},
    // 642 Overload
    {642, {fracNum(0.25), fracLvl(0.15), lvl(5, 5)}, {},
     {t("Enemies hit by regular attacks have a "), pct(1), t("% chance to be marked with magic, taking "), pct(2), t("% more damage from magic attacks for "), val(3), t("s.")},
     "[param2]% More damage for [param3]s"},
    // 643 Mana Save
    {643, {frac(0.13, 0.07)}, {},
     {pct(1), t("% chance to revive and teleport out of battle, converting remaining mana into health.")},
     "[param1]% Chance"},
    // 644 Higher Learning
    {644, {frac(0.1, 0.05)}, {},
     {pct(1), t("% chance to have a Mage spell use 0 mana when cast.")},
     "[param1]% Chance"},
    // 645 Lightning Block
    {645, {frac(0.1, 0.15), num(100), lvl(5), lvl(10)}, {},
     {t("Blocking with a staff has a "), pct(1), t("% chance to send down lightning on enemies that are blocked, dealing "), val(4), t(" damage and removing armor for "), val(3), t("s.")},
     "[param1]% Chance, [param4] damage, reduce armor for [param3]s"},
};
// clang-format on

std::span<const Entry> knightPaladinMageEntries() { return kKnightPaladinMageEntries; }

}  // namespace keld::skill_effects
