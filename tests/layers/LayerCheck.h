#pragma once
// The include rule of the source tree: a file may include headers of its own
// folder and of folders lower in the layer table, never higher. The table is
// the README's "Layers" table, read here so the order is written only once.

#include <filesystem>
#include <string>
#include <vector>

namespace keld::layers {

struct Layer {
    std::string folder;  // "engine/core/os"
    int level = 0;       // rows sharing a level are one layer
    bool tied = false;   // the row says its folders are tied: they include each other
    // The folder whose sub-table holds the row ("engine/graphics"); empty for
    // a row of the main table. A sub-table's levels are its own.
    std::string parent;
};

// Reads the first table after the "## Layout" heading of a README: each row's
// first cell lists one or more `folder`s; rows are the levels, lowest first.
// A row whose text says "tied" lets its folders include each other.
// Further tables of the section whose first header cell names a `folder` and
// says "sub-folder" order that folder's sub-folders the same way; their rows
// name sub-folders relative to it and come back with their full path.
std::vector<Layer> readLayerTable(const std::filesystem::path& readme);

// Every source file under the table's folders is read; each line is one
// breach ("file: includes path (layer of ... stands above ...)"), an include
// of another folder of the same untied row, or a file whose folder is in no
// row. Within a folder that has a sub-table, includes between its
// sub-folders are held to the sub-table's order the same way.
std::vector<std::string> checkLayers(const std::filesystem::path& root);

}  // namespace keld::layers
