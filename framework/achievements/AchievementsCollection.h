#pragma once
// The process-wide live collection of achievements. Every achievement joins
// it once, when it is made, and leaves it when it dies; its int property
// "gameLevel" names the level type it belongs to (-1: none), by which each
// level finds its own (filterByInt, membersWithInt).

namespace keld {

class DataCollection;

// A root collection, made on first use and never destroyed.
DataCollection& achievementsCollection();

}  // namespace keld
