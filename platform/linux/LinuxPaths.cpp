#include "platform/linux/LinuxPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/files/File.h"

namespace keld::linux_platform {

namespace {

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool randomBytes(unsigned char* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::getrandom(out + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::string programDirectory() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return "";
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string defaultBundlePath() {
    std::string folder = programDirectory();
    return folder.empty() ? "resources/" : folder + "resources/";
}

namespace {
// $XDG_DATA_HOME/NAME/ (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/NAME/.
std::string userDataFolder(const char* name) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + name + "/";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    }
    if (home.empty()) return "";
    return withSlash(home) + ".local/share/" + name + "/";
}
}  // namespace

std::string defaultDocumentsPath() { return userDataFolder("skarnveld"); }

std::string defaultAccountPath() { return userDataFolder("skarnveld-account"); }

bool makePrivateDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        partial = path.substr(0, slash == std::string::npos ? path.size() : slash);
        if (!partial.empty() && !isDirectory(partial)) {
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                KELD_LOG_ERROR("cannot create %s: %s", partial.c_str(), std::strerror(errno));
                return false;
            }
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return isDirectory(path);
}

std::string folderProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    // Files are read, made and renamed in it.
    if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

std::string outputFileProblem(const std::string& path) {
    if (path.empty()) return std::strerror(ENOENT);
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    // No truncation: a file already there keeps its content until written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return {};
}

bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string loadOrCreateInstallId(const std::string& folder) {
    const std::string path = withSlash(folder) + "install_id";
    FileBuffer stored = File::readAll(path, kLocationAbsolute);
    if (stored && stored.size() <= 64) {
        std::string text(stored.view());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (isUuidText(text)) return text;
    }
    unsigned char b[16];
    if (!randomBytes(b, sizeof(b))) return "";
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string id = formatString("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                                  b[15]);
    if (!File::replaceFile(path, id + "\n")) {
        KELD_LOG_ERROR("cannot store the install id in %s", path.c_str());
    }
    return id;
}

}  // namespace keld::linux_platform
