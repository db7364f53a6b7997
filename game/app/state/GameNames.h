#pragma once
// Default hero names, drawn from the local stream. Game thread only (reads
// the hero list of the game-wide state).

#include <cstdint>
#include <string>

namespace keld {

// A name of the race's list (none for races beyond human, dwarf and elf);
// with excludeUsed, names a listed hero bears are left out. When none is
// left: the race name with a number from 1 to 19; when those are taken
// too, the race name with the smallest number from 20 up no hero bears.
std::string getDefaultHeroName(int32_t race, bool excludeUsed);

}  // namespace keld
