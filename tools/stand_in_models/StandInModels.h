#pragma once
// The stand-in models: a textured box and a skinned two-bone tube, built in
// code as loaded collections, with their side files and textures. The
// build-time tool writes them into the bundle; tests and benchmarks build
// the same models (or larger ones) in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace keld {
class Rkm2Collection;
}

namespace keld::standin {

// A box of half size 1 about the origin, each face a grid of `segments` x
// `segments` quads: int16 positions, int8 normals and float uv read by the
// first material's "Diffuse Color" map. The box is cut into `meshes` meshes
// (the faces shared out in order). A dummy "lid" rides on the top face and
// turns a quarter round the y axis over frames 0 to 30 (two keys).
struct BoxShape {
    int segments = 1;
    int meshes = 1;
};
std::unique_ptr<Rkm2Collection> texturedBox(const BoxShape& shape = {});
// The vertex count of that box.
int32_t boxVertexCount(const BoxShape& shape);

// A tube of radius 0.25 along +y from 0 to 2, `rings` rings of `sides`
// vertices, skinned to bones "base" (at the origin) and "tip" (at y 1, its
// child), the weights blending over the middle; a point "muzzle" on "tip".
// Frames 0 to 60, keys at 0, 20, 40 and 60.
struct TubeShape {
    int rings = 9;
    int sides = 12;
};
std::unique_ptr<Rkm2Collection> skinnedTube(const TubeShape& shape = {});

// Side files naming the diffuse texture; the tube's names the ranges
// "walk" (0, 20), "idle" (21, 40) and "attack" (41, 60).
std::string boxSideFile(const std::string& texture);
std::string tubeSideFile(const std::string& texture);

// RGBA pictures as PNG files: a framed checker for the box, bands for the tube.
std::vector<uint8_t> boxTexture();
std::vector<uint8_t> tubeTexture();

// Every file of the stand-in models, by bundle name: box.rkm2 with its
// "mq_" (two meshes) and "hit_" variants, tube.rkm2 with its "@lq" variant,
// their side files and textures. Empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> standInFiles();

}  // namespace keld::standin
