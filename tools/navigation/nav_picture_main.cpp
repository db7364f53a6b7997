// keld_nav_picture: a PNG of a navigation mesh seen from above.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/files/PngCodec.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "tools/navigation/NavPicture.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "keld_nav_picture: %s\n"
                 "usage: keld_nav_picture MESH OUT.png [--base64] [--size PIXELS] [--block-layer N]... [--path X,Z X,Z]\n"
                 "  MESH  navigation data (with or without the NAVM header), or its base64 text with --base64\n"
                 "  --size  the picture's longer side, %d to %d (512)\n"
                 "  --block-layer  blocks the zones of layer N (0 to 31) before drawing; repeatable\n"
                 "  --path  searches a path between the two ground points after the blocks, draws it and\n"
                 "          prints \"waypoint X Z\" for each waypoint, then \"incomplete\" or \"failed\" when set\n",
                 why, keld::navtools::kNavPictureMinSide, keld::navtools::kNavPictureMaxSide);
    return 2;
}

// "X,Z" as two finite floats.
bool parsePoint(const char* text, float& x, float& z) {
    char* end = nullptr;
    x = std::strtof(text, &end);
    if (end == text || *end != ',') return false;
    const char* second = end + 1;
    z = std::strtof(second, &end);
    return end != second && *end == 0 && std::isfinite(x) && std::isfinite(z);
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    bool base64 = false;
    long size = 512;
    std::vector<std::string> files;
    std::vector<int32_t> blockedLayers;
    bool searching = false;
    float from[2] = {0, 0}, to[2] = {0, 0};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--base64") {
            base64 = true;
        } else if (arg == "--size") {
            if (i + 1 >= argc) return usage("--size needs a number");
            char* end = nullptr;
            size = std::strtol(argv[++i], &end, 10);
            if (!end || *end || end == argv[i] || size < keld::navtools::kNavPictureMinSide ||
                size > keld::navtools::kNavPictureMaxSide)
                return usage("--size is out of range");
        } else if (arg == "--path") {
            if (i + 2 >= argc || !parsePoint(argv[i + 1], from[0], from[1]) || !parsePoint(argv[i + 2], to[0], to[1]))
                return usage("--path needs two points X,Z");
            searching = true;
            i += 2;
        } else if (arg == "--block-layer") {
            if (i + 1 >= argc) return usage("--block-layer needs a layer");
            char* end = nullptr;
            const long layer = std::strtol(argv[++i], &end, 10);
            if (!end || *end || end == argv[i] || layer < 0 || layer > 31) return usage("--block-layer needs a layer from 0 to 31");
            blockedLayers.push_back(int32_t(layer));
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return usage("give one mesh file and one picture file");

    std::string bytes;
    if (!readFile(files[0], bytes)) {
        std::fprintf(stderr, "keld_nav_picture: cannot read %s\n", files[0].c_str());
        return 1;
    }
    if (base64) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ')) bytes.pop_back();
        const keld::FileBuffer decoded = keld::base64Decode(bytes);
        if (!decoded) {
            std::fprintf(stderr, "keld_nav_picture: %s is not base64 text\n", files[0].c_str());
            return 1;
        }
        bytes.assign(decoded.text(), size_t(decoded.size()));
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        std::fprintf(stderr, "keld_nav_picture: %s is too large\n", files[0].c_str());
        return 1;
    }

    keld::NavMesh mesh;
    keld::ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh.read(stream);
    for (const int32_t layer : blockedLayers) mesh.blockZones(layer, nullptr);
    std::vector<keld::PointXZ> route;
    keld::Path path;
    if (searching) {
        path.setNavMesh(&mesh);
        path.find(from[0], from[1], 0.0f, to[0], to[1], 0.0f);
        for (int32_t w = 0; w < path.getWaypointCount(); ++w)
            route.push_back({path.getWaypoint(w).x, path.getWaypoint(w).y});
    }
    const keld::navtools::NavPicture picture = keld::navtools::drawNavPicture(mesh, int32_t(size), route);
    if (!keld::writePngFile(files[1], picture.rgba.data(), picture.width, picture.height)) {
        std::fprintf(stderr, "keld_nav_picture: cannot write %s\n", files[1].c_str());
        return 1;
    }
    int blocked = 0;
    for (const keld::NavMeshZone& zone : mesh.zones()) blocked += zone.blocked;
    std::printf("%d zones, %d portals, %d blocked\n", mesh.zoneCount(), mesh.portalCount(), blocked);
    for (const keld::PointXZ& p : route) std::printf("waypoint %g %g\n", p.x, p.z);
    if (path.isIncomplete()) std::printf("incomplete\n");
    if (path.isFailed()) std::printf("failed\n");
    return 0;
}
