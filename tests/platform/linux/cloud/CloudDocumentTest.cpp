// The cloud document's bytes: the 128-byte name field of the current
// document, the old documents without it, the bounds a document written by
// another device may break, and whole-file saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "platform/linux/cloud/CloudDocument.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

std::string readCloudTestFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CloudDocument, CurrentFormatByFileNameIgnoringCase) {
    const struct {
        const char* name;
        bool current;
    } cases[] = {{"rk.data", true},     {"RK.DATA", true},    {"rk.data.1", true},  {"old_rk.data", true},
                 {"app.data", false},   {"app_v2.data", false}, {"rk.dat", false}, {"rkxdata", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(CloudDocument::isCurrentFormatName(c.name), c.current) << c.name;
    // Only the file name counts: a folder named after the document does not.
    EXPECT_FALSE(CloudDocument("/home/rk.data/app.data").isCurrentFormat());
    EXPECT_TRUE(CloudDocument("/home/x/Rk.Data").isCurrentFormat());
}

TEST(CloudDocument, TheNameFieldHoldsAtMost127BytesAndANul) {
    const std::string save = "c2F2ZQ==";
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {{"", ""}, {"Ann's desk", "Ann's desk"}, {std::string(127, 'a'), std::string(127, 'a')},
                 {std::string(128, 'b'), std::string(127, 'b')}, {std::string(200, 'c'), std::string(127, 'c')}};
    for (const auto& c : cases) {
        const std::string bytes = CloudDocument::build(true, c.name, save);
        ASSERT_EQ(bytes.size(), CloudDocument::kNameFieldSize + save.size());
        EXPECT_EQ(bytes[127], '\0');
        EXPECT_EQ(bytes.substr(c.stored.size(), 128 - c.stored.size()), std::string(128 - c.stored.size(), '\0'));
        EXPECT_EQ(CloudDocument::deviceNameOf(bytes, true), c.stored);
        EXPECT_EQ(CloudDocument::saveDataOf(bytes, true), save);
    }
    // An old document is the save alone, and names nobody.
    EXPECT_EQ(CloudDocument::build(false, "desk", save), save);
    EXPECT_EQ(CloudDocument::deviceNameOf(save, false), "");
    EXPECT_EQ(CloudDocument::saveDataOf(save, false), save);
}

TEST(CloudDocument, AShortOrUnterminatedFieldNeverReadsPastTheBytes) {
    // Exactly sized heap buffers, so a read past them is a sanitizer report.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{127}}) {
        auto bytes = std::make_unique<char[]>(size ? size : 1);
        std::fill_n(bytes.get(), size, 'n');
        const std::string_view view(bytes.get(), size);
        EXPECT_EQ(CloudDocument::deviceNameOf(view, true), "") << size;
        EXPECT_EQ(CloudDocument::saveDataOf(view, true), "") << size;
    }
    // A field of 128 bytes without a NUL is taken whole.
    auto full = std::make_unique<char[]>(128);
    std::fill_n(full.get(), 128, 'f');
    EXPECT_EQ(CloudDocument::deviceNameOf(std::string_view(full.get(), 128), true), std::string(128, 'f'));
    EXPECT_EQ(CloudDocument::saveDataOf(std::string_view(full.get(), 128), true), "");
}

TEST(CloudDocument, OpenReadsTheFileAndItsDateAndRefusesHugeFiles) {
    const fs::path folder = testing::freshTestFolder("keld_cloud_document");
    CloudDocument missing((folder / "rk.data").string());
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.modificationDate(), 0.0);

    const std::string bytes = CloudDocument::build(true, "desk", "save-bytes");
    std::ofstream(folder / "rk.data", std::ios::binary) << bytes;
    // 2024-01-02 03:04:05 UTC.
    const timespec times[2] = {{1704164645, 0}, {1704164645, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "rk.data").c_str(), times, 0), 0);
    CloudDocument document((folder / "rk.data").string());
    ASSERT_TRUE(document.open());
    EXPECT_EQ(document.data(), bytes);
    EXPECT_DOUBLE_EQ(document.modificationDate(), 1704164645.0 - 978307200.0);
    EXPECT_EQ(document.fileName(), "rk.data");
    EXPECT_FALSE(document.changedOnDisk());

    {
        std::ofstream huge(folder / "app.data", std::ios::binary);
    }
    fs::resize_file(folder / "app.data", CloudDocument::kMaxFileSize + 1);  // sparse: nothing is written
    test::LogCapture log;
    CloudDocument tooLarge((folder / "app.data").string());
    EXPECT_FALSE(tooLarge.open());
    EXPECT_EQ(log.matching("too large").size(), 1u);
    EXPECT_TRUE(tooLarge.data().empty());
    fs::remove_all(folder);
}

TEST(CloudDocument, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const fs::path folder = testing::freshTestFolder("keld_cloud_document_save");
    std::ofstream(folder / "rk.data", std::ios::binary) << "old contents, longer than the new ones";
    CloudDocument document((folder / "rk.data").string());
    ASSERT_TRUE(document.open());
    ASSERT_TRUE(document.save("new"));
    EXPECT_EQ(readCloudTestFile(folder / "rk.data"), "new");
    EXPECT_EQ(document.data(), "new");
    EXPECT_DOUBLE_EQ(document.modificationDate(), CloudDocument::fileDate((folder / "rk.data").string()));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) ++entries, (void)entry;
    EXPECT_EQ(entries, 1);

    // Another writer changed it: the document notices.
    std::ofstream(folder / "rk.data", std::ios::binary) << "theirs!";
    EXPECT_TRUE(document.changedOnDisk());

    // A save into a folder that is gone fails and keeps the bytes it had.
    CloudDocument lost((folder / "gone" / "rk.data").string());
    EXPECT_FALSE(lost.save("x"));
    EXPECT_TRUE(lost.data().empty());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace keld::linux_platform
