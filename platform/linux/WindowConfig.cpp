#include "platform/linux/WindowConfig.h"

#include <initializer_list>

#include "engine/data/Data2.h"
#include "engine/files/File.h"
#include "platform/linux/LinuxPaths.h"

namespace keld::linux_platform {

namespace {

constexpr int kMaxFileBytes = 64 * 1024;

std::string pathIn(const std::string& folder) {
    if (folder.empty()) return "";
    return folder + (folder.back() == '/' ? "" : "/") + WindowConfig::kFileName;
}

bool readInt(const Data2& tree, const char* key, long low, long high, int& out) {
    const Data2* value = tree.find(key);
    if (!value || (value->type() != Data2::Type::Int && value->type() != Data2::Type::Double)) return false;
    const double v = value->doubleValue();
    if (!(v >= low && v <= high)) return false;
    out = static_cast<int>(v);
    return true;
}

// The file's object, or an empty object when it cannot be read as one.
Data2 readTree(const std::string& path) {
    Data2 tree;
    FileBuffer bytes = File::readAll(path, kLocationAbsolute);
    if (!bytes || bytes.size() > kMaxFileBytes || !tree.parse(bytes.view()) || tree.type() != Data2::Type::Object)
        tree.setNull();
    return tree;
}

constexpr const char* kPreferenceKey = "preferred_orientation";

// The object without the members of those names (null when none is left).
Data2 without(const Data2& tree, std::initializer_list<const char*> names) {
    Data2 kept;
    for (const auto& [key, value] : tree.members()) {
        bool drop = false;
        for (const char* name : names) drop = drop || key == name;
        if (!drop) kept.member(key) = value;
    }
    return kept;
}

}  // namespace

bool WindowConfig::load(const std::string& folder) {
    *this = WindowConfig();
    const std::string path = pathIn(folder);
    if (path.empty()) return false;
    FileBuffer bytes = File::readAll(path, kLocationAbsolute);
    if (!bytes || bytes.size() > kMaxFileBytes) return false;
    Data2 tree;
    if (!tree.parse(bytes.view()) || tree.type() != Data2::Type::Object) return false;
    int w = 0, h = 0;
    if (readInt(tree, "width", kMinSize, kMaxSize, w) && readInt(tree, "height", kMinSize, kMaxSize, h)) {
        width = w;
        height = h;
    }
    int px = 0, py = 0;
    if (readInt(tree, "x", -kMaxPosition, kMaxPosition, px) && readInt(tree, "y", -kMaxPosition, kMaxPosition, py)) {
        hasPosition = true;
        x = px;
        y = py;
    }
    return true;
}

bool WindowConfig::save(const std::string& folder) const {
    const std::string path = pathIn(folder);
    if (path.empty()) return false;
    Data2 tree = readTree(path);
    tree.member("width").setInt(width);
    tree.member("height").setInt(height);
    if (hasPosition) {
        tree.member("x").setInt(x);
        tree.member("y").setInt(y);
    } else {
        tree = without(tree, {"x", "y"});
    }
    return File::replaceFile(path, tree.toJson() + "\n");
}

int loadPreferredOrientation(const std::string& folder) {
    const std::string path = pathIn(folder);
    if (path.empty()) return -1;
    const Data2 tree = readTree(path);
    int bits = -1;
    return readInt(tree, kPreferenceKey, 1, 7, bits) ? bits : -1;
}

bool savePreferredOrientation(const std::string& folder, int bits) {
    const std::string path = pathIn(folder);
    if (path.empty()) return false;
    Data2 tree = readTree(path);
    if (bits >= 1 && bits <= 7) tree.member(kPreferenceKey).setInt(bits);
    else tree = without(tree, {kPreferenceKey});
    if (tree.type() != Data2::Type::Object) return File::replaceFile(path, "{}\n");
    return File::replaceFile(path, tree.toJson() + "\n");
}

}  // namespace keld::linux_platform
