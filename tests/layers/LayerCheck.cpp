#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace keld::layers {

std::vector<Layer> readLayerTable(const fs::path& readme) {
    std::ifstream in(readme);
    std::vector<Layer> layers;
    std::string line;
    bool inLayout = false;
    bool inTable = false;
    bool mainDone = false;  // the main table ended: further tables may be sub-tables
    bool headerRow = false;
    std::string parent;     // the folder of the sub-table being read; empty: none
    int level = 0;
    const std::regex folderInCell(R"(`([A-Za-z0-9_./-]+)`)");
    // "tied" as a word of its own ("untied" is not).
    const std::regex tiedWord(R"((^|[^A-Za-z])tied([^A-Za-z]|$))");
    while (std::getline(in, line)) {
        if (!inLayout) {
            inLayout = line.rfind("## Layout", 0) == 0;
            continue;
        }
        if (line.rfind("## ", 0) == 0) break;  // the next section
        if (line.rfind("|", 0) != 0) {
            if (inTable) {
                inTable = false;
                mainDone = true;
                parent.clear();
            }
            continue;
        }
        const size_t cellEnd = line.find('|', 1);
        const std::string cell = line.substr(1, cellEnd == std::string::npos ? std::string::npos : cellEnd - 1);
        if (!inTable) {
            inTable = true;
            headerRow = true;
            if (mainDone) {
                std::smatch m;
                if (cell.find("sub-folder") != std::string::npos && std::regex_search(cell, m, folderInCell)) {
                    parent = m[1];
                    while (!parent.empty() && parent.back() == '/') parent.pop_back();
                    level = 0;
                }
            }
        }
        if (headerRow) {  // the header and the line beneath it
            if (line.find("---") != std::string::npos) headerRow = false;
            continue;
        }
        if (mainDone && parent.empty()) continue;  // a table of something else
        const bool tied = std::regex_search(line, tiedWord);
        bool any = false;
        for (std::sregex_iterator it(cell.begin(), cell.end(), folderInCell), end; it != end; ++it) {
            std::string folder = (*it)[1];
            while (!folder.empty() && folder.back() == '/') folder.pop_back();
            if (!parent.empty()) folder = parent + "/" + folder;
            layers.push_back({folder, level, tied, parent});
            any = true;
        }
        if (any) ++level;
    }
    return layers;
}

namespace {

// The deepest folder of the table of `parent` (empty: the main table)
// holding `path`, or null.
const Layer* layerOf(const std::vector<Layer>& layers, const std::string& path, const std::string& parent = {}) {
    const Layer* best = nullptr;
    for (const Layer& layer : layers) {
        if (layer.parent != parent) continue;
        const std::string& f = layer.folder;
        if (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/' &&
            (!best || f.size() > best->folder.size()))
            best = &layer;
    }
    return best;
}

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c" || ext == ".mm" || ext == ".inl";
}

// A line `#include "x"` or `#import "x"` (spaces allowed around the hash):
// the quoted path into `target`. Read by hand: a regular expression per line
// of every source took most of this test's time in the sanitized build.
bool quotedInclude(const std::string& line, std::string& target) {
    const auto skipSpaces = [&](size_t i) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        return i;
    };
    size_t i = skipSpaces(0);
    if (i >= line.size() || line[i] != '#') return false;
    i = skipSpaces(i + 1);
    for (const char* word : {"include", "import"}) {
        const size_t n = std::char_traits<char>::length(word);
        if (line.compare(i, n, word) != 0) continue;
        const size_t open = skipSpaces(i + n);
        if (open >= line.size() || line[open] != '"') return false;
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos || close == open + 1) return false;
        target.assign(line, open + 1, close - open - 1);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> checkLayers(const fs::path& root) {
    std::vector<std::string> breaches;
    const std::vector<Layer> layers = readLayerTable(root / "README.md");
    if (layers.empty()) {
        breaches.push_back("README.md: no layer table under \"## Layout\"");
        return breaches;
    }
    std::set<std::string> tops;  // scanned roots: the first path element of each folder
    std::set<std::string> parents;  // folders with a sub-table
    for (const Layer& layer : layers) {
        tops.insert(layer.folder.substr(0, layer.folder.find('/')));
        if (!layer.parent.empty()) parents.insert(layer.parent);
    }
    const auto breach = [&](const std::string& rel, int lineNo, const std::string& target, const Layer& theirs,
                            const Layer& own) {
        std::ostringstream out;
        out << rel << ":" << lineNo << ": includes \"" << target << "\" (" << theirs.folder
            << (theirs.level == own.level ? " shares an untied level with " : " stands above ") << own.folder
            << ")";
        breaches.push_back(out.str());
    };
    // Whether an include from `own` to `theirs` runs against their table.
    const auto against = [](const Layer* own, const Layer* theirs) {
        if (!theirs || theirs->level < own->level || theirs == own) return false;
        return !(theirs->level == own->level && own->tied);
    };

    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            const Layer* own = layerOf(layers, rel);
            if (!own) {
                breaches.push_back(rel + ": its folder is in no row of the layer table");
                continue;
            }
            const bool hasSubTable = parents.count(own->folder) != 0;
            const Layer* ownSub = hasSubTable ? layerOf(layers, rel, own->folder) : nullptr;
            if (hasSubTable && !ownSub) {
                breaches.push_back(rel + ": its folder is in no row of the sub-table of " + own->folder);
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            int lineNo = 0;
            std::string target;
            while (std::getline(in, line)) {
                ++lineNo;
                if (!quotedInclude(line, target)) continue;
                const Layer* theirs = layerOf(layers, target);
                if (theirs == own && ownSub) {
                    const Layer* theirSub = layerOf(layers, target, own->folder);
                    if (against(ownSub, theirSub)) breach(rel, lineNo, target, *theirSub, *ownSub);
                    continue;
                }
                if (against(own, theirs)) breach(rel, lineNo, target, *theirs, *own);
            }
        }
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

}  // namespace keld::layers
