#include "game/app/state/GameNames.h"

#include <iterator>
#include <set>
#include <string>

#include "engine/core/math/Random.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/GameTexts.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace game_names {

constexpr int32_t kNumberedNames = 19;

const std::set<std::string>& racialNames(int32_t race) {
    static const std::set<std::string> kHuman = {"Gregor", "Edgar",  "Osric",   "Burion",  "Kain",
                                                 "Solomon", "Samson", "Torrier", "Michael", "Tobren"};
    static const std::set<std::string> kDwarf = {"Graknar", "Burlock", "Fulgrim", "Binter", "Kragnar", "Balder",
                                                 "Dagfinn", "Kazeem",  "Gunnar",  "Hagen",  "Ronaldo", "Viggo"};
    static const std::set<std::string> kElf = {"Tyrion",   "Elric",    "Frey",    "Raevon",  "Ephelon", "Uilosson",
                                               "Galadhon", "Ryo",      "Bialaer", "Ailduin", "Orist",   "Respen"};
    static const std::set<std::string> kNone;
    switch (race) {
    case 0: return kHuman;
    case 1: return kDwarf;
    case 2: return kElf;
    default: return kNone;
    }
}

std::set<std::string> usedNames() {
    std::set<std::string> used;
    for (const HeroData* hero : gameGlobals().heroList) {
        if (hero) used.insert(hero->name);
    }
    return used;
}

void removeUsed(std::set<std::string>& names, const std::set<std::string>& used) {
    for (const std::string& name : used) names.erase(name);
}

}  // namespace game_names
}  // namespace

std::string getDefaultHeroName(int32_t race, bool excludeUsed) {
    const std::set<std::string> used = excludeUsed ? game_names::usedNames() : std::set<std::string>{};
    std::set<std::string> names = game_names::racialNames(race);
    game_names::removeUsed(names, used);
    const std::string raceName = getRaceName(race);
    if (names.empty()) {
        for (int32_t n = 1; n <= game_names::kNumberedNames; ++n) names.insert(raceName + std::to_string(n));
        game_names::removeUsed(names, used);
    }
    if (names.empty()) {
        // Every numbered name is taken too: the first free number past them.
        for (int32_t n = game_names::kNumberedNames + 1;; ++n) {
            std::string name = raceName + std::to_string(n);
            if (!used.count(name)) return name;
        }
    }
    auto it = names.begin();
    std::advance(it, localRandomInt(0, static_cast<int32_t>(names.size()) - 1));
    return *it;
}

}  // namespace keld
