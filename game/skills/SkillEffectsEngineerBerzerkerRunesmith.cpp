// The effect rows of the Engineer, Berzerker and Runesmith disciplines.
#include "game/skills/SkillEffects.h"

namespace keld::skill_effects {

// clang-format off
constexpr Entry kEngineerBerzerkerRunesmithEntries[] = {
    // 661 Gun Powder Proficiency
    {661, {lvl(1, 1), frac(0.15, 0.1)}, {},
     {t("Equipped gun powder weapons deal +"), val(1), t(" extra damage with "), pct(2), t("% extra armor piercing.")},
     "+[param1] Damage, +[param2]% armor piercing"},
    // 658 Last Resort
    {658, {lvl(20)}, {},
     {t("While the hero is behind walls, the walls gain "), plus(1), t(" bonus armor.")},
     "+[param1] Bonus armor"},
    // 659 Shrapnel
    {659, {fracLvl(0.15), num(400), num(150), num(3)}, {},
     {t("Equipped gun powder weapons have a "), pct(1), t("% chance to hit with "), plus(2), t(" force and stun for "), val(4), t("s when shooting enemies at close range.")},
     "[param1]% Chance"},
    // 648 Advanced Artillery
    {648, {fracLvl(0.15), num(99999)}, {},
     {t("Artillery units and towers have a "), pct(1), t("% chance to instantly reload.")},
     "[param1]% Chance"},
    // 651 Mines
    {651, {lvl(-1, 6), lvl(2)}, {},
     {t("Standing still for "), val(1), t("s lays a mine on the ground (max of "), val(2), t(" mines out at once).")},
     "Stand still for [param1]s, max of [param2] mines"},
    // 653 Tinker
    {653, {lvl(1), num(400)}, {},
     {t("Nearby walls are repaired "), val1(1), t(" HP/s.")},
     "[param1] HP/s"},
    // 656 Siege Shells
    {656, {num(1), fracLvl(0.5)}, {},
     {t("Equipped gun powder weapons do "), pct(2), t("% extra damage to walls.")},
     "[param2]% Extra damage to walls"},
    // 647 Advanced Weaponry
    {647, {fracLvl(0.15), fracLvl(0.1), num(999999)}, {},
     {t("Allied units with gun powder weapons get "), plusPct(1), t("% range and "), plusPct(2), t("% damage.")},
     "+[param1]% Range, +[param2]% damage"},
    // 649 Dwarven Optics
    {649, {fracLvl(0.15)}, {},
     {t("Increases the range of equipped gun powder weapons by "), pct(1), t("%.")},
     "+[param1]% Range"},
    // 654 Stalwart Defense
    {654, {num(1)}, {},
     {t("Start every defense battle with a catapult.")},
     nullptr},
    // 655 Repulsion Armor
    {655, {fracLvl(0.25), num(350), fracNum(0.5), num(4)}, {},
     {t("Attacking melee units have a "), pct(1), t("% chance to get knocked back with a "), pct(3), t("% chance to get stunned.")},
     "[param1]% Chance to knockback with a [param3]% chance to stun"},
    // 650 Unstable Powder
    {650, {fracLvl(0.1), num(120)}, {},
     {t("Equipped gun powder weapons have a "), pct(1), t("% chance to explode on impact, dealing damage in an area.")},
     "[param1]% Chance"},
    // 660 Repair
    {660, {lvl(1)}, {},
     {t("When an allied wall is destroyed, it will be automatically repaired (max of "), val(1), t(" walls repaired per battle).")},
     "Max of [param1] walls repaired per battle"},
    // 652 Barricade
    {652, {fracLvl(0.1)}, {},
     {t("Walls have an extra "), pct(1), t("% health.")},
     "+[param1]% Health"},
    // 657 Craftsman
    {657, {fracLvl(0.05)}, {},
     {t("Siege units, gun powder units, and mechanical units all cost "), pct(1), t("% less Command Points.")},
     "[param1]% Less Command Points"},
    // 663 Tradeoff
    {663, {fracLvl(0.1)}, {},
     {t("The less health the hero has, the more damage he deals ("), plusPct(1), t("% damage at 1 health).")},
     "+[param1]% Damage at 1 health"},
    // 664 Grudge
    {664, {fracLvl(0.1), num(10)}, {},
     {pct(1), t("% chance to deal "), plus(2), t(" extra damage to Orcs and Goblins.")},
     "[param1]% Chance, +[param2] damage"},
    // 665 Dual Wield
    {665, {lvl(1, 1)}, {},
     {plus(1), t(" bonus damage when wielding two melee weapons.")},
     "+[param1] Damage"},
    // 666 Adrenaline Rush
    {666, {frac(0.275, -0.025), fracNum(0.5), num(10)}, {},
     {t("Every "), pct(1), t("% health lost, unleash a knocking blast and get "), plusPct(2), t("% speed for "), val(3), t("s.")},
     "Activate every [param1]% health lost"},
    // 667 Axeman
    {667, {lvl(2)}, {},
     {t("Axes deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 668 Charge
    {668, {num(2), fracLvl(0.2), lvl(100)}, {},
     {t("The next attack after running for "), val(1), t("s (within "), val1(1), t("s of ending the run) does "), plusPct(2), t("% damage and "), plus(3), t(" force.")},
     "+[param2]% Damage, +[param3] force"},
    // 669 Nature Spirit
    {669, {lvl(5)}, {},
     {t("Wearing animal furs gives "), plus(1), t(" bonus defense.")},
     "+[param1] Defense"},
    // 670 Savagery
    {670, {num(3), num(5), lvl(2, 8), lvl(1, 2), {}, {}, times(5, 4)}, {},
     {t("Killing enemies within "), val(1), t("s of each other gives "), plus(2), t(" defense for "), val(3), t("s (max of "), plus(7), t(" defense).")},
     "+[param2] Defense, max of +[param7] defense"},
    // 671 Flurry
    {671, {fracLvl(0.1)}, {},
     {t("Attacks have a "), pct(1), t("% chance to not use stamina, including heavy attacks.")},
     "[param1]% Chance"},
    // 672 Reckless
    {672, {lvl(5), num(50)}, {},
     {t("The less armor the hero has, the more damage he deals ("), plus(1), t(" extra damage at 0 armor).")},
     "+[param1] Damage at 0 armor"},
    // 673 Hatred
    {673, {num(30), num(1), lvl(5), {}, {}, {}, times(1, 3)}, {},
     {t("Every "), val(1), t(" damage taken gives a "), plus(2), t(" damage buff for the remainder of the battle (max of "), plus(7), t(" damage).")},
     "Max of +[param7] damage"},
    // 674 Bloodlust
    {674, {fracLvl(0.05), num(25)}, {},
     {t("Killing an enemy has a "), pct(1), t("% chance to heal the hero "), val(2), t(" health.")},
     "[param1]% Chance"},
    // 675 Enrage
    {675, {fracNum(0.1), num(6), lvl(2, 1), {}, {}, {}, fracTimes(0.1, 3)}, {},
     {t("Everytime the hero is hit, deal "), plusPct(1), t("% damage for "), val(2), t("s (max of "), plusPct(7), t("% damage at once).")},
     "Max of +[param7]% damage at once"},
    // 676 Berzerk
    {676, {num(100), num(3), fracLvl(0.05), lvl(2, 3)}, {},
     {t("When the hero takes "), val(1), t(" damage within "), val(2), t("s, he will become invincible and get "), plusPct(3), t("% damage for "), val(4), t("s.")},
     "+[param3]% Damage for [param4]s"},
    // 677 Stampede
    {677, {num(2), lvl(20)}, {},
     {t("Running with a helmet with horns will deal "), val(2), t(" damage to any enemy you touch.")},
     "[param2] Damage"},
    // 679 Hammersmith
    {679, {lvl(2)}, {},
     {t("Two-handed hammers deal "), plus(1), t(" extra damage.")},
     "+[param1] Damage"},
    // 680 Runic Curse
    {680, {lvl(15), lvl(10, 20), num(1)}, {},
     {t("Hitting an enemy lowers their armor by "), val(1), t(" for "), val(2), t("s.")},
     "-[param1] Armor for [param2]s"},
    // 681 Lightning Rune
    {681, {fracLvl(0.05), lvl(40)}, {},
     {t("When hitting an enemy, there is a "), pct(1), t("% chance that lightning strikes nearby, dealing "), val(2), t(" damage to enemies in the area.")},
     "[param1]% Chance, [param2] damage"},
    // 683 Fire Rune
    {683, {fracLvl(0.05), lvl(40)}, {},
     {pct(1), t("% chance to send out a burning line of fire when attacking, dealing "), val(2), t(" damage to enemies.")},
     "[param1]% Chance, [param2] damage"},
    // 684 Hammer Smash
    {684, {fracLvl(0.1), lvl(100)}, {},
     {t("When attacking with a two-handed hammer and a full stamina bar, the attack will do "), plusPct(1), t("% extra damage with "), plus(2), t(" force.")},
     "+[param1]% Damage, +[param2] force"},
    // 685 Rune Crafting
    {685, {lvl(5), lvl(3), lvl(5)}, {},
     {t("Activate one of the following runes at random at the start of battle:\n(1) "), plus(1), t(" Defense, (2) "), plus(2), t(" Damage, (3) Buildings get "), plus(3), t(" armor")},
     "+[param1] Defense, +[param2] damage, buildings get +[param3] armor"},
    // 687 Healing Rune
    {687, {lvl(20), num(300)}, {},
     {t("Everytime the hero kills an enemy, a nearby allied unit is healed "), plus(1), t(" health.")},
     "+[param1] Health"},
    // 688 Magic Channel
    {688, {fracLvl(0.15)}, {},
     {t("Magic attacks have a "), pct(1), t("% chance to heal the hero rather than damage.")},
     "[param1]% Chance"},
    // 689 Rune Anvil
    {689, {fracLvl(0.2), num(500)}, {},
     {t("When equipped with an anvil, nearby allied units get "), plusPct(1), t("% damage.")},
     "+[param1]% Damage"},
    // 690 Hammer Blow
    {690, {num(5), fracLvl(0.5), lvl(100)}, {},
     {t("While equipped with a hammer, standing still charges up power that is released on the hero's next normal attack (fully charged after "), val(1), t("s, max of "), plusPct(2), t("% damage and "), plus(3), t(" force).")},
     "Max of +[param2]% damage and +[param3] force"},
    // 686 Dwarven Inscription
    {686, {fracLvl(0.1), num(99999)}, {},
     {t("Dwarven allied units get "), plusPct(1), t("% damage.")},
     "+[param1]% Damage"},
    // 691 Iron Strength
    {691, {}, {},
     {t("Two handed weapons can be wielded at full strength with one hand.")},
     nullptr},
    // 692 Shield Forge
    {692, {lvl(5)}, {},
     {t("When equipped with a shield, the hero gets "), plus(1), t(" extra armor.")},
     "+[param1] Armor"},
    // 693 Ice Rune
    {693, {fracLvl(0.05), lvl(30)}, {},
     {pct(1), t("% chance to unleash ice crystals when attacking, dealing "), val(2), t(" damage to enemies and stunning for 5s.")},
     "[param1]% Chance, [param2] damage"},
};
// clang-format on

std::span<const Entry> engineerBerzerkerRunesmithEntries() { return kEngineerBerzerkerRunesmithEntries; }

}  // namespace keld::skill_effects
