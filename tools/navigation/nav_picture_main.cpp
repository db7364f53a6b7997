// keld_nav_picture: a PNG of a navigation mesh seen from above.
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
#include "tools/navigation/NavPicture.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "keld_nav_picture: %s\n"
                 "usage: keld_nav_picture MESH OUT.png [--base64] [--size PIXELS] [--block-layer N]...\n"
                 "  MESH  navigation data (with or without the NAVM header), or its base64 text with --base64\n"
                 "  --size  the picture's longer side, %d to %d (512)\n"
                 "  --block-layer  blocks the zones of layer N (0 to 31) before drawing; repeatable\n",
                 why, keld::navtools::kNavPictureMinSide, keld::navtools::kNavPictureMaxSide);
    return 2;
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
    const keld::navtools::NavPicture picture = keld::navtools::drawNavPicture(mesh, int32_t(size));
    if (!keld::writePngFile(files[1], picture.rgba.data(), picture.width, picture.height)) {
        std::fprintf(stderr, "keld_nav_picture: cannot write %s\n", files[1].c_str());
        return 1;
    }
    int blocked = 0;
    for (const keld::NavMeshZone& zone : mesh.zones()) blocked += zone.blocked;
    std::printf("%d zones, %d portals, %d blocked\n", mesh.zoneCount(), mesh.portalCount(), blocked);
    return 0;
}
