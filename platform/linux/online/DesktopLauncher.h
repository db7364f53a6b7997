#pragma once
// Starts the desktop's own programs (xdg-open, xdg-email) for links and
// mails. Programs are started with an argument vector through posix_spawnp,
// never through a shell, and never waited for: finished children are reaped
// at the next launch or reap. Tests install a recording launcher in its
// place, so no test opens a real desktop program.

#include <string>
#include <vector>

namespace keld::linux_platform {

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;

    // Starts argv[0] (found on PATH) with the arguments; true when it started.
    virtual bool launch(const std::vector<std::string>& argv);
    // Whether the program can be found on PATH as an executable file.
    virtual bool hasProgram(const std::string& program);
    // Collects children that have ended, without waiting.
    virtual void reap();

    // The launcher in use: the installed one, or the real one.
    static DesktopLauncher& current();
    // Installs a launcher (the caller keeps it alive while installed); null
    // restores the real one.
    static void install(DesktopLauncher* launcher);

    // Children started and not yet reaped by the real launcher.
    int runningChildren() const;

private:
    std::vector<int> children_;
};

}  // namespace keld::linux_platform
