#pragma once
// The syntax and type check of Metal shading language texts: clang as C++14
// against our own stand-in for Metal's standard header
// (tests/support/msl/metal_stdlib). A few clang processes run side by side,
// each given a share of the texts in one source: starting clang costs far
// more than checking a text, so each text sits in a namespace of its own,
// under a #line naming it (diagnostics name the text), and the macros it
// defines are undefined after it. Without clang (KELD_CLANG empty) nothing
// is checked and available() says so.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace keld::test {

class MslShimCheck {
public:
    static bool available() { return std::string_view(KELD_CLANG).size() > 0; }
    static const char* unavailableReason() { return "clang was not found when the tests were configured"; }

    // The diagnostics of each text, empty where it passes.
    static std::vector<std::string> check(const std::vector<std::string>& texts) {
        std::vector<std::string> results(texts.size());
        if (texts.empty()) return results;
        char pattern[] = "/tmp/keld_msl_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            for (std::string& r : results) r = "no temporary folder";
            return results;
        }
        const std::filesystem::path dir(made);
        // Each text's name in the diagnostics; no such file is written.
        std::vector<std::string> files;
        for (size_t i = 0; i < texts.size(); ++i) files.push_back((dir / ("t" + std::to_string(i) + ".metal")).string());
        const size_t jobs = std::min(texts.size(), workers());
        const std::vector<std::string> shimMacros = definedMacros(readShim());
        std::vector<pid_t> pids;
        std::vector<std::string> logs;
        for (size_t j = 0; j < jobs; ++j) {
            const std::string source = (dir / ("job" + std::to_string(j) + ".cpp")).string();
            {
                std::ofstream out(source, std::ios::binary);
                out << "#include <metal_stdlib>\n";
                for (size_t i = j; i < files.size(); i += jobs) {
                    out << "namespace keld_msl_text_" << i << " {\n#line 1 \"" << files[i] << "\"\n"
                        << texts[i] << "\n}\n";
                    for (const std::string& name : definedMacros(texts[i])) {
                        if (std::find(shimMacros.begin(), shimMacros.end(), name) == shimMacros.end())
                            out << "#undef " << name << "\n";
                    }
                }
            }
            logs.push_back((dir / ("log" + std::to_string(j))).string());
            // No error limit: a text's errors must not hide those of the
            // texts after it in the same source.
            const std::vector<std::string> args = {KELD_CLANG, "-x", "c++", "-std=c++14", "-fsyntax-only",
                                                   "-Wno-unknown-attributes",
                                                   "-ferror-limit=0", "-fno-color-diagnostics", "-I",
                                                   KELD_SOURCE_DIR "/tests/support/msl", source};
            pids.push_back(spawn(args, logs.back()));
        }
        for (size_t j = 0; j < jobs; ++j) {
            int status = 0;
            if (pids[j] > 0) waitpid(pids[j], &status, 0);
            std::ifstream in(logs[j]);
            std::string line;
            // Each diagnostic line starts with its file's path.
            std::string* current = nullptr;
            while (std::getline(in, line)) {
                for (size_t i = j; i < files.size(); i += jobs) {
                    if (line.rfind(files[i], 0) == 0) current = &results[i];
                }
                if (current) *current += line + "\n";
            }
            if (pids[j] <= 0 || !WIFEXITED(status)) {
                for (size_t i = j; i < files.size(); i += jobs) results[i] += "clang did not run to its end\n";
            } else if (WEXITSTATUS(status) != 0) {
                // Failed without naming a file: blame every file of the job.
                bool named = false;
                for (size_t i = j; i < files.size(); i += jobs) named = named || !results[i].empty();
                if (!named) {
                    for (size_t i = j; i < files.size(); i += jobs) results[i] += "clang failed\n";
                }
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return results;
    }

private:
    static std::string readShim() {
        std::ifstream in(KELD_SOURCE_DIR "/tests/support/msl/metal_stdlib", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The names of the text's "#define NAME" lines.
    static std::vector<std::string> definedMacros(const std::string& text) {
        std::vector<std::string> names;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find('\n', at), text.size());
            size_t p = text.find_first_not_of(" \t", at);
            if (p < end && text[p] == '#') {
                p = text.find_first_not_of(" \t", p + 1);
                if (p < end && text.compare(p, 6, "define") == 0) {
                    p = text.find_first_not_of(" \t", p + 6);
                    size_t q = p;
                    while (q < end && (std::isalnum(static_cast<unsigned char>(text[q])) || text[q] == '_')) ++q;
                    if (q > p) names.push_back(text.substr(p, q - p));
                }
            }
            at = end + 1;
        }
        return names;
    }

    // The cores this process may run on.
    static size_t workers() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;
        return size_t(std::max(1, CPU_COUNT(&set)));
    }

    static pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
};

}  // namespace keld::test
