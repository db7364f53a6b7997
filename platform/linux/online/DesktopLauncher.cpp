#include "platform/linux/online/DesktopLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/os/Log.h"

extern char** environ;

namespace keld::linux_platform {

namespace {

std::atomic<DesktopLauncher*> installedLauncher{nullptr};
std::mutex childrenLock;

}  // namespace

DesktopLauncher& DesktopLauncher::current() {
    static auto* const real = new DesktopLauncher();  // never destroyed
    DesktopLauncher* installed = installedLauncher.load(std::memory_order_acquire);
    return installed ? *installed : *real;
}

void DesktopLauncher::install(DesktopLauncher* launcher) {
    installedLauncher.store(launcher, std::memory_order_release);
}

bool DesktopLauncher::launch(const std::vector<std::string>& argv) {
    reap();
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
    if (failed != 0) {
        logMessage("DesktopLauncher: %s could not be started: %s", argv[0].c_str(), std::strerror(failed));
        return false;
    }
    std::lock_guard<std::mutex> hold(childrenLock);
    children_.push_back(child);
    return true;
}

bool DesktopLauncher::hasProgram(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void DesktopLauncher::reap() {
    std::lock_guard<std::mutex> hold(childrenLock);
    for (auto child = children_.begin(); child != children_.end();) {
        const pid_t done = waitpid(*child, nullptr, WNOHANG);
        if (done == *child || (done < 0 && errno == ECHILD)) child = children_.erase(child);
        else ++child;
    }
}

int DesktopLauncher::runningChildren() const {
    std::lock_guard<std::mutex> hold(childrenLock);
    return int(children_.size());
}

}  // namespace keld::linux_platform
