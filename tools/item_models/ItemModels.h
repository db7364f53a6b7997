#pragma once
// Stand-in models of the equipment items: the heroes' bodies (each race
// plain and "_ranged", every bone the generator names as an attach point,
// two texture sets) and the item models with the meshes the item tables
// show and hide. Built in memory for the tests.

#include <string>
#include <utility>
#include <vector>

namespace keld {
class Rkm2Collection;
}

namespace keld::itemmodels {

struct ItemModel {
    std::string file;
    // Mesh names, each a small box; the first on the origin.
    std::vector<std::string> meshes;
    // Attach points of the model.
    std::vector<std::string> points;
};

// The body files, plain then ranged, race by race.
const std::vector<std::string>& bodyFiles();
// The bones the generator names, attach points of every body.
const std::vector<std::string>& boneNames();
// A race body's shape: its trunk and head boxes, the bones at rising
// heights and the four back-weapon points.
void addRaceBodyShape(Rkm2Collection& collection);
// The item models the tables name.
const std::vector<ItemModel>& itemModels();

// Every file above with its side file and texture, by bundle name; empty
// when a model cannot be written.
std::vector<std::pair<std::string, std::string>> itemModelFiles();

}  // namespace keld::itemmodels
