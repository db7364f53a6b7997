#pragma once
// Content that many harnesses of one process need: written once into a
// folder of its own, read-only, and linked into each harness's fresh
// resource folder (writing it for every harness cost the combat tests about
// a twentieth of their time). A test that needs other bytes under a shared
// name removes the link first; a write through it fails instead of changing
// the file for every later harness.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestFolder.h"

namespace keld::test {

class SharedContent {
public:
    explicit SharedContent(const std::string& folderName)
        : folder_(keld::testing::freshTestFolder(folderName)), owner_(::getpid()) {}
    // Filled by `fill(content)` as it is made.
    template <class Fill>
    SharedContent(const std::string& folderName, Fill&& fill) : SharedContent(folderName) {
        fill(*this);
    }
    ~SharedContent() {
        // A forked copy of the process leaves the folder to its owner.
        if (::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SharedContent(const SharedContent&) = delete;
    SharedContent& operator=(const SharedContent&) = delete;

    // A name written before keeps its first bytes.
    void write(const std::string& name, const std::string& bytes) {
        if (!written_.insert(name).second) return;
        const std::filesystem::path path = folder_ / name;
        {
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        names_.push_back(name);
    }

    // Each file linked into the folder. With `replace`, in place of a file of
    // the name there; without, such a file is a clash that throws.
    void linkInto(const std::filesystem::path& root, bool replace) const {
        for (const std::string& name : names_) {
            const std::filesystem::path link = root / name;
            if (!replace) {
                std::filesystem::create_symlink(folder_ / name, link);
                continue;
            }
            std::error_code ec;
            std::filesystem::create_symlink(folder_ / name, link, ec);
            if (!ec) continue;
            std::filesystem::remove(link, ec);
            std::filesystem::create_symlink(folder_ / name, link);
        }
    }
    // In the order written.
    const std::vector<std::string>& names() const { return names_; }

private:
    std::filesystem::path folder_;
    pid_t owner_;
    std::set<std::string> written_;
    std::vector<std::string> names_;
};

}  // namespace keld::test
