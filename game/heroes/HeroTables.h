#pragma once
// The heroes' tables by type: base stats, gains per level-up, portraits and
// voice lines. Types 100, 101 and 102 take the base stats of 0, 2 and 1;
// only 0, 1 and 2 gain stats, have portraits and speak.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace keld {

struct HeroStatValue {
    const char* key;
    float value;
};

// The base stats of the type, empty for an unknown type.
const std::vector<HeroStatValue>& heroBaseStats(int32_t heroType);
// The gains of one level-up, in the order they are added.
const std::vector<HeroStatValue>& heroLevelGains(int32_t heroType);
// The portrait prefix and the number of portraits; ("", 0) without.
std::pair<std::string, int32_t> heroPortraits(int32_t heroType);
const std::vector<std::string>& heroSelectVoices(int32_t heroType);
const std::vector<std::string>& heroBattleVoices(int32_t heroType);

}  // namespace keld
