// The built programs (the game and our relay server) started with command
// lines that must fail, or name a problem, as a user meets them: each row
// gives the exit code and the first words of the line that explains it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RelayProgramPath.h"
#include "SkarnveldProgramPath.h"

namespace program_command_line {

namespace fs = std::filesystem;

struct ProgramRun {
    int code = -1;
    std::string output;  // standard output and error together
};

ProgramRun runProgram(std::string program, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Spawned, not forked: a fork of this many-threaded process could hang.
    pid_t pid = -1;
    ProgramRun run;
    // The silent sound device, as the program's ctests run it.
    std::vector<std::string> environment = {"ALSOFT_DRIVERS=null"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ALSOFT_DRIVERS=", 0) != 0) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("keld_program_lines_" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

TEST(ProgramCommandLine, FailuresExitAsFailuresAndSayWhy) {
    Folder folder;
    const std::string dir = folder.path.string();
    // A file where the account folder should be: no folder can be made there.
    const std::string accountFile = dir + "/account-file";
    std::ofstream(accountFile) << "not a folder";
    // A small, quick scene that loads textures (whose load lines are debug
    // lines): what matters is how the run starts and ends, and its log.
    const std::vector<std::string> quick = {"--headless", "--scene", "display-list", "--frames", "2",
                                            "--size",     "32x32",   "--documents",  dir + "/documents"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = quick;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string says;          // the explaining line starts with these words
        std::string never = {};    // and this is never said
        std::string program = KELD_SKARNVELD_PROGRAM;
    };
    const std::string relay = KELD_RELAY_PROGRAM;
    const Case cases[] = {
        {"screenshot in a missing folder", with({"--screenshot", dir + "/nodir/x.png"}), 1,
         "--screenshot: cannot write " + dir + "/nodir/x.png: No such file or directory"},
        {"screenshot over a folder", with({"--screenshot", dir}), 1, "--screenshot: cannot write " + dir + ": Is a directory"},
        {"sound in a missing folder", with({"--sound-wav", dir + "/nodir/x.wav"}), 1,
         "--sound-wav: cannot write " + dir + "/nodir/x.wav: No such file or directory"},
        {"account on a file", with({"--account", accountFile}), 0,
         "ERROR - LinuxPlugin::initDocumentsPath::", "Another game of this account"},
        {"unknown option", {"--bogus"}, 2, "skarnveld: unknown option: --bogus"},
        {"frames not a number", {"--frames", "x"}, 2, "skarnveld: --frames takes a whole number"},
        {"script headless", {"--headless", "--input-script", dir + "/s.txt"}, 2, "skarnveld: --input-script needs the window"},
        {"verbose", with({"--verbose"}), 0, "TextureData::load - "},
        {"help", {"--help"}, 0, "usage: skarnveld"},
        // The relay server's malformed arguments stop it before it binds
        // or admits anyone.
        {"relay id not hexadecimal", {"--app-id", "nothex"}, 2, "keld_relay: bad value for --app-id: nothex", "", relay},
        {"relay address out of range", {"--address", "999.1.1.1"}, 2, "keld_relay: bad value for --address: 999.1.1.1",
         "cannot bind", relay},
    };
    std::string accountOutput, helpOutput;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.program, c.args, folder.path / "log.txt");
        if (std::string(c.name) == "account on a file") accountOutput = run.output;
        if (std::string(c.name) == "help") helpOutput = run.output;
        EXPECT_EQ(run.code, c.code) << run.output;
        const size_t at = run.output.find(c.says);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_TRUE(at == 0 || run.output[at - 1] == '\n') << run.output;
        if (!c.never.empty()) {
            EXPECT_EQ(run.output.find(c.never), std::string::npos) << run.output;
        }
    }
    // The account line names the folder and the system's reason; a default
    // run's log keeps out the debug lines the verbose row writes.
    EXPECT_NE(accountOutput.find("the account folder " + accountFile + "/ cannot be used (Not a directory)"),
              std::string::npos)
        << accountOutput;
    EXPECT_EQ(accountOutput.find("TextureData::load"), std::string::npos) << accountOutput;
    // --help lists every step of an input script.
    for (const char* step : {"FRAME key down|up", "FRAME click", "FRAME mouse", "FRAME text", "FRAME window W H",
                             "FRAME pad attach", "FRAME pad button", "FRAME pad axis", "FRAME screenshot NAME"})
        EXPECT_NE(helpOutput.find(step), std::string::npos) << step;
}

}  // namespace program_command_line
