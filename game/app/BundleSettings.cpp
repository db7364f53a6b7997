#include "game/app/BundleSettings.h"

#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/File.h"

namespace keld::game {

namespace {

bool usableIdentifier(const std::string& text) {
    if (text.empty() || text.size() > BundleSettings::kMaxIdentifierBytes) return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
    }
    return true;
}

}  // namespace

bool BundleSettings::parse(std::string_view text, BundleSettings& out) {
    if (text.size() > kMaxFileBytes) return false;
    Data2 root;
    if (!root.parse(text) || root.type() != Data2::Type::Object) return false;
    const std::string* identifier = root.findString("bundleIdentifier");
    const Data2* storeId = root.find("storeAppId");
    if (!identifier || !usableIdentifier(*identifier)) return false;
    if (!storeId || storeId->type() != Data2::Type::Int) return false;
    const int64_t id = storeId->intValue();
    if (id < 0 || id > INT32_MAX) return false;
    out.bundleIdentifier = *identifier;
    out.storeAppId = int32_t(id);
    return true;
}

bool BundleSettings::load(BundleSettings& out, const std::string& name) {
    const FileBuffer buffer = File::readAll(name, 0);
    if (buffer && parse(buffer.view(), out)) return true;
    KELD_LOG_ERROR("the bundle settings %s are %s", name.c_str(), buffer ? "not usable" : "missing");
    return false;
}

}  // namespace keld::game
