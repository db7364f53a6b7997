// keld_navm_writer: navigation data from the polygon text, one zone a line,
// or zone cost grid data from the grid text.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "tools/navigation/NavMeshWriter.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "keld_navm_writer: %s\n"
                 "usage: keld_navm_writer [--headerless] [--version N] [--base64] IN OUT\n"
                 "       keld_navm_writer --grid [--base64] IN OUT\n"
                 "  IN   zones, one a line: the layer mask (decimal or 0x hex), then x z pairs;\n"
                 "       with --grid a first line of cell size, corner x, corner z, rows, columns,\n"
                 "       then one line of cell values per row, row 0 first\n",
                 why);
    return 2;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    bool header = true, base64 = false, grid = false, meshOption = false;
    long version = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headerless") {
            header = false;
            meshOption = true;
        } else if (arg == "--grid") {
            grid = true;
        } else if (arg == "--base64") {
            base64 = true;
        } else if (arg == "--version") {
            if (i + 1 >= argc) return usage("--version needs a number");
            char* end = nullptr;
            version = std::strtol(argv[++i], &end, 10);
            meshOption = true;
            if (!end || *end || end == argv[i] || version < INT32_MIN || version > INT32_MAX)
                return usage("--version needs a 32-bit number");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return usage("give one input and one output file");
    if (grid && meshOption) return usage("--headerless and --version are for meshes, not grids");

    std::string text;
    if (!readFile(files[0], text)) {
        std::fprintf(stderr, "keld_navm_writer: cannot read %s\n", files[0].c_str());
        return 1;
    }
    std::string bytes, error;
    if (grid) {
        keld::navtools::NavGridText cells;
        if (!keld::navtools::parseNavGridText(text, cells, error)) {
            std::fprintf(stderr, "keld_navm_writer: %s: %s\n", files[0].c_str(), error.c_str());
            return 1;
        }
        bytes = keld::navtools::writeNavGridBytes(cells.cellSize, cells.cornerX, cells.cornerZ, cells.rows, cells.columns,
                                                  cells.cells);
    } else {
        std::vector<keld::navtools::NavPolygon> polygons;
        if (!keld::navtools::parseNavPolygonText(text, polygons, error)) {
            std::fprintf(stderr, "keld_navm_writer: %s: %s\n", files[0].c_str(), error.c_str());
            return 1;
        }
        bytes = keld::navtools::writeNavMeshBytes(polygons, header, int32_t(version));
    }
    if (base64) bytes = keld::base64Encode(bytes) + "\n";
    if (!writeFile(files[1], bytes)) {
        std::fprintf(stderr, "keld_navm_writer: cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}
