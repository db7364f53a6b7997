#include "engine/files/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "engine/core/os/Log.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::readBytes;
using test::TempFolder;

std::vector<std::string> logged;
void captureLog(const std::string& line) { logged.push_back(line); }

class FileTest : public FileStateTest {
protected:
    void SetUp() override {
        FileStateTest::SetUp();
        logged.clear();
        setLogSink(captureLog);
    }
    void TearDown() override {
        setLogSink(nullptr);
        FileStateTest::TearDown();
    }
    TempFolder folder;
};

TEST_F(FileTest, LocationPaths) {
    File::setDocumentsDirectory("/home/p/docs");  // the missing "/" is added
    File::setResourceRoot("/nonexistent-keld-bundle/");
    struct Case {
        const char* name;
        int32_t location;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        {"a.json", 0, true, "/nonexistent-keld-bundle/a.json"},
        {"a.json", 1, true, "/home/p/docs/a.json"},
        {"/abs/a.json", 2, true, "/abs/a.json"},
        {"a.json", 3, false, ""},
        {"a.json", -1, false, ""},
    };
    for (const Case& c : cases) {
        std::string path = "stale";
        EXPECT_EQ(File::locationPath(c.name, c.location, path), c.ok) << c.location;
        EXPECT_EQ(path, c.path) << c.location;
    }
    File::setDocumentsDirectory("");
    EXPECT_EQ(File::documentsDirectory(), "");
}

TEST_F(FileTest, ListDirectorySkipsHiddenAndSubDirectories) {
    folder.write(".hidden", "");
    folder.write("a.txt", "");
    folder.write("README", "");
    folder.mkdir("sub");
    folder.mkdir("b.d");  // a dotted name is taken as a file without asking the disk
    auto listing = File::listDirectory(folder.path(""));
    std::vector<std::string> names, paths;
    for (const auto& [name, path] : listing) {
        names.push_back(name);
        paths.push_back(path);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"README", "a.txt", "b.d"}));
    EXPECT_EQ(paths[1], folder.path("a.txt"));
    EXPECT_TRUE(File::listDirectory(folder.path("missing")).empty());
}

TEST_F(FileTest, ExistsAtEachLocation) {
    TempFolder bundle, documents;
    bundle.write("top.txt", "");
    bundle.write("dir/a.txt", "");
    documents.write("saved.json", "");
    File::setResourceRoot(bundle.dir());
    File::setDocumentsDirectory(documents.dir());
    struct Case {
        std::string name;
        int32_t location;
        bool exists;
    };
    const Case cases[] = {
        {"top.txt", 0, true},          {"dir/a.txt", 0, false},  // only the top level is indexed
        {"dir", 0, false},  // sub-directories are not indexed
        {"saved.json", 1, true},       {"top.txt", 1, false},
        {bundle.path("top.txt"), 2, true}, {bundle.path("nope"), 2, false}, {"top.txt", 7, false},
        {"saved.json", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.location));
        EXPECT_EQ(File::existsAt(c.name, c.location), c.exists);
    }
    EXPECT_TRUE(File::existsInDocuments("saved.json"));
    // The index is consulted, not the disk.
    bundle.write("late.txt", "");
    EXPECT_FALSE(File::isBundleResource("late.txt"));
}

TEST_F(FileTest, ReadAll) {
    folder.write("a", "abc");
    folder.write("empty", "");
    FileBuffer a = File::readAll(folder.path("a"), 2);
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(a.length(), 3);
    ASSERT_TRUE(a.hasBuffer());
    EXPECT_STREQ(a.text(), "abc");

    FileBuffer empty = File::readAll(folder.path("empty"), 2);
    EXPECT_EQ(empty.size(), 0);
    ASSERT_TRUE(empty.hasBuffer());
    EXPECT_EQ(empty.data()[0], 0);

    FileBuffer missing = File::readAll(folder.path("missing"), 2);
    EXPECT_EQ(missing.size(), 0);
    EXPECT_FALSE(missing.hasBuffer());
    EXPECT_FALSE(File::readAll("a", 7).hasBuffer());
}

TEST_F(FileTest, WriteFileReportsWhetherTheBytesLanded) {
    const std::string data = "payload";
    EXPECT_TRUE(File::writeFile(folder.path("out"), data.data(), 7, false));
    EXPECT_EQ(readBytes(folder.path("out")), "payload");
    EXPECT_TRUE(File::writeFile(folder.path("out"), "x", 1, false));  // replaces
    EXPECT_EQ(readBytes(folder.path("out")), "x");
    EXPECT_TRUE(File::writeFile(folder.path("zero"), nullptr, 0, false));
    EXPECT_TRUE(File::exists(folder.path("zero")));
    EXPECT_TRUE(logged.empty());

    // A full device takes the open and the buffered write; only the flush fails.
    if (File::exists("/dev/full")) {
        EXPECT_FALSE(File::writeFile("/dev/full", data.data(), 7, false));
    }

    struct Case {
        bool failSilently;
        size_t lines;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        logged.clear();
        const std::string target = folder.path("no/such/dir/f");
        EXPECT_FALSE(File::writeFile(target, data.data(), 7, c.failSilently));
        ASSERT_EQ(logged.size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(logged[0], "error when writing file, but failing silently: " + target);
        }
    }
    EXPECT_FALSE(File::exists(folder.path("no")));
}

TEST_F(FileTest, CopyRenameRemove) {
    folder.write("src", std::string("a\0b", 3));
    folder.write("empty", "");
    EXPECT_TRUE(File::copyFile(folder.path("src"), folder.path("dst")));
    EXPECT_EQ(readBytes(folder.path("dst")), std::string("a\0b", 3));
    EXPECT_TRUE(File::copyFile(folder.path("empty"), folder.path("dst2")));
    EXPECT_EQ(readBytes(folder.path("dst2")), "");
    EXPECT_FALSE(File::copyFile(folder.path("missing"), folder.path("dst3")));
    EXPECT_FALSE(File::exists(folder.path("dst3")));

    folder.write("a", "A");
    folder.write("b", "B");
    EXPECT_FALSE(File::renameFile(folder.path("a"), folder.path("b"), false));
    EXPECT_EQ(readBytes(folder.path("a")), "A");
    EXPECT_EQ(readBytes(folder.path("b")), "B");
    EXPECT_TRUE(File::renameFile(folder.path("a"), folder.path("b"), true));
    EXPECT_FALSE(File::exists(folder.path("a")));
    EXPECT_EQ(readBytes(folder.path("b")), "A");
    // A rename that fails keeps the target it was asked to overwrite.
    EXPECT_FALSE(File::renameFile(folder.path("gone"), folder.path("b"), true));
    EXPECT_EQ(readBytes(folder.path("b")), "A");

    EXPECT_TRUE(File::removeFile(folder.path("b")));
    EXPECT_FALSE(File::removeFile(folder.path("b")));
}

bool writeHalf(const std::string& path, std::string_view bytes) {
    File::writeFileSynced(path, bytes.substr(0, bytes.size() / 2));
    return false;
}

TEST_F(FileTest, ReplaceFileLeavesTheOldOrTheNewFile) {
    EXPECT_TRUE(File::replaceFile(folder.path("f"), "first"));
    EXPECT_TRUE(File::replaceFile(folder.path("f"), "second"));
    EXPECT_EQ(readBytes(folder.path("f")), "second");
    EXPECT_FALSE(File::replaceFile(folder.path("f"), "torn write", &writeHalf));
    EXPECT_EQ(readBytes(folder.path("f")), "second");
    EXPECT_FALSE(File::replaceFile(folder.path("no/dir/f"), "x"));
    EXPECT_EQ(File::listDirectory(folder.dir()).size(), 1u) << "no temporary file is left";
}

}  // namespace
}  // namespace keld
