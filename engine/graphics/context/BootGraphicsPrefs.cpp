#include "engine/graphics/context/BootGraphicsPrefs.h"

#include <filesystem>
#include <system_error>

#include "engine/core/os/Log.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"

namespace keld {

namespace {

// The file is a few hundred bytes; a larger one is not ours.
constexpr uintmax_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxEntries = 4096;

GraphicsPrefs& prefsMap() {
    static auto* map = new GraphicsPrefs();
    return *map;
}

// The documents folder the map belongs to: a map read from or written to one
// folder's file is never another folder's prefs.
std::string& prefsFolder() {
    static auto* folder = new std::string();
    return *folder;
}

GraphicsPrefs& mapForDocuments() {
    GraphicsPrefs& map = prefsMap();
    std::string& folder = prefsFolder();
    if (folder != File::documentsDirectory()) {
        map.clear();
        folder = File::documentsDirectory();
    }
    return map;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void parseBootGraphicsPrefs(std::string_view text, GraphicsPrefs& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() > kMaxPrefsLine || isBlank(line)) continue;
        const size_t bar = line.find('|');
        if (bar == std::string_view::npos) continue;
        std::string key(line.substr(0, bar));
        if (out.size() >= kMaxEntries && out.find(key) == out.end()) continue;
        out[std::move(key)] = std::string(line.substr(bar + 1));
    }
}

std::string formatBootGraphicsPrefs(const GraphicsPrefs& prefs) {
    std::string text;
    for (const auto& [key, value] : prefs) {
        text += key;
        text += '|';
        text += value;
        text += '\n';
    }
    return text;
}

const GraphicsPrefs& readBootGraphicsPrefs() {
    GraphicsPrefs& map = mapForDocuments();
    if (!map.empty() || !File::existsInDocuments(kBootGraphicsPrefsFile)) return map;
    std::string path;
    if (!File::locationPath(kBootGraphicsPrefsFile, kLocationDocuments, path)) return map;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) {
        if (!error) KELD_LOG_ERROR("%s is %ju bytes: ignored", kBootGraphicsPrefsFile, size);
        return map;
    }
    FileBuffer bytes = File::readAll(kBootGraphicsPrefsFile, kLocationDocuments);
    if (bytes.hasBuffer()) parseBootGraphicsPrefs(std::string_view(bytes.text(), size_t(bytes.size())), map);
    return map;
}

bool writeBootGraphicsPrefs(const GraphicsPrefs& prefs) {
    GraphicsPrefs& map = prefsMap();
    if (&prefs != &map) map = prefs;
    prefsFolder() = File::documentsDirectory();
    std::string path;
    if (!File::locationPath(kBootGraphicsPrefsFile, kLocationDocuments, path) ||
        File::documentsDirectory().empty()) {
        return false;
    }
    // Replaced whole, so that a crash mid-write keeps the old file.
    return File::replaceFile(path, formatBootGraphicsPrefs(map));
}

void resetBootGraphicsPrefs() {
    prefsMap().clear();
    prefsFolder().clear();
}

}  // namespace keld
