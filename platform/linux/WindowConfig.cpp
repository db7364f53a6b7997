#include "platform/linux/WindowConfig.h"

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
    Data2 tree;
    tree.member("width").setInt(width);
    tree.member("height").setInt(height);
    if (hasPosition) {
        tree.member("x").setInt(x);
        tree.member("y").setInt(y);
    }
    return File::replaceFile(path, tree.toJson() + "\n");
}

}  // namespace keld::linux_platform
