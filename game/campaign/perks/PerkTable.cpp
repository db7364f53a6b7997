#include "game/campaign/perks/PerkTable.h"

namespace keld {

const PerkTypeEntry kPerkTypes[kPerkTypeCount] = {
    {"Damage Dealer", "damageStat", {4, 7, 10, 15, 20, 30}},
    {"Weak Points", "armorPiercingStat", {5, 10, 15, 20, 30, 40}},
    {"Tank", "hpStat", {20, 30, 40, 50, 65, 80}},
    {"Speedster", "mobilityStat", {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.35f}},
    {"Defender", "armorStat", {5, 10, 15, 20, 25, 35}},
    {"Assassin", "criticalChance", {0.02f, 0.04f, 0.06f, 0.08f, 0.12f, 0.15f}},
    {"Undead Bane", "undeadBonusDamage", {5, 10, 15, 20, 25, 40}},
    {"Greenskin Slayer", "goblinBonusDamage", {5, 10, 15, 20, 25, 40}},
    {"Slow Poison", "", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.5f}},
    {"Necromancy", "necromancyChance", {0.03f, 0.05f, 0.07f, 0.09f, 0.15f, 0.2f}},
    {"Vampirism", "vampirismChance", {0.03f, 0.06f, 0.09f, 0.12f, 0.2f, 0.3f}},
    {"Resistance", "ailmentResistance", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.5f}},
    {"Stun", "stunChance", {0.02f, 0.03f, 0.05f, 0.07f, 0.1f, 0.15f}},
    {"Forceful Blows", "forcefulBlowsChance", {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f}},
    {"Wide Swing", "wideAngleAttackChance", {0.02f, 0.04f, 0.07f, 0.11f, 0.15f, 0.2f}},
    {"Bleeder", "bleedTime", {5, 7, 9, 12, 15, 20}},
    {"Sniper", "extraRangedDamage", {5, 10, 15, 20, 25, 40}},
    {"Brute", "extraMeleeDamage", {5, 10, 15, 20, 25, 40}},
    {"Leader", "startingGold", {20, 40, 60, 80, 100, 120}},
    {"Commander", "goldIncome", {0, 0, 0, 0, 0.5f, 1}},
    {"Recruiter", "unitDiscount", {0.04f, 0.06f, 0.08f, 0.1f, 0.15f, 0.2f}},
    {"Researcher", "techDiscount", {0.04f, 0.06f, 0.08f, 0.1f, 0.15f, 0.2f}},
    {"", "", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.45f}},
    {"Regen", "hpRegen", {0, 0, 1, 2, 3, 4}},
    {"Mechanic", "wallHealTime", {1, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f}},
    {"", "", {5, 10, 15, 20, 25, 40}},
    {"", "", {0, 0, 0, 0, 0, 0}},
    {"Poison Choke", "poisonedBonusDamage", {5, 10, 15, 20, 25, 40}},
};

}  // namespace keld
