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
// A race body's shape: its trunk and head boxes, the gear's bones on its
// outside and the four back-weapon points.
void addRaceBodyShape(Rkm2Collection& collection);
// The item models the tables name.
const std::vector<ItemModel>& itemModels();

// The bodies' texture, and the one every gear model's texture sets name: a
// grid of tints.
extern const char* const kBodyTexture;
extern const char* const kGearTexture;
std::string gearTextureFile();
// Texture sets on one of the two: set 0 the texture itself, each later set
// a recoloured copy of it (sets past the copies share the last), so a
// variant shows.
constexpr int kVariantTextures = 15;
std::string textureSetsMarkup(const std::string& texture, int count);
// The recoloured copies, by bundle name.
std::vector<std::pair<std::string, std::string>> variantTextureFiles();
// A gear model's meshes and points. The boxes take their size, proportions,
// outline and tint from the file name (sizes also from the mesh name), so
// two files seldom look alike; the first box stands on the origin, the
// others beside it, the points above it.
void addGearShape(Rkm2Collection& collection, const ItemModel& model);

// Every file above with its side file and texture, by bundle name; empty
// when a model cannot be written.
std::vector<std::pair<std::string, std::string>> itemModelFiles();

}  // namespace keld::itemmodels
